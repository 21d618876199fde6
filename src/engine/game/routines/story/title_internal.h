#pragma once

// What the title menu, the prologue and the achievement vignettes share (bank 0x3C): the far
// calls of the library's frame and key routines, the 32 wave bytes a line interrupt reads, the
// line-compare vector, and the sixteen-step palette fades that report their level to the host.
// Every step that can meet the game's restart (Start+A+B inside `read_keypad`) says so by
// returning false: the caller then returns at once, as the cartridge's code never comes back.

#include <cstdint>

#include "emu/v30mz/v30mz.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/machine.h"

namespace tamrok::game::title_steps {
// Each including file gets its own copy, as of the body helpers these call.
namespace {

inline constexpr std::uint16_t kSegment = 0xC000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
inline constexpr std::uint16_t kSoundSegment = 0xD000;
inline constexpr std::uint16_t kBankSegment = 0x2000;  // the bank port 0xC2 maps here
inline constexpr std::uint16_t kTextSegment = 0x9000;  // the text table: font and palette 15

// RAM (through SS).
inline constexpr std::uint16_t kNewKeys = 0xC804;
inline constexpr std::uint16_t kRepeatKeys = 0xC806;
inline constexpr std::uint16_t kWantedMusic = 0xC820;
inline constexpr std::uint16_t kPlayingMusic = 0xC822;
inline constexpr std::uint16_t kWaveBytes = 0xD6FE;  // 32: the window's left edge per line
inline constexpr std::uint16_t kWorkingPalettes = 0xC400;
inline constexpr std::uint16_t kTargetPalettes = 0xC600;

inline constexpr std::uint16_t kKeyA = 0x04;
inline constexpr std::uint16_t kLineVector = 0x0090;  // vector 0x24, the line compare

// A far call of the library routine at 0x4000:`offset` through the fiber; false when the game
// was restarted meanwhile.
[[maybe_unused]] inline bool library_far_call(Machine& m, std::uint16_t offset) {
  const std::uint16_t cs = m.regs->cs;
  m.call_far(kLibrarySegment, offset);
  return m.regs->cs == cs;
}
[[maybe_unused]] inline bool library_wait_vblank(Machine& m) {
  return library_far_call(m, 0x0009);
}
[[maybe_unused]] inline bool library_read_keypad(Machine& m) {
  return library_far_call(m, 0x005C);
}

// CX = `frames`, `wait_frames_core` in the library's segment.
[[maybe_unused]] inline bool library_wait_frames(Machine& m, std::uint16_t frames) {
  m.regs->cx = frames;
  return bank_call(m, kLibrarySegment, wait_frames_core);
}

[[maybe_unused]] inline bool new_a(const Machine& m) {
  return (m.rd16(m.regs->ss, kNewKeys) & kKeyA) != 0;
}

// How a wait that a new press of A may cut short ended.
enum class KeyWait { ran, cut, restarted };

// The keys read; `cut` on a new press of A.
[[maybe_unused]] inline KeyWait read_keys_for_a(Machine& m) {
  if (!library_read_keypad(m)) return KeyWait::restarted;
  return new_a(m) ? KeyWait::cut : KeyWait::ran;
}

// `frames` times a frame's wait and the keys read, the count in CX; a new A ends it at once.
// With `counter_pushed`, CX lies on the stack over each frame, and a cut leaves it there (the
// prologue takes SP back at its end).
[[maybe_unused]] inline KeyWait wait_frames_reading_a(Machine& m, std::uint16_t frames,
                                                      bool counter_pushed) {
  auto& r = *m.regs;
  r.cx = frames;
  do {
    const std::uint16_t count = r.cx;
    if (counter_pushed) computed::push(m, count);
    if (!library_wait_vblank(m)) return KeyWait::restarted;
    if (const KeyWait seen = read_keys_for_a(m); seen != KeyWait::ran) return seen;
    r.cx = counter_pushed ? computed::pop(m) : count;
  } while (--r.cx != 0);
  return KeyWait::ran;
}

// Port 0xC2 = `bank`, DS = the segment it maps.
[[maybe_unused]] inline void map_bank(Machine& m, std::uint8_t bank) {
  m.set_al(bank);
  m.out8(0xC2, bank);
  m.regs->ds = kBankSegment;
}

// The 32 wave bytes, each a random value from 0 to `top` (AX = top × 256 for `random_range`).
[[maybe_unused]] inline void draw_wave_bytes(Machine& m, std::uint8_t top) {
  auto& r = *m.regs;
  r.di = kWaveBytes;
  r.cx = 32;
  do {
    r.ax = static_cast<std::uint16_t>(top << 8);
    random_range_core(m);
    m.wr8(r.ss, r.di, m.al());
    ++r.di;
  } while (--r.cx != 0);
}

// One frame of the wave: each of the 32 bytes + 1, wrapping at 256.
[[maybe_unused]] inline void advance_wave(Machine& m) {
  for (std::uint16_t i = 0; i < 32; ++i) {
    const auto at = static_cast<std::uint16_t>(kWaveBytes + i);
    m.wr8(m.regs->ss, at, static_cast<std::uint8_t>(m.rd8(m.regs->ss, at) + 1));
  }
}

// Vector 0x24 = 0xC000:`handler`, written byte by byte through DS = 0, and the line-compare
// interrupt enabled beside the ones already on.
[[maybe_unused]] inline void start_line_interrupt(Machine& m, std::uint16_t handler) {
  auto& r = *m.regs;
  r.ax = 0;
  r.ds = 0;
  r.bx = kLineVector;
  m.wr8(0, kLineVector, static_cast<std::uint8_t>(handler));
  m.wr8(0, kLineVector + 1, static_cast<std::uint8_t>(handler >> 8));
  m.wr8(0, kLineVector + 2, static_cast<std::uint8_t>(kSegment));
  m.wr8(0, kLineVector + 3, static_cast<std::uint8_t>(kSegment >> 8));
  m.set_al(static_cast<std::uint8_t>(m.in8(0xB2) | 0x10));
  m.out8(0xB2, m.al());
}

// Only the VBlank interrupt left on, with interrupts off around the write. The vector keeps its
// handler.
[[maybe_unused]] inline void stop_line_interrupt(Machine& m) {
  auto& r = *m.regs;
  r.flags = static_cast<std::uint16_t>(r.flags & ~emu::V30MZ::kIF);
  m.set_al(0x40);
  m.out8(0xB2, 0x40);
  r.flags = static_cast<std::uint16_t>(r.flags | emu::V30MZ::kIF);
}

// The window of screen 2 over the whole screen (0,0 to 223,143), with screens 1 and 2 and the
// window on; the line compare at `line`.
[[maybe_unused]] inline void open_wave_window(Machine& m, std::uint8_t line) {
  auto& r = *m.regs;
  r.ax = 0xF133;
  m.out8(0x00, 0x33);
  m.out8(0x01, 0xF1);
  r.ax = 0;
  m.out8(0x08, 0);
  m.out8(0x09, 0);
  r.ax = 0x8FDF;
  m.out8(0x0A, 0xDF);
  m.out8(0x0B, 0x8F);
  m.set_al(line);
  m.out8(0x03, line);
}

// The display with `control` in port 0x00 over background colour 0xF1, the screens' scroll
// reset; unless `keep_tables`, the sprite table at 0x0200 and the screen maps at 0x1000 and
// 0x1800.
[[maybe_unused]] inline void set_display(Machine& m, std::uint8_t control, bool keep_tables) {
  auto& r = *m.regs;
  r.ax = static_cast<std::uint16_t>(0xF100 | control);
  m.out8(0x00, control);
  m.out8(0x01, 0xF1);
  r.ax = 0;
  for (std::uint16_t port = 0x10; port <= 0x13; ++port) m.out8(port, 0);
  if (keep_tables) return;
  m.set_al(1);
  m.out8(0x04, 1);
  m.set_al(0x32);
  m.out8(0x07, 0x32);
}

// One layer of a picture in the mapped bank: its tiles from `tile`, its target palettes from
// `palette`, and its 28 × 18 map on `screen` (0: screen 1, 1: screen 2).
struct PictureLayer {
  std::uint16_t tile, tiles, tiles_at;
  std::uint16_t palette, palettes, palettes_at;
  std::uint16_t screen, map_at;
};

[[maybe_unused]] inline void load_layer_graphics(Machine& m, const PictureLayer& layer) {
  auto& r = *m.regs;
  r.ax = layer.tile;
  r.cx = layer.tiles;
  r.si = layer.tiles_at;
  copy_tiles_core(m);
  r.ax = layer.palette;
  r.cx = layer.palettes;
  r.si = layer.palettes_at;
  r.di = kTargetPalettes;
  copy_palettes_core(m);
}

[[maybe_unused]] inline void draw_layer_map(Machine& m, const PictureLayer& layer) {
  auto& r = *m.regs;
  r.si = layer.map_at;
  r.ax = layer.screen;
  r.cx = 0x121C;
  r.bx = 0;
  draw_tilemap_core(m);
}

// The font tiles 256-511 and palette 15 of the text table, as the game loads them at its start.
[[maybe_unused]] inline void load_text_font(Machine& m) {
  auto& r = *m.regs;
  r.ds = kTextSegment;
  r.ax = 0x0100;
  r.cx = 0x0100;
  r.si = 0x0080;
  copy_tiles_core(m);
  r.ax = 15;
  r.cx = 1;
  r.si = 0;
  r.di = kTargetPalettes;
  copy_palettes_core(m);
}

// When a fade reports its level to the host (Event 33 {10, level}): after the step's wait and
// upload, or before its wait.
enum class Report { after_upload, before_wait };

// Sixteen steps: `step` over `palettes` working palettes from palette 0, a four-frame wait and
// the palettes uploaded, the loop counter on the stack meanwhile. The level reported is 0 … 15
// when `rising`, else 15 … 0.
[[maybe_unused]] inline bool reported_fade(Machine& m, void (*step)(Machine&),
                                           std::uint16_t palettes, bool rising, Report report) {
  auto& r = *m.regs;
  r.cx = 16;
  do {
    computed::push(m, r.cx);
    const std::uint16_t c = r.cx;
    const int level = rising ? 16 - c : c - 1;
    r.ax = 0;
    r.cx = palettes;
    step(m);
    if (report == Report::before_wait) hooks::emit(hooks::Event::intro_scene, m, {10, level, 0});
    if (!library_wait_frames(m, 4)) return false;
    dma_palettes_core(m);
    if (report == Report::after_upload) hooks::emit(hooks::Event::intro_scene, m, {10, level, 0});
    r.cx = computed::pop(m);
  } while (--r.cx != 0);
  return true;
}

}  // namespace
}  // namespace tamrok::game::title_steps
