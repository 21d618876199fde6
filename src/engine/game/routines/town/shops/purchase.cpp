// The buy menu and the purchase, bank 0x34 (0x34A057-0x34A253, 0x34A473-0x34A57E): the stock list
// with its cursor and scroll, the purchase question after a 32-bit gold check, its two choices
// through the cartridge's handler table, and buying into the first free inventory slot.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/registry.h"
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

// Runs the shop's buying from stock list to payment. run_shop_buy_menu_core moves through the list
// and hands the chosen item to confirm_shop_purchase_core, which checks the gold, asks the
// question and sends the choice to a handler from the cartridge's table. Carry is how a handler
// answers: set closes the question, clear asks it again. The question itself returns with carry
// clear, so the list is drawn again and buying can go on until B. Stock row, offset and item,
// price and gold are shared through fixed addresses in SS.
constexpr std::uint16_t kPurchaseHandlers = 0xA253;  // CS: one near address per choice
constexpr int kBuyScene = 2;
// Used for the question and for the purchase into the inventory, so the host can get a second open
// of this kind before the first is closed.
constexpr int kPurchaseScene = 4;

bool carry(const Machine& m) {
  return (m.regs->flags & V30MZ::kCF) != 0;
}

void stock_screen(Machine& m) {
  message_box(m);
  draw_shop_stock_page_core(m);
  draw_shop_stock_cursor_core(m);
  // SI is loaded after the page and cursor draws, just before the call that reads the item pair
  // through it.
  m.regs->si = kStockItem;
  draw_shop_description_sprites_core(m);
  frame_step(m, 1);
}

// Up and down on the stock list: the row moves within the page, the page scrolls at its edges.
void move_stock_cursor(Machine& m, bool up) {
  // The chosen item is offset + row. With row 2 and offset 0, Down leaves the row and makes the
  // offset 1 if last_stock_offset allows it, so the choice goes from item 2 to item 3. Unlike the
  // other menus, this one stops at its ends and doesn't wrap.
  const std::uint16_t ss = m.regs->ss;
  std::uint8_t row = m.rd8(ss, kStockRow);
  const std::uint8_t offset = m.rd8(ss, kStockOffset);
  if (up) {
    if (row > 0) {
      --row;
    } else if (offset != 0) {
      m.wr8(ss, kStockOffset, static_cast<std::uint8_t>(offset - 1));
    }
  } else {
    // tamrok: a list shorter than three bounds the row by its count and never scrolls; the
    // cartridge moves onto the rows past the list's end and scrolls into other shops' stock.
    const std::uint8_t count = m.rd8(ss, kStockCount);
    // Three or more items give last row 2, two give 1, and one or none give 0. The empty list
    // needs its own case, since 0 - 1 would become 255 in the byte.
    const std::uint8_t last_row = count >= 3 ? 2 : count == 0 ? 0 : count - 1;
    if (row < last_row) {
      ++row;
    } else if (offset < last_stock_offset(m)) {
      m.wr8(ss, kStockOffset, static_cast<std::uint8_t>(offset + 1));
    }
  }
  m.set_al(row);
  // Row and offset are both stored before the page is drawn, because the draw gets no position
  // from its caller.
  m.wr8(ss, kStockRow, row);
  draw_shop_stock_page_core(m);
  m.regs->si = kStockItem;
  draw_shop_description_sprites_core(m);
  // The sound is played at the ends of the list too, where neither row nor offset changed.
  sound(m, 146);
}

}  // namespace

void draw_shop_purchase_confirmation_core(Machine& m) {
  m.regs->ds = m.regs->cs;
  message_box(m);
  town::draw_key(m, text_keys::draw_shop_purchase_confirmation_1, kMessageAt);
  draw_choice_box(m, text_keys::draw_shop_purchase_confirmation_2,
                  text_keys::draw_shop_purchase_confirmation_3);
}

