// The save and load screens' panels, bank 0x34 (0x3461FF, 0x346311, 0x3466AA, 0x3466C6,
// 0x3479F7): three stacked panels, one per list row, each summarising the slot's own saved bytes
// (row label or the host's slot number, leader picture, floors, leader name, HP, hearts, play
// time, ending mark), under the save or load screen's title boxes. Numbers go to the texts as
// value tokens; a text without them gets the game's digits beside it.

#include <array>

#include "game/data/reads/save_list.h"
#include "game/data/save_slots.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/save_load/routines.h"
#include "game/routines/town/save_load/save_screens.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/cell_text.h"
#include "game/text/reads/host_text.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

using namespace save_screens;

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kEndingMark = 0x6912;       // one character, in this bank
constexpr std::uint16_t kSummaryTextBase = 0xBC4C;  // SI as the redraw leaves it for the panels
constexpr std::uint16_t kDigitCell = 0x1F00;        // screen 1's digit glyph 0xBC + n is n + 1
constexpr std::uint16_t kBlankDigitCell = 0x1FD9;
constexpr int kAutosaveCells = 6;
// Each position holds the row in its high byte and the column in its low byte, so the panels start
// at rows 3, 8 and 13, all at column 3. The five-row step must agree with the window bands drawn
// behind the panels and with the 0x500 step in draw_selected_save_party_core.
constexpr std::array<std::uint16_t, 3> kPanelPositions = {0x0303, 0x0803, 0x0D03};

constexpr std::array<TextKey, 3> kRowLabels = {text_keys::draw_save_slot_summary_1,
                                               text_keys::draw_save_slot_summary_2,
                                               text_keys::save_slot_label_3};

// Moves a packed position by rows and columns. The column is masked to its own byte, so it wraps
// instead of carrying into the row: at(0x0303, 3, 21) gives 0x0618, row 6, column 24.
std::uint16_t at(std::uint16_t position, int rows, int columns) {
  return static_cast<std::uint16_t>(((position >> 8) + rows) << 8 | ((position + columns) & 0xFF));
}

// DX the value in BCD, then the digits with AL = 1 and CX = `digits` ending at `cell`.
void draw_number(Machine& m, std::uint16_t value, std::uint16_t digits, std::uint16_t cell) {
  // The conversion takes its input in DX, and the drawing arguments are loaded only after it, so
  // nothing it leaves in AX, CX or BX can reach the drawing call.
  m.regs->dx = value;
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = 1;
  m.regs->cx = digits;
  m.regs->bx = cell;
  draw_bcd_number_core(m);
}

// The row's slot number on the host's longer list: the digit J + 1 at G, or the host's autosave
// label for slot 9. AL = the slot.
void draw_host_slot_number(Machine& m, std::uint8_t row, std::uint16_t position) {
  const std::uint8_t slot = save_slot_for_row(m, row);
  const std::uint16_t cell = screen_map_offset(1, position);
  if (slot == SaveSlots::kAutosaveSlot) {
    // The row label has just been drawn at this same position, so this cell has to be blanked or
    // the label's character would stay beside the autosave text.
    m.wr16(m.regs->ss, cell, kBlankDigitCell);
    draw_text_pixels(m, screen_map_offset(1, at(position, 0, 5)), kDigitCell,
                     host_text(*m.wsc, "ui_save_autosave", U""), kAutosaveCells, nullptr);
  } else {
    // The OR works as an addition because the low byte of kDigitCell is zero and 0xBC + slot stays
    // within a byte for the list's slots. Slot 4 gives 0x1FC0, the digit 5.
    m.wr16(m.regs->ss, cell, static_cast<std::uint16_t>(kDigitCell | (0xBC + slot)));
  }
  m.set_al(slot);
}

