#pragma once

// The shops of bank 0x34: the command menu over the frozen field, the buy menu with its stock
// list and purchase question, buying onto a member's equipment, and the sell menu with its sale
// price. Every shop level owns a cursor byte, freezes the cursor of the level above into sprite
// group 1 or 2, blinks the frozen groups every frame and parks its own when it returns.

#include "game/runtime/machine.h"

namespace tamrok::game {

// The whole shop, AL the shop number (22: the debug shop); all registers kept.
void run_shop_menu_core(Machine& m);
void run_shop_menu(Machine& m);
void draw_shop_main_screen_core(Machine& m);  // all registers kept
void draw_shop_main_screen(Machine& m);

// The frozen copies of the cursors: AL the sprite group.
void show_shop_submenu_cursor(Machine& m);  // its body repeated inline by the callers
void hide_shop_submenu_cursor_core(Machine& m);
void hide_shop_submenu_cursor(Machine& m);
void blink_shop_submenu_cursors_core(Machine& m);  // AL groups 1..n
void blink_shop_submenu_cursors(Machine& m);

// The six live cursors (sprite group 0): AX = 0, DX = 0x3FFB, BX = the place, kept at 0x014A.
void draw_shop_command_cursor_core(Machine& m);
void draw_shop_command_cursor(Machine& m);
void draw_shop_stock_cursor_core(Machine& m);
void draw_shop_stock_cursor(Machine& m);
void draw_shop_purchase_cursor_core(Machine& m);
void draw_shop_purchase_cursor(Machine& m);
void draw_shop_equipment_member_cursor_core(Machine& m);
void draw_shop_equipment_member_cursor(Machine& m);
void draw_shop_sell_item_cursor_core(Machine& m);
void draw_shop_sell_item_cursor(Machine& m);
void draw_shop_secondary_choice_cursor_core(Machine& m);
void draw_shop_secondary_choice_cursor(Machine& m);

// The one-line item description drawn with 26 sprites at the top of the screen.
void draw_empty_shop_description_sprites_core(Machine& m);
void draw_empty_shop_description_sprites(Machine& m);
void draw_shop_description_sprites_core(Machine& m);  // SS:SI an [item id, uses] pair
void draw_shop_description_sprites(Machine& m);
void open_shop_description_row_core(Machine& m);
void open_shop_description_row(Machine& m);
void close_shop_description_row_core(Machine& m);
void close_shop_description_row(Machine& m);

// The buy menu (CF = 0), its stock page and rows, the purchase question (CF = 0) with its box,
// buying into the inventory (CF = 1 bought, 0 full) and the item name of the messages.
void run_shop_buy_menu_core(Machine& m);
void run_shop_buy_menu(Machine& m);
void draw_shop_stock_page_core(Machine& m);  // DS and ES kept
void draw_shop_stock_page(Machine& m);
void draw_shop_stock_item_core(Machine& m);  // AL item id, BX row position
void draw_shop_stock_item(Machine& m);
void confirm_shop_purchase_core(Machine& m);
void confirm_shop_purchase(Machine& m);
void draw_shop_purchase_confirmation_core(Machine& m);
void draw_shop_purchase_confirmation(Machine& m);
void buy_shop_item_into_inventory_core(Machine& m);
void buy_shop_item_into_inventory(Machine& m);
void draw_shop_item_name_core(Machine& m);  // DL item id, BX position, AL screen map
void draw_shop_item_name(Machine& m);

// The sell menu (CF = 0), the sale question (CF = 0), the sale price with the question's box,
// and the inventory list with the gold.
void run_shop_sell_menu_core(Machine& m);
void run_shop_sell_menu(Machine& m);
void confirm_shop_sale_core(Machine& m);
void confirm_shop_sale(Machine& m);
void draw_shop_sale_confirmation_core(Machine& m);  // CF = 1 when the price could not be found
void draw_shop_sale_confirmation(Machine& m);
void draw_shop_sale_inventory_core(Machine& m);
void draw_shop_sale_inventory(Machine& m);

// Buying onto a member's equipment (CF = 1 bought, 0 backed out with B) and its member panel.
void buy_and_equip_shop_item_core(Machine& m);
void buy_and_equip_shop_item(Machine& m);
void draw_shop_equipment_member_screen_core(Machine& m);  // all registers kept
void draw_shop_equipment_member_screen(Machine& m);

}  // namespace tamrok::game
