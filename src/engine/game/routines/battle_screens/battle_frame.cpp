// Battle screens, bank 0x36: the end of each battle frame (sprite and palette upload, the blink
// clock), the battle scene's four background palettes, the clears of the battle background's
// panes, the blinking four-sprite marker, and the fades to black and in from black.

#include <cstdint>

#include "game/routines/battle_screens/battle_frame_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace frame_screens = battle_screens;

namespace battle_screens {

// A false result means the run cannot go on here: the callers in this namespace return at once,
// without restoring registers or finishing their step.
bool library(Machine& m, void (*body)(Machine&)) {
  return bank_call(m, kLibrarySegment, body);
}

void wait_one_frame(Machine& m) {
  m.call_far(kLibrarySegment, kWaitVblankOffset);
}

// Port 0x05 takes the first sprite and port 0x06 the number shown, so a count of 0 hides them all.
// AL is left holding the count.
void write_sprite_range(Machine& m, std::uint8_t count) {
  m.set_al(0);
  m.out8(0x05, 0);
  m.set_al(count);
  m.out8(0x06, count);
}

}  // namespace battle_screens

namespace {

constexpr std::uint16_t kBattlePaletteOffset = 0xD553;  // word, in segment 0x2000
constexpr std::uint16_t kBattlePaletteBank = 0xD559;
constexpr std::uint16_t kBlinkCounter = 0xDC16;
// Flushes per phase, so a full blink cycle takes 70.
constexpr std::uint8_t kBlinkPeriod = 35;
constexpr std::uint8_t kMenuStateRound = 5;
constexpr std::uint8_t kFlushedSprites = 55;
constexpr std::uint8_t kPresentedSprites = 8;
constexpr std::uint16_t kBlankCellSegment = 0x9000;
constexpr std::uint16_t kBlankCell = 0x227E;
constexpr std::uint16_t kBlankAttribute = 0x1F00;
constexpr int kPaneRows = 12;
constexpr std::uint16_t kMarkerSegment = 0x8000;
constexpr std::uint16_t kMarkerTable = 0x0F00;
constexpr std::uint16_t kMarkerWordOffset = 0x0E40;

// The flush and the scrolled present emit this just before their wait; the fade-in emits it after
// the wait and the palette upload of each step.
void frame_event(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {5, 0, 0});
}

// One cell of screen 1 gets the blank word at 0x9000:0x227E plus 0x1F00.
bool clear_cell(Machine& m, int column, int row) {
  // All inputs are loaded again for each cell, so nothing depends on what the previous draw left
  // in the registers.
  m.set_al(1);
  m.regs->cx = 0x0101;
  m.regs->bx = frame_screens::cell_position(column, row);
  m.regs->ds = kBlankCellSegment;
  m.regs->si = kBlankCell;
  m.regs->dx = kBlankAttribute;
  return frame_screens::library(m, draw_tilemap_offset_core);
}

}  // namespace

// Copies four palettes from the ROM window at segment 0x2000 to `destination`. The bank stays
// selected afterwards.
void load_battle_palette_core(Machine& m, std::uint16_t destination) {
  const emu::V30MZRegisters around = *m.regs;
  const std::uint8_t bank = m.rd8(m.regs->ss, kBattlePaletteBank);
  // Port 0xC2 maps the ROM bank seen at segment 0x2000, so it must be written before the copy
  // reads through DS.
  m.out8(0xC2, bank);
  m.regs->ds = 0x2000;
  m.regs->si = m.rd16(m.regs->ss, kBattlePaletteOffset);
  m.regs->ax = 0;
  m.regs->cx = 4;
  m.regs->di = destination;
  if (!frame_screens::library(m, copy_palettes_core)) return;
  // Reached only when the copy completed. Flags and the registers not listed here are not put
  // back.
  m.regs->ax = around.ax;
  m.regs->cx = around.cx;
  m.regs->si = around.si;
  m.regs->di = around.di;
  m.regs->ds = around.ds;
}

