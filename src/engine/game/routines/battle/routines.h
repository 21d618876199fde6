#pragma once

// The battle engine's routines (bank 0x36) that other parts of the game call: the knock-out
// check and the removal of a defeated enemy group, the action announcement and the confusion
// messages. Bodies keep the cartridge's register contract; natives perform its return.

#include "game/routines/battle/battle_state.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

// Knock-out check of the target RAM 0xDBFF after its HP was lowered: CF set when its HP was 0 or
// negative (then forced to 0, the target marked knocked out, its message shown or its group
// removed, and the entry's knock-outs counted), clear for HP 1-0x7FFF. Every register is kept.
void check_target_knocked_out_core(Machine& m);
void check_target_knocked_out(Machine& m);  // native, ROM 0x364DCE (near)

// Removes the group of the enemy target RAM 0xDBFF from the screen when none of its members
// stands any more (dissolve, or a raster transition for a few bosses). Every register is kept.
void remove_defeated_enemy_group_core(Machine& m);
void remove_defeated_enemy_group(Machine& m);  // native, ROM 0x364E40 (near)

// "<target> ..." in two popups about a party member felled by a friend. Every register is kept.
void show_target_description_message_core(Machine& m);
void show_target_description_message(Machine& m);  // native, ROM 0x36A907 (near)

// Who does what to whom, in two popups joined into one sentence. Every register is kept.
void announce_battle_action_core(Machine& m);
void announce_battle_action(Machine& m);  // native, ROM 0x369E80 (near)
// The handlers' entry: the announcement, or the cartridge's own when its texts are not at hand.
void announce_battle_action_call_core(Machine& m);

// "<actor> is confused." Every register is kept.
void show_actor_confused_message_core(Machine& m);
void show_actor_confused_message(Machine& m);  // native, ROM 0x36A9F1 (near)

// Ends the confusion of the actor RAM 0xDBFE (SI = its status byte) and puts a party member's
// command cursor on its first usable action. Registers kept but BX = the actor index.
void recover_from_confusion(Machine& m);

}  // namespace tamrok::game
