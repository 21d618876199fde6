// The sell menu, bank 0x34 (0x349DF5-0x34A056, 0x34A57F-0x34A679, 0x34AB69-0x34AC43): the eight
// inventory slots with the description of the one under the cursor, the sale price (half the list
// price, scaled by the uses left for items that count them) and the sale question paying into the
// gold, capped at 999,999.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shops_internal.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;
using namespace shops;

// The sell menu shows eight inventory slots and lets the player turn one into gold. Its loop moves
// the slot cursor and keeps the description in step; A on a filled slot opens the sale question,
// which works out the price, draws the box and waits for yes or no. The price passes between these
// steps through two words at kPrice and the chosen slot through the byte kSellSlot, so neither may
// change while the question is open. A sale adds the price to the gold, empties the slot and
// returns CF = 0, after which the menu redraws everything.
constexpr std::uint16_t kItemSegment = 0x9000;
constexpr std::uint16_t kItemRecords = 0x41E0;
constexpr std::uint8_t kUncounted = 0xFE;  // full uses of an item whose uses are not counted
constexpr std::uint32_t kGoldCap = 999999;
constexpr int kSellScene = 3;
constexpr int kSaleScene = 5;

// A slot is two bytes, the item id and then its uses, so slot 3 lies at kInventory + 6. BX is left
// holding twice the slot.
std::uint16_t slot_pair(Machine& m) {
  m.regs->bx = static_cast<std::uint16_t>(2 * m.rd8(m.regs->ss, kSellSlot));
  return static_cast<std::uint16_t>(kInventory + m.regs->bx);
}

// The message on screen map 1 read with DS as the text needs it, DS put back after.
void message(Machine& m, TextKey key) {
  const std::uint16_t ds = m.regs->ds;
  town::draw_key(m, key, kMessageAt);
  m.regs->ds = ds;
}

// The sale price of the slot under the cursor into RAM 0xD84C; false when the division that
// scales a counted item's price fails (full uses 0, or a quotient past 16 bits).
bool sale_price(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->si = slot_pair(m);
  const std::uint8_t id = m.rd8(ss, m.regs->si);
  // A table of words indexed by id gives the offset of the item's record, whose byte 3 holds the
  // full uses. Id 5 reads its word at 0x41EA.
  m.regs->bx = m.rd16(kItemSegment, static_cast<std::uint16_t>(kItemRecords + 2 * id));
  m.regs->cx = table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(m.regs->bx + 3));
  m.regs->bx = static_cast<std::uint16_t>(4 * id);
  std::uint32_t price = 0;
  // Prices are four bytes, lowest first, so the loop starts at the top byte. The bytes 2C 01 00 00
  // build up to 0x12C, a price of 300.
  for (int k = 3; k >= 0; --k) {
    price = price << 8 | table_at(m, Table::item_prices, m.regs->cs,
                                  static_cast<std::uint16_t>(kPrices + m.regs->bx + k));
  }
  std::uint32_t sale = 0;
  if (m.regs->cx == kUncounted) {
    sale = price >> 1;
  } else {
    // price x uses x 16 on 32 bits, the 16-bit count 0 counting as 65,536 (the cartridge adds
    // the price to itself count - 1 times).
    m.regs->bx =
        static_cast<std::uint16_t>(m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)) << 4);
    m.regs->di = static_cast<std::uint16_t>(price >> 16);
    // This is the result for a count of 0: the price times 65,536, cut to 32 bits. Any other count
    // replaces it below.
    std::uint32_t product = price << 16;
    if (m.regs->bx != 0) {
      // The price is multiplied in two 16-bit halves; the high half's product is shifted back into
      // place, and what passes bit 31 is lost.
      const std::uint32_t high = computed::multiply<std::uint16_t>(m, m.regs->di, m.regs->bx);
      product = computed::multiply<std::uint16_t>(m, static_cast<std::uint16_t>(price), m.regs->bx);
      product += high << 16;
    }
    // Times 16 above and divided by 32 here leaves price x uses / 2. A price of 300 with 3 of 5
    // uses gives 300 x 48 = 14,400, then 450, and the division by 5 makes 90, which is three
    // fifths of the half price 150.
    const std::uint32_t t = product >> 5;
    const std::uint16_t full = m.regs->cx;
    // The quotient fits 16 bits only while the high word is below the divisor: 0x00050000 divided
    // by 5 would be 65,536, one too many. Testing for zero here also guards the division below.
    if (full == 0 || (t >> 16) >= full) {
      // tamrok: a price the divider cannot scale sells for nothing; the cartridge would stop
      // drawing and leave the last price (perhaps a stock's or the inn's) at RAM 0xD84C.
      m.regs->ax = static_cast<std::uint16_t>(t);
      m.regs->dx = static_cast<std::uint16_t>(t >> 16);
      m.wr16(ss, kPrice, 0);
      m.wr16(ss, kPrice + 2, 0);
      return false;
    }
    sale = t / full;
  }
  m.regs->ax = static_cast<std::uint16_t>(sale);
  m.regs->dx = static_cast<std::uint16_t>(sale >> 16);
  m.wr16(ss, kPrice, m.regs->ax);
  m.wr16(ss, kPrice + 2, m.regs->dx);
  return true;
}

