// The name entry screen of bank 0x34 (0x34B59F-0x34B7B1): the frame with its captions, the
// chosen type's name and icon, a sheet of 90 characters in nine rows of two groups of five, and
// the four-character name field with its caret. While host names are in use the host's editor
// draws the field instead, so that longer names and characters the game has no byte for show.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/creation/creation_internal.h"
#include "game/routines/town/creation/routines.h"
#include "game/routines/town/name_entry/name_editor.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using creation::at;
using creation::cell;
using creation::kBank34Segment;

namespace {

// Each entry takes four bytes, so row 8 sits at 0xB72C and the table ends at 0xB730, the value the
// sheet routine leaves in BP.
constexpr std::uint16_t kRowStarts = 0xB70C;     // CS: 9 x {word AX, word BX}
// The index is the sheet number itself, so sheet 3 reads the word at 0xB7B8; sheets 0 to 2 never
// use this table here.
constexpr std::uint16_t kSheetOffsets = 0xB7B2;  // CS: a word per sheet, read above sheet 2
constexpr std::uint8_t kSheetRows = 9;
constexpr std::uint8_t kRowCharacters = 10;
constexpr std::uint8_t kLastSheet = 2;
constexpr std::uint8_t kFieldLength = 4;
constexpr std::uint8_t kFieldColumn = 24;
constexpr std::uint16_t kBlankCell = 0x01FF;
// Columns of a row's characters from its start: two groups of five, three cells apart.
constexpr std::uint8_t kCharacterColumns[kRowCharacters] = {0, 2, 4, 6, 8, 11, 13, 15, 17, 19};

// Draws a 2 by 2 map on screen 1. DS, SI, AX, BX and CX are overwritten and not put back.
void mark(Machine& m, std::uint16_t map, std::uint16_t position) {
  m.regs->ds = creation::kMarksSegment;
  m.regs->si = map;
  m.regs->ax = 1;
  m.regs->bx = position;
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);
}

// Sheet 0 and any number above 2 share the first alphabet's header.
TextKey sheet_header(std::uint8_t sheet) {
  if (sheet == 1) return text_keys::draw_name_entry_alphabet_2;
  if (sheet == 2) return text_keys::name_entry_alphabet_3;
  return text_keys::draw_name_entry_alphabet_1;
}

// Clamps to sheet 2, so a higher sheet still yields a valid key for the availability check and for
// text_done, although its characters are read through kSheetOffsets.
TextKey sheet_key(std::uint8_t sheet) {
  return static_cast<TextKey>(text_keys::name_entry_sheet_0 + (sheet > kLastSheet ? 2 : sheet));
}

}  // namespace

namespace creation {

// Walks the keys by number, which needs the nine screen keys to stay consecutive in the
// enumeration. One missing text rejects the whole screen, so it is never drawn half from each
// source.
bool name_screen_texts(Machine& m) {
  for (int key = text_keys::draw_name_entry_screen_1; key <= text_keys::draw_name_entry_screen_9;
       ++key) {
    if (!text_available(m, static_cast<TextKey>(key))) return false;
  }
  return true;
}

// The address must stay the one that rows.cpp registers for draw_name_entry_screen, since both
// name the same cartridge routine.
void show_name_screen(Machine& m) {
  show_or_call_rom(m, name_screen_texts(m), draw_name_entry_screen_core, 0x34B59F);
}

// Header and characters are checked together, as the core draws both from the same sheet byte.
void show_name_sheet(Machine& m) {
  const std::uint8_t sheet = m.rd8(m.regs->ss, kNameSheet);
  show_or_call_rom(m,
                   text_available(m, sheet_header(sheet)) && text_available(m, sheet_key(sheet)),
                   draw_name_entry_alphabet_core, 0x34B6A2);
}

}  // namespace creation

