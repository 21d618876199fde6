#pragma once

// The progress tab of the field menu, bank 0x34: the monster history screen, one page per party
// member, and the scrolled bestiary list of the selected member that its A opens; the creation
// types of the unlock browser and their stepping.

#include "game/runtime/machine.h"

namespace tamrok::game {

void run_monster_history_menu_core(Machine& m);  // out: CF 0, port 0x06 as on entry
void run_monster_history_menu(Machine& m);
// The body as the menus' handler tables reach it: the cartridge's code when texts are missing.
void run_monster_history_menu_handler_core(Machine& m);
void browse_bestiary_list_core(Machine& m);  // out: AX 148
void browse_bestiary_list(Machine& m);

// The growth review of the type under the browser's cursor; returns on B.
void run_growth_review_menu_core(Machine& m);
void run_growth_review_menu(Machine& m);

// The unlock browser's grid: the type under the cursor (page 0xD852, row 0xD844, column 0xD843).
void creation_type_index_core(Machine& m);  // out: AX = BX = type, DL 6
void creation_type_index(Machine& m);
void creation_type_unlocked_core(Machine& m);  // AL type: ZF 0 when unlocked, CF 0
// Steps SS:SI (highest value DL) until the type is unlocked, six moves at most.
void advance_creation_type_core(Machine& m, bool next);
void select_next_creation_type_core(Machine& m);
void select_next_creation_type(Machine& m);
void select_previous_creation_type_core(Machine& m);
void select_previous_creation_type(Machine& m);

}  // namespace tamrok::game
