// Battle screens, bank 0x36: the line-by-line transitions that tear a defeated enemy picture off
// the screen (the sweep and the shutter), the wave that dies down while the palettes fade, and the
// dissolve that erases a group's picture in masked steps. The transitions fill the transition
// rows at RAM 0xC885 (one 4-byte entry a display line) while the game's line handlers, running
// as interrupts between frames' instructions, read them.

#include <algorithm>
#include <cstdint>

#include "game/routines/battle_screens/battle_frame_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::game {

namespace raster_screens = battle_screens;

namespace {

constexpr std::uint16_t kRows = 0xC885;
constexpr int kRowCount = 80;
constexpr std::uint8_t kRowRight = 0xDF;  // byte +3: the window's right edge, 223

constexpr std::uint16_t kLineCompareVector = 0x0090;
constexpr std::uint16_t kLineTimerVector = 0x009C;
constexpr std::uint16_t kSweepHandler = 0xC681;    // 0x6000
constexpr std::uint16_t kShutterHandler = 0xC7C2;  // 0x6000
constexpr std::uint16_t kWaveHandler = 0x4CBC;     // 0x6000
constexpr std::uint8_t kLineCompareBit = 0x10;
constexpr std::uint8_t kVblankOnly = 0x40;
constexpr std::uint8_t kLineTimerBit = 0x80;

constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint16_t kWhiteBackdrop = 0xFFE0;  // hardware palette 15, colour 0
constexpr std::uint8_t kSweepEnd = 112;
constexpr std::uint8_t kShutterTop = 152;
constexpr std::uint16_t kShutterBottom = 0xFF70;  // -144

constexpr std::uint16_t kWavePhase = 0xD6B5;
constexpr std::uint16_t kWaveAmplitude = 0xD6B6;
constexpr std::uint16_t kWaveOffset = 0xD6B7;

constexpr std::uint16_t kDissolveCopy = 0xDD78;
constexpr std::uint16_t kDissolveAny = 0xEC78;
constexpr std::uint16_t kDissolveStep = 0xEC79;
constexpr std::uint16_t kDissolveMasks = 0xBC18;  // segment 0xE000
constexpr int kDissolveMostSteps = 256;
constexpr std::uint8_t kDissolveSound = 153;
constexpr std::uint16_t kSoundSegment = 0xD000;

std::uint16_t row_of(int line) {
  return static_cast<std::uint16_t>(kRows + 4 * line);
}

// Every entry 0x00, 0x00, 0x00, 0xDF: AX = 0 at +0 and DX = 0xDF00 at +2, CX counting 80 down.
void initialize_transition_rows(Machine& m) {
  m.regs->ax = 0;
  m.regs->dx = kRowRight << 8;
  for (int line = 0; line < kRowCount; ++line) {
    m.wr16(m.regs->ss, row_of(line), m.regs->ax);
    m.wr16(m.regs->ss, static_cast<std::uint16_t>(row_of(line) + 2), m.regs->dx);
  }
  m.regs->cx = 0;
}

bool library(Machine& m, void (*body)(Machine&)) {
  return raster_screens::library(m, body);
}

// `count` frames through the library's wait (CS = 0x4000).
bool wait_frames(Machine& m, std::uint16_t count) {
  m.regs->cx = count;
  return library(m, wait_frames_core);
}

void interrupts(Machine& m, bool enabled) {
  m.regs->flags = static_cast<std::uint16_t>(enabled ? m.regs->flags | emu::V30MZ::kIF
                                                     : m.regs->flags & ~emu::V30MZ::kIF);
}

void install_vector(Machine& m, std::uint16_t vector, std::uint16_t handler) {
  m.wr16(0, vector, handler);
  m.wr16(0, static_cast<std::uint16_t>(vector + 2), raster_screens::kBattleScreensSegment);
}

void out_b2(Machine& m, std::uint8_t value) {
  m.set_al(value);
  m.out8(0xB2, value);
}

// Screen 1 windowed over the whole display: port 0x00 bit 0x20, window (0, 0)-(223, 143).
void full_window(Machine& m) {
  const auto display = static_cast<std::uint8_t>(m.in8(0x00) | 0x20);
  m.out8(0x00, display);
  m.out8(0x08, 0);
  m.out8(0x09, 0);
  m.out8(0x0A, 223);
  m.out8(0x0B, 143);
  m.set_al(143);
}

// Screen `screen` from (0, 0), `width` x 10 cells, with the blank word.
bool blank_screen(Machine& m, std::uint8_t screen, std::uint8_t width) {
  m.set_al(screen);
  m.regs->bx = 0;
  m.regs->cx = static_cast<std::uint16_t>(10 << 8 | width);
  m.regs->dx = kBlankCell;
  return library(m, fill_screen_rect_core);
}

// The word made of ports 0x00 and 0x01 onto the game stack, and back.
void push_display(Machine& m) {
  m.regs->ax = static_cast<std::uint16_t>(m.in8(0x01) << 8 | m.in8(0x00));
  computed::push(m, m.regs->ax);
}
void pop_display(Machine& m) {
  m.regs->ax = computed::pop(m);
  m.out8(0x00, m.al());
  m.out8(0x01, m.ah());
}

// 16 x: AX = 0, CX = 4 and `step` on palettes 0-3, `frames` frames, the palettes uploaded.
bool four_palette_steps(Machine& m, void (*step)(Machine&), std::uint16_t frames) {
  for (int i = 0; i < 16; ++i) {
    m.regs->ax = 0;
    m.regs->cx = 4;
    if (!library(m, step)) return false;
    if (frames == 1) {
      raster_screens::wait_one_frame(m);
    } else if (!wait_frames(m, frames)) {
      return false;
    }
    if (!library(m, dma_palettes_core)) return false;
  }
  return true;
}

// Entries 0 .. count - 1 of the sweep move on by `step`, stopping at 112.
void sweep_rows(Machine& m, int count, int step) {
  for (int line = 0; line < count; ++line) {
    const std::uint16_t at = row_of(line);
    const auto v =
        static_cast<std::uint8_t>(std::min<int>(m.rd8(m.regs->ss, at) + step, kSweepEnd));
    m.wr16(m.regs->ss, at, v);
    m.wr8(m.regs->ss, static_cast<std::uint16_t>(at + 2), v);
  }
}

bool run_sweep(Machine& m) {
  initialize_transition_rows(m);
  if (!four_palette_steps(m, brighten_palette_step_core, 1)) return false;
  m.wr16(0, kWhiteBackdrop, 0x0FFF);
  push_display(m);
  m.set_al(0xF0);
  m.out8(0x01, 0xF0);
  if (!blank_screen(m, 0, 32)) return false;
  raster_screens::wait_one_frame(m);

  full_window(m);
  interrupts(m, false);
  m.out8(0xA4, 1);
  m.out8(0xA5, 0);
  m.out8(0xA2, 3);
  install_vector(m, kLineTimerVector, kSweepHandler);
  out_b2(m, static_cast<std::uint8_t>(m.in8(0xB2) | kLineTimerBit));
  interrupts(m, true);

  // Screen 1's picture moves onto screen 0 one row higher, where the sweep tears it apart.
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 14; ++column) {
      const auto from = static_cast<std::uint16_t>(0x1800 + 64 * row + 2 * column);
      const auto to =
          static_cast<std::uint16_t>(0x1000 + ((0x07C0 + 64 * row + 2 * column) & 0x07FF));
      m.wr16(0, to, m.rd16(0, from));
    }
  }
  hooks::emit(hooks::Event::battle_raster_effect, m, {3, kSweepEnd, 0});
  if (!blank_screen(m, 1, 14)) return false;

  for (int c = 1; c <= 215; ++c) {
    if (c <= 39) {
      sweep_rows(m, c, 2);
      if (!wait_frames(m, 4)) return false;
    } else if (c <= 79) {
      sweep_rows(m, c, 1);
      if (!wait_frames(m, 2)) return false;
    } else {
      sweep_rows(m, kRowCount, 1);
      raster_screens::wait_one_frame(m);
    }
  }

  if (!blank_screen(m, 0, 32) || !blank_screen(m, 1, 32)) return false;
  hooks::emit(hooks::Event::battle_raster_effect, m, {2, 0, 0});
  raster_screens::wait_one_frame(m);
  interrupts(m, false);
  out_b2(m, kVblankOnly);
  interrupts(m, true);
  raster_screens::write_scroll(m, raster_screens::kRestScroll);

  m.set_al(0);
  load_formation_set_core(m);
  if (m.regs->cs != raster_screens::kBattleScreensSegment) return false;
  if (!wait_frames(m, 32)) return false;
  if (!four_palette_steps(m, palette_step_toward_core, 4)) return false;
  pop_display(m);
  return true;
}

