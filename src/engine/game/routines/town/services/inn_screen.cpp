// The inn's screen, bank 0x34 (0x348F0B-0x3491F4, 0x34959A): the title, the party panel, the
// message box, the two-row choice with its cursor, the party's gold and the price of a stay, one
// gold for every hit point the living members are missing.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using town::draw_key;
using town::gold_window;
using town::window;

constexpr std::uint16_t kInnCursor = 0xD841;
constexpr std::uint16_t kCursorPlaces = 0x8F27;  // CS: one word per row, BH = y, BL = x

// The price of a stay: the living members' missing HP as a 16-bit difference of the sums, so
// that HP above the maximum wraps the price round, as on the cartridge.
std::uint16_t stay_price(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  std::uint16_t hp = 0;
  std::uint16_t hp_max = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = member_record(i);
    if ((m.rd8(ss, at) & 0x01) != 0) continue;  // fallen, or an empty place (0xFF)
    hp_max = static_cast<std::uint16_t>(hp_max + m.rd16(ss, static_cast<std::uint16_t>(at + 8)));
    hp = static_cast<std::uint16_t>(hp + m.rd16(ss, static_cast<std::uint16_t>(at + 6)));
  }
  return static_cast<std::uint16_t>(hp_max - hp);
}

}  // namespace

void draw_inn_confirmation_cursor_call_core(Machine& m) {
  town::draw_place_cursor(m, kInnCursor, kCursorPlaces);
}

void draw_inn_confirmation_cursor(Machine& m) {
  draw_inn_confirmation_cursor_call_core(m);
  computed::near_return(m);
}

void draw_inn_party_core(Machine& m) {
  town::draw_party_panel(m, 2);
}

void draw_inn_party(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_inn_member_summary_1, text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_inn_party_core(m);
  computed::near_return(m);
}

void format_inn_cost_call_core(Machine& m) {
  format_amount_core(m, kInnPrice, kInnPrice + 2);
}

void format_inn_cost(Machine& m) {
  format_inn_cost_call_core(m);
  computed::near_return(m);
}

void clear_inn_message_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  draw_key(m, text_keys::clear_inn_message_1, 0x0E02);
  draw_key(m, text_keys::clear_inn_message_2, 0x0F02);
  draw_key(m, text_keys::clear_inn_message_3, 0x1002);
  m.regs->ds = ds;
}

void clear_inn_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::clear_inn_message_1, text_keys::clear_inn_message_2,
                            text_keys::clear_inn_message_3})) {
    return;
  }
  clear_inn_message_core(m);
  computed::near_return(m);
}

void draw_inn_screen_call_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  window(m, 1, 0x0001, 0x0307);
  draw_key(m, text_keys::draw_inn_screen_1, 0x0103);
  window(m, 0, 0x0301, 0x0A0B);
  window(m, 1, 0x0301, 0x0A0B);
  draw_inn_party_core(m);
  window(m, 1, 0x0D01, 0x051C);
  draw_key(m, text_keys::draw_inn_screen_2, 0x0E05);
  draw_key(m, text_keys::draw_inn_screen_3, 0x0F05);
  window(m, 1, 0x0617, 0x0406);
  draw_key(m, text_keys::draw_inn_screen_4, 0x0718);
  draw_key(m, text_keys::draw_inn_screen_5, 0x0818);
  gold_window(m, text_keys::draw_inn_screen_6);

  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kInnPrice, stay_price(m));
  m.wr16(ss, kInnPrice + 2, 0);
  format_inn_cost_call_core(m);
  gold_text(m, text_keys::draw_inn_screen_7, 1, 0x0F14);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_inn_screen(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_inn_screen_1, text_keys::draw_inn_screen_2,
                            text_keys::draw_inn_screen_3, text_keys::draw_inn_screen_4,
                            text_keys::draw_inn_screen_5, text_keys::draw_inn_screen_6,
                            text_keys::draw_inn_screen_7, text_keys::draw_inn_member_summary_1,
                            text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_inn_screen_call_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
