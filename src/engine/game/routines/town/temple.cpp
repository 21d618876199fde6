// The temple, bank 0x34 (0x3495C9-0x349808): a fallen member brought back for 100 gold with 1 HP
// and one heart fewer (the host may keep the heart), the party panel with its cursor skipping
// empty places, and the visit that stays open until B.

#include "game/routines/library/routines.h"
#include "game/routines/party/routines.h"
#include "game/routines/text_digits/routines.h"
#include "game/routines/town/routines.h"
#include "game/routines/town/town_internal.h"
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

// A 32-bit amount with its low word here and its high word at 0xD0A4.
constexpr std::uint16_t kGold = 0xD0A2;
constexpr std::uint16_t kTempleCursor = 0xD841;
constexpr std::uint16_t kCursorPlaces = 0x9745;  // CS: one word per member
constexpr std::uint16_t kServiceTiles = 0xC89B;  // CS: twelve tiles of cursor and frame
// The menu tests four bits of this word: 0x08 leaves, 0x04 asks for the revival, 0x10 moves up and
// 0x40 moves down.
constexpr std::uint16_t kPressedKeys = 0xC806;
constexpr std::uint16_t kRevivalPrice = 100;
constexpr int kTempleScene = 9;

// Refusals, each with its sound and message: not fallen (2), no hearts (3), short of gold (1).
void refuse(Machine& m, std::uint8_t message) {
  play_sound(m, 42);
  show_menu_error(m, message);
  // A completed revival ends with this same call, so carry does not tell a caller whether the
  // member was brought back.
  set_carry(m, false);
}

// The index byte at SS:SI moved by `step` (modulo 4), up to four times, while the member there
// is absent.
void skip_absent_members(Machine& m, int step) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t at = m.regs->si;
  // The present place is tested before the first move, so an occupied one is kept. The bound ends
  // the search when all four places are empty, and by then the index has come round to where it
  // began. The mask wraps both ways: 3 + 1 gives 0, and 0 - 1 gives 3.
  for (int tries = 0; tries < 4; ++tries) {
    const std::uint8_t index = m.rd8(ss, at);
    if (m.rd8(ss, member_record(index & 3)) != kEmptyMember) return;
    m.wr8(ss, at, static_cast<std::uint8_t>((index + step) & 3));
  }
}

// Each drawing step of the visit ends it when it left the bank.
bool still_here(Machine& m, std::uint16_t cs) {
  return m.regs->cs == cs;
}

}  // namespace

void draw_revive_member_cursor_core(Machine& m) {
  town::draw_place_cursor(m, kTempleCursor, kCursorPlaces);
}

