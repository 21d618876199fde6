#pragma once

// The field menu's equipment transfer panel, bank 0x34: items move between the selected member's
// eight equipment slots (the left list) and the party's bag or key items (the right list). A first
// choice, then a second; the two records change places with the member's stats following, and the
// same row picked twice moves the item to the first free place on the other side.

#include "game/runtime/machine.h"

namespace tamrok::game {

// The panel, first-choice mode: every cursor reset, ends on B or when an action closes the menu.
void run_equipment_transfer_menu_core(Machine& m);
void run_equipment_transfer_menu(Machine& m);
// True when every text the panel shows is known: without them the natives decline, and callers
// run the cartridge's code at 0x343CBE instead of the body.
bool equipment_transfer_texts_available(Machine& m);
// The panel, second-choice mode: DS:SI the first choice's row byte.
void select_equipment_transfer_destination_core(Machine& m);
void select_equipment_transfer_destination(Machine& m);
// The two choices exchanged under the key-item and stat rules: CF = 1 refused.
void apply_equipment_transfer_choice_core(Machine& m);
void apply_equipment_transfer_choice(Machine& m);
// SS:SI the record chosen twice: moved to the first free place of the other side; CF = 1 when
// nothing moved.
void auto_transfer_equipment_item_core(Machine& m);
void auto_transfer_equipment_item(Machine& m);
// The one-line refusal of the stat rule, a buzz, and a wait for a new key.
void wait_equipment_transfer_error_core(Machine& m);
void wait_equipment_transfer_error(Machine& m);

}  // namespace tamrok::game