// One shutter step over `n` lines from each end; true once the last bottom entry is -144.
bool shutter_step(Machine& m, int n) {
  const std::uint16_t ss = m.regs->ss;
  for (int line = 0; line < n; ++line) {
    const std::uint16_t at = row_of(line);
    const std::uint16_t old = m.rd16(ss, at);
    const auto v = static_cast<std::uint16_t>(old == 0 ? 1 : std::min(2 * old, int{kShutterTop}));
    m.wr16(ss, at, v);
    m.wr8(ss, static_cast<std::uint16_t>(at + 3), static_cast<std::uint8_t>(223 - v));
  }
  for (int line = kRowCount - 1; line >= kRowCount - n; --line) {
    const std::uint16_t at = row_of(line);
    // The word at +0 is read back whole: its high byte 0xFF keeps -144 (0xFF70) where it is.
    const auto old = static_cast<std::int16_t>(m.rd16(ss, at));
    std::int16_t v = -1;
    if (old != 0) {
      v = static_cast<std::int16_t>(2 * old);
      v = std::max<std::int16_t>(v, static_cast<std::int16_t>(kShutterBottom));
    }
    m.wr16(ss, at, static_cast<std::uint16_t>(0xFF00 | static_cast<std::uint8_t>(v)));
    m.wr8(ss, static_cast<std::uint16_t>(at + 2), static_cast<std::uint8_t>(-v));
  }
  return m.rd16(ss, row_of(kRowCount - n)) == kShutterBottom;
}

