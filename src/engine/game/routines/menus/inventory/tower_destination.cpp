// The tower-destination box of the item menus, bank 0x34 (0x342652, 0x342698): the floor a
// tower item leads to (RAM 0xD84B), in two digits after its caption, or inside the caption when
// a translation places it there with the "floor" value token.

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kTowerFloor = 0xD84B;

std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

// At most `count` characters of the key's text on screen 1.
void draw_caption(Machine& m, TextKey key, std::uint16_t count, std::uint16_t at) {
  const std::uint32_t t = text(m, key);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = 1;
  m.regs->bx = at;
  m.regs->cx = count;
  draw_text_n_white_core(m);
  text_done(m, key);
}

void restore_all_but_flags(Machine& m, const emu::V30MZRegisters& saved) {
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

}  // namespace

void draw_tower_destination_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t bx = m.regs->bx;
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t dx = m.regs->dx;
  const std::uint16_t ds = m.regs->ds;
  if (has_value_tokens(m, text_keys::draw_tower_destination_1)) {
    // The translation shows the floor inside its caption: the caption is drawn again with it.
    const std::uint16_t si = m.regs->si;
    {
      TextValues values;
      values.set(U"floor", decimal_text(m.rd8(0, kTowerFloor), 2));
      draw_caption(m, text_keys::draw_tower_destination_1, 7, cell(8, 11));
    }
    m.regs->si = si;
  } else {
    m.regs->ds = 0;
    m.regs->dx = m.rd8(0, kTowerFloor);
    decimal_to_bcd_clamped_core(m);
    m.regs->cx = 2;
    draw_bcd_number_core(m);
  }
  m.regs->ax = ax;
  m.regs->bx = bx;
  m.regs->cx = cx;
  m.regs->dx = dx;
  m.regs->ds = ds;
}

void draw_tower_destination_number_core(Machine& m) {
  draw_tower_destination_core(m);
}

void draw_tower_destination_number(Machine& m) {
  draw_tower_destination_number_core(m);
  computed::near_return(m);
}

void draw_tower_destination_entry_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ax = 0;
  m.regs->bx = cell(8, 10);
  m.regs->cx = 3 << 8 | 9;
  draw_window_core(m);
  draw_caption(m, text_keys::draw_tower_destination_1, 7, cell(8, 11));
  draw_caption(m, text_keys::draw_tower_destination_2, 5, cell(9, 12));
  m.regs->ax = 1;
  m.regs->bx = cell(8, 15);
  draw_tower_destination_core(m);
  restore_all_but_flags(m, saved);
}

void draw_tower_destination(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_tower_destination_1, text_keys::draw_tower_destination_2})) {
    return;
  }
  draw_tower_destination_entry_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