void draw_shop_purchase_confirmation(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_shop_purchase_confirmation_1,
                            text_keys::draw_shop_purchase_confirmation_2,
                            text_keys::draw_shop_purchase_confirmation_3})) {
    return;
  }
  draw_shop_purchase_confirmation_core(m);
  near_return_in_bank(m);
}

void buy_shop_item_into_inventory_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kPurchaseScene));
  const std::uint16_t ss = m.regs->ss;
  bool bought = false;
  // The inventory is eight pairs of two bytes, and a second byte of 0xFF marks a free one. The
  // search stops with SI on the first free pair, and SI must stay there up to the payment call.
  m.regs->si = kInventory;
  for (m.regs->cx = 8; m.regs->cx != 0; --m.regs->cx) {
    if (m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)) == 0xFF) {
      bought = true;
      break;
    }
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
  }
  if (bought) {
    pay_for_stock_item(m, text_keys::buy_shop_item_into_inventory_2);
  } else {
    // With no free pair nothing is paid; the message and the refusal sound take the place of the
    // purchase.
    announce(m, text_keys::buy_shop_item_into_inventory_1);
    town::draw_key(m, text_keys::buy_shop_item_into_inventory_1, kMessageAt);
    sound(m, 42);
  }
  key_wait(m, 1);
  // Set after the key wait, since the calls before it may change FLAGS. confirm_shop_purchase_core
  // reads this carry to end or repeat its question.
  town::set_carry(m, bought);
  scene.dismiss();
  hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
}

void buy_shop_item_into_inventory(Machine& m) {
  if (!texts_or_decline(m, {text_keys::buy_shop_item_into_inventory_1,
                            text_keys::buy_shop_item_into_inventory_2})) {
    return;
  }
  buy_shop_item_into_inventory_core(m);
  near_return_in_bank(m);
}

void confirm_shop_purchase_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kPurchaseScene));
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  const auto close = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  // The gold against the price on 32 bits, high words first; an equal amount is enough.
  m.regs->ax = m.rd16(ss, kGold + 2);
  // The low words matter only when the high words are equal. 65536 gold against a price of 65535
  // is decided by 1 > 0, although the low words are 0 and 65535.
  bool affordable = m.regs->ax > m.rd16(ss, kPrice + 2);
  if (m.regs->ax == m.rd16(ss, kPrice + 2)) {
    m.regs->ax = m.rd16(ss, kGold);
    affordable = m.regs->ax >= m.rd16(ss, kPrice);
  }
  if (!affordable) {
    message_box(m);
    announce(m, text_keys::confirm_shop_purchase_1);
    town::draw_key(m, text_keys::confirm_shop_purchase_1, kMessageAt);
    m.regs->ax = 0;
    m.regs->dx = 0x3FFB;
    m.regs->bx = 0x00E0;  // the stock cursor parked while the message shows
    set_sprite_16x16_core(m);
    // The sprite table is sent after the cursor's new place is in it and before the key wait, so
    // the cursor is out of the way while the message is read.
    dma_sprite_table_core(m);
    sound(m, 42);
    key_wait(m, 1);
    town::set_carry(m, false);
    return close();
  }
  draw_shop_purchase_cursor_core(m);
  draw_shop_purchase_confirmation_core(m);
  frame_step(m, 1);
  for (;;) {
    // The one menu here whose keys pass through the host's filter; the tests below see the
    // filtered keys.
    const std::uint16_t keys = town::read_menu_keys(m, kPurchaseChoice, 1, true);
    if ((keys & town::kKeyB) != 0) {
      sound(m, 148);
      break;
    }
    if ((keys & town::kKeyA) != 0) {
      // Table entries are words, so the choice is doubled: choice 1 reads the handler's address
      // from 0xA255. The choice must stay at 0 or 1, which the last row of 1 in the key read
      // provides.
      m.regs->bx = static_cast<std::uint16_t>(2 * m.rd8(ss, kPurchaseChoice));
      m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kPurchaseHandlers + m.regs->bx));
      dispatch_computed_handler_core(m, m.regs->ax);
      // When the handler left the bank, the screen and carry are no longer this routine's to
      // change, so only the scene is closed.
      if (m.regs->cs != cs) return close();
      if (carry(m)) break;
      // The handler may have put its own message in the box, so the question and its choices are
      // drawn afresh.
      draw_shop_purchase_confirmation_core(m);
    } else if ((keys & (town::kKeyUp | town::kKeyDown)) != 0) {
      town::wrap_menu_cursor(m, kPurchaseChoice, (keys & town::kKeyUp) != 0);
      sound(m, 146);
    }
    draw_shop_purchase_cursor_core(m);
    frame_step(m, 1);
  }
  // Only the cells under the choice box are put back here. The message box is redrawn by
  // stock_screen once the buy menu has control again.
  town::restore_map1(m, kChoiceBox, kChoiceSize);
  town::set_carry(m, false);
  close();
}

