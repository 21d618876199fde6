// Registry rows of the shops (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/tables/table_parts.h"
#include "game/routines/town/shops/routines.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> shops_bank34() {
  // The table ties each shop routine to its address in bank 0x34, in rising address order, with
  // the flags that say how it is run. run_shop_menu alone has near_return clear, in step with its
  // wrapper, which ends in a far return while the wrappers below it return near. The sell menu,
  // the sale question and the command menu have on_fiber set: their loops wait for the vertical
  // blank between key reads. The drawing and cursor rows leave it clear. A change to how a wrapper
  // returns or waits has to be matched in its row.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_shop_menu, 0x349C62, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(run_shop_sell_menu, 0x349DF5, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(confirm_shop_sale, 0x349F4A, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_shop_buy_menu, 0x34A057, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(confirm_shop_purchase, 0x34A14E, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(buy_and_equip_shop_item, 0x34A28A, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(buy_shop_item_into_inventory, 0x34A473, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_shop_purchase_confirmation, 0x34A520, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_sale_confirmation, 0x34A57F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_stock_page, 0x34A67A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_stock_item, 0x34A7A3, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_item_name, 0x34A80E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(show_shop_submenu_cursor, 0x34A83E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(hide_shop_submenu_cursor, 0x34A854, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(blink_shop_submenu_cursors, 0x34A865, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_command_cursor, 0x34A8C5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_stock_cursor, 0x34A8EC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_purchase_cursor, 0x34A913, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_equipment_member_cursor, 0x34A938, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_sell_item_cursor, 0x34A961, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_secondary_choice_cursor, 0x34A992, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_main_screen, 0x34A9B7, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_equipment_member_screen, 0x34AABA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_sale_inventory, 0x34AB69, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_empty_shop_description_sprites, 0x34AC44, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_shop_description_sprites, 0x34AC88, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(open_shop_description_row, 0x34ACD6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(close_shop_description_row, 0x34ACED, 1, 1, 0, 0, 0),
  };
  // The span only points at the rows and does not own them, so the array must stay static; an
  // automatic array would be gone once the function returned.
  return kRows;
}

}  // namespace tamrok::game::rows
