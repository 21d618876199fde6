#pragma once

// The key items, bank 0x35: the crystal chooser's destinations, the three tower keys installed at
// one spot of the tower's map, the two progression items combined into one event, the special
// item of one map, and the travel item with the wave-and-fade warp to a tower floor. Apart from
// the warp they only set progress counters, remove items, turn the player, queue a field event
// and close the field menu (RAM 0xD84A), which then lets the field loop run the event.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Crystals, tower keys and progression items (tower_keys.cpp) ---
// AL crystal 0-3 (the menu exit flag already r + 1): registers kept, CF = 0.
void choose_tower_destination_core(Machine& m);
void choose_tower_destination(Machine& m);
// Registers kept; CF = 0 (the second key: CF = 1 when refused).
void use_first_tower_key_core(Machine& m);
void use_first_tower_key(Machine& m);
void use_second_tower_key_core(Machine& m);
void use_second_tower_key(Machine& m);
void use_third_tower_key_core(Machine& m);
void use_third_tower_key(Machine& m);
// AL key id, DL progress counter, DH its value: registers kept, CF = 1 when refused.
void install_tower_key_core(Machine& m);
void install_tower_key(Machine& m);
void use_first_progression_item_core(Machine& m);  // registers kept, CF = 0
void use_first_progression_item(Machine& m);
void use_second_progression_item_core(Machine& m);
void use_second_progression_item(Machine& m);
void combine_progression_items_core(Machine& m);  // registers kept, FLAGS as left
void combine_progression_items(Machine& m);
void use_special_progression_item_core(Machine& m);  // registers kept, CF = 0
void use_special_progression_item(Machine& m);

// --- The travel item and the floor warp (destination_warp.cpp) ---
// RAM 0xD84B floor 1-23: position, facing and the first vehicle set, 64 frames of waves and
// fade; registers kept. Leaves the screen black and the line interrupt off.
void animate_destination_warp_core(Machine& m);
void animate_destination_warp(Machine& m);
// SI the item's slot, RAM 0xD84B the floor: CF = 0 when warped, CF = 1 when refused; AX changed.
void use_destination_travel_item_core(Machine& m);
void use_destination_travel_item(Machine& m);

}  // namespace tamrok::game
