#pragma once

// The field menu's equipment item menu, bank 0x34: a member's own eight items used from the
// member's status page (a row picked, confirmed with a second A, then used as in the inventory
// with a few ids of its own), and the refill of an item by a refill item the member carries.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kFirstChoiceList = 0xD854;  // 0xD852 when the row was picked
inline constexpr std::uint16_t kBagView = 0xD855;          // 0 the inventory, else the key items

// The record of the row at `row_address` in the list `selector_address` names: the selected
// member's (0xD853) items when the selector byte is 0 (DL = 31, AX = 31 x member left set),
// otherwise the bag, the key items when `key_items` and 0xD855 is nonzero. AX := 2 x row.
std::uint16_t selected_item_pointer(Machine& m, std::uint16_t selector_address,
                                    std::uint16_t row_address, bool key_items);

// --- The menu and its confirmation (equipment_item_menu.cpp) ---
void run_equipment_item_menu_core(Machine& m);
void run_equipment_item_menu(Machine& m);
void select_equipment_item_action_core(Machine& m);  // DS:SI the cursor byte
void select_equipment_item_action(Machine& m);
void accept_equipment_item_action_core(Machine& m);  // CF = 1 when nothing was done
void accept_equipment_item_action(Machine& m);

// --- The use by id and the refill (equipment_item_use.cpp) ---
void dispatch_equipment_item_action_core(Machine& m);  // SI the item's record
void dispatch_equipment_item_action(Machine& m);
// 0xD840 the refill item's row in the member's list, the current list's cursor the target:
// CF = 1 refused.
void refill_selected_equipment_item_core(Machine& m);
void refill_selected_equipment_item(Machine& m);

}  // namespace tamrok::game
