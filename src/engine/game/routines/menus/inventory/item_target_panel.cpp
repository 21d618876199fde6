// The item-target panel, bank 0x34 (0x3429A7, 0x342A50): the four members' sprites beside a
// window of two-line summaries (name, hearts, HP and max HP or the condition) from which the
// player picks who an item acts on.

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

// A member record whose first byte is 0xFF is absent. Other values are status bits, so this one
// has to be ruled out first.
constexpr std::uint8_t kNoMember = 0xFF;

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

// Row in the high byte, column in the low one: cell(3, 18) gives 0x0312.
std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>((row & 0xFF) << 8 | (column & 0xFF));
}

}  // namespace

// The record holds the status in byte 0, the name from byte 1, HP at 6, max HP at 8 and the hearts
// in the low nibble of byte 10. Presence is read through SS but the other fields through DS, so
// both segments must reach the same record.
void draw_item_target_summary_core(Machine& m) {
  const std::uint16_t record = m.regs->si;
  const std::uint8_t present = m.rd8(m.regs->ss, record);
  computed::compare<std::uint8_t>(m, present, kNoMember);
  if (present == kNoMember) return;
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t ds = m.regs->ds;
  const int r = m.bh();
  const int c = m.bl();
  // Puts back the caller's AX, SI and DS between drawing steps; BX, CX and DX are not kept, so a
  // step that needs them sets them again.
  const auto restore = [&] {
    m.regs->ax = ax;
    m.regs->si = record;
    m.regs->ds = ds;
  };

  m.regs->si = plus(record, 1);
  m.regs->cx = 4;
  draw_text_n_white_core(m);
  restore();

  const bool hearts_token = has_value_tokens(m, text_keys::draw_item_target_summary_1);
  const bool hp_token = has_value_tokens(m, text_keys::draw_item_target_summary_2);
  {
    TextValues values;
    if (hearts_token) values.set(U"hearts", member_hearts(m, ds, record));
    draw_key_text_n(m, text_keys::draw_item_target_summary_1, ax, cell(r, c + 5), 2);
    restore();
  }
  // The two-character caption ends at c + 6, so the hearts follow at c + 7 unless the text already
  // holds them.
  if (!hearts_token) {
    m.regs->dx = m.rd8(ds, plus(record, 10)) & 0x0F;
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = ax;
    m.regs->bx = cell(r, c + 7);
    draw_bcd_left_core(m);
    restore();
  }
  {
    TextValues values;
    if (hp_token) {
      values.set(U"hp", decimal_text(m.rd16(ds, plus(record, 6)), 3));
      values.set(U"maxhp", member_maxhp(m, ds, record));
    }
    draw_key_text_n(m, text_keys::draw_item_target_summary_2, ax, cell(r + 1, c), 7);
    restore();
  }
  const std::uint8_t status = m.rd8(ds, record);
  if (!hp_token) {
    m.regs->dx = m.rd16(ds, plus(record, 6));
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = ax;
    // The cell is that of the last digit: with c = 18, HP fills columns 20 to 22, and max HP or
    // the condition fills 24 to 26.
    m.regs->bx = cell(r + 1, c + 4);
    m.regs->cx = 3;
    draw_bcd_number_core(m);
    restore();
    if (status != 0) {
      // The condition of the lowest set status bit, from the table of the code's bank.
      const std::uint16_t entry = condition_entry(m, status);
      m.regs->si = m.rd16(m.regs->cs, entry);
      m.regs->ds = m.regs->cs;
      m.regs->bx = cell(r + 1, c + 6);
      m.regs->cx = 3;
      draw_text_n_dark_core(m);
      restore();
    } else {
      m.regs->dx = m.rd16(ds, plus(record, 8));
      decimal_to_bcd_clamped_core(m);
      m.regs->ax = ax;
      m.regs->bx = cell(r + 1, c + 8);
      m.regs->cx = 3;
      draw_bcd_number_core(m);
      restore();
    }
  }
  // BX is left at the condition's first cell or max HP's last one, whichever way the line was
  // drawn.
  m.regs->bx = cell(r + 1, status != 0 ? c + 6 : c + 8);
}

void draw_item_target_summary(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_item_target_summary_1, text_keys::draw_item_target_summary_2})) {
    return;
  }
  draw_item_target_summary_core(m);
  computed::near_return(m);
}

void draw_item_targets_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  load_party_menu_sprites_core(m);
  for (int n = 0; n < 4; ++n) {
    if (m.rd8(m.regs->ss, member_record(n)) == kNoMember) continue;
    // An absent member leaves a gap, since places follow n. For n = 2 the sprite's y is 0x48, or
    // 72 pixels, level with that member's summary at text row 9.
    m.regs->ax = static_cast<std::uint16_t>(8 + 4 * n);
    m.regs->dx = static_cast<std::uint16_t>(0x0204 * n);
    m.regs->bx = cell(0x18 * (n + 1), 0x78);
    set_sprite_16x16_core(m);
  }
  m.regs->ax = 0;
  m.regs->bx = cell(2, 15);
  m.regs->cx = cell(14, 14);
  draw_window_core(m);
  m.regs->ds = 0;
  for (int n = 0; n < 4; ++n) {
    m.regs->ax = 0;
    m.regs->bx = cell(3 + 3 * n, 18);
    m.regs->si = member_record(n);
    draw_item_target_summary_core(m);
  }
  // The caller gets its registers back, but the flags stay as the drawing left them.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_item_targets(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_item_target_summary_1, text_keys::draw_item_target_summary_2})) {
    return;
  }
  draw_item_targets_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