// The price must be in kPrice before the amount is formatted from it. On false the message box is
// already drawn but the choice box is not, and the caller has to skip the question.
bool draw_sale_question(Machine& m) {
  m.regs->ds = m.regs->cs;
  message_box(m);
  town::draw_key(m, text_keys::draw_shop_sale_confirmation_1, kMessageAt);
  m.regs->es = kItemSegment;
  if (!sale_price(m)) return false;
  format_amount_core(m, kPrice, kPrice + 2);
  // A text with value tokens is drawn again with the amount set in it. A text without them stays
  // as drawn, and the digits are put separately at row 14, column 9 of screen map 1.
  if (has_value_tokens(m, text_keys::draw_shop_sale_confirmation_1)) {
    TextValues values;
    values.set(U"gold", ram_text(m, 0, kAmountText, 16));
    town::draw_key(m, text_keys::draw_shop_sale_confirmation_1, kMessageAt);
  } else {
    m.regs->ds = 0;
    m.regs->si = kAmountText;
    m.regs->ax = 1;
    m.regs->bx = 0x0E09;
    draw_text_core(m);
  }
  // The branch above may have moved DS to 0 for the amount text, so it is set to the bank again
  // before the choices are drawn.
  m.regs->ds = m.regs->cs;
  draw_choice_box(m, text_keys::draw_shop_sale_confirmation_2,
                  text_keys::draw_shop_sale_confirmation_3);
  return true;
}

}  // namespace

void draw_shop_sale_confirmation_core(Machine& m) {
  town::set_carry(m, !draw_sale_question(m));
}

void draw_shop_sale_confirmation(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_shop_sale_confirmation_1, text_keys::draw_shop_sale_confirmation_2,
              text_keys::draw_shop_sale_confirmation_3})) {
    return;
  }
  draw_shop_sale_confirmation_core(m);
  near_return_in_bank(m);
}

void draw_shop_sale_inventory_core(Machine& m) {
  m.regs->ds = m.regs->ss;
  town::gold_window(m, text_keys::draw_shop_sale_inventory_1);
  town::window(m, 1, 0x0302, 0x0A0D);
  m.regs->ds = m.regs->ss;
  for (int slot = 0; slot < 8; ++slot) {
    m.regs->ax = 1;
    // The high byte of a position is the row and the low byte the column, so the slots fill rows 4
    // to 11 from column 3; slot 7 is at 0x0B03.
    m.regs->bx = static_cast<std::uint16_t>((4 + slot) << 8 | 3);
    // One word read takes the whole pair, leaving the item id in DL and its uses in DH.
    m.regs->dx = m.rd16(m.regs->ss, static_cast<std::uint16_t>(kInventory + 2 * slot));
    draw_item_entry_core(m);
  }
  m.regs->ds = m.regs->ss;
}

void draw_shop_sale_inventory(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_shop_sale_inventory_1})) return;
  draw_shop_sale_inventory_core(m);
  near_return_in_bank(m);
}

