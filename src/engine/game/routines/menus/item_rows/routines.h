#pragma once

// The system library's item rows, bank 0x34: every list of items in the menus (the inventory,
// a member's equipment, the refill list, the shop's stock and sale lists, the creation preview)
// is drawn row by row as an icon cell, the item's name and a two-digit count. An item word has
// the item number in its low byte and the count in its high byte: 0xFF marks an empty slot, 0xFE
// an item shown without a count; item numbers 0xFC-0xFF are never drawn.

#include "game/runtime/machine.h"

namespace tamrok::game {

void draw_item_icon_core(Machine& m);  // AL screen, BX cell, DX item word
void draw_item_icon(Machine& m);
void draw_item_name_core(Machine& m);  // AL screen, BX cell, DX item word
void draw_item_name(Machine& m);
void draw_item_count(Machine& m);       // AL screen, BX cell of the last digit, DX item word
void draw_item_entry_core(Machine& m);  // AL screen, BX icon cell, DX item word
void draw_item_entry_call_core(Machine& m);
void draw_item_entry(Machine& m);
void draw_item_without_count_core(Machine& m);
void draw_item_without_count(Machine& m);
void draw_item_entry_rows_core(Machine& m);  // AL screen, BX first cell, CX rows, DS:SI words
void draw_item_entry_rows_entry_core(Machine& m);
void draw_item_entry_rows(Machine& m);

}  // namespace tamrok::game
