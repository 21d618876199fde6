// The system library's palettes and fades, bank 0x34 (entries 0x340582-0x3406EF): loading and
// filling the working or target palettes, and the one-level steps every fade is made of. The
// game edits its palettes in work RAM (0xC400 working, 0xC600 target) and sends them to palette
// RAM by DMA (dma_sprites.cpp).

#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kWorkingPalettes = 0xC400;
constexpr std::uint16_t kTargetDistance = 0x0200;  // target colour k lies this far after colour k
constexpr std::uint16_t kWorkRamBase = 0xC000;

void clear_direction(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
}

// One channel (4 bits at `shift`) of a colour.
int channel(std::uint16_t colour, int shift) {
  return (colour >> shift) & 0x0F;
}

using ChannelStep = int (*)(int value, int target, int shift);

// Replaces each of (CX & 0x1F) × 16 working colours from palette AX & 0x0F by the colour
// `step` makes of it channel by channel (blue bits 0-3, green 4-7, red 8-11).
void step_palettes(Machine& m, ChannelStep step) {
  const std::uint16_t ss = m.regs->ss;
  auto colour_at = static_cast<std::uint16_t>(kWorkingPalettes + (m.regs->ax & 0x0F) * 32);
  const int colours = (m.regs->cx & 0x1F) * 16;
  for (int i = 0; i < colours; ++i, colour_at = static_cast<std::uint16_t>(colour_at + 2)) {
    const std::uint16_t colour = m.rd16(ss, colour_at);
    const std::uint16_t target =
        m.rd16(ss, static_cast<std::uint16_t>(colour_at + kTargetDistance));
    unsigned result = 0;
    for (const int shift : {0, 4, 8}) {
      result |= static_cast<unsigned>(step(channel(colour, shift), channel(target, shift), shift))
                << shift;
    }
    m.wr16(ss, colour_at, static_cast<std::uint16_t>(result));
  }
}

int brighter(int value, int /*target*/, int /*shift*/) {
  return value == 15 ? 15 : value + 1;
}

int darker(int value, int /*target*/, int /*shift*/) {
  return value == 0 ? 0 : value - 1;
}

// Blue and red climb while below the target's; green climbs unless equal to it and wraps from
// 15 to 0, so a green above the target's goes round to reach it (the cartridge's own quirk).
int up_toward(int value, int target, int shift) {
  if (shift == 4) return value == target ? value : (value + 1) & 0x0F;
  return value < target ? value + 1 : value;
}

int toward(int value, int target, int /*shift*/) {
  if (value < target) return value + 1;
  if (value > target) return value - 1;
  return value;
}

}  // namespace

void copy_palettes_core(Machine& m) {
  clear_direction(m);
  auto destination = static_cast<std::uint16_t>((m.regs->di + m.regs->ax * 32u) | kWorkRamBase);
  const auto words = static_cast<std::uint16_t>((m.regs->cx * 16u) & 0xFFF0u);
  for (unsigned i = 0; i < words; ++i) {
    m.wr16(0, destination, m.rd16(m.regs->ds, m.regs->si));
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
    destination = static_cast<std::uint16_t>(destination + 2);
  }
  m.regs->di = destination;
  m.regs->ax = 0;
}

void copy_palettes(Machine& m) {
  copy_palettes_core(m);
  computed::far_return(m);
}

void fill_palette_core(Machine& m) {
  clear_direction(m);
  auto destination =
      static_cast<std::uint16_t>(((m.regs->ax & 0x0Fu) * 32u + m.regs->di) | kWorkRamBase);
  const auto words = static_cast<std::uint16_t>((m.regs->cx * 16u) & 0xFFF0u);
  for (unsigned i = 0; i < words; ++i) {
    m.wr16(0, destination, m.regs->dx);
    destination = static_cast<std::uint16_t>(destination + 2);
  }
}

void fill_palette(Machine& m) {
  fill_palette_core(m);
  computed::far_return(m);
}

void brighten_palette_step_core(Machine& m) {
  step_palettes(m, brighter);
}

void brighten_palette_step(Machine& m) {
  brighten_palette_step_core(m);
  computed::far_return(m);
}

void darken_palette_step_core(Machine& m) {
  step_palettes(m, darker);
}

void darken_palette_step(Machine& m) {
  darken_palette_step_core(m);
  computed::far_return(m);
}

void palette_step_up_toward_core(Machine& m) {
  step_palettes(m, up_toward);
}

void palette_step_up_toward(Machine& m) {
  palette_step_up_toward_core(m);
  computed::far_return(m);
}

void palette_step_toward_core(Machine& m) {
  step_palettes(m, toward);
}

void palette_step_toward(Machine& m) {
  palette_step_toward_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
