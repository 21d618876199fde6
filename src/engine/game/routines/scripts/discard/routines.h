#pragma once

// The full-bag discard screen, bank 0x35: when a field event's item finds the bag's eight slots
// taken, the dialogue window lists the bag three slots at a time beside two lines of text, and
// the player must throw one item away with A before the grant is tried again.

#include "game/runtime/machine.h"

namespace tamrok::game {

// Until A empties the chosen slot; all registers kept.
void discard_overflow_inventory_item_core(Machine& m);
void discard_overflow_inventory_item(Machine& m);
// The three visible rows from the slot in RAM 0xC81A; all registers kept.
void draw_overflow_inventory_page_core(Machine& m);
void draw_overflow_inventory_page(Machine& m);
// The cursor at row RAM 0xC818 and the arrows; all registers kept.
void draw_overflow_inventory_cursor_core(Machine& m);
void draw_overflow_inventory_cursor(Machine& m);

}  // namespace tamrok::game
