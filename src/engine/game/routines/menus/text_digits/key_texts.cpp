// A key's text drawn with the system library's text routines, the step every translated screen
// takes where the cartridge drew a text of its own.

#include "game/routines/menus/text_digits/routines.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

void point_at(Machine& m, TextKey key, std::uint16_t ax, std::uint16_t at) {
  const std::uint32_t t = text(m, key);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = ax;
  m.regs->bx = at;
}

}  // namespace

void draw_key_text(Machine& m, TextKey key, std::uint16_t ax, std::uint16_t at) {
  point_at(m, key, ax, at);
  draw_text_core(m);
  text_done(m, key);
}

void draw_key_text_n(Machine& m, TextKey key, std::uint16_t ax, std::uint16_t at, int count) {
  point_at(m, key, ax, at);
  m.regs->cx = static_cast<std::uint16_t>(count);
  draw_text_n_white_core(m);
  text_done(m, key);
}

}  // namespace tamrok::game
