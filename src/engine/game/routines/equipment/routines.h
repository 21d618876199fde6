#pragma once

// The field menu's equipment tab, bank 0x34: moving item words between the selected member's
// eight equipment slots (side 0) and the bag or the key items (side 1) under the game's rules,
// with the member's stats following the items that leave and arrive.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Equipment transfer and replacement (transfer.cpp); every RAM access in segment SS ---
// SI, DI the two picked words: CF = 1 when a tower key would leave its place for another item.
void validate_key_item_transfer_core(Machine& m);
void validate_key_item_transfer(Machine& m);
// SI, DI the two picked words: CF = 1 refused; when allowed across sides, the member's stats
// are updated for the leaving and the arriving item (the words are not moved).
void prepare_equipment_transfer_core(Machine& m);
void prepare_equipment_transfer(Machine& m);
// SI the member's slot, DI the arriving word: CF = 1 when the slot holds an item that can never
// be replaced or the arriving item's class is held already; else the stats are updated.
void replace_equipment_core(Machine& m);
void replace_equipment_stats_core(Machine& m);
void replace_equipment_stats(Machine& m);
void swap_equipment_records_core(Machine& m);  // exchanges the words at SS:SI and SS:DI
void swap_equipment_records(Machine& m);
// DL the first and DH the last slot the selected member may change; 0xD856 = 1 when none.
void equipment_slot_bounds_core(Machine& m);
void equipment_slot_bounds(Machine& m);

}  // namespace tamrok::game
