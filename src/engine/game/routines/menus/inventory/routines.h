#pragma once

// The field menu's inventory tab, bank 0x34: the party's bag of eight item words (RAM 0xD07C)
// and its nine key items (RAM 0xD08C), drawn, reordered, erased and refilled. An item word holds
// the item number in its low byte and the uses left in its high byte: 0xFF marks an empty slot,
// 0xFE an item shown without a count; item numbers above 251 are never items.

#include <cstdint>

#include "game/routines/menus/party/routines.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kBagItems = 0xD07C;  // 8 item words
inline constexpr std::uint16_t kKeyItems = 0xD08C;  // 9 item words
inline constexpr std::uint16_t kRefillItemIndex = 0xD840;
inline constexpr std::uint16_t kDescriptionBuffer = 0xD80F;  // 26 text bytes and 0xFF

// --- Item records (item_records.cpp) ---
void classify_item_entry_call_core(Machine& m);  // DS:BX item word; AL empty, AH without count
void classify_item_entry(Machine& m);
void swap_item_records_core(Machine& m);  // AL, BL indices, DS:SI list
void swap_item_records(Machine& m);
void erase_item_record_core(Machine& m);  // AL index, DS:SI list
void erase_item_record(Machine& m);
void refill_inventory_item_core(Machine& m);  // DS:SI target's bag index; CF = 1 refused
void refill_inventory_item(Machine& m);
void draw_item_error_tiles_core(Machine& m);
void draw_item_error_tiles(Machine& m);

// --- The inventory screen (inventory_screen.cpp) ---
void draw_inventory_core(Machine& m);  // the eight bag rows; DS = 0
void draw_inventory_items_core(Machine& m);
void draw_inventory_items(Machine& m);
void draw_key_items_core(Machine& m);  // heading and nine key items; registers kept
void draw_key_items(Machine& m);
void draw_inventory_screen_core(Machine& m);  // the whole tab; registers kept
void draw_inventory_screen(Machine& m);

// --- Choice cursors and direction choices (item_targets.cpp) ---
// The cursor sprite at the position word CS:table + 2 * (byte DS:index_address), kept at 0xD6FC.
void choice_cursor_core(Machine& m, std::uint16_t index_address, std::uint16_t table);
void draw_direction_choice_cursor_core(Machine& m);
void draw_direction_choice_cursor(Machine& m);
void draw_refill_target_cursor_core(Machine& m);
void draw_refill_target_cursor(Machine& m);
void draw_item_target_cursor_core(Machine& m);
void draw_item_target_cursor(Machine& m);
void draw_equipment_refill_cursor_core(Machine& m);
void draw_equipment_refill_cursor(Machine& m);
void draw_equipment_action_cursor_core(Machine& m);
void draw_equipment_action_cursor(Machine& m);
void draw_equipment_selection_cursor_core(Machine& m);
void draw_equipment_selection_cursor(Machine& m);
void draw_direction_choice_icon(Machine& m);   // AL screen, BX cell, DX icon
void draw_direction_choices_core(Machine& m);  // the box of up to four icons; registers kept
void draw_direction_choices(Machine& m);

// --- The tower-destination box (tower_destination.cpp) ---
void draw_tower_destination_core(Machine& m);  // AL screen, BX cell of the last digit
void draw_tower_destination_number_core(Machine& m);
void draw_tower_destination_number(Machine& m);
void draw_tower_destination_entry_core(Machine& m);  // window, captions, floor; registers kept
void draw_tower_destination(Machine& m);

// --- The item-target panel (item_target_panel.cpp) ---
void draw_item_target_summary_core(Machine& m);  // AL screen, BX first cell, DS:SI record
void draw_item_target_summary(Machine& m);
void draw_item_targets_core(Machine& m);  // sprites, window and four summaries; registers kept
void draw_item_targets(Machine& m);

// --- The description line (descriptions.cpp); the handlers return only when CS is bank 0x34's ---
void draw_menu_selection_description_core(Machine& m);  // the line for 0xD83F; registers kept
void draw_menu_selection_description(Machine& m);
void ignore_menu_item_description_core(Machine& m);
void ignore_menu_item_description(Machine& m);
void draw_inventory_item_description_core(Machine& m);
void draw_inventory_item_description(Machine& m);
void draw_equipment_item_description_core(Machine& m);
void draw_equipment_item_description(Machine& m);
void draw_usable_equipment_description_core(Machine& m);
void draw_usable_equipment_description(Machine& m);
void draw_inventory_command_description_core(Machine& m);
void draw_inventory_command_description(Machine& m);

}  // namespace tamrok::game
