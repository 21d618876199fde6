// The field maps' palette animations, bank 0x35 (0x35A4AA-0x35A7C8): eight per-frame handlers that
// the map-effect table names, each copying one or two 16-colour palettes of the map's palette
// block in bank 0xCF into working palettes 1-3 every eight field frames. They share one
// mechanism: a delay counter (RAM 0xD51B), two frame counters A (0xD51A) and C (0xD51C) that
// every handler steps, each modulo its count, and the palette copies chosen by them.

#include <span>

#include "game/routines/field/field_effects/animation_steps.h"
#include "game/routines/field/field_effects/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kPaletteDelay = 0xD51B;
constexpr std::uint8_t kPalettePeriod = 8;
constexpr std::uint16_t kCounterA = 0xD51A;
constexpr std::uint16_t kCounterC = 0xD51C;
constexpr std::uint16_t kPaletteBlock = 0xD538;  // the map's palettes in bank 0xCF
constexpr std::uint8_t kPaletteBank = 0xCF;
constexpr std::uint16_t kPalette1 = 0xC420;
constexpr std::uint16_t kPalette2 = 0xC440;
constexpr std::uint16_t kPalette3 = 0xC460;

// Working palette `destination` from block palette counter + `first`.
struct PaletteCopy {
  std::uint16_t counter;
  std::uint8_t first;
  std::uint16_t destination;
};

void animate_palettes(Machine& m, std::uint8_t count_a, std::uint8_t count_c,
                      std::span<const PaletteCopy> copies) {
  emu::V30MZRegisters& r = *m.regs;
  const bool due = map_animation::count_down(m, kPaletteDelay, kPalettePeriod);
  m.set_al(m.rd8(r.ss, kPaletteDelay));
  if (!due) return;
  m.set_al(map_animation::step_frame_counter(m, kCounterA, count_a));
  m.set_al(map_animation::step_frame_counter(m, kCounterC, count_c));
  m.set_al(kPaletteBank);
  m.out8(0xC2, kPaletteBank);
  r.ds = map_animation::kBankWindow;
  r.es = r.ss;
  for (const PaletteCopy& copy : copies) {
    // AL = counter + first (8-bit), AX × 32, + the block's offset: a 16-bit sum that wraps
    // within the bank window. Its flags are the ones the step leaves.
    const auto palette = static_cast<std::uint8_t>(m.rd8(r.ss, copy.counter) + copy.first);
    r.ax = computed::add<std::uint16_t>(m, static_cast<std::uint16_t>(palette << 5),
                                        m.rd16(r.ss, kPaletteBlock), 0);
    map_animation::copy_palette(m, r.ax, copy.destination);
  }
}

}  // namespace

// Each handler's body runs the mechanism with its counts A and C and its copies {counter, first
// block palette, working palette}. The native returns near while CS is still bank 0x35's.
#define TAMROK_PALETTE_ANIMATION(name, count_a, count_c, ...)  \
  void name##_core(Machine& m) {                               \
    static constexpr PaletteCopy kCopies[] = {__VA_ARGS__};    \
    animate_palettes(m, count_a, count_c, kCopies);            \
  }                                                            \
  void name(Machine& m) {                                      \
    name##_core(m);                                            \
    if (m.regs->cs == kFieldSegment) computed::near_return(m); \
  }

TAMROK_PALETTE_ANIMATION(animate_field_dual_two_frame_palettes, 2, 2, {kCounterA, 4, kPalette1},
                         {kCounterC, 6, kPalette3})
TAMROK_PALETTE_ANIMATION(animate_field_palette_one_six_frames, 6, 6, {kCounterA, 4, kPalette1})
TAMROK_PALETTE_ANIMATION(animate_field_palette_three_twelve_frames, 12, 12,
                         {kCounterA, 4, kPalette3})
TAMROK_PALETTE_ANIMATION(animate_field_palette_three_six_frames, 6, 6, {kCounterC, 10, kPalette3})
TAMROK_PALETTE_ANIMATION(animate_field_palette_two_six_frames, 6, 6, {kCounterA, 4, kPalette2})
TAMROK_PALETTE_ANIMATION(animate_field_mixed_two_and_six_frame_palettes, 2, 6,
                         {kCounterA, 4, kPalette2}, {kCounterC, 10, kPalette3})
TAMROK_PALETTE_ANIMATION(animate_field_palette_three_four_frames, 4, 4, {kCounterC, 4, kPalette3})
TAMROK_PALETTE_ANIMATION(animate_field_palette_three_two_frames, 2, 2, {kCounterA, 4, kPalette3})

#undef TAMROK_PALETTE_ANIMATION

}  // namespace tamrok::game
