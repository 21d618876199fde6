// The title menu, bank 0x3C (0x3C4A60-0x3C4F1F): the title picture of bank 0xEF, on the first
// visit of a pass its reveal (the title music, a wavy fade-in driven by the line interrupt at
// 0x3C4EA0, the pulsing press-a-key line), then the start menu with its cursor and time-out. The
// result goes back to `main` in AX: 0 after a time-out, else the chosen entry.

#include <algorithm>

#include "game/routines/menus/library/routines.h"
#include "game/routines/story/title.h"
#include "game/routines/story/title_internal.h"
#include "game/routines/town/save_load/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

// The file's steps live beside the shared ones, whose names they see before the natives'.
namespace title_steps {
namespace {

constexpr std::uint8_t kTitleBank = 0xEF;
constexpr std::uint8_t kTitleMusic = 0x97;
constexpr std::uint16_t kCursor = 0xC818;
constexpr std::uint16_t kEntryCount = 0xC81A;
constexpr std::uint16_t kVisited = 0xC81C;  // 0 on the first visit of a pass
constexpr std::uint16_t kCountdown = 0xC81E;
constexpr std::uint16_t kPressKeyFrames = 0x08CA;  // 2,250
constexpr std::uint16_t kMenuFrames = 0x13EC;      // 5,100
constexpr std::uint16_t kLineCompareHandler = 0x4EA0;
constexpr std::uint16_t kPulseStart = 0x0100;
constexpr std::uint16_t kPulseColours = 0xC400 + 13 * 32;  // working palette 13
constexpr std::uint16_t kPulseTargets = 0xC600 + 13 * 32;  // its target

constexpr std::uint16_t kKeyStartOrA = 0x06;
constexpr std::uint16_t kKeyUp = 0x10;
constexpr std::uint16_t kKeyDown = 0x40;

void draw_title_map(Machine& m, std::uint16_t screen, std::uint16_t source, std::uint16_t size,
                    std::uint16_t add, std::uint16_t at) {
  auto& r = *m.regs;
  r.si = source;
  r.ax = screen;
  r.cx = size;
  r.dx = add;
  r.bx = at;
  draw_tilemap_offset_core(m);
}

// The 18 × 2 map at 0x79C0 on `screen`, row 8 column 5.
void draw_title_band(Machine& m, std::uint16_t screen) {
  draw_title_map(m, screen, 0x79C0, 0x0212, 0x0083, 0x0805);
}

// The two lines under the menu, rows 16 and 17 of screen 2.
void draw_title_lower_lines(Machine& m) {
  draw_title_map(m, 1, 0x7FA4, 0x011A, 0x1C00, 0x1001);
  draw_title_map(m, 1, 0x7FD8, 0x0112, 0x1C00, 0x1105);
}

void black_title_palettes(Machine& m) {
  auto& r = *m.regs;
  for (const std::uint16_t set : {kWorkingPalettes, kTargetPalettes}) {
    r.ax = 0;
    r.cx = 16;
    r.dx = 0;
    r.di = set;
    fill_palette_core(m);
  }
}

void load_title(Machine& m) {
  auto& r = *m.regs;
  set_display(m, 0, true);
  for (const auto& [screen, cell] :
       {std::pair<std::uint16_t, std::uint16_t>{0, 0x01EF}, {1, 0x01FF}}) {
    r.ax = screen;
    r.cx = 0x2020;
    r.dx = cell;
    r.bx = 0;
    fill_screen_rect_core(m);
  }
  load_text_font(m);
  map_bank(m, kTitleBank);
  r.ax = 0;
  r.cx = 131;
  r.si = 0x6090;
  copy_tiles_core(m);
  r.ax = 131;
  r.cx = 36;
  r.si = 0x7540;
  copy_tiles_core(m);
  r.ax = 0;
  r.cx = 3;
  r.si = 0x6030;
  r.di = kTargetPalettes;
  copy_palettes_core(m);
  r.si = 0x70F0;
  r.ax = 0;
  r.cx = 0x121C;
  r.bx = 0;
  draw_tilemap_core(m);
  draw_title_band(m, 1);
  r.ax = 0x0200;
  r.cx = 39;
  r.si = 0x7A28;
  copy_tiles_core(m);
  r.ax = 14;
  r.cx = 1;
  r.si = 0x7A08;
  r.di = kTargetPalettes;
  copy_palettes_core(m);
}

// The reveal up to its end or a new press of A.
KeyWait play_title_reveal(Machine& m) {
  auto& r = *m.regs;
  m.wr8(r.ss, kWantedMusic, 0);
  draw_wave_bytes(m, 0x10);
  if (!library_wait_frames(m, 30)) return KeyWait::restarted;
  m.wr8(r.ss, kWantedMusic, kTitleMusic);
  if (const KeyWait seen = wait_frames_reading_a(m, 75, false); seen != KeyWait::ran) return seen;
  open_wave_window(m, 0x38);
  start_line_interrupt(m, kLineCompareHandler);
  r.cx = 16;
  do {
    computed::push(m, r.cx);
    r.ax = 0;
    r.cx = 4;
    palette_step_up_toward_core(m);
    if (!library_wait_frames(m, 5)) return KeyWait::restarted;
    dma_palettes_core(m);
    r.cx = computed::pop(m);
    if (const KeyWait seen = read_keys_for_a(m); seen != KeyWait::ran) return seen;
  } while (--r.cx != 0);
  if (const KeyWait seen = wait_frames_reading_a(m, 75, false); seen != KeyWait::ran) return seen;
  r.cx = 224;
  do {
    computed::push(m, r.cx);
    advance_wave(m);
    if (!library_wait_vblank(m)) return KeyWait::restarted;
    dma_palettes_core(m);
    r.cx = computed::pop(m);
    if (const KeyWait seen = read_keys_for_a(m); seen != KeyWait::ran) return seen;
  } while (--r.cx != 0);
  return wait_frames_reading_a(m, 30, false);
}

// How the press-a-key screen ended.
enum class PressKey { opened, timed_out, restarted };

PressKey show_press_a_key(Machine& m) {
  auto& r = *m.regs;
  stop_line_interrupt(m);
  map_bank(m, kTitleBank);
  draw_title_map(m, 1, 0x800C, 0x010F, 0x1A00, 0x0D06);
  draw_title_lower_lines(m);
  hooks::emit(hooks::Event::title_menu_scene, m, {0, 1, 0});
  if (!library_wait_vblank(m)) return PressKey::restarted;
  set_display(m, 0x03, false);  // screens 1 and 2 without the window
  // The working palettes become the targets at once.
  r.ax = r.ss;
  r.ds = r.es = r.ss;
  r.si = kTargetPalettes;
  r.di = kWorkingPalettes;
  r.cx = 256;
  computed::copy_words(m);
  map_bank(m, kTitleBank);
  r.ax = 13;
  r.cx = 1;
  r.si = 0x7A08;
  r.di = kTargetPalettes;
  copy_palettes_core(m);  // working palette 13 stays black: the line starts unseen
  m.wr8(r.ss, kWantedMusic, kTitleMusic);
  m.wr16(r.ss, kCountdown, kPressKeyFrames);
  std::uint16_t pulse = kPulseStart;
  while (true) {
    r.cx = pulse;
    advance_title_palette_pulse_core(m);
    pulse = r.cx;
    if (!library_wait_vblank(m)) return PressKey::restarted;
    dma_palettes_core(m);
    if (!library_read_keypad(m)) return PressKey::restarted;
    r.cx = pulse;
    r.ax = m.rd16(r.ss, kNewKeys);
    computed::test<std::uint16_t>(m, r.ax, r.ax);
    if (r.ax != 0) return PressKey::opened;
    const auto left = computed::increment<std::uint16_t>(m, m.rd16(r.ss, kCountdown), true);
    m.wr16(r.ss, kCountdown, left);
    if (left == 0) return PressKey::timed_out;
  }
}

// The menu; the result in AX. False when the game was restarted.
bool run_title_entries(Machine& m) {
  auto& r = *m.regs;
  const std::uint16_t ss = r.ss;
  map_bank(m, kTitleBank);
  r.ax = 1;
  r.cx = 0x0320;
  r.dx = 0x01FF;
  r.bx = 0x0C00;
  fill_screen_rect_core(m);
  draw_title_lower_lines(m);
  draw_title_band(m, 0);
  const std::uint8_t count = m.rd8(ss, kEntryCount);
  draw_title_map(m, 1, 0x7F08, static_cast<std::uint16_t>(count << 8 | 26), 0x1C00, 0x0C0C);
  hooks::emit(hooks::Event::title_menu_scene, m, {count, 0, 0});
  m.set_al(0);
  m.out8(0x05, 0);
  m.set_al(4);
  m.out8(0x06, 4);
  if (!library_wait_vblank(m)) return false;
  dma_palettes_core(m);
  set_display(m, 0x03, false);  // screens 1 and 2 without the window
  if (m.rd16(ss, kVisited) != 0) {
    // The bank's counted loop: CX on the stack over each step, 0 when the fade is done.
    r.cx = 16;
    do {
      computed::push(m, r.cx);
      r.ax = 0;
      r.cx = 16;
      palette_step_up_toward_core(m);
      if (!library_wait_vblank(m)) return false;
      dma_palettes_core(m);
      r.cx = computed::pop(m);
    } while (--r.cx != 0);
  }
  m.wr16(ss, kCountdown, kMenuFrames);
  while (true) {
    const std::uint16_t cursor = m.rd16(ss, kCursor);
    r.bx = static_cast<std::uint16_t>(cursor * 0x800 + 0x624F);
    r.ax = 0;
    r.dx = 0x1FFB;
    set_sprite_16x16_core(m);
    dma_sprite_table_core(m);
    if (!library_wait_vblank(m)) return false;
    r.ax = 0xF107;
    m.out8(0x00, 0x07);
    m.out8(0x01, 0xF1);
    m.set_al(0);
    m.out8(0x05, 0);
    m.set_al(4);
    m.out8(0x06, 4);
    dma_palettes_core(m);
    if (!library_read_keypad(m)) return false;
    r.ax = m.rd16(ss, kRepeatKeys);
    const std::uint16_t keys = r.ax;
    // Each key test is a TEST of AX, whose flags the countdown's DEC keeps CF of.
    computed::test<std::uint16_t>(m, keys, kKeyStartOrA);
    if (keys & kKeyStartOrA) {
      r.ax = computed::increment<std::uint16_t>(m, m.rd16(ss, kCursor), false);
      return true;
    }
    const std::uint16_t entries = m.rd16(ss, kEntryCount);
    computed::test<std::uint16_t>(m, keys, kKeyUp);
    const bool up = (keys & kKeyUp) != 0;
    if (!up) computed::test<std::uint16_t>(m, keys, kKeyDown);
    if (up) {
      m.wr16(ss, kCursor, static_cast<std::uint16_t>(cursor == 0 ? entries - 1 : cursor - 1));
    } else if (keys & kKeyDown) {
      const auto next = static_cast<std::uint16_t>(cursor + 1);
      m.wr16(ss, kCursor, next >= entries ? 0 : next);
    } else {
      const auto left = computed::increment<std::uint16_t>(m, m.rd16(ss, kCountdown), true);
      m.wr16(ss, kCountdown, left);
      if (left == 0) {
        hooks::emit(hooks::Event::title_menu_scene, m, {0, 0, 0});
        r.ax = 0;
        return true;
      }
    }
  }
}

// The menu's result, or false when the game was restarted.
bool title_menu_body(Machine& m) {
  auto& r = *m.regs;
  black_title_palettes(m);
  if (!library_wait_vblank(m)) return false;
  dma_palettes_core(m);
  load_title(m);
  if (!bank_call(m, kLibrarySegment, load_menu_core)) return false;
  r.ax = (r.flags & emu::V30MZ::kCF) != 0 ? 1 : 0;
  const int asked = hooks::filter(hooks::Value::title_menu_entries, m, 3, {0, 0, 0});
  // tamrok: the count is used unchecked by the cartridge: 0 would draw 256 menu rows over the RAM
  // after screen 2, more than 3 would read rows the cartridge does not have.
  r.bx = static_cast<std::uint16_t>(std::clamp(asked, 1, 3));
  m.wr16(r.ss, kCursor, r.ax);
  m.wr16(r.ss, kEntryCount, r.bx);
  if (m.rd16(r.ss, kVisited) == 0) {
    if (play_title_reveal(m) == KeyWait::restarted) return false;
    const PressKey ended = show_press_a_key(m);
    if (ended == PressKey::restarted) return false;
    if (ended == PressKey::timed_out) {
      hooks::emit(hooks::Event::title_menu_scene, m, {0, 0, 0});
      r.ax = 0;
      return true;
    }
    r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | kTitleBank);
  }
  return run_title_entries(m);
}

}  // namespace
}  // namespace title_steps

