// The split wipe and split fade, bank 0x35 (0x351197-0x351271). The line-compare handler at
// 0x351310 reloads screen 1's scroll on every line from the four byte pairs at 0xD509, one pair
// per line number mod 4; each pass moves the pairs apart and darkens palettes 0-7 and 9-14
// (8 and 15, the text and the player, keep their colours).

#include "game/routines/field/field_effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kLineScrolls = 0xD509;
constexpr std::uint16_t kLineVector = 0x0090;  // vector 0x24, the line compare
constexpr std::uint16_t kLineHandler = 0x1310;
constexpr std::uint8_t kLineCompareEnable = 0x10;

// A bank-0x34 body run with CS = 0x4000; false when it left CS elsewhere.
bool library_call(Machine& m, void (*body)(Machine&)) {
  return bank_call(m, kLibrarySegment, body);
}

void save(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
}

void restore(Machine& m) {
  m.regs->ss = computed::pop(m);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
  computed::restore_registers(m);
}

void start_line_split(Machine& m) {
  for (std::uint16_t at = kLineScrolls; at < kLineScrolls + 8; ++at) m.wr8(0, at, 0);
  m.out8(0x03, 0);
  m.wr16(0, kLineVector, kLineHandler);
  m.wr16(0, kLineVector + 2, kFieldSegment);
  m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) | kLineCompareEnable));
}

// One pass: optionally darken, wait for VBlank, show the palettes, drift the line sets apart
// and move the window's corners 3 pixels inward.
bool split_pass(Machine& m, bool darken) {
  if (darken) {
    m.set_al(0);
    m.regs->cx = 8;
    if (!library_call(m, darken_palette_step_core)) return false;
    m.set_al(9);
    m.regs->cx = 6;
    if (!library_call(m, darken_palette_step_core)) return false;
  }
  m.call_far(kLibrarySegment, kWaitVblank);
  if (!library_call(m, dma_palettes_core)) return false;
  constexpr int kDrift[8] = {4, 1, 4, -1, -4, 1, -4, -1};  // x, y of line sets 0-3
  for (std::uint16_t k = 0; k < 8; ++k) {
    const auto at = static_cast<std::uint16_t>(kLineScrolls + k);
    m.wr8(0, at, static_cast<std::uint8_t>(m.rd8(0, at) + kDrift[k]));
  }
  m.regs->bx = 0x0303;
  const auto top_left = static_cast<std::uint16_t>((m.in8(0x08) | m.in8(0x09) << 8) + 0x0303);
  m.out8(0x08, static_cast<std::uint8_t>(top_left));
  m.out8(0x09, static_cast<std::uint8_t>(top_left >> 8));
  const auto bottom_right = static_cast<std::uint16_t>((m.in8(0x0A) | m.in8(0x0B) << 8) - 0x0303);
  m.out8(0x0A, static_cast<std::uint8_t>(bottom_right));
  m.out8(0x0B, static_cast<std::uint8_t>(bottom_right >> 8));
  return true;
}

void stop_line_split(Machine& m) {
  m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) & ~kLineCompareEnable));
}

}  // namespace

bool animate_field_split_wipe_core(Machine& m) {
  save(m);
  const std::uint16_t display = static_cast<std::uint16_t>(m.in8(0x00) | m.in8(0x01) << 8);
  m.call_far(kLibrarySegment, kWaitVblank);
  m.regs->ax = 0;
  // Screen 2's window over the whole screen, showing a blank screen map.
  m.out8(0x08, 0x00);
  m.out8(0x09, 0x00);
  m.out8(0x0A, 0xE0);
  m.out8(0x0B, 0x90);
  m.out8(0x00, 0x37);
  m.out8(0x01, 0xF1);
  m.regs->ax = 1;
  m.regs->bx = 0;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x1FEF;
  if (!library_call(m, fill_screen_rect_core)) return false;
  m.regs->ds = 0;
  start_line_split(m);
  for (std::uint16_t pass = 40; pass >= 1; --pass) {
    m.regs->cx = pass;
    computed::push(m, pass);
    // Only the last 15 passes darken: just enough to take every component to 0.
    if (!split_pass(m, (pass & 0xFF) < 16)) return false;
    m.regs->cx = computed::pop(m);
  }
  stop_line_split(m);
  m.set_al(0x32);
  m.out8(0x07, 0x32);
  m.out8(0x00, static_cast<std::uint8_t>(display));
  m.out8(0x01, static_cast<std::uint8_t>(display >> 8));
  restore(m);
  return true;
}

void animate_field_split_wipe(Machine& m) {
  animate_field_split_wipe_core(m);
  if (m.regs->cs == kFieldSegment) computed::far_return(m);
}

bool animate_field_split_fade_core(Machine& m) {
  save(m);
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  m.regs->ds = 0;
  start_line_split(m);
  for (std::uint16_t pass = 24; pass >= 1; --pass) {
    m.regs->cx = pass;
    computed::push(m, pass);
    if (!split_pass(m, true)) return false;
    m.regs->cx = computed::pop(m);
  }
  stop_line_split(m);
  restore(m);
  return true;
}

void animate_field_split_fade(Machine& m) {
  animate_field_split_fade_core(m);
  if (m.regs->cs == kFieldSegment) computed::far_return(m);
}

}  // namespace tamrok::game
