#pragma once

// The inventory tab's slot actions, bank 0x34: the second choice of a row in the items or key
// items list, what the pair of rows does (the same row twice uses the item, an item and the Trash
// row discards it, two item rows swap), the use of one item by its id, and the box the field's
// item routines show when an item has no use on the field.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kListSelector = 0xD852;  // 0 the items, else the key items
inline constexpr std::uint8_t kCrystalRow = 8;          // of the items list
inline constexpr std::uint8_t kTrashRow = 9;

// At the entry of a native that runs the item screens' drawers: true when every text they show
// is known; otherwise the native declines and the cartridge's code runs (item_menu_texts.cpp).
bool item_menu_texts_or_decline(Machine& m);
// The same test without declining, for callers that run the cartridge's code in its place.
bool item_menu_texts_available(Machine& m);

// --- The second choice and its action (slot_actions.cpp) ---
// DS:SI the current list's cursor byte: the row picked, then a second row (or B).
void select_class_action_core(Machine& m);
void select_class_action(Machine& m);
// 0xD840 the first row, the current list's cursor the second: CF = 1 refused.
void apply_inventory_slot_choice_core(Machine& m);
void apply_inventory_slot_choice(Machine& m);
// AL the row, SI the list's base: SI := the row's record; CF = 1 when empty or used up.
void dispatch_inventory_item_action_core(Machine& m);
void dispatch_inventory_item_action(Machine& m);
// The bank-0x35 offset of key item `id`'s field body (the tower keys, the progression items,
// the special item), or 0 when it has none; both item lists run these through `menu_field_item`.
std::uint16_t key_item_field_body(std::uint8_t id);
// Runs the bank-0x35 item body at `offset` (the tower keys, the progression items) with
// CS = 0x5000 for the call and the caller's CS back; another offset runs nothing.
void menu_field_item(Machine& m, std::uint16_t offset);

// --- The unusable-item box (unusable_item.cpp) ---
// The one-line box, a refusal sound and a wait for a new key; every register kept.
void wait_unusable_item_message_core(Machine& m);
void wait_unusable_item_message(Machine& m);

}  // namespace tamrok::game
