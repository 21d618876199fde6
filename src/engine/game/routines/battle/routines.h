#pragma once

// The battle engine's routines (bank 0x36) that other parts of the game call: the knock-out
// check and the removal of a defeated enemy group, the action announcement and the confusion
// messages. Bodies keep the cartridge's register contract; natives perform its return.

#include <cstdint>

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

// --- Turn order (turn_order.cpp) ---

// Fifty random exchanges of the round's order entries (100 draws), then (c + 4) >> 2 bubble
// passes that move agile actors ahead. CL = 0, CH kept; AX, BX, DX, SI and DI changed.
void battle_order_shuffle_core(Machine& m);
void battle_order_shuffle(Machine& m);  // native, ROM 0x36110F (near)
// One pass over adjacent entries, the later one moving ahead when its agility is at least the
// earlier's and both can act. CX kept.
void priority_bubble_pass_core(Machine& m);
void priority_bubble_pass(Machine& m);  // native, ROM 0x36115C (near)
// Priority byte AL against DL: CF clear when AL sorts first (0xFF sorts last, else the smaller
// reversed low nibble first). AL, AH and DL as the comparison leaves them.
void battle_priority_less_than_core(Machine& m);
void battle_priority_less_than(Machine& m);  // native, ROM 0x36403B (near)

// --- Enemy action choice and target resolution (enemy_actions.cpp) ---

// Fills the order entries of all enemies for this round. Every register is kept.
void choose_enemy_actions_core(Machine& m);
void choose_enemy_actions(Machine& m);  // native, ROM 0x360DE5 (near)
// The scripted choice of monster 199 into entry 4. Every register is kept.
void choose_special_actor_action_core(Machine& m);
void choose_special_actor_action(Machine& m);  // native, ROM 0x361089 (near)
// Target and target kind of the entry at DI from the target class of item RAM 0xDC03; DX = the
// acting enemy's record. Every register is kept.
void resolve_ai_action_fallback_core(Machine& m);
void resolve_ai_action_fallback(Machine& m);  // native, ROM 0x360F17 (near)
// The final target of the entry at DI into RAM 0xDBFF: CF set when the entry is cancelled (its
// action byte then 0xFF). Every register is kept.
void resolve_action_target_core(Machine& m);
void resolve_action_target(Machine& m);  // native, ROM 0x360B2E (near)
// AL = the usable action slots of actor AL (AH = 0); the other registers kept.
void count_action_order_alive_core(Machine& m);
void count_action_order_alive(Machine& m);  // native, ROM 0x361049 (near)

// --- Action dispatch (action_dispatch.cpp) ---

// Runs the handler of action item RAM 0xDBFC for the target RAM 0xDBFF (DI = the order entry)
// through the cartridge's handler table, after recording in RAM 0xDBFD what the target chose
// itself; counts the call in RAM 0xDBF7. AX, BX and CX kept; DX, SI and DS as the handler
// leaves them.
void execute_battle_action_core(Machine& m);
void execute_battle_action(Machine& m);  // native, ROM 0x360C1C (near)
// The paralysis and sleep checks of the actor RAM 0xDBFE: one draw against the pseudo-item's
// power, the cured or still-affected message, the status bit cleared on a cure. Every register
// is kept.
void try_cure_status_40_core(Machine& m);
void try_cure_status_40(Machine& m);  // native, ROM 0x3669E6 (near)
void try_cure_status_80_core(Machine& m);
void try_cure_status_80(Machine& m);  // native, ROM 0x366A40 (near)
// The shared body of both checks, which the order-entry execution also calls for an actor that
// is asleep or paralysed when its entry comes up: the pseudo-item whose power is the chance to
// recover, the status bits kept on a cure, and the two messages' routines.
struct StatusCheck {
  std::uint8_t pseudo_item;
  std::uint8_t keep_mask;
  std::uint32_t cured_message;  // ROM address, near
  std::uint32_t still_message;
};
extern const StatusCheck kSleepCheck;
extern const StatusCheck kParalysisCheck;
void try_cure_actor_status(Machine& m, const StatusCheck& check);
// Exchanges actor and target and their items; RAM 0xDC00 and AL = the new target's group.
// CX and SI kept; AH = the group's monster id, DX = the exchanged item word.
void swap_actor_and_target_core(Machine& m);
void swap_actor_and_target(Machine& m);  // native, ROM 0x3640A7 (near)

}  // namespace tamrok::game
