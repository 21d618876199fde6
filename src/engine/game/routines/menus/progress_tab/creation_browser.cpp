// The creation unlock browser of the progress tab, bank 0x34 (0x34527B-0x345D3E): the 150
// creation types as five pages of five race rows of six types, an icon for every type whose event
// flag is set, the grid cursor with its paging and wrapping, and the growth review that A opens on
// an unlocked type.

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/progress_tab/creation_drawing.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using namespace creation_drawing;

// Lets the player walk a grid of creation types and open the growth review on one whose event flag
// is set. The cursor lives in three bytes read through SS (column, row and page), and the drawing
// helpers work out the type from them again instead of receiving it. A key press first puts the
// old cell's plain icon back, then steps a byte, then redraws the preview, which highlights the
// new cell. The loop draws just the cursor and the preview when it starts, so the grid must
// already be on screen.
constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kRecordSegment = 0x9000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kBrowserOffset = 0x527B;
constexpr std::uint16_t kHeldKeys = 0xC806;
constexpr std::uint16_t kColumn = 0xD843;
constexpr std::uint16_t kRow = 0xD844;
constexpr std::uint16_t kPage = 0xD852;

// CS: the grid cursor's pixels by column and row; race labels past the named ones.
constexpr std::uint16_t kCursorX = 0x553B;
constexpr std::uint16_t kCursorY = 0x5541;
constexpr std::uint16_t kRaceLabels = 0xBD4A;
constexpr std::uint8_t kLastNamedRace = 24;
// 0x9000: the 2 x 2 marks beside the grid.
constexpr std::uint16_t kRightMark = 0x3068;
constexpr std::uint16_t kLeftMark = 0x3078;

constexpr std::uint16_t kCursorTile = 0x3FFB;
constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint8_t kLast = 4;        // the highest row and page
constexpr std::uint8_t kLastColumn = 5;  //
constexpr std::uint8_t kRacesPerPage = 5;

constexpr std::uint16_t kKeyB = 0x0008;
constexpr std::uint16_t kKeyA = 0x0004;
constexpr std::uint16_t kKeyX1 = 0x0010;
constexpr std::uint16_t kKeyX2 = 0x0020;
constexpr std::uint16_t kKeyX3 = 0x0040;
constexpr std::uint16_t kKeyX4 = 0x0080;
constexpr std::uint16_t kKeyY2 = 0x0200;
constexpr std::uint16_t kKeyY4 = 0x0800;

constexpr std::uint8_t kSoundMove = 146;
constexpr std::uint8_t kSoundOpen = 147;
constexpr std::uint8_t kSoundLeave = 148;
constexpr std::int32_t kBrowserScene = 5;

// Draws a 2 x 2 map from segment 0x9000 on screen 1. DS, SI, AX, BX and CX are left changed, so
// the caller has to save them.
void mark(Machine& m, std::uint16_t map, std::uint16_t position) {
  m.regs->ds = kRecordSegment;
  m.regs->si = map;
  m.regs->ax = 1;
  m.regs->bx = position;
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);
}

void sound(Machine& m, std::uint8_t effect) {
  m.regs->ax = effect;
  trigger_sound_effect_core(m);
}

// The byte at SS:`address` one step down (DEC; a result with the sign bit becomes `last`) or up
// (INC, then compared with `last`; above it becomes 0); true when it wrapped.
bool step(Machine& m, std::uint16_t address, bool down, std::uint8_t last) {
  // Going down from 0 gives 0xFF, whose sign bit marks the wrap, and `last` is stored; going up
  // from column 5 gives 6, which is above 5, and 0 is stored.
  std::uint8_t moved = computed::increment<std::uint8_t>(m, m.rd8(m.regs->ss, address), down);
  bool wrapped = false;
  if (down) {
    wrapped = (moved & 0x80) != 0;
  } else {
    computed::compare<std::uint8_t>(m, moved, last);
    wrapped = moved > last;
  }
  if (wrapped) moved = down ? last : 0;
  m.wr8(m.regs->ss, address, moved);
  return wrapped;
}

// The cursor sprite is set before the sprite table is transferred, so the transfer carries its new
// place.
void present(Machine& m) {
  draw_creation_grid_cursor_call_core(m);
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  m.call_far(kBank34Segment, kWaitVblank);
}