void confirm_shop_sale_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kSaleScene));
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  // The frozen copy is taken from the place at 0x014A, which the next live cursor overwrites.
  // Drawn the other way round, the copy would land on the question's cursor and not on the item.
  freeze_cursor(m, 2);
  draw_shop_secondary_choice_cursor_core(m);
  std::uint8_t ending = 42;  // a price that could not be found: refused without a question
  if (draw_sale_question(m)) {
    frame_step(m, 2);
    for (;;) {
      const std::uint16_t keys = town::read_menu_keys(m, kSaleChoice, 1, true);
      if ((keys & town::kKeyB) != 0) {
        ending = 148;
        break;
      }
      if ((keys & town::kKeyA) != 0) {
        // Choice 0 is the yes drawn on the upper row; anything else ends like B, with gold and
        // slot untouched.
        if (m.rd8(ss, kSaleChoice) != 0) {
          ending = 148;
          break;
        }
        const std::uint32_t gold = m.rd16(ss, kGold) | std::uint32_t{m.rd16(ss, kGold + 2)} << 16;
        const std::uint32_t price = m.rd16(ss, kPrice) | std::uint32_t{m.rd16(ss, kPrice + 2)}
                                                             << 16;
        const std::uint32_t sum = gold + price;
        m.wr16(ss, kGold, static_cast<std::uint16_t>(sum));
        m.regs->ax = static_cast<std::uint16_t>(sum >> 16);
        m.wr16(ss, kGold + 2, m.regs->ax);
        // The sum is stored first and cut back after: 999,900 + 250 makes 1,000,150, so the two
        // words become 0x423F and 0x000F, which is 999,999.
        if (sum > kGoldCap) {
          m.wr16(ss, kGold, static_cast<std::uint16_t>(kGoldCap));
          m.wr16(ss, kGold + 2, static_cast<std::uint16_t>(kGoldCap >> 16));
        }
        // Both bytes become 0xFF, the mark of an empty slot that the sell menu tests in the uses
        // byte.
        m.wr16(ss, slot_pair(m), 0xFFFF);
        ending = 161;
        break;
      }
      if ((keys & (town::kKeyUp | town::kKeyDown)) != 0) {
        town::wrap_menu_cursor(m, kSaleChoice, (keys & town::kKeyUp) != 0);
        sound(m, 146);
      }
      draw_shop_secondary_choice_cursor_core(m);
      frame_step(m, 2);
    }
  }
  m.regs->ax = ending;
  trigger_sound_effect_core(m);
  // Sale, refusal and failed price all pass through here, so the choice box and the frozen cursor
  // of group 2 go away whichever way the question ended.
  town::restore_map1(m, kChoiceBox, kChoiceSize);
  m.set_al(2);
  hide_shop_submenu_cursor_core(m);
  town::set_carry(m, false);
  scene.dismiss();
  hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
}

void confirm_shop_sale(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_shop_sale_confirmation_1, text_keys::draw_shop_sale_confirmation_2,
              text_keys::draw_shop_sale_confirmation_3})) {
    return;
  }
  confirm_shop_sale_core(m);
  near_return_in_bank(m);
}

void run_shop_sell_menu_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kSellScene));
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  const auto close = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  sound(m, 147);
  open_shop_description_row_core(m);
  freeze_cursor(m, 1);
  // The full drawing is done on entry and again after each sale question, which draws over the
  // message and may have emptied a slot. Other passes only refresh the cursor and the description.
  bool redraw = true;
  for (;;) {
    if (redraw) {
      message_box(m);
      town::draw_key(m, text_keys::run_shop_sell_menu_1, kMessageAt);
      draw_shop_sale_inventory_core(m);
      draw_shop_sell_item_cursor_core(m);
      frame_step(m, 1);
      redraw = false;
    }
    const std::uint16_t keys = town::read_menu_keys(m, kSellSlot, 7, false);
    if ((keys & town::kKeyB) != 0) {
      sound(m, 148);
      break;
    }
    if ((keys & town::kKeyA) != 0) {
      sound(m, 147);
      m.regs->si = slot_pair(m);
      // An empty slot never reaches the question: the refusal stays until a key is pressed, then
      // another message takes its place.
      if (m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)) == 0xFF) {
        message(m, text_keys::run_shop_sell_menu_2);
        sound(m, 42);
        key_wait(m, 1);
        message(m, text_keys::run_shop_sell_menu_3);
      } else {
        confirm_shop_sale_core(m);
        // A changed CS means control has left this bank, so the menu closes its scene and returns
        // without restoring the screen or setting CF.
        if (m.regs->cs != cs) return close();
        if ((m.regs->flags & V30MZ::kCF) != 0) break;
        redraw = true;
        continue;
      }
    } else if ((keys & (town::kKeyUp | town::kKeyDown)) != 0) {
      town::wrap_menu_cursor(m, kSellSlot, (keys & town::kKeyUp) != 0);
      sound(m, 146);
    }
    draw_shop_sell_item_cursor_core(m);
    // The pair is looked up again after the keys are handled, so the description belongs to the
    // slot the cursor has just moved to.
    m.regs->si = slot_pair(m);
    draw_shop_description_sprites_core(m);
    frame_step(m, 1);
  }
  town::restore_map1(m, 0x0302, 0x0A0D);
  m.set_al(1);
  hide_shop_submenu_cursor_core(m);
  close_shop_description_row_core(m);
  // CF = 0 keeps the shop open, since the command menu closes on CF = 1.
  town::set_carry(m, false);
  close();
}

void run_shop_sell_menu(Machine& m) {
  // The question and the inventory list are called through their cores, which skip their own text
  // checks, so their texts are checked here as well.
  if (!texts_or_decline(
          m, {text_keys::run_shop_sell_menu_1, text_keys::run_shop_sell_menu_2,
              text_keys::run_shop_sell_menu_3, text_keys::draw_shop_sale_confirmation_1,
              text_keys::draw_shop_sale_confirmation_2, text_keys::draw_shop_sale_confirmation_3,
              text_keys::draw_shop_sale_inventory_1})) {
    return;
  }
  run_shop_sell_menu_core(m);
  near_return_in_bank(m);
}

}  // namespace tamrok::game