void draw_name_entry_screen_core(Machine& m) {
  static constexpr creation::FrameWindow kWindows[] = {{cell(0, 1), 11, 3},
                                                       {cell(0, 12), 17, 3},
                                                       {cell(3, 1), 28, 15},
                                                       {cell(3, 1), 28, 13},
                                                       {cell(3, 7), 22, 15}};
  static constexpr creation::FrameCaption kCaptions[] = {
      {text_keys::draw_name_entry_screen_1, 0, cell(1, 2)},
      {text_keys::draw_name_entry_screen_2, 0, cell(5, 2)},
      {text_keys::draw_name_entry_screen_3, 0, cell(6, 3)},
      {text_keys::draw_name_entry_screen_4, 0, cell(7, 2)},
      {text_keys::draw_name_entry_screen_5, 0, cell(8, 2)},
      {text_keys::draw_name_entry_screen_6, 0, cell(9, 2)},
      {text_keys::draw_name_entry_screen_7, 0, cell(10, 3)},
      {text_keys::draw_name_entry_screen_8, 0, cell(12, 2)},
      {text_keys::draw_name_entry_screen_9, 0, cell(13, 4)},
  };
  // The name, icon and marks change several registers, so the promise in routines.h that registers
  // are kept rests on draw_frame, not on this callback.
  creation::draw_frame(m, kWindows, kCaptions, [](Machine& screen) {
    creation_name_core(screen);
    mark(screen, creation::kLeftMark, cell(15, 7));
    mark(screen, creation::kRightMark, cell(15, 27));
  });
}

// When a text is missing this returns without near_return, leaving the cartridge's routine to draw
// the screen. The list has to name every key in the core's kCaptions, or a caption would be drawn
// unchecked.
void draw_name_entry_screen(Machine& m) {
  if (!texts_or_decline(m,
                        {text_keys::draw_name_entry_screen_1, text_keys::draw_name_entry_screen_2,
                         text_keys::draw_name_entry_screen_3, text_keys::draw_name_entry_screen_4,
                         text_keys::draw_name_entry_screen_5, text_keys::draw_name_entry_screen_6,
                         text_keys::draw_name_entry_screen_7, text_keys::draw_name_entry_screen_8,
                         text_keys::draw_name_entry_screen_9})) {
    return;
  }
  draw_name_entry_screen_core(m);
  computed::near_return(m);
}

void draw_name_entry_alphabet_core(Machine& m) {
  // BX carries the screen position of every character below, so the caller's value is saved here
  // and put back last.
  const std::uint16_t entry_bx = m.regs->bx;
  const std::uint8_t sheet = m.rd8(m.regs->ss, kNameSheet);
  m.regs->ds = kBank34Segment;
  draw_key_text(m, sheet_header(sheet), 1, cell(16, 2));

  const TextKey key = sheet_key(sheet);
  std::uint16_t segment = kBank34Segment;
  std::uint16_t characters = 0;
  // The characters of sheets 0 to 2 come through a far pointer that may name another segment. A
  // higher sheet has only an offset, which is read within bank 0x34.
  if (sheet <= kLastSheet) {
    const std::uint32_t pointer = text(m, key);
    segment = pointer_segment(pointer);
    characters = pointer_offset(pointer);
  } else {
    characters = m.rd16(kBank34Segment, at(kSheetOffsets, 2u * sheet));
  }
  for (unsigned row = 0; row < kSheetRows; ++row) {
    // The first word of the entry is the screen, the second the position of the row's first
    // character.
    const std::uint16_t screen = m.rd16(kBank34Segment, at(kRowStarts, 4 * row));
    const std::uint16_t start = m.rd16(kBank34Segment, at(kRowStarts, 4 * row + 2));
    // Characters are drawn one at a time because they are contiguous in memory but spaced out on
    // screen. In row 2, i = 5 reads byte 25 of the sheet and lands 11 columns from the row's
    // start.
    for (unsigned i = 0; i < kRowCharacters; ++i) {
      m.regs->ds = segment;
      m.regs->si = at(characters, row * kRowCharacters + i);
      m.regs->ax = screen;
      m.regs->bx = at(start, kCharacterColumns[i]);
      m.regs->cx = 1;
      draw_text_n_white_core(m);
    }
  }
  // SI ends just past the 90 characters. With CX = 0, BP = 0xB730 and the caller's BX, this is the
  // register state that routines.h promises.
  m.regs->si = at(characters, kSheetRows * kRowCharacters);
  text_done(m, key);
  m.regs->cx = 0;
  m.regs->bp = at(kRowStarts, 4 * kSheetRows);
  m.regs->bx = entry_bx;
}