void confirm_shop_purchase(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::confirm_shop_purchase_1, text_keys::draw_shop_purchase_confirmation_1,
              text_keys::draw_shop_purchase_confirmation_2,
              text_keys::draw_shop_purchase_confirmation_3})) {
    return;
  }
  confirm_shop_purchase_core(m);
  near_return_in_bank(m);
}

void run_shop_buy_menu_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kBuyScene));
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  const auto close = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  sound(m, 147);
  // Opening adds 26 to the sprite count port and closing takes 26 off, so the open here and the
  // close after the loop must stay paired.
  open_shop_description_row_core(m);
  freeze_cursor(m, 1);
  stock_screen(m);
  for (;;) {
    // The 2 is only the row limit left in DL; move_stock_cursor applies its own bounds and doesn't
    // use it.
    const std::uint16_t keys = town::read_menu_keys(m, kStockRow, 2, false);
    if ((keys & town::kKeyB) != 0) {
      sound(m, 148);
      break;
    }
    if ((keys & town::kKeyA) != 0) {
      // The row counts within the visible page, so the offset is added: offset 3 and row 1 mean
      // item 4, which needs a count of at least 5.
      const int index = m.rd8(ss, kStockOffset) + m.rd8(ss, kStockRow);
      if (index >= m.rd8(ss, kStockCount)) {
        // tamrok: a row past the list's end sells nothing: the cartridge would offer the list's
        // end marker or the next shop's stock.
        sound(m, 42);
      } else {
        sound(m, 147);
        confirm_shop_purchase_core(m);
        if (m.regs->cs != cs) return close();
        if (carry(m)) break;
        stock_screen(m);
        // stock_screen has already drawn the cursor and stepped a frame, so the end of the loop is
        // skipped.
        continue;
      }
    } else if ((keys & (town::kKeyUp | town::kKeyDown)) != 0) {
      move_stock_cursor(m, (keys & town::kKeyUp) != 0);
    }
    draw_shop_stock_cursor_core(m);
    frame_step(m, 1);
  }
  m.set_al(1);
  // AL carries the same 1 that freeze_cursor was given when the menu opened.
  hide_shop_submenu_cursor_core(m);
  close_shop_description_row_core(m);
  town::set_carry(m, false);
  close();
}

void run_shop_buy_menu(Machine& m) {
  // If the texts are declined, the menu isn't opened and no near return is made here.
  if (!texts_or_decline(
          m,
          {text_keys::draw_shop_stock_page_1, text_keys::draw_shop_stock_item_1,
           text_keys::confirm_shop_purchase_1, text_keys::draw_shop_purchase_confirmation_1,
           text_keys::draw_shop_purchase_confirmation_2,
           text_keys::draw_shop_purchase_confirmation_3, text_keys::buy_shop_item_into_inventory_1,
           text_keys::buy_shop_item_into_inventory_2})) {
    return;
  }
  run_shop_buy_menu_core(m);
  near_return_in_bank(m);
}

}  // namespace tamrok::game
