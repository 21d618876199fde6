// Recruitment, bank 0x34 (0x34987A-0x349C61): a newcomer of a given type takes the party place the
// player picks, after a yes/no question, and is made by the character creation of a new game.
// Types below 6 may only take a fallen member's (or an empty) place, never the leader's; a member
// carrying item 0x10, 0x11 or 0x12 never leaves.

#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/creation/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;
using town::kBank34Segment;
using town::play_sound;
using town::restore_map1;
using town::set_carry;

constexpr std::uint16_t kSlotCursor = 0xD840;
constexpr std::uint16_t kAnswerCursor = 0xD841;
constexpr std::uint16_t kNewcomerType = 0xD853;
constexpr std::uint16_t kLeader = 0xD0E3;
// Shared by both cursors: it holds the place of whichever was drawn last, so the question must
// read the slot's place before it draws its own cursor.
constexpr std::uint16_t kCursorPosition = 0x014A;
constexpr std::uint16_t kNewKeys = 0xC804;
// Four words, which end at 0x9B2C, where the answer cursor's routine begins.
constexpr std::uint16_t kSlotPlaces = 0x9B24;    // CS: one word per party place
constexpr std::uint16_t kAnswerPlaces = 0x9B4C;  // CS: one word per answer
// Boxes and sizes pack two bytes: row 9, column 23 here, then four rows by six columns. The two
// answers at 0x0A18 and 0x0B18 fall just inside the frame.
constexpr std::uint16_t kQuestionBox = 0x0917;
constexpr std::uint16_t kQuestionSize = 0x0406;
constexpr std::uint16_t kRefusalSize = 0x030B;
constexpr std::uint8_t kFirstFreeType = 6;  // from this type on, any member may be replaced
constexpr int kVisitScene = 10;
constexpr int kQuestionScene = 11;
constexpr int kRefusalScene = 12;

// Shared way out for a refused slot. The carry is set last, so that neither the sound nor the
// message can change the result.
void refuse(Machine& m, std::uint8_t message) {
  play_sound(m, 42);
  town::show_menu_error(m, message);
  set_carry(m, false);
}

// Sprite group 0 at the place of the cursor byte's row, the place kept at RAM 0x014A for the
// question's marker.
void draw_kept_cursor(Machine& m, std::uint16_t cursor, std::uint16_t places) {
  // The places are words, so row 2 of the slot table is read at 0x9B28. CS must still be the bank
  // that holds the table.
  const std::uint8_t row = m.rd8(m.regs->ss, cursor);
  m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(places + 2 * row));
  m.wr16(m.regs->ss, kCursorPosition, m.regs->ax);
  m.regs->bx = m.regs->ax;
  // AX is the first sprite of the group: group 0 starts at sprite 0, group 1 at sprite 4.
  m.regs->ax = 0;
  m.regs->dx = 0x3FFB;
  set_sprite_16x16_core(m);
}

void draw_recruitment_messages(Machine& m) {
  town::draw_key(m, text_keys::draw_recruitment_member_screen_2, 0x0E05);
}

// Returns false whatever happened to the slot, so the visit stays open after a refusal, a "no" and
// a completed replacement alike.
bool replace_slot(Machine& m) {
  play_sound(m, 147);
  replace_selected_party_member_core(m);
  return false;
}

}  // namespace

void draw_recruitment_member_cursor_core(Machine& m) {
  draw_kept_cursor(m, kSlotCursor, kSlotPlaces);
}

