// The shop's cursors, bank 0x34 (0x34A83E-0x34A9B6): the live cursor of each shop level in sprite
// group 0, and the frozen copies of the levels the player came through in groups 1 and 2, which
// blink every frame (odd counts show the cursor, even ones the blank tile 0x1FF).

#include "game/routines/menus/library/routines.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shops_internal.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using shops::kBank34Segment;
using shops::near_return_in_bank;
using shops::kCursorPosition;

constexpr std::uint16_t kCursorTile = 0x3FFB;
constexpr std::uint16_t kBlankTile = 0x21FF;
constexpr std::uint16_t kShadowSprites = 0xC000;
constexpr std::uint16_t kParked = 0x00E0;  // x 224: off the right edge

// Sprite group 0 at the word CS:`places` + 2 x the byte `index`, the place kept at 0x014A.
void live_cursor(Machine& m, std::uint16_t index, std::uint16_t places) {
  const std::uint8_t row = m.rd8(m.regs->ss, index);
  m.regs->bx = m.rd16(m.regs->cs, static_cast<std::uint16_t>(places + 2 * row));
  m.wr16(m.regs->ss, kCursorPosition, m.regs->bx);
  m.regs->ax = 0;
  m.regs->dx = kCursorTile;
  set_sprite_16x16_core(m);
}

void group_at(Machine& m, std::uint16_t place) {
  m.regs->ax = static_cast<std::uint16_t>((m.al() & 0x3F) * 4);
  m.regs->bx = place;
  m.regs->dx = kCursorTile;
  set_sprite_16x16_core(m);
}

// Group AL at the place of the cursor drawn last, two pixels right (a carry out of x is lost).
void show_group(Machine& m) {
  const std::uint16_t at = m.rd16(m.regs->ss, kCursorPosition);
  group_at(m, static_cast<std::uint16_t>((at & 0xFF00) | ((at + 2) & 0xFF)));
}

}  // namespace

namespace shops {

void freeze_cursor(Machine& m, std::uint8_t group) {
  m.set_al(group);
  show_group(m);
}

}  // namespace shops

void show_shop_submenu_cursor(Machine& m) {
  show_group(m);
  near_return_in_bank(m);
}

void hide_shop_submenu_cursor_core(Machine& m) {
  group_at(m, kParked);
}

void hide_shop_submenu_cursor(Machine& m) {
  hide_shop_submenu_cursor_core(m);
  near_return_in_bank(m);
}

void blink_shop_submenu_cursors_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto count = static_cast<std::uint8_t>(m.rd8(ss, shops::kBlinkCounter) + 1);
  m.wr8(ss, shops::kBlinkCounter, count);
  const std::uint8_t groups = m.al();
  if (groups == 0) return;
  const bool shown = (count & 1) != 0;
  std::uint16_t at = kShadowSprites + 16;
  for (int group = 0; group < groups; ++group) {
    for (int sprite = 0; sprite < 4; ++sprite, at += 4) {
      m.wr16(ss, at, shown ? static_cast<std::uint16_t>(kCursorTile + sprite) : kBlankTile);
    }
  }
  m.regs->ax = kCursorTile + 4;
  m.regs->cx = 0;
  m.set_dl(0);
  m.regs->di = at;
}

void blink_shop_submenu_cursors(Machine& m) {
  blink_shop_submenu_cursors_core(m);
  near_return_in_bank(m);
}

#define TAMROK_SHOP_CURSOR(name, index, places) \
  void name##_core(Machine& m) {                \
    live_cursor(m, index, places);              \
  }                                             \
  void name(Machine& m) {                       \
    name##_core(m);                             \
    near_return_in_bank(m);                     \
  }

TAMROK_SHOP_CURSOR(draw_shop_command_cursor, shops::kCommandCursor, 0xA8E6)
TAMROK_SHOP_CURSOR(draw_shop_stock_cursor, shops::kStockRow, 0xA90D)
TAMROK_SHOP_CURSOR(draw_shop_purchase_cursor, shops::kPurchaseChoice, 0xA934)
TAMROK_SHOP_CURSOR(draw_shop_equipment_member_cursor, shops::kMemberCursor, 0xA959)
TAMROK_SHOP_CURSOR(draw_shop_sell_item_cursor, shops::kSellSlot, 0xA982)
TAMROK_SHOP_CURSOR(draw_shop_secondary_choice_cursor, shops::kSaleChoice, 0xA9B3)

#undef TAMROK_SHOP_CURSOR

}  // namespace tamrok::game
