// The name entry's keys, bank 0x34 (0x34B35C): the grid cursor over a sheet of 90 characters, A
// typing the character under it, B deleting (and, on an empty field, a fresh press of B
// cancelling), Y2/Y4 turning the sheet, Start accepting. While host names are in use every typed
// character also goes into the host's draft with the wide character the host gave it, and a name
// may grow to eight characters; the game's four-byte field keeps the first four.

#include "game/data/player_names.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/town/creation/creation_internal.h"
#include "game/routines/town/creation/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using creation::at;
using emu::V30MZ;

constexpr std::uint16_t kKeysHeld = 0xC806;
constexpr std::uint16_t kKeysNew = 0xC804;
constexpr std::uint16_t kTemplateName = 0xD8FF;
constexpr std::uint16_t kCaretTile = 0xC7FB;  // CS: the caret's tile
constexpr std::uint16_t kSheetOffsets = 0xB7B2;
constexpr std::uint8_t kBlank = 0xD9;
constexpr std::uint8_t kCaretCharacter = 0xF3;
constexpr std::uint8_t kFieldLength = 4;
constexpr std::uint8_t kHostNameLength = 8;
constexpr std::uint8_t kLastRow = 8;
constexpr std::uint8_t kLastColumn = 9;
constexpr std::uint8_t kLastSheet = 2;
constexpr std::uint8_t kRowCharacters = 10;

constexpr std::uint16_t kKeyStart = 0x02;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyX1 = 0x10;
constexpr std::uint16_t kKeyX2 = 0x20;
constexpr std::uint16_t kKeyX3 = 0x40;
constexpr std::uint16_t kKeyX4 = 0x80;
constexpr std::uint16_t kKeyY2 = 0x200;
constexpr std::uint16_t kKeyY4 = 0x800;

// The host's draft while host names are in use, else none.
PlayerNames* host_draft(Machine& m) {
  Session* session = Session::find(*m.wsc);
  if (session == nullptr || session->player_names.in_use != 1) return nullptr;
  return &session->player_names;
}

void trigger_sound(Machine& m, std::uint8_t id) {
  m.set_al(id);
  trigger_sound_effect_core(m);
}

// The character at `index` of the current sheet: the sheet's text (the text table may replace
// it), or for a sheet number above 2 the cartridge's offset table.
std::uint8_t sheet_character(Machine& m, std::uint8_t sheet, unsigned index) {
  if (sheet > kLastSheet) {
    const std::uint16_t offset = m.rd16(creation::kBank34Segment, at(kSheetOffsets, 2u * sheet));
    return m.rd8(creation::kBank34Segment, at(offset, index));
  }
  const auto key = static_cast<TextKey>(text_keys::name_entry_sheet_0 + sheet);
  const std::uint32_t pointer = text(m, key);
  const std::uint8_t code = m.rd8(pointer_segment(pointer), at(pointer_offset(pointer), index));
  text_done(m, key);
  return code;
}

// The draft entry of a filtered character: its low byte, and the wide character above it when
// that is a Unicode scalar value.
std::uint64_t draft_entry(std::uint32_t filtered) {
  char32_t wide = filtered >> 8;
  // tamrok: the host name is built as UTF-8 from these entries; a value past U+10FFFF or a
  // surrogate has no encoding, so the entry keeps only its game code.
  if (wide > 0x10FFFF || (wide >= 0xD800 && wide <= 0xDFFF)) wide = 0;
  return PlayerNames::entry(static_cast<std::uint8_t>(filtered), wide);
}

void present(Machine& m) {
  draw_class_gender_icon_cursor_core(m);
  menu_present(m);
}

}  // namespace

