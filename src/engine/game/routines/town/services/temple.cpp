// The temple, bank 0x34 (0x3495C9-0x349808): a fallen member brought back for 100 gold with 1 HP
// and one heart fewer (the host may keep the heart), the party panel with its cursor skipping
// empty places, and the visit that stays open until B.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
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
using town::set_carry;
using town::show_menu_error;

// Runs the visit in which a fallen member is brought back for gold. run_revive_member_menu_core
// hands run_service_visit the cursor byte, the two drawing routines and revive as the A handler,
// and that loop calls them back until B. The cursor byte at kTempleCursor is the shared state: the
// loop moves it, the cursor is drawn from it and revive_selected_member_core picks the member
// record by it. The core routines do the work for C++ callers, while the routines without the
// suffix add the text check where texts are drawn and the return to the cartridge's code.
constexpr std::uint16_t kGold = 0xD0A2;
constexpr std::uint16_t kTempleCursor = 0xD841;
constexpr std::uint16_t kCursorPlaces = 0x9745;  // CS: one word per member
constexpr std::uint16_t kRevivalPrice = 100;
constexpr int kTempleScene = 9;

// Refusals, each with its sound and message: not fallen (2), no hearts (3), short of gold (1).
void refuse(Machine& m, std::uint8_t message) {
  // The sound goes first because play_sound overwrites the whole of AX, and show_menu_error then
  // loads the message number into AL.
  play_sound(m, 42);
  show_menu_error(m, message);
  set_carry(m, false);
}

// A revives the member under the cursor; the visit goes on.
bool revive(Machine& m) {
  play_sound(m, 147);
  revive_selected_member_core(m);
  // False after a revival and after a refusal alike, so run_service_visit draws the screen again
  // and keeps reading keys.
  return false;
}

// The price question under the party panel, with the gold window.
void draw_revive_messages(Machine& m) {
  // Rows 14, 15 and 16 from column 5, inside the message box that draw_party_screen opens at row
  // 13 before it calls this.
  town::draw_key(m, text_keys::draw_revive_member_screen_2, 0x0E05);
  town::draw_key(m, text_keys::draw_revive_member_screen_3, 0x0F05);
  town::draw_key(m, text_keys::draw_revive_member_screen_4, 0x1005);
  town::gold_window(m, text_keys::draw_revive_member_screen_5);
}

}  // namespace

void draw_revive_member_cursor_core(Machine& m) {
  town::draw_place_cursor(m, kTempleCursor, kCursorPlaces);
}

void draw_revive_member_cursor(Machine& m) {
  draw_revive_member_cursor_core(m);
  // The return is made only while CS is still this bank; if a call inside moved CS, control
  // already belongs elsewhere.
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_revive_party_summaries_core(Machine& m) {
  town::draw_party_panel(m, 3);
}

void draw_revive_party_summaries(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_inn_member_summary_1, text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_revive_party_summaries_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_revive_member_screen_core(Machine& m) {
  town::draw_party_screen(m, 0x030A, text_keys::draw_revive_member_screen_1,
                          draw_revive_messages);
}

void draw_revive_member_screen(Machine& m) {
  // The list has to name the texts of the nested draws too: the title, the messages, the gold
  // window and the member summaries. A text added to draw_revive_messages belongs here as well.
  if (!texts_or_decline(
          m, {text_keys::draw_revive_member_screen_1, text_keys::draw_revive_member_screen_2,
              text_keys::draw_revive_member_screen_3, text_keys::draw_revive_member_screen_4,
              text_keys::draw_revive_member_screen_5, text_keys::draw_inn_member_summary_1,
              text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_revive_member_screen_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

// Makes the three checks before the first write, so a refusal leaves gold and record as they were.
// Carry ends clear on refusal and on success, so it doesn't tell a caller which happened.
void revive_selected_member_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.set_al(m.rd8(ss, kTempleCursor));
  m.set_dl(kMemberRecordBytes);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.dl());
  m.regs->si = static_cast<std::uint16_t>(kMemberRecords + m.regs->ax);
  const std::uint16_t record = m.regs->si;
  const auto hearts_at = static_cast<std::uint16_t>(record + 10);

  if ((m.rd8(ss, record) & 0x01) == 0) return refuse(m, 2);
  // This check also protects the decrement below: with at least one heart the low four bits can't
  // wrap from 0 to 255.
  if ((m.rd8(ss, hearts_at) & 0x0F) == 0) return refuse(m, 3);
  m.regs->ax = m.rd16(ss, kGold);
  m.regs->dx = m.rd16(ss, kGold + 2);
  // The low word counts only when the high word is 0. With 65552 gold the words are 1 and 16, and
  // 16 alone would look too little.
  if (m.regs->dx == 0 && m.regs->ax < kRevivalPrice) return refuse(m, 1);

  m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, kRevivalPrice, 0);
  // The borrow of the low word must be taken from FLAGS before the next subtraction replaces them.
  // For 65552 gold, 16 - 100 gives 0xFFAC with a borrow, the high word becomes 0, and 65452
  // remains.
  const int borrow = (m.regs->flags & V30MZ::kCF) != 0 ? 1 : 0;
  m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, 0, borrow);
  m.wr16(ss, kGold, m.regs->ax);
  m.wr16(ss, kGold + 2, m.regs->dx);
  // Only bit 0, the fallen mark, is cleared; the other bits of the byte stay.
  m.wr8(ss, record, static_cast<std::uint8_t>(m.rd8(ss, record) & 0xFE));
  m.wr16(ss, static_cast<std::uint16_t>(record + 6), 1);

  auto hearts = static_cast<std::uint8_t>(m.rd8(ss, hearts_at) & 0x0F);
  if (hooks::should(hooks::VB::revive_member, m, true, {1, 0, 0})) --hearts;
  m.set_al(hearts);
  // The high four bits of this byte are equipment flags and must survive. 0x83 becomes 0x82 when a
  // heart is taken and stays 0x83 when the hook answers no.
  m.set_ah(static_cast<std::uint8_t>((m.rd8(ss, hearts_at) & 0xF0) | hearts));
  m.wr8(ss, hearts_at, m.ah());

  play_sound(m, 93);
  const std::uint16_t cs = m.regs->cs;
  draw_revive_party_summaries_core(m);
  if (m.regs->cs != cs) return;
  show_menu_error(m, 6);
  set_carry(m, false);
}

void revive_selected_member(Machine& m) {
  revive_selected_member_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void run_revive_member_menu_core(Machine& m) {
  // last_row 3 gives the four member places, and skip_absent moves the cursor on past empty ones.
  // entry_al stays 0, so AL isn't stored on entry.
  town::run_service_visit(m, {.scene = kTempleScene,
                              .cursor = kTempleCursor,
                              .last_row = 3,
                              .skip_absent = true,
                              .draw_cursor = draw_revive_member_cursor_core,
                              .draw_screen = draw_revive_member_screen_core,
                              .press_a = revive});
}

void run_revive_member_menu(Machine& m) {
  run_revive_member_menu_core(m);
  // A far return, unlike the near returns of the other routines here, so this one has to be
  // entered by a far call.
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

}  // namespace tamrok::game
