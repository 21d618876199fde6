// The town services' member summary, bank 0x34 (0x34928F): the two lines beside each compact
// member picture of the inn, temple and recruitment panels: name and hearts, then HP and max HP
// or, for a member with a condition, the condition's abbreviation.

#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

// The sum wraps at 16 bits. On a screen cell it moves both coordinates at once, since the high
// byte is the row and the low byte the column: 0x0305 plus 0x0102 is 0x0407, one row down and two
// columns right.
std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

// The key's text drawn with the game's counted text routine.
void draw_key_n(Machine& m, TextKey key, std::uint16_t ax, std::uint16_t at, int count) {
  const std::uint32_t t = text(m, key);
  // DS:SI points at the text from here on, so a caller that goes back to the member's record must
  // set both again.
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = ax;
  m.regs->bx = at;
  m.regs->cx = static_cast<std::uint16_t>(count);
  draw_text_n_white_core(m);
  text_done(m, key);
}

// A three-digit number with its rightmost digit at `at`.
void draw_three_digits(Machine& m, std::uint16_t value, std::uint16_t screen, std::uint16_t at) {
  m.regs->dx = value;
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = screen;
  m.regs->bx = at;
  m.regs->cx = 3;
  draw_bcd_number_core(m);
}

}  // namespace

void draw_inn_member_summary_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t record = m.regs->si;
  const std::uint8_t status = m.rd8(ds, record);
  computed::compare<std::uint8_t>(m, status, kEmptyMember);
  // An empty place leaves before any register is written; only the compare's flags differ.
  if (status == kEmptyMember) return;
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t screen = saved.ax;
  const std::uint16_t at = saved.bx;

  // The four-character name follows the status byte; AX and BX still hold the caller's screen and
  // cell.
  m.regs->si = plus(record, 1);
  m.regs->cx = 4;
  draw_text_n_white_core(m);

  // A text with value tokens gets its numbers filled in as it is drawn; one without is drawn as it
  // stands, and the digits are placed afterwards at fixed cells.
  const bool hearts_token = has_value_tokens(m, text_keys::draw_inn_member_summary_1);
  const bool hp_token = has_value_tokens(m, text_keys::draw_inn_member_summary_2);
  {
    TextValues values;
    if (hearts_token) values.set(U"hearts", member_hearts(m, ds, record));
    draw_key_n(m, text_keys::draw_inn_member_summary_1, screen, plus(at, 4), 2);
  }
  if (!hearts_token) {
    m.regs->ds = ds;
    m.regs->si = record;
    // Only the low four bits of byte 10 count: 0x35 shows 5.
    m.regs->dx = m.rd8(ds, plus(record, 10)) & 0x0F;
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = screen;
    m.regs->bx = plus(at, 6);
    draw_bcd_left_core(m);
  }
  {
    TextValues values;
    if (hp_token) {
      values.set(U"hp", decimal_text(m.rd16(ds, plus(record, 6)), 3));
      values.set(U"maxhp", member_maxhp(m, ds, record));
    }
    draw_key_n(m, text_keys::draw_inn_member_summary_2, screen, plus(at, 0x0100), 7);
  }
  if (!hp_token) {
    m.regs->ds = ds;
    m.regs->si = record;
    // HP ends at column 2 of the second line and max HP at column 6, so with the cell between them
    // they span the text's seven cells.
    draw_three_digits(m, m.rd16(ds, plus(record, 6)), screen, plus(at, 0x0102));
    m.regs->ds = ds;
    m.regs->si = record;
    if (m.rd8(ds, record) != 0) {
      m.regs->ax = screen;
      m.regs->bx = plus(at, 0x0104);
      draw_member_race_abbreviation_core(m);
    } else {
      draw_three_digits(m, m.rd16(ds, plus(record, 8)), screen, plus(at, 0x0106));
    }
  }
  // CX, DX and the flags stay as the drawing left them.
  m.regs->ax = saved.ax;
  m.regs->bx = saved.bx;
  m.regs->si = saved.si;
  m.regs->ds = saved.ds;
}

void draw_inn_member_summary_call_core(Machine& m) {
  draw_inn_member_summary_core(m);
}

void draw_inn_member_summary(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_inn_member_summary_1, text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_inn_member_summary_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
