// The two-line member summary of the field menu's screens, bank 0x34 (0x345004): name, a mark,
// character type, hearts, HP and max HP or the condition; and the host's texts of a member's
// values for translated texts that carry them ("{hp}", "{maxhp}", "{hearts}").

#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

// Draws one member's two-line block through the emulated registers: the caller gives the record in
// SI, the top left cell in BX and the screen in AX. Labels are drawn first and the numbers put in
// afterwards, unless a label text carries value tokens; then host strings are substituted into the
// text and the separate digits are skipped. On both paths a nonzero status byte puts a condition
// in the place of max HP.
constexpr std::uint16_t kMenuBank = 0x4000;  // the condition table lies in bank 0x34
constexpr const char* kConditions[4] = {"ui_status_dead", "ui_status_stone", "ui_status_curse",
                                        "ui_status_blind"};

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

std::uint16_t word_at(Machine& m, std::uint16_t segment, std::uint16_t offset) {
  return m.rd16(segment, offset);
}

// Gives 8 for status 0, so member_maxhp rules that out before it uses the result as an index.
// Status 0x0C gives 2: bits 0 and 1 are clear, and bit 3 above is ignored.
int lowest_set_bit(std::uint8_t status) {
  int k = 0;
  while (k < 8 && (status >> k & 1) == 0) ++k;
  return k;
}

}  // namespace

std::u32string member_hp(Machine& m, std::uint16_t segment, std::uint16_t offset) {
  return decimal_text(word_at(m, segment, plus(offset, 6)), 3);
}

std::u32string member_hearts(Machine& m, std::uint16_t segment, std::uint16_t offset) {
  return decimal_text(m.rd8(segment, plus(offset, 10)) & 0x0F, 2);
}

std::u32string member_maxhp(Machine& m, std::uint16_t segment, std::uint16_t offset) {
  // A record read past the end of the host text blob is no member's: it shows as dead.
  const bool past_blob =
      segment == Machine::kTextBlobSegment && m.text != nullptr && offset >= m.text->blob.size();
  const std::uint8_t status = past_blob ? 0x01 : m.rd8(segment, offset);
  if (status == 0) return decimal_text(word_at(m, segment, plus(offset, 8)), 3);
  const int k = lowest_set_bit(status);
  // Only bits 0 to 3 have host texts; bits 4 to 7 use the table, as do the lower ones when the
  // texts are not translated. Status 0x06 gives index 1, the stone text; status 0x20 gives 5, the
  // word at table offset 10.
  if (k <= 3 && m.text != nullptr && m.text->translated == 1) {
    return host_text(*m.wsc, kConditions[k], U"");
  }
  const std::uint16_t abbreviation = m.rd16(kMenuBank, plus(kConditionAbbreviations, 2 * k));
  return ram_text(m, kMenuBank, abbreviation, 3);
}

void draw_member_summary_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t record = m.regs->si;
  const std::uint8_t status = m.rd8(ss, record);
  // The compare leaves its flags for the caller, also on the early return for an empty record,
  // which happens before this routine loads any register.
  computed::compare<std::uint8_t>(m, status, kEmptyMember);
  if (status == kEmptyMember) return;
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t screen = saved.ax;  // AL the screen
  const std::uint16_t at = m.regs->bx;
  const std::uint16_t ds = m.regs->ds;

  m.regs->si = plus(record, 1);
  m.regs->cx = 4;
  draw_text_n_white_core(m);
  draw_key_text_n(m, text_keys::draw_member_summary_1, screen, plus(at, 4), 1);
  // AL takes the type number for the lookup and so loses the screen number, which is why AX is
  // loaded again from the saved copy before the type name is drawn.
  m.set_al(m.rd8(ss, plus(record, 5)));
  lookup_name_record_core(m);
  m.regs->ax = screen & 0x00FF;
  m.regs->bx = plus(at, 5);
  draw_text_core(m);

  const bool hearts_token = has_value_tokens(m, text_keys::draw_member_summary_2);
  const bool hp_token = has_value_tokens(m, text_keys::draw_member_summary_3);
  {
    TextValues values;
    if (hearts_token) values.set(U"hearts", member_hearts(m, ds, record));
    draw_key_text_n(m, text_keys::draw_member_summary_2, screen, plus(at, 0x010A), 2);
  }
  // The label begins one row down at column 10, the count two columns further. DS and SI are set
  // again because the lookup and the draws before this may have moved them.
  if (!hearts_token) {
    m.regs->ds = ds;
    m.regs->si = record;
    m.regs->dx = m.rd8(ds, plus(record, 10)) & 0x0F;
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = screen;
    m.regs->bx = plus(at, 0x010C);
    draw_bcd_left_core(m);
  }
  {
    TextValues values;
    if (hp_token) {
      values.set(U"hp", decimal_text(word_at(m, ds, plus(record, 6)), 3));
      // member_maxhp already yields the condition for a nonzero status, so the token path needs no
      // branch of its own.
      values.set(U"maxhp", member_maxhp(m, ds, record));
    }
    draw_key_text_n(m, text_keys::draw_member_summary_3, screen, plus(at, 0x0100), 7);
  }
  std::uint16_t end_cell = at;
  if (!hp_token) {
    m.regs->ds = ds;
    m.regs->si = record;
    m.regs->dx = word_at(m, ds, plus(record, 6));
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = screen;
    m.regs->bx = plus(at, 0x0104);
    m.regs->cx = 3;
    draw_bcd_number_core(m);
    m.regs->ds = ds;
    m.regs->si = record;
    const std::uint8_t now = m.rd8(ss, record);
    m.set_cl(now);
    computed::bit_or<std::uint8_t>(m, now, now);
    if (now != 0) {
      // Status 0x04 gives table offset 4, whose word points to the abbreviation in CS. It starts
      // two columns left of the cell used for max HP.
      const std::uint16_t entry = condition_entry(m, now);
      m.regs->si = m.rd16(m.regs->cs, entry);
      m.regs->ds = m.regs->cs;
      m.regs->ax = screen;
      m.regs->bx = plus(at, 0x0106);
      m.regs->cx = 3;
      draw_text_n_dark_core(m);
      end_cell = plus(at, 0x0106);
    } else {
      m.regs->dx = word_at(m, ds, plus(record, 8));
      decimal_to_bcd_clamped_core(m);
      m.regs->ax = screen;
      m.regs->bx = plus(at, 0x0108);
      m.regs->cx = 3;
      draw_bcd_number_core(m);
    }
  }
  m.regs->ax = saved.ax;
  m.regs->si = saved.si;
  m.regs->ds = saved.ds;
  // BX returns the summary's first cell, or the condition's cell if one was drawn separately. CX
  // and DX are not put back.
  m.regs->bx = end_cell;
  m.regs->bp = saved.bp;
}

// If the texts are declined, this neither draws nor makes the near return.
void draw_member_summary(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_member_summary_1, text_keys::draw_member_summary_2,
                            text_keys::draw_member_summary_3})) {
    return;
  }
  draw_member_summary_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