void edit_creation_name_core(Machine& m) {
  PlayerNames* draft = host_draft(m);
  if (draft != nullptr) draft->pending.clear();

  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = 0;
  m.regs->ax = 1;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  m.regs->bx = 0;
  fill_screen_rect_core(m);
  m.regs->ds = creation::kBank34Segment;
  m.regs->si = kCaretTile;
  m.regs->ax = 0x01F3;
  m.regs->cx = 1;
  copy_tiles_core(m);

  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  for (const std::uint16_t byte : {kNameSheet, kNameCount, kNameColumn, kNameRow}) {
    m.wr8(ss, byte, 0);
  }
  for (unsigned i = 0; i < kFieldLength; ++i) m.wr8(ss, at(kNameField, i), kBlank);
  m.wr8(ss, kNameCaret, kCaretCharacter);

  draw_class_gender_icon_cursor_core(m);
  creation::show_name_screen(m);
  creation::show_name_sheet(m);
  draw_name_entry_caret_core(m);

  hooks::emit(hooks::Event::name_entry, m, {1, 0, 0});
  LeaveScope guard(&m, hooks::Event::name_entry);
  menu_present(m);

  for (;;) {
    far_read_keypad(m);
    m.regs->ax = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::name_entry_keys, m, m.rd16(0, kKeysHeld)));
    const std::uint16_t keys = m.regs->ax;
    const std::uint8_t count = m.rd8(ss, kNameCount);

    if ((keys & kKeyStart) != 0) {
      trigger_sound(m, kSoundAccept);
      m.regs->ds = ss;
      m.regs->es = ss;
      for (unsigned i = 0; i < kFieldLength; ++i) {
        m.wr8(ss, at(kTemplateName, i), m.rd8(ss, at(kNameField, i)));
      }
      // The flags of the accept path: CF, ZF, AF, OF and DF clear, SF and PF set.
      m.regs->flags = static_cast<std::uint16_t>(
          (m.regs->flags & ~(V30MZ::kCF | V30MZ::kZF | V30MZ::kAF | V30MZ::kOF | V30MZ::kDF)) |
          V30MZ::kSF | V30MZ::kPF);
      menu_restore(m);
      guard.dismiss();
      hooks::emit(hooks::Event::name_entry, m, {});
      return;
    }
    if ((keys & kKeyB) != 0) {
      if (count == 0 && (m.rd16(0, kKeysNew) & kKeyB) != 0) {
        trigger_sound(m, kSoundCancel);
        m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | V30MZ::kCF);
        menu_restore(m);
        guard.dismiss();
        hooks::emit(hooks::Event::name_entry, m, {});
        return;
      }
      if (count != 0) {
        const auto left = static_cast<std::uint8_t>(count - 1);
        m.wr8(ss, kNameCount, left);
        if (left < kFieldLength || draft == nullptr) m.wr8(ss, at(kNameField, left), kBlank);
        if (draft != nullptr && !draft->pending.empty()) draft->pending.pop_back();
      }
      draw_name_entry_caret_core(m);
      menu_sound(m, kSoundCancel);
    } else if ((keys & kKeyA) != 0) {
      const bool full = draft != nullptr ? count >= kHostNameLength : count >= kFieldLength;
      if (!full) {
        const std::uint8_t sheet = m.rd8(ss, kNameSheet);
        const unsigned index = m.rd8(ss, kNameRow) * kRowCharacters + m.rd8(ss, kNameColumn);
        // The host's filter may widen the character: its low byte is the game's code, the bits
        // above it a wide character, read as an unsigned value.
        const auto filtered = static_cast<std::uint32_t>(
            hooks::filter(hooks::Value::name_entry_value, m, sheet_character(m, sheet, index)));
        if (count < kFieldLength || draft == nullptr) {
          m.wr8(ss, at(kNameField, count), static_cast<std::uint8_t>(filtered));
        }
        if (draft != nullptr) draft->pending.push_back(draft_entry(filtered));
        m.wr8(ss, kNameCount, static_cast<std::uint8_t>(count + 1));
      }
      draw_name_entry_caret_core(m);
      menu_sound(m, kSoundAccept);
    } else if ((keys & (kKeyX1 | kKeyX3)) != 0) {
      m.regs->si = kNameRow;
      menu_move(m, (keys & kKeyX1) != 0, kLastRow, ss);
      menu_sound(m, kSoundMove);
    } else if ((keys & (kKeyX2 | kKeyX4)) != 0) {
      m.regs->si = kNameColumn;
      menu_move(m, (keys & kKeyX4) != 0, kLastColumn, ss);
      menu_sound(m, kSoundMove);
    } else if ((keys & (kKeyY2 | kKeyY4)) != 0) {
      m.regs->si = kNameSheet;
      menu_move(m, (keys & kKeyY4) != 0, kLastSheet, ss);
      creation::show_name_sheet(m);
      menu_sound(m, kSoundMove);
    }
    present(m);
  }
}

void edit_creation_name(Machine& m) {
  edit_creation_name_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