void draw_recruitment_member_cursor(Machine& m) {
  draw_recruitment_member_cursor_core(m);
  // A changed CS means the core left the bank another way, for instance by a restart; popping a
  // return address would then act on a stack that is no longer this routine's.
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_replacement_confirmation_cursor_core(Machine& m) {
  draw_kept_cursor(m, kAnswerCursor, kAnswerPlaces);
}

void draw_replacement_confirmation_cursor(Machine& m) {
  draw_replacement_confirmation_cursor_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_recruitment_party_summaries_core(Machine& m) {
  town::draw_party_panel(m, 3);
}

void draw_recruitment_party_summaries(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_inn_member_summary_1, text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_recruitment_party_summaries_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_recruitment_member_screen_core(Machine& m) {
  town::draw_party_screen(m, 0x030E, text_keys::draw_recruitment_member_screen_1,
                          draw_recruitment_messages);
}

void draw_recruitment_member_screen(Machine& m) {
  if (!texts_or_decline(
          m,
          {text_keys::draw_recruitment_member_screen_1, text_keys::draw_recruitment_member_screen_2,
           text_keys::draw_inn_member_summary_1, text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_recruitment_member_screen_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_member_replacement_confirmation_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  town::window(m, 1, kQuestionBox, kQuestionSize);
  town::draw_key(m, text_keys::draw_member_replacement_confirmation_1, 0x0A18);
  town::draw_key(m, text_keys::draw_member_replacement_confirmation_2, 0x0B18);
  // The flags are carried past the restore, so the caller gets its own registers back but the
  // flags of the last drawing call.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_member_replacement_confirmation(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_member_replacement_confirmation_1,
                            text_keys::draw_member_replacement_confirmation_2})) {
    return;
  }
  draw_member_replacement_confirmation_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

// Opens a one-line box beside the refused member, waits for a key and puts the map back. The
// caller sets the carry and handles the scene events.
void replace_selected_party_member_refusal_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // Each party place is two rows high. Slot 2 gives 4, so the box opens at row 8, column 9 and its
  // text at row 9, column 10.
  const auto row = static_cast<std::uint8_t>(2 * m.rd8(ss, kSlotCursor));
  const auto box = static_cast<std::uint16_t>((row + 4) << 8 | 9);
  town::window(m, 1, box, kRefusalSize);
  town::draw_key(m, text_keys::replace_selected_party_member_1,
                 static_cast<std::uint16_t>((row + 5) << 8 | 10));
  play_sound(m, 42);
  // The keypad is read before the test, so the press of A that led here is replaced by a fresh
  // reading and can't close the box by itself.
  do {
    m.call_far(kBank34Segment, 0x0009);  // wait_vblank
    m.call_far(kBank34Segment, 0x005C);  // read_keypad
  } while (m.rd16(ss, kNewKeys) == 0);
  restore_map1(m, box, kRefusalSize);
}

// Checks run from cheapest to final: the leader's place, a living member, the guarded items, then
// the player's answer. Nothing in the party is changed until new_game_setup_core, so each earlier
// exit leaves the old member as he was. Exits within the bank clear CF.
void replace_selected_party_member_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  m.regs->ax = 0;
  m.regs->ds = 0;
  const std::uint8_t slot = m.rd8(ss, kSlotCursor);
  // Decides two checks below, the leader's and the living member's; the item check applies to
  // every type.
  const bool guarded = m.rd8(ss, kNewcomerType) < kFirstFreeType;
  if (guarded) {
    m.set_al(slot);
    if (slot == m.rd8(ss, kLeader)) return refuse(m, 5);
  }
  m.set_al(slot);
  m.set_dl(kMemberRecordBytes);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.dl());
  m.regs->si = static_cast<std::uint16_t>(kMemberRecords + m.regs->ax);
  const std::uint16_t record = m.regs->si;

  // Bit 0 is clear for a living member. An empty place is 0xFF, so it has the bit set and passes
  // like a fallen one.
  if (guarded && (m.rd8(ss, record) & 0x01) == 0) {
    UiSceneScope scene{&m, hooks::Event::service_menu};
    hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kRefusalScene));
    replace_selected_party_member_refusal_core(m);
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
    set_carry(m, false);
    return;
  }

  // Items 0x10-0x12 stay with their bearer.
  for (int entry = 0; entry < 8; ++entry) {
    // Entries are two bytes with the id first, from offset 15 to offset 29 of the record.
    const std::uint8_t id = m.rd8(ss, static_cast<std::uint16_t>(record + 15 + 2 * entry));
    m.set_al(id);
    // Counts down like a loop register: 8 at the first entry, 1 at the last, and 0 once all have
    // passed.
    m.regs->cx = static_cast<std::uint16_t>(8 - entry);
    if (id >= 0x10 && id <= 0x12) return refuse(m, 9);
  }
  m.regs->cx = 0;

  confirm_member_replacement_core(m);
  // The bank is checked before the carry, because CF holds the answer only if the question
  // returned normally.
  if (m.regs->cs != cs) return;
  if ((m.regs->flags & V30MZ::kCF) != 0) return set_carry(m, false);

  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, {0, 1, 0});
  // Every exit from here on must go through this, or the scene just announced would get no closing
  // event.
  const auto close = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  // The slot comes from the value read at the start, the one the checks were made on, not from the
  // RAM cursor again.
  m.regs->ax = slot;
  m.regs->bx = m.rd8(ss, kNewcomerType);
  new_game_setup_core(m);  // the newcomer made in place `slot`, opening on its type's page
  if (m.regs->cs != cs) return close();
  menu_present(m);
  // Character creation has used the screen, so the field's picture is put back first, then saved
  // afresh, and only then covered by the recruitment screen. Saving after the drawing would freeze
  // the menu into the field's copy.
  restore_saved_menu_buffers_call_core(m);
  save_field_display_for_menu_core(m);
  if (m.regs->cs != cs) return close();
  draw_recruitment_member_screen_core(m);
  if (m.regs->cs != cs) return close();
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  close();
  m.call_far(kBank34Segment, 0x0009);  // wait_vblank
  set_carry(m, false);
}

