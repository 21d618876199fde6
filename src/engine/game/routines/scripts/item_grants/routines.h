#pragma once

// Item grants, bank 0x35: an ordinary item into the bag's first free slot, a story item into the
// nine story slots at most once, the story ids' test, and the 256 acquired flags of the item
// events.

#include "game/runtime/machine.h"

namespace tamrok::game {

void test_unique_story_item_core(Machine& m);  // AL item: ZF clear for a story item
void test_unique_story_item(Machine& m);
void mark_item_acquired_core(Machine& m);  // AL flag number: AL its mask
void mark_item_acquired(Machine& m);
void grant_field_inventory_item_core(Machine& m);  // RAM 0xC827 the item: CF the bag was full
void grant_field_inventory_item(Machine& m);
void grant_unique_story_item_core(Machine& m);  // RAM 0xC827 the item: CF clear
void grant_unique_story_item(Machine& m);

}  // namespace tamrok::game
