#pragma once

// The player's walk, bank 0x35: the direction keys turned into a step, the step's tests (the
// map's edge, people, the terrain under the travel mode's mask), the strip of map drawn ahead of
// the scroll, the dash, the scroll of 16 or 8 field frames, and the scripted steps.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Player steps (player_steps.cpp) ---
// The held keys: a step, or standing. The routine's body, also reached by a second entry of
// the cartridge that nothing calls.
void process_field_direction_entry_core(Machine& m);
void process_field_direction(Machine& m);
void attempt_player_step_core(Machine& m);  // BX direction 0-3
void attempt_player_step(Machine& m);
void prepare_player_scroll_core(Machine& m);       // CX step delta: DX = CX, BX travel mode
void prepare_player_scroll_call_core(Machine& m);  // the same at a second entry no one calls
void prepare_player_scroll(Machine& m);
void finish_player_move_core(Machine& m);  // the pending step's scroll, or one idle frame
void finish_player_move(Machine& m);
void animate_player_scroll_core(Machine& m);  // DL, DH pixels a frame: AX = 0
void animate_player_scroll(Machine& m);
void queue_matched_npc_interaction_core(Machine& m);  // the person at word 0xD5A1
void queue_matched_npc_interaction(Machine& m);
void force_player_step_core(Machine& m);  // a step the way the player faces, untested
void force_player_step(Machine& m);
void move_player_forward_core(Machine& m);
void move_player_forward(Machine& m);
// ZF set when the cell in front of the player can be entered; registers kept.
void test_player_forward_cell_core(Machine& m);
void test_player_forward_cell(Machine& m);
// ZF set when the cell in front lies on the map and no person stands there; AX, BX kept.
void test_adjacent_npc_cell_core(Machine& m);
void test_adjacent_npc_cell(Machine& m);

}  // namespace tamrok::game
