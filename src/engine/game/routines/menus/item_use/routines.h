#pragma once

// The field menu's item use selectors, bank 0x34: once an item is to be used, from the party's
// inventory or from a member's own list, a refill item asks which item to refill, a travel item
// asks for a tower floor, and any other usable item asks for the party member it is used on.
// Each selector is a pair of routines, one per list, running one shared function with the list
// as a flag (false the inventory, true a member's list).

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kTargetCursor = 0xD844;  // party member 0-3
inline constexpr std::uint16_t kFloorCursor = 0xD84B;
inline constexpr std::uint16_t kSelectedMember = 0xD853;
inline constexpr std::uint16_t kTowerTop = 0xD0DA;    // `tower_counter`: the highest floor offered
inline constexpr std::uint16_t kTowerStart = 0xD0DB;  // `byte_db`: the floor offered first
inline constexpr std::uint8_t kTravelExit = 11;       // the menu's exit flag after a travel

// --- The refill and travel selectors (selectors.cpp) ---
void item_refill_selector(Machine& m, bool equipment);
void item_destination_selector(Machine& m, bool equipment);
void select_inventory_refill_core(Machine& m);
void select_inventory_refill(Machine& m);
void select_equipment_refill_core(Machine& m);
void select_equipment_refill(Machine& m);
void select_inventory_destination_core(Machine& m);
void select_inventory_destination(Machine& m);
void select_equipment_destination_core(Machine& m);
void select_equipment_destination(Machine& m);
// The travel item of the inventory row 0xD842, or of the member 0xD853's row 0xD840: the menu's
// exit flag 11, then the warp of bank 0x35 (CF = 1 refused).
void use_inventory_destination_core(Machine& m);
void use_inventory_destination(Machine& m);
void use_equipment_destination_core(Machine& m);
void use_equipment_destination(Machine& m);

// --- The target selector and the use on a member (use_on_member.cpp) ---
void item_target_selector(Machine& m, bool equipment);
// 0xD840 the item's row, 0xD844 the target, 0xD853 the owner: SI := the item's record; CF = 1
// when the selection ends (the item is gone, spent, or its count refused).
void use_item_on_actor(Machine& m, bool equipment);
void select_inventory_item_target_core(Machine& m);
void select_inventory_item_target(Machine& m);
void select_equipment_item_target_core(Machine& m);
void select_equipment_item_target(Machine& m);
void use_inventory_item_on_actor_core(Machine& m);
void use_inventory_item_on_actor(Machine& m);
void use_equipment_item_on_actor_core(Machine& m);
void use_equipment_item_on_actor(Machine& m);

}  // namespace tamrok::game
