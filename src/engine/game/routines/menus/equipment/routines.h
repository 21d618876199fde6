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

// --- Marks of the equipment and refill screens (equipment_marks.cpp) ---
void draw_equipment_left_marker_core(Machine& m);  // screen 0, row 4, column 1; DS kept
void draw_equipment_left_marker(Machine& m);
void draw_equipment_right_marker_core(Machine& m);  // screen 0, row 4, column 27; DS kept
void draw_equipment_right_marker(Machine& m);
void clear_equipment_left_marker_core(Machine& m);  // screen 1, row 3, column 1
void clear_equipment_left_marker(Machine& m);
void clear_equipment_right_marker_core(Machine& m);  // screen 1, row 3, column 27
void clear_equipment_right_marker(Machine& m);
void draw_equipment_inventory_arrow_core(Machine& m);  // screen 1, row 10, column 27; DS kept
void draw_equipment_inventory_arrow(Machine& m);
void clear_equipment_inventory_arrow_core(Machine& m);
void clear_equipment_inventory_arrow(Machine& m);
void draw_refill_instructions_core(Machine& m);  // screen 1, row 16, column 2; DS kept
void draw_refill_instructions(Machine& m);
void draw_tower_instructions_core(Machine& m);  // the same
void draw_tower_instructions(Machine& m);

// --- The review and edit screens (equipment_screens.cpp); mode 0 review, 1 edit ---
// The selected member's (0xD853) details, slot rows and switch arrows.
void selected_member_details_core(Machine& m, int mode);
void draw_equipment_review_member(Machine& m);
void draw_equipment_edit_member(Machine& m);
void equipment_screen_core(Machine& m, int mode);  // the whole screen; registers kept
void draw_equipment_review_screen_core(Machine& m);
void draw_equipment_review_screen(Machine& m);
void draw_equipment_edit_screen_core(Machine& m);
void draw_equipment_edit_screen(Machine& m);

// --- Item lists and the member selection (equipment_lists.cpp) ---
// AL screen, BX first cell, CX rows, DS:SI the member's record: the member's slot rows.
void equipment_rows_core(Machine& m);
void draw_member_equipment_rows(Machine& m);
void draw_equipment_inventory_core(Machine& m);  // the bag or the key items (0xD855) of side 1
void draw_equipment_inventory(Machine& m);
void draw_equipment_inventory_rows_core(Machine& m);  // as draw_item_entry_rows_core
void draw_equipment_inventory_rows(Machine& m);
void draw_refill_inventory_core(Machine& m);  // the refill screen's window and bag
void draw_refill_inventory(Machine& m);
// The member index byte at SS:SI moved on by `step` (modulo 4), up to four times, while the
// member there is absent or, with `skip_disabled`, fallen or stoned (the town's member choices
// call it too).
void advance_member_selection_core(Machine& m, int step, bool skip_disabled);
// SS:SI the member index byte, already stepped: moved on until it names a member who can act
// (equipment) or any member (party), four steps at most.
void select_next_equipment_member_core(Machine& m);
void select_next_equipment_member(Machine& m);
void select_previous_equipment_member_core(Machine& m);
void select_previous_equipment_member(Machine& m);
void select_next_party_member_core(Machine& m);
void select_next_party_member(Machine& m);
void select_previous_party_member_core(Machine& m);
void select_previous_party_member(Machine& m);

}  // namespace tamrok::game