void draw_revive_member_cursor(Machine& m) {
  draw_revive_member_cursor_core(m);
  // A near return takes only an offset from the stack, so it is valid only while CS is still this
  // bank. The core leaves the return address alone, which lets the other bodies here call it
  // directly.
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_revive_party_summaries_core(Machine& m) {
  town::draw_party_panel(m, 3);
}

void draw_revive_party_summaries(Machine& m) {
  // On false the routine ends before anything is drawn and without the near return.
  if (!texts_or_decline(
          m, {text_keys::draw_inn_member_summary_1, text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_revive_party_summaries_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void draw_revive_member_screen_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t cs = m.regs->cs;
  town::window(m, 1, 0x0001, 0x030A);
  town::draw_key(m, text_keys::draw_revive_member_screen_1, 0x0102);
  town::window(m, 0, 0x0302, 0x0A0B);
  town::window(m, 1, 0x0302, 0x0A0B);
  draw_revive_party_summaries_core(m);
  if (still_here(m, cs)) {
    town::window(m, 1, 0x0D01, 0x051C);
    // Positions hold the row in the high byte and the column in the low one: these three lines
    // start at column 5 of rows 14, 15 and 16.
    town::draw_key(m, text_keys::draw_revive_member_screen_2, 0x0E05);
    town::draw_key(m, text_keys::draw_revive_member_screen_3, 0x0F05);
    town::draw_key(m, text_keys::draw_revive_member_screen_4, 0x1005);
    town::window(m, 1, 0x0A13, 0x030A);
    format_gold_core(m);
    gold_text(m, text_keys::draw_revive_member_screen_5, 1, 0x0B14);
  }
  // All registers go back to their entry values except FLAGS and CS. CS has to survive because the
  // menu compares it after this call to learn whether drawing left the bank.
  const std::uint16_t flags = m.regs->flags;
  const std::uint16_t now_cs = m.regs->cs;
  *m.regs = saved;
  m.regs->flags = flags;
  m.regs->cs = now_cs;
}

void draw_revive_member_screen(Machine& m) {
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

void revive_selected_member_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.set_al(m.rd8(ss, kTempleCursor));
  m.set_dl(kMemberRecordBytes);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.dl());
  // The record address is the table's base plus the cursor times the record size, so the cursor
  // must be a valid place number here.
  m.regs->si = static_cast<std::uint16_t>(kMemberRecords + m.regs->ax);
  const std::uint16_t record = m.regs->si;
  const auto hearts_at = static_cast<std::uint16_t>(record + 10);

  // All three refusals come before the first write, so a refused request changes neither gold nor
  // record. Their order decides the message: a member who is not fallen gives message 2 even when
  // gold is short too.
  if ((m.rd8(ss, record) & 0x01) == 0) return refuse(m, 2);
  if ((m.rd8(ss, hearts_at) & 0x0F) == 0) return refuse(m, 3);
  m.regs->ax = m.rd16(ss, kGold);
  m.regs->dx = m.rd16(ss, kGold + 2);
  // A nonzero high word already means at least 65536 gold, so the low word matters only when the
  // high one is 0. Exactly 100 is enough.
  if (m.regs->dx == 0 && m.regs->ax < kRevivalPrice) return refuse(m, 1);

  m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, kRevivalPrice, 0);
  // The low word's borrow must reach the high word. With 65586 gold (DX 1, AX 50), AX becomes
  // 65486 with CF set and DX becomes 0.
  const int borrow = (m.regs->flags & V30MZ::kCF) != 0 ? 1 : 0;
  m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, 0, borrow);
  m.wr16(ss, kGold, m.regs->ax);
  m.wr16(ss, kGold + 2, m.regs->dx);
  // Only bit 0, the fallen mark, is cleared; the other bits of the byte stay.
  m.wr8(ss, record, static_cast<std::uint8_t>(m.rd8(ss, record) & 0xFE));
  m.wr16(ss, static_cast<std::uint16_t>(record + 6), 1);

  auto hearts = static_cast<std::uint8_t>(m.rd8(ss, hearts_at) & 0x0F);
  // The count is at least 1 here because zero was refused above, so it cannot wrap. A member
  // revived with the last heart is left with 0 and gets message 3 next time.
  if (hooks::should(hooks::VB::revive_member, m, true, {1, 0, 0})) --hearts;
  m.set_al(hearts);
  // The count fills only the low four bits, and the high four are carried over: 0x53 becomes 0x52.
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
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kTempleScene));
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t cs = m.regs->cs;
  // Each return of this function goes through here, so the scene opened above is closed on every
  // path.
  const auto leave = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  m.regs->ax = 0;
  m.regs->ds = 0;
  save_field_display_for_menu_core(m);
  if (!still_here(m, cs)) return leave();
  // The tile source is an offset within this bank, so DS must name the bank during the copy; CX is
  // the count of twelve.
  m.regs->ds = kBank34Segment;
  m.regs->ax = 0x00E4;
  m.regs->cx = 0x000C;
  m.regs->si = kServiceTiles;
  copy_tiles_core(m);
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kTempleCursor, 0);
  draw_revive_member_cursor_core(m);
  if (!still_here(m, cs)) return leave();
  draw_revive_member_screen_core(m);
  if (!still_here(m, cs)) return leave();
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  m.call_far(kBank34Segment, 0x0009);  // wait_vblank

  for (;;) {
    m.call_far(kBank34Segment, 0x005C);  // read_keypad
    const std::uint16_t keys = m.rd16(ss, kPressedKeys);
    m.regs->ax = keys;
    m.set_dl(3);
    m.regs->si = kTempleCursor;
    // Leaving is tested first and wins over other keys pressed in the same frame; revival in turn
    // wins over movement.
    if ((keys & 0x08) != 0) {
      play_sound(m, 148);
      restore_saved_menu_buffers_call_core(m);
      // Only this exit puts the entry registers back. The early exits leave them alone, so CS
      // stays where the callee put it.
      const std::uint16_t flags = m.regs->flags;
      *m.regs = saved;
      m.regs->flags = flags;
      return leave();
    }
    if ((keys & 0x04) != 0) {
      play_sound(m, 147);
      revive_selected_member_core(m);
      if (!still_here(m, cs)) return leave();
      // The screen is redrawn after a refusal as well as after a revival.
      draw_revive_member_screen_core(m);
      if (!still_here(m, cs)) return leave();
    } else if ((keys & 0x50) != 0) {
      // Up wins when both directions are pressed.
      const bool up = (keys & 0x10) != 0;
      const std::uint8_t row = m.rd8(ss, kTempleCursor);
      std::uint8_t next = 0;
      if (up) {
        next = row == 0 ? m.dl() : static_cast<std::uint8_t>(row - 1);
      } else {
        next = row + 1 > 3 ? 0 : static_cast<std::uint8_t>(row + 1);
      }
      m.set_al(next);
      // The new place must be stored before the skip, which reads and moves the byte at SS:SI.
      // With place 1 empty, moving down from 0 stores 1 and the skip then makes it 2.
      m.wr8(ss, kTempleCursor, next);
      skip_absent_members(m, up ? -1 : 1);
      play_sound(m, 146);
    }
    draw_revive_member_cursor_core(m);
    if (!still_here(m, cs)) return leave();
    dma_sprite_table_core(m);
    dma_palettes_core(m);
    m.call_far(kBank34Segment, 0x0009);  // wait_vblank
  }
}

void run_revive_member_menu(Machine& m) {
  run_revive_member_menu_core(m);
  // This routine returns far, taking a segment as well as an offset from the stack, unlike the
  // near returns above.
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

}  // namespace tamrok::game