void draw_name_entry_alphabet(Machine& m) {
  const std::uint8_t sheet = m.rd8(m.regs->ss, kNameSheet);
  if (!texts_or_decline(m, {sheet_header(sheet), sheet_key(sheet)})) return;
  draw_name_entry_alphabet_core(m);
  computed::near_return(m);
}

void draw_name_entry_caret_core(Machine& m) {
  // Without a session, or with host names off, the game's own four-cell field is drawn. Otherwise
  // the host's editor replaces all of it, caret included, and its register results stand.
  const Session* session = Session::find(*m.wsc);
  if (session != nullptr && session->player_names.in_use == 1) {
    draw_player_name_editor(m);
    return;
  }
  const std::uint16_t ss = m.regs->ss;
  // The name field and the caret character are work bytes in SS, while the text routine reads from
  // DS:SI.
  m.regs->ds = ss;
  m.regs->si = kNameField;
  m.regs->ax = 0;
  m.regs->bx = cell(1, kFieldColumn);
  m.regs->cx = kFieldLength;
  draw_text_n_white_core(m);

  // Clears one row of five cells on screen 1, columns 24 to 28, before the caret is drawn. Without
  // this the caret would stay visible at its earlier columns when the count changes.
  m.regs->ax = 1;
  m.regs->bx = cell(1, kFieldColumn);
  m.regs->cx = 0x0105;
  m.regs->dx = kBlankCell;
  fill_screen_rect_core(m);

  // The caret sits under the next character, and under the last one once the field is full.
  const std::uint8_t count = m.rd8(ss, kNameCount);
  // Two characters entered give column 26. Three and four both give column 27, because column 28
  // lies outside the field.
  const auto column = static_cast<std::uint8_t>(
      count == kFieldLength ? kFieldColumn + kFieldLength - 1 : kFieldColumn + count);
  m.regs->ds = ss;
  m.regs->si = kNameCaret;
  m.regs->ax = 1;
  m.regs->bx = cell(1, column);
  m.regs->cx = 1;
  draw_text_n_white_core(m);
  m.regs->ds = ss;
}

void draw_name_entry_caret(Machine& m) {
  draw_name_entry_caret_core(m);
  computed::near_return(m);
}

// The lookup takes the type in AL and leaves the name at DS:SI, so only the screen and position
// are set before the name is drawn.
void creation_name_core(Machine& m) {
  const std::uint16_t entry_cx = m.regs->cx;
  m.set_al(creation::type_under_cursor(m));
  lookup_name_record_core(m);
  // Kept because DS must point to bank 0x34 for the icon map, yet the routine hands the name's
  // segment back in DS.
  const std::uint16_t name_segment = m.regs->ds;
  m.regs->ax = 0;
  m.regs->bx = cell(1, 13);
  draw_text_core(m);
  m.regs->ds = kBank34Segment;
  m.regs->si = creation::kIconMap;
  m.regs->ax = 1;
  m.regs->bx = cell(0, 21);
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);
  // Sets the registers to fixed results whatever the drawing left in them; only CX returns to its
  // entry value.
  m.regs->ax = 1;
  m.regs->cx = entry_cx;
  m.regs->dx = 0;
  m.regs->bx = cell(0, 21);
  m.regs->si = creation::kIconMap;
  m.regs->ds = name_segment;
}

void draw_creation_name(Machine& m) {
  creation_name_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