// The fade-in zeroes the working palettes first, so colours loaded here do not survive a later
// fade-in.
void load_battle_palette_backup_core(Machine& m) {
  load_battle_palette_core(m, frame_screens::kWorkingPalettes);
}
void load_battle_palette_backup(Machine& m) {
  load_battle_palette_backup_core(m);
  computed::far_return(m);
}
// These are the colours the fade-in steps up to, so this load has to come before it.
void load_battle_palette_display_core(Machine& m) {
  load_battle_palette_core(m, frame_screens::kTargetPalettes);
}
void load_battle_palette_display(Machine& m) {
  load_battle_palette_display_core(m);
  computed::far_return(m);
}

// Clears 12 rows, one library draw per cell. Columns run from `first` to `first` + `count` - 1: 15
// and 11 give columns 15 to 25.
void clear_battle_region_core(Machine& m, std::uint8_t first, std::uint8_t count) {
  if (count == 0) return;
  const emu::V30MZRegisters around = *m.regs;
  // The left pane's clear is a cell list of its own: its first row starts at column 1 and the
  // rows below at column 0, all ending at column 10.
  const bool left_pane = first == 1 && count == 11;
  // For the left pane this makes 10 cells in row 0 and 11 in each of the other 11 rows, 131 in
  // all; the general formula would run on to column 11.
  for (int row = 0; row < kPaneRows; ++row) {
    const int from = left_pane && row > 0 ? 0 : first;
    const int to = left_pane ? 10 : first + count - 1;
    for (int column = from; column <= to; ++column) {
      if (!clear_cell(m, column, row)) return;
    }
  }
  // The row loop's last compare, of the row past the panes with their count.
  computed::compare<std::uint8_t>(m, kPaneRows, kPaneRows);
  // The flags are left alone, so the equal compare above is what the caller sees. DS and SI,
  // loaded for each cell, are not restored.
  m.regs->ax = around.ax;
  m.regs->cx = around.cx;
  m.regs->dx = around.dx;
  m.regs->bx = around.bx;
}

void clear_battle_background(Machine& m) {
  clear_battle_region_core(m, 0, 30);
  computed::far_return(m);
}
void clear_battle_left_pane(Machine& m) {
  clear_battle_region_core(m, 1, 11);
  computed::far_return(m);
}
void clear_battle_right_pane(Machine& m) {
  clear_battle_region_core(m, 15, 11);
  computed::far_return(m);
}
void clear_battle_inner_pane(Machine& m) {
  clear_battle_region_core(m, 1, 29);
  computed::far_return(m);
}

// DX is a byte offset into the marker table and BX one into the sprite table. Each phase has four
// words, so with DX 0 the second phase reads from 0x0F08.
void draw_battle_marker_variant(Machine& m) {
  std::uint16_t si = computed::add<std::uint16_t>(m, kMarkerTable, m.regs->dx, 0);
  if (m.rd8(m.regs->ss, frame_screens::kBlinkPhase) != 0)
    si = computed::add<std::uint16_t>(m, si, 8, 0);
  auto di = static_cast<std::uint16_t>(frame_screens::kBattleSpriteTable + m.regs->bx);
  m.regs->dx = kMarkerWordOffset;
  for (int i = 0; i < 4; ++i) {
    auto word = static_cast<std::uint16_t>(m.rd16(kMarkerSegment, si) + kMarkerWordOffset);
    // Set after the addition, so the bit is on whatever the sum gave.
    word |= 0x2000;  // priority over the screens
    m.regs->ax = word;
    m.wr16(0, di, word);
    // A sprite entry is four bytes; only its first word is written, and the position bytes keep
    // their values.
    di = static_cast<std::uint16_t>(di + 4);
    si = computed::add<std::uint16_t>(m, si, 2, 0);
  }
  m.regs->si = si;
  m.regs->di = di;
  computed::far_return(m);
}

