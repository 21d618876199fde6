// The steps the per-map animation handlers of bank 0x35 share: the frame countdown, the frame
// counters, the general DMA of one tile block and the copy of one palette.

#include "game/routines/field/field_effects/animation_steps.h"

#include "game/runtime/computed.h"

namespace tamrok::game::map_animation {

bool count_down(Machine& m, std::uint16_t at, std::uint8_t reload) {
  const auto left = computed::increment<std::uint8_t>(m, m.rd8(m.regs->ss, at), true);
  m.wr8(m.regs->ss, at, left);
  if (left != 0) return false;
  m.wr8(m.regs->ss, at, reload);
  return true;
}

std::uint8_t step_frame_counter(Machine& m, std::uint16_t at, std::uint8_t count) {
  auto next = static_cast<std::uint8_t>(m.rd8(m.regs->ss, at) + 1);
  if (next >= count) next = 0;
  m.wr8(m.regs->ss, at, next);
  return next;
}

void send_tile_block(Machine& m) {
  const auto out_word = [&m](std::uint16_t port, std::uint16_t value) {
    m.out8(port, static_cast<std::uint8_t>(value));
    m.out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  };
  out_word(0x40, m.regs->si);
  out_word(0x42, 0x0002);  // source bits 16-19: the bank window at linear 0x20000
  out_word(0x44, m.regs->di);
  out_word(0x46, kBlockBytes);
  m.out8(0x48, 0x80);
}

void copy_palette(Machine& m, std::uint16_t source, std::uint16_t destination) {
  m.regs->si = source;
  m.regs->di = destination;
  m.regs->cx = 16;
  computed::copy_words(m);
}

}  // namespace tamrok::game::map_animation
