#pragma once

// The progress tab of the field menu, bank 0x34: the monster history screen, one page per party
// member, and the scrolled bestiary list of the selected member that its A opens.

#include "game/runtime/machine.h"

namespace tamrok::game {

void run_monster_history_menu_core(Machine& m);  // out: CF 0, port 0x06 as on entry
void run_monster_history_menu(Machine& m);
void browse_bestiary_list_core(Machine& m);  // out: AX 148
void browse_bestiary_list(Machine& m);

}  // namespace tamrok::game