// Draws one panel with its top left at g. The slot is loaded into the shared buffer at kLoadedSave
// first, and everything after the carry test reads that buffer, so each panel must be finished
// before the next slot is loaded.
void draw_panel(Machine& m, std::uint8_t row, std::uint16_t g) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = m.regs->cs;
  draw_key_text(m, kRowLabels[row % 3], 1, g);
  m.regs->ds = m.regs->cs;
  // AL selects the slot for load_save_slot_core. It is the plain row unless the host's longer list
  // is in use, where draw_host_slot_number replaces it with the slot that row shows.
  m.set_al(row);
  if (extended_save_slots(m) != nullptr) draw_host_slot_number(m, row, g);
  m.regs->di = kLoadedSave;
  load_save_slot_core(m);
  // Carry set means that no save was loaded. The row's sprite is parked here because a leader
  // picture from an earlier drawing would otherwise stay over the empty panel.
  if ((m.regs->flags & emu::V30MZ::kCF) != 0) {
    m.regs->ds = m.regs->cs;
    draw_key_text(m, text_keys::draw_save_slot_summary_3, 0, at(g, 2, 10));
    park_sprite(m, static_cast<std::uint16_t>(4 * row), static_cast<std::uint16_t>(0x2000 + row));
    return;
  }
  // The row doubles as the graphics place: the picture is loaded for place `row` and
  // show_member_sprite then builds its sprite from the same number, so both calls must agree.
  m.regs->bx = kLoadedSave;
  m.regs->dx = row;
  load_save_leader_sprite_core(m);
  show_member_sprite(m, row, g);

  const auto save8 = [&](std::uint16_t field) {
    return m.rd8(ss, static_cast<std::uint16_t>(kLoadedSave + field));
  };
  const std::uint8_t leader_index = save8(kSaveLeader);
  // Member records lie back to back from the start of the save, 31 bytes each. Leader 2 is at
  // 0xD8FE + 62 = 0xD93C.
  const auto leader = static_cast<std::uint16_t>(kLoadedSave + leader_index * kMemberBytes);
  const std::uint8_t floor = save8(kSaveFloor);
  const std::uint8_t top_floor = save8(kSaveTowerCounter);
  const std::uint16_t hp = m.rd16(ss, static_cast<std::uint16_t>(leader + 6));
  TextValues values;
  values.set(U"floor", decimal_text(floor, 2));
  values.set(U"topfloor", decimal_text(top_floor, 2));
  values.set(U"hp", decimal_text(hp, 3));
  values.set(U"hearts", member_hearts(m, ss, leader));

  draw_key_text(m, text_keys::draw_save_slot_summary_4, 1, at(g, 0, 13));
  // The digits are drawn only when the text has no token for the number; otherwise the value would
  // appear twice. The same test guards the top floor, HP and hearts.
  if (!has_value_tokens(m, text_keys::draw_save_slot_summary_4)) {
    draw_number(m, floor, 2, at(g, 0, 21));
  }
  draw_key_text(m, text_keys::draw_save_slot_summary_5, 1, at(g, 1, 13));
  if (!has_value_tokens(m, text_keys::draw_save_slot_summary_5)) {
    draw_number(m, top_floor, 2, at(g, 1, 14));
  }

  // The name is read from the loaded save, so DS has to be the stack segment. It starts at byte 1
  // because byte 0 of a member record is the status that the party preview tests.
  m.regs->ds = ss;
  m.regs->si = static_cast<std::uint16_t>(leader + 1);
  m.regs->ax = 0;
  m.regs->cx = 4;
  m.regs->bx = at(g, 3, 2);
  draw_text_n_white_core(m);

  draw_key_text_n(m, text_keys::draw_save_slot_summary_6, 1, at(g, 3, 7), 5);
  if (!has_value_tokens(m, text_keys::draw_save_slot_summary_6)) {
    draw_number(m, hp, 3, at(g, 3, 11));
  }
  draw_key_text_n(m, text_keys::draw_save_slot_summary_7, 1, at(g, 3, 13), 2);
  if (!has_value_tokens(m, text_keys::draw_save_slot_summary_7)) {
    // Only the low four bits of this byte are the count, so 0x3C shows as 12. The high bits must
    // be masked off before the conversion.
    m.regs->dx =
        static_cast<std::uint16_t>(m.rd8(ss, static_cast<std::uint16_t>(leader + 10)) & 0x0F);
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = 1;
    m.regs->bx = at(g, 3, 15);
    draw_bcd_left_core(m);
  }

  draw_key_text_n(m, text_keys::draw_save_slot_summary_8, 1, at(g, 3, 17), 8);
  // The frame count is a 32-bit value passed in DX:AX, low word first in memory.
  m.regs->ax = m.rd16(ss, kLoadedSave + kSavePlayTime);
  m.regs->dx = m.rd16(ss, kLoadedSave + kSavePlayTime + 2);
  play_time_to_minutes_seconds_core(m);
  // Both results come back in AX, which the drawing calls below overwrite, so they are copied out
  // before the first number is drawn.
  const std::uint8_t hours = m.al();
  const std::uint8_t minutes = m.ah();
  m.wr8(ss, kSummaryHours, hours);
  m.wr8(ss, kSummaryMinutes, minutes);
  draw_number(m, hours, 2, at(g, 3, 21));
  // This repeats the steps of draw_number but ends in the zero-padded routine, so that 7 minutes
  // reads as 07 after the hours.
  m.regs->dx = minutes;
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = 1;
  m.regs->cx = 2;
  m.regs->bx = at(g, 3, 24);
  draw_bcd_zero_padded_core(m);

  if (save8(kSaveEndingSeen) != 0) {
    // The mark is a character in the ROM bank, not in the save, so DS has to leave the segment
    // used for the name.
    m.regs->ds = kBank34Segment;
    m.regs->si = kEndingMark;
    m.regs->ax = 0;
    m.regs->cx = 1;
    m.regs->bx = at(g, 3, 0);
    draw_text_n_white_core(m);
  }
}