bool run_shutter(Machine& m) {
  initialize_transition_rows(m);
  raster_screens::wait_one_frame(m);
  push_display(m);
  full_window(m);
  interrupts(m, false);
  m.out8(0x03, 0);
  install_vector(m, kLineCompareVector, kShutterHandler);
  out_b2(m, static_cast<std::uint8_t>(m.in8(0xB2) | kLineCompareBit));
  interrupts(m, true);

  for (int n = 1;; n = std::min(n + 1, 40)) {
    const bool done = shutter_step(m, n);
    if (!wait_frames(m, 4)) return false;
    if (done) break;
  }

  if (!blank_screen(m, 1, 28)) return false;
  hooks::emit(hooks::Event::battle_raster_effect, m, {2, 0, 0});
  raster_screens::wait_one_frame(m);
  interrupts(m, false);
  out_b2(m, kVblankOnly);
  interrupts(m, true);
  pop_display(m);
  raster_screens::write_scroll(m, raster_screens::kRestScroll);
  return true;
}

}  // namespace

void run_battle_raster_sweep_core(Machine& m) {
  menu_save(m);
  if (run_sweep(m)) menu_restore(m);
}
void run_battle_raster_sweep(Machine& m) {
  run_battle_raster_sweep_core(m);
  if (m.regs->cs == raster_screens::kBattleScreensSegment) computed::far_return(m);
}

void run_battle_raster_shutter_core(Machine& m) {
  menu_save(m);
  if (run_shutter(m)) menu_restore(m);
}
void run_battle_raster_shutter(Machine& m) {
  run_battle_raster_shutter_core(m);
  if (m.regs->cs == raster_screens::kBattleScreensSegment) computed::far_return(m);
}

void animate_battle_raster_wave_fade_core(Machine& m) {
  raster_screens::keeping_registers(m, [&m] {
    const std::uint16_t ss = m.regs->ss;
    m.wr16(ss, kWaveOffset, 0);
    m.wr8(ss, kWavePhase, 0);
    m.wr8(ss, kWaveAmplitude, 0xFF);
    m.out8(0x03, 0);
    install_vector(m, kLineCompareVector, kWaveHandler);
    out_b2(m, static_cast<std::uint8_t>(m.in8(0xB2) | kLineCompareBit));
    m.regs->cx = 256;
    do {
      const std::uint16_t count = m.regs->cx;
      if (!library(m, wait_visible_scanline_core)) return;
      m.regs->cx = count;
      m.wr8(ss, kWaveAmplitude, static_cast<std::uint8_t>(count));
      const auto phase = static_cast<std::uint8_t>(m.rd8(ss, kWavePhase) + 4);
      m.wr8(ss, kWavePhase, phase);
      if ((phase & 0x3F) == 0) {
        m.set_al(0);
        m.set_cl(15);
        if (!library(m, step_selected_palettes_down_to_target_core)) return;
      }
      raster_screens::wait_one_frame(m);
      m.regs->cx = static_cast<std::uint16_t>(count - 1);
    } while (m.regs->cx != 0);
    out_b2(m, computed::bit_and<std::uint8_t>(m, m.in8(0xB2), 0xEF));
  });
}
void animate_battle_raster_wave_fade(Machine& m) {
  animate_battle_raster_wave_fade_core(m);
  if (m.regs->cs == raster_screens::kBattleScreensSegment) computed::far_return(m);
}