void replace_selected_party_member(Machine& m) {
  // The cores draw without asking, so this list must also name the texts of the question, the
  // screen and the party panel they reach. A text added to one of those belongs here too.
  if (!texts_or_decline(
          m,
          {text_keys::replace_selected_party_member_1, text_keys::confirm_member_replacement_1,
           text_keys::draw_recruitment_member_screen_1, text_keys::draw_recruitment_member_screen_2,
           text_keys::draw_member_replacement_confirmation_1,
           text_keys::draw_member_replacement_confirmation_2, text_keys::draw_inn_member_summary_1,
           text_keys::draw_inn_member_summary_2})) {
    return;
  }
  replace_selected_party_member_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

// Asks whether the old member should go and returns the answer in CF: 1 keeps him, 0 lets the
// replacement proceed. The caller must have drawn the slot cursor before, since its kept place
// positions the marker.
void confirm_member_replacement_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kQuestionScene));
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  const auto close = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  // Sprite group 1 stays on the chosen place while the question is open.
  m.regs->ax = 4;
  // Read before the answer cursor is drawn below, which overwrites this word.
  m.regs->bx = m.rd16(ss, kCursorPosition);
  // Only the low byte moves, so an overflow can't reach BH.
  m.set_bl(static_cast<std::uint8_t>(m.bl() + 2));
  m.regs->dx = 0x3FFB;
  set_sprite_16x16_core(m);
  if (m.regs->cs != cs) return close();
  // Row 0 is the answer that keeps the member, so pressing A at once changes nothing.
  m.wr8(ss, kAnswerCursor, 0);
  draw_replacement_confirmation_cursor_core(m);
  if (m.regs->cs != cs) return close();
  draw_member_replacement_confirmation_core(m);
  if (m.regs->cs != cs) return close();
  menu_present(m);
  town::draw_key(m, text_keys::confirm_member_replacement_1, 0x0E05);

  bool keep = true;
  for (;;) {
    const std::uint16_t keys = town::read_menu_keys(m, kAnswerCursor, 1, true);
    // B is tested first and wins when both buttons arrive together; `keep` then stays true.
    if ((keys & town::kKeyB) != 0) {
      play_sound(m, 148);
      break;
    }
    if ((keys & town::kKeyA) != 0) {
      play_sound(m, 147);
      keep = m.rd8(ss, kAnswerCursor) == 0;
      break;
    }
    if ((keys & (town::kKeyUp | town::kKeyDown)) != 0) {
      town::wrap_menu_cursor(m, kAnswerCursor, (keys & town::kKeyUp) != 0);
      play_sound(m, 146);
    }
    draw_replacement_confirmation_cursor_core(m);
    if (m.regs->cs != cs) return close();
    menu_present(m);
  }
  set_carry(m, keep);
  // The answer sits in CF while the box is removed and the marker parked; both may change the
  // flags, so they are saved here and put back at the end.
  const std::uint16_t flags = m.regs->flags;
  restore_map1(m, kQuestionBox, kQuestionSize);
  if (m.regs->cs != cs) return close();
  m.regs->ax = 4;
  m.regs->dx = 0x3FFB;
  m.regs->bx = 0x00E0;  // parked off the right edge
  set_sprite_16x16_core(m);
  if (m.regs->cs != cs) return close();
  m.regs->flags = flags;
  close();
}

void confirm_member_replacement(Machine& m) {
  if (!texts_or_decline(m, {text_keys::confirm_member_replacement_1,
                            text_keys::draw_member_replacement_confirmation_1,
                            text_keys::draw_member_replacement_confirmation_2})) {
    return;
  }
  confirm_member_replacement_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void run_recruitment_member_menu_core(Machine& m) {
  // The newcomer's type arrives in AL and is kept at kNewcomerType, where the slot checks and the
  // creation read it. Rows 0 to 3 are the four party places.
  town::run_service_visit(m, {.scene = kVisitScene,
                              .cursor = kSlotCursor,
                              .last_row = 3,
                              .entry_al = kNewcomerType,
                              .draw_cursor = draw_recruitment_member_cursor_core,
                              .draw_screen = draw_recruitment_member_screen_core,
                              .press_a = replace_slot});
}

void run_recruitment_member_menu(Machine& m) {
  if (!texts_or_decline(
          m,
          {text_keys::replace_selected_party_member_1, text_keys::confirm_member_replacement_1,
           text_keys::draw_recruitment_member_screen_1, text_keys::draw_recruitment_member_screen_2,
           text_keys::draw_member_replacement_confirmation_1,
           text_keys::draw_member_replacement_confirmation_2, text_keys::draw_inn_member_summary_1,
           text_keys::draw_inn_member_summary_2})) {
    return;
  }
  run_recruitment_member_menu_core(m);
  // The visit is entered by a far call, unlike the routines above, so it must pop a segment as
  // well.
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

}  // namespace tamrok::game