// The eight 16x16 sprites of the screen parked off screen.
void park_screen_sprites(Machine& m) {
  // A 16x16 sprite takes four table entries, hence the step of 4: the groups at 0, 4 and so on up
  // to 28 cover entries 0 to 31.
  for (std::uint16_t sprite = 0; sprite <= 28; sprite += 4) park_sprite(m, sprite, 0x3FFB);
}

void window(Machine& m, std::uint16_t size, std::uint16_t position) {
  m.regs->ax = 0;
  m.regs->cx = size;
  m.regs->bx = position;
  draw_window_core(m);
}

void blank_map1(Machine& m, std::uint16_t size) {
  m.regs->ax = 1;
  m.regs->cx = size;
  m.regs->dx = kBlankCell;
  m.regs->bx = 0x0001;
  fill_screen_rect_core(m);
}

// The save or load screen with its three titles; AX, CX, DX, BX, BP, SI, DI, ES and SS come back,
// DS ends 0.
void draw_slot_screen(Machine& m, const std::array<TextKey, 3>& titles) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  park_screen_sprites(m);
  // The windows share one top left corner and are drawn from the largest down. Each smaller one
  // covers the upper part of the one before, which leaves bands starting at rows 13, 8 and 3 for
  // the panels. Drawing them in another order would hide the inner borders.
  window(m, 0x121C, 0x0001);
  blank_map1(m, 0x021C);
  window(m, 0x0D1C, 0x0001);
  window(m, 0x081C, 0x0001);
  // The two title boxes stand side by side over the top three rows: 7 columns from column 1, then
  // 21 from column 8, together the 28 columns of the windows below.
  window(m, 0x0307, 0x0001);
  window(m, 0x0315, 0x0008);
  draw_key_text(m, titles[0], 0, 0x0103);
  draw_key_text(m, titles[1], 1, 0x0009);
  draw_key_text(m, titles[2], 1, 0x0110);
  draw_save_slot_summaries_core(m);
  // FLAGS are carried past the restore, so the caller gets the state left by the drawing and not
  // the state it came in with.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  m.regs->ds = 0;
}