// One key's move of the cursor; false when the keys hold none of the moves.
bool move_cursor(Machine& m, std::uint16_t keys) {
  // The key groups are tested in order and one acts per pass: row keys win over column keys, and
  // column keys over page keys. With both keys of a pair held, the decreasing one wins.
  if ((keys & (kKeyX1 | kKeyX3)) != 0) {
    // The plain icon has to be drawn before the step, because its routine reads the column and row
    // from memory; afterwards it would redraw the new cell and leave the old one highlighted.
    draw_creation_type_alternate_icon_call_core(m);
    // Past the first or last row of a page the cursor pages on.
    if (step(m, kRow, (keys & kKeyX1) != 0, kLast)) {
      // The row has already wrapped here, so moving up from page 0, row 0 lands on page 4, row 4.
      // Columns wrap within their own row and leave the page alone.
      step(m, kPage, (keys & kKeyX1) != 0, kLast);
      draw_creation_races_core(m);
    }
  } else if ((keys & (kKeyX4 | kKeyX2)) != 0) {
    draw_creation_type_alternate_icon_call_core(m);
    step(m, kColumn, (keys & kKeyX4) != 0, kLastColumn);
  } else if ((keys & (kKeyY4 | kKeyY2)) != 0) {
    // No plain icon is put back here, since the whole grid is redrawn; the column and row stay as
    // they were.
    step(m, kPage, (keys & kKeyY4) != 0, kLast);
    draw_creation_races_core(m);
  } else {
    return false;
  }
  // This must come after the grid is redrawn, because that blanks the preview's cells on screen 1
  // as well.
  draw_creation_unlock_preview_call_core(m);
  sound(m, kSoundMove);
  return true;
}

}  // namespace

void draw_creation_grid_cursor_call_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // The CS tables hold six column bytes followed directly by the row bytes. BX takes y in the high
  // byte and x in the low byte, for sprite 4, one of the four that `open_creation_screen` parks.
  const std::uint8_t x =
      m.rd8(kBank34Segment, static_cast<std::uint16_t>(kCursorX + m.rd8(ss, kColumn)));
  const std::uint8_t y =
      m.rd8(kBank34Segment, static_cast<std::uint16_t>(kCursorY + m.rd8(ss, kRow)));
  m.regs->ax = 4;
  m.regs->bx = static_cast<std::uint16_t>(y << 8 | x);
  m.regs->dx = kCursorTile;
  set_sprite_16x16_core(m);
}

void draw_creation_grid_cursor(Machine& m) {
  draw_creation_grid_cursor_call_core(m);
  computed::near_return(m);
}

// AL is the race and BX the screen cell. Races 0 to 24, which cover the five pages of five, use
// host texts; a higher number reads an eight-byte entry from CS, so 25 reads at 0xBD4A + 200 =
// 0xBE12.
void draw_creation_race_label_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint8_t label = m.al();
  if (label <= kLastNamedRace) {
    draw_key(m, text_keys::creation_race_label_0 + label, 1, saved.bx);
  } else {
    m.regs->ds = kBank34Segment;
    m.regs->si = static_cast<std::uint16_t>(kRaceLabels + 8 * label);
    m.regs->ax = 1;
    draw_text_core(m);
  }
  put_back_registers(m, saved);
}

void draw_creation_race_label(Machine& m) {
  draw_creation_race_label_core(m);
  computed::near_return(m);
}

// AX is the race, BX the label's cell and DX the row on screen, 0 to 4, which selects the tiles
// and palette loaded before the icons are drawn. Race 7, column 2 is type 7 x 6 + 2 = 44, one row
// below the label and six cells to its right.
void draw_creation_race_row_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  load_creation_race_sprite_core(m);
  draw_creation_race_label_core(m);
  for (int column = 0; column < 6; ++column) {
    m.set_al(static_cast<std::uint8_t>(saved.ax * 6 + column));
    m.regs->bx = static_cast<std::uint16_t>(saved.bx + 0x0102 + 2 * column);
    m.regs->dx = saved.dx;
    draw_flag_gated_icon_core(m);
  }
  put_back_registers(m, saved);
}

void draw_creation_race_row(Machine& m) {
  draw_creation_race_row_core(m);
  computed::near_return(m);
}