// Uploads sprites and palettes first, then sets the sprite range, advances the blink clock and
// waits.
void flush_battle_frame_core(Machine& m) {
  if (!frame_screens::library(m, dma_sprite_table_core) ||
      !frame_screens::library(m, dma_palettes_core))
    return;
  m.set_al(0);
  m.out8(0x05, 0);
  const std::uint16_t ss = m.regs->ss;
  // In this state no sprites are shown and the blink clock stands still, so the phase resumes
  // where it stopped.
  if (m.rd8(ss, frame_screens::kMenuState) == kMenuStateRound) {
    m.set_al(0);
    m.out8(0x06, 0);
  } else {
    m.set_al(kFlushedSprites);
    m.out8(0x06, kFlushedSprites);
    auto counter = static_cast<std::uint8_t>(m.rd8(ss, kBlinkCounter) + 1);
    m.set_al(counter);
    m.wr8(ss, kBlinkCounter, counter);
    // A stored 34 becomes 35, which resets the counter and flips the phase. The test is for
    // equality: a stored value of 35 or more would first have to wrap past 255.
    if (counter == kBlinkPeriod) {
      m.wr8(ss, kBlinkCounter, 0);
      const auto phase = static_cast<std::uint8_t>(m.rd8(ss, frame_screens::kBlinkPhase) ^ 1);
      m.set_al(phase);
      m.wr8(ss, frame_screens::kBlinkPhase, phase);
    }
  }
  frame_event(m);
  frame_screens::wait_one_frame(m);
}
void flush_battle_frame(Machine& m) {
  flush_battle_frame_core(m);
  // The return is taken only while CS is still this bank; otherwise control has already moved
  // elsewhere.
  if (m.regs->cs == frame_screens::kBattleScreensSegment) computed::far_return(m);
}

void fade_all_palettes_to_black_core(Machine& m) {
  // The scope object lives until the function returns, the early returns included.
  auto scope = hooks::EventScope::open(m, hooks::Event::frame_wait, {3, 0, 0}, {4, 0, 0});
  for (int step = 0; step < 16; ++step) {
    // Loaded again on each step, since the library calls and the wait may change both.
    m.regs->ax = 0;
    m.regs->cx = 16;
    if (!frame_screens::library(m, darken_palette_step_core) ||
        !frame_screens::library(m, dma_sprite_table_core))
      return;
    frame_screens::wait_one_frame(m);
    // Written after every wait, so sprites stay hidden throughout the fade.
    frame_screens::write_sprite_range(m, 0);
    if (!frame_screens::library(m, dma_palettes_core)) return;
  }
  m.regs->cx = 0;
}
void fade_all_palettes_to_black(Machine& m) {
  fade_all_palettes_to_black_core(m);
  if (m.regs->cs == frame_screens::kBattleScreensSegment) computed::near_return(m);
}

// Always shows eight sprites and leaves the blink clock alone, so a marker does not change phase
// through these frames.
void present_battle_frame_scrolled_core(Machine& m) {
  if (!frame_screens::library(m, dma_sprite_table_core) ||
      !frame_screens::library(m, dma_palettes_core))
    return;
  frame_screens::write_sprite_range(m, kPresentedSprites);
  frame_event(m);
  frame_screens::wait_one_frame(m);
}
void present_battle_frame_scrolled(Machine& m) {
  present_battle_frame_scrolled_core(m);
  if (m.regs->cs == frame_screens::kBattleScreensSegment) computed::far_return(m);
}

// The target palettes must be loaded beforehand; the working ones start from black and climb
// towards them in 16 steps.
void fade_in_battle_scene_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->es = 0;
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  // Clears everything from the working palettes up to the target ones, which relies on the working
  // block lying directly below.
  for (std::uint16_t at = frame_screens::kWorkingPalettes; at < frame_screens::kTargetPalettes;
       at += 2)
    m.wr16(0, at, 0);
  // Set once for all 16 steps, unlike AX and CX, so the loop counts on DI keeping its value.
  m.regs->di = frame_screens::kTargetPalettes;
  m.regs->ax = 0;
  for (int step = 0; step < 16; ++step) {
    m.regs->ax = 0;
    m.regs->cx = 16;
    if (!frame_screens::library(m, palette_step_up_toward_core) ||
        !frame_screens::library(m, dma_sprite_table_core))
      return;
    frame_screens::wait_one_frame(m);
    // Sprites are still hidden when the fade ends; a later flush or present sets a count again.
    frame_screens::write_sprite_range(m, 0);
    if (!frame_screens::library(m, dma_palettes_core)) return;
    frame_event(m);
  }
  m.regs->cx = 0;
}
void fade_in_battle_scene(Machine& m) {
  fade_in_battle_scene_core(m);
  if (m.regs->cs == frame_screens::kBattleScreensSegment) computed::near_return(m);
}

}  // namespace tamrok::game