constexpr std::array<TextKey, 3> kSaveTitles = {
    text_keys::draw_save_menu_1, text_keys::draw_save_menu_2, text_keys::draw_save_menu_3};
constexpr std::array<TextKey, 3> kLoadTitles = {text_keys::draw_load_menu_screen_1,
                                                text_keys::draw_load_menu_screen_2,
                                                text_keys::draw_load_menu_screen_3};

}  // namespace

namespace save_screens {

// Covers each key that draw_panel can use, including the empty-slot message, since which ones are
// needed is known only once the slots are loaded. A key added to draw_panel belongs here too.
bool panel_texts_available(Machine& m) {
  return texts_available(m,
                        {text_keys::draw_save_slot_summary_1, text_keys::draw_save_slot_summary_2,
                         text_keys::save_slot_label_3, text_keys::draw_save_slot_summary_3,
                         text_keys::draw_save_slot_summary_4, text_keys::draw_save_slot_summary_5,
                         text_keys::draw_save_slot_summary_6, text_keys::draw_save_slot_summary_7,
                         text_keys::draw_save_slot_summary_8});
}

bool save_menu_texts_available(Machine& m) {
  return panel_texts_available(m) &&
         texts_available(m, {kSaveTitles[0], kSaveTitles[1], kSaveTitles[2]});
}

bool load_screen_texts_available(Machine& m) {
  return panel_texts_available(m) &&
         texts_available(m, {kLoadTitles[0], kLoadTitles[1], kLoadTitles[2]});
}

}  // namespace save_screens

// Takes the row in AL and the position in BX and leaves both as they came, with AH cleared. The
// other registers keep whatever the drawing left in them.
void draw_save_slot_summary_core(Machine& m) {
  const std::uint8_t row = m.al();
  const std::uint16_t g = m.regs->bx;
  draw_panel(m, row, g);
  m.regs->ax = row;
  m.regs->bx = g;
}

// The texts are checked before anything is drawn, so a declined call has not touched the screen.
// Code that calls the core directly has to make this check itself.
void draw_save_slot_summary(Machine& m) {
  if (!panel_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_save_slot_summary_core(m);
  computed::near_return(m);
}

// Draws the panels from top to bottom and ends with AX = 2 and BX = 0x0D03, the last row and its
// position.
void draw_save_slot_summaries_core(Machine& m) {
  for (std::uint8_t row = 0; row < kPanelPositions.size(); ++row) {
    m.regs->ax = row;
    m.regs->bx = kPanelPositions[row];
    draw_save_slot_summary_core(m);
  }
}

void draw_save_slot_summaries(Machine& m) {
  if (!panel_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_save_slot_summaries_core(m);
  computed::near_return(m);
}

void draw_save_menu_core(Machine& m) {
  draw_slot_screen(m, kSaveTitles);
}

void draw_save_menu(Machine& m) {
  if (!save_menu_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_save_menu_core(m);
  computed::near_return(m);
}

void draw_load_menu_screen_call_core(Machine& m) {
  draw_slot_screen(m, kLoadTitles);
}

void draw_load_menu_screen(Machine& m) {
  if (!load_screen_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_load_menu_screen_call_core(m);
  computed::near_return(m);
}

// Redraws the three panels without the title boxes. Unlike draw_slot_screen it clears the full 18
// rows of screen map 1, and it does not put the caller's registers back.
void redraw_save_panels_core(Machine& m) {
  m.regs->ds = 0;
  park_screen_sprites(m);
  window(m, 0x121C, 0x0001);
  blank_map1(m, 0x121C);
  window(m, 0x0D1C, 0x0001);
  window(m, 0x081C, 0x0001);
  m.regs->ds = m.regs->cs;
  m.regs->si = kSummaryTextBase;
  draw_save_slot_summaries_core(m);
}

// The panel texts are enough here because this redraw shows no titles.
void redraw_save_panels(Machine& m) {
  if (!panel_texts_available(m)) {
    decline_native(m);
    return;
  }
  redraw_save_panels_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