void draw_creation_races_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  // The blanked area spans rows 2 to 17 and columns 1 to 28 of screen 1, so it takes in the
  // preview as well as the grid.
  fill(m, 1, at(2, 1), 28, 16, kBlankCell);
  mark(m, kRightMark, at(9, 27));
  mark(m, kLeftMark, at(9, 11));
  put_back_registers(m, saved);
  // Page 3 starts at race 15 and shows 15 to 19.
  m.regs->ax = static_cast<std::uint16_t>(m.rd8(m.regs->ss, kPage) * kRacesPerPage);
  m.regs->bx = at(2, 12);
  m.regs->dx = 0;
  // The registers themselves are the loop variables, which works because the row routine puts them
  // back. BX moves down three rows a pass, giving rows 2, 5, 8, 11 and 14. After the loop AX, BX,
  // CX and DX keep their final values.
  for (m.regs->cx = kRacesPerPage; m.regs->cx != 0; --m.regs->cx) {
    draw_creation_race_row_core(m);
    ++m.regs->ax;
    m.regs->bx = static_cast<std::uint16_t>(m.regs->bx + 0x0300);
    ++m.regs->dx;
  }
}

void draw_creation_races(Machine& m) {
  draw_creation_races_core(m);
  computed::near_return(m);
}

void draw_creation_races_entry_core(Machine& m) {
  draw_creation_races_core(m);
}

void draw_race_selection_screen_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  open_creation_screen(m);
  window(m, at(0, 11), 18, 18);
  window(m, at(0, 11), 18, 2);
  window(m, at(0, 1), 10, 3);
  draw_key(m, 65, 0, at(1, 2));
  draw_key(m, 66, 1, at(0, 14));
  draw_creation_races_core(m);
  // These two texts sit on rows 15 and 16 of screen 1, inside the area the grid drawing blanks, so
  // they have to follow it.
  draw_key(m, 67, 1, at(15, 3));
  draw_key(m, 68, 1, at(16, 3));
  put_back_registers(m, saved);
}

void draw_race_selection_screen(Machine& m) {
  if (!creation_browser_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_race_selection_screen_core(m);
  computed::near_return(m);
}

void run_creation_unlock_browser_core(Machine& m) {
  hooks::emit(hooks::Event::progress_menu, m, hooks::scene_open(kBrowserScene));
  UiSceneScope scene{&m, hooks::Event::progress_menu};
  m.regs->ds = 0;
  m.regs->ax = 0;
  // The outer loop starts again after a growth review; the inner loop makes one pass per keypad
  // read. B is tested before A, and A before the moves.
  for (;;) {
    hooks::emit(hooks::Event::progress_menu, m, hooks::scene_update(kBrowserScene));
    draw_creation_grid_cursor_call_core(m);
    draw_creation_unlock_preview_call_core(m);
    dma_sprite_table_core(m);
    m.call_far(kBank34Segment, kWaitVblank);
    dma_palettes_core(m);
    for (;;) {
      m.call_far(kBank34Segment, kReadKeypad);
      const std::uint16_t keys = m.rd16(m.regs->ss, kHeldKeys);
      m.regs->ax = keys;
      m.regs->dx = 0x0504;
      m.regs->si = kColumn;
      if ((keys & kKeyB) != 0) {
        sound(m, kSoundLeave);
        hooks::emit(hooks::Event::progress_menu, m, hooks::kSceneClose);
        scene.dismiss();
        return;
      }
      if ((keys & kKeyA) != 0) {
        creation_type_index_core(m);
        test_event_flag_call_core(m);
        // ZF clear means the type's event flag is set. On a locked type A does nothing but present
        // the frame, and it also keeps a move key held with it from acting.
        if ((m.regs->flags & emu::V30MZ::kZF) == 0) {
          sound(m, kSoundOpen);
          run_growth_review_menu_core(m);
          // The review draws over the grid, so the full screen is rebuilt before the outer loop
          // redraws the cursor and the preview.
          draw_race_selection_screen_core(m);
          draw_class_review_cursor_core(m);
          break;
        }
      } else {
        move_cursor(m, keys);
      }
      present(m);
    }
  }
}

// If a text is unavailable, this runs the routine at bank offset 0x527B by a near call, where the
// entry below declines instead.
void run_creation_unlock_browser_handler_core(Machine& m) {
  if (creation_browser_texts_available(m)) {
    run_creation_unlock_browser_core(m);
  } else {
    m.call_near(kBrowserOffset);
  }
}

void run_creation_unlock_browser(Machine& m) {
  if (!creation_browser_texts_available(m)) {
    decline_native(m);
    return;
  }
  run_creation_unlock_browser_core(m);
  // CS is checked after the core has run, and the near return is made only if it still holds the
  // bank's segment.
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace tamrok::game