void dissolve_enemy_group_core(Machine& m) {
  m.set_dl(m.al());
  const std::uint8_t g = m.al();
  computed::compare<std::uint8_t>(m, g, 2);
  if (g > 2) return;
  const std::uint16_t ss = m.regs->ss;
  const auto record = static_cast<std::uint16_t>(raster_screens::kGroupRecords +
                                                 raster_screens::kGroupRecordSize * g);
  const std::uint16_t first = raster_screens::kGroupTiles[g];
  const std::uint16_t source =
      m.rd16(ss, static_cast<std::uint16_t>(record + raster_screens::kRecordTiles));
  const std::uint16_t tiles =
      m.rd16(ss, static_cast<std::uint16_t>(record + raster_screens::kRecordTileCount));
  m.regs->bx = static_cast<std::uint16_t>(2 * g);
  m.regs->cx = tiles;
  m.regs->di = source;
  m.regs->ax = first;
  m.set_al(kDissolveSound);
  if (!bank_call(m, kSoundSegment, play_sound_effect_entry_core)) return;

  // The copy's length is the low byte of the tile count, 32 bytes a tile.
  const auto bytes = static_cast<std::uint16_t>(32 * (tiles & 0xFF));
  for (std::uint16_t i = 0; i < bytes; ++i) {
    m.wr8(ss, static_cast<std::uint16_t>(kDissolveCopy + i),
          m.rd8(raster_screens::kPictureSegment, static_cast<std::uint16_t>(source + i)));
  }
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  m.regs->di = static_cast<std::uint16_t>(kDissolveCopy + bytes);
  m.wr8(ss, kDissolveStep, 0);
  // tamrok: the dissolve ends after 256 steps (1,280 frames) whatever its masks left. The step
  // number is a byte, so by then every mask of the table has been applied and a table that can
  // clear the copy has done so; one whose masks together keep a bit would wait for ever.
  int steps_left = kDissolveMostSteps;
  do {
    m.wr8(ss, kDissolveAny, 0);
    const std::uint8_t step = m.rd8(ss, kDissolveStep);
    const std::uint8_t mask =
        m.rd8(raster_screens::kPictureSegment, static_cast<std::uint16_t>(kDissolveMasks + step));
    std::uint8_t any = 0;
    for (std::uint16_t i = 0; i < bytes; ++i) {
      const auto at = static_cast<std::uint16_t>(kDissolveCopy + i);
      const auto b = static_cast<std::uint8_t>(m.rd8(ss, at) & mask);
      m.wr8(ss, at, b);
      any = static_cast<std::uint8_t>(any | b);
    }
    m.wr8(ss, kDissolveAny, any);
    m.regs->bx = static_cast<std::uint16_t>(kDissolveCopy + bytes);
    m.regs->ax = first;
    m.regs->cx = tiles;
    m.regs->ds = 0;
    m.regs->si = kDissolveCopy;
    if (!library(m, copy_tiles_core)) return;
    if (m.hooks != nullptr && m.hooks->enemy_dissolve_hook != nullptr)
      m.hooks->enemy_dissolve_hook(m, (first - 768) / 40, step);
    m.wr8(ss, kDissolveStep, static_cast<std::uint8_t>(step + 1));
    const emu::V30MZRegisters around = *m.regs;
    if (!wait_frames(m, 5)) return;
    const std::uint16_t flags = m.regs->flags;
    *m.regs = around;
    m.regs->flags = flags;
    computed::compare<std::uint8_t>(m, m.rd8(ss, kDissolveAny), 0);
  } while (m.rd8(ss, kDissolveAny) != 0 && --steps_left != 0);
  m.regs->ax = first;
  m.regs->cx = tiles;
  m.regs->dx = 0;
  m.regs->ds = m.regs->ss;
}
void dissolve_enemy_group(Machine& m) {
  dissolve_enemy_group_core(m);
  if (m.regs->cs == raster_screens::kBattleScreensSegment) computed::far_return(m);
}

}  // namespace tamrok::game