void title_menu(Machine& m) {
  if (title_steps::title_menu_body(m)) computed::far_return(m);
}

void advance_title_palette_pulse_core(Machine& m) {
  auto& r = *m.regs;
  const std::uint16_t ss = r.ss;
  const bool falling = (r.cx & 0x8000) != 0;
  if ((r.cx & 3) == 0) {
    r.ax = 13;
    for (std::uint16_t i = 0; i < 16; ++i) {
      const auto at = static_cast<std::uint16_t>(title_steps::kPulseColours + 2 * i);
      const std::uint16_t colour = m.rd16(ss, at);
      const std::uint16_t target =
          falling ? 0 : m.rd16(ss, static_cast<std::uint16_t>(title_steps::kPulseTargets + 2 * i));
      std::uint16_t stepped = 0;
      for (const int shift : {0, 4, 8}) {
        int channel = colour >> shift & 15;
        const int wanted = target >> shift & 15;
        channel += channel < wanted ? 1 : channel > wanted ? -1 : 0;
        stepped = static_cast<std::uint16_t>(stepped | channel << shift);
      }
      m.wr16(ss, at, stepped);
    }
  }
  const auto phase = static_cast<std::uint8_t>(falling ? m.cl() - 1 : m.cl() + 1);
  m.set_cl(phase);
  if (!falling && phase == 0x40) r.cx = 0xFF40;
  if (falling && phase == 0) r.cx = title_steps::kPulseStart;
}

void advance_title_palette_pulse(Machine& m) {
  advance_title_palette_pulse_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
