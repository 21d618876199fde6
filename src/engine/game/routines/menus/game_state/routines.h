#pragma once

// The system library's game-state services, bank 0x34: the new-game form of the saved game
// state (RAM 0xD000-0xD437), the 150 story flags (bit 0x80 >> (n mod 8) of the byte at
// 0xD0EC + n / 8), an icon drawn only while its flag is set, and a sound effect started at once.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

void clear_game_state_core(Machine& m);
void clear_game_state(Machine& m);
void test_event_flag_call_core(Machine& m);  // AL flag: ZF 0 when set, 1 when clear
void test_event_flag(Machine& m);
void draw_flag_gated_icon_core(Machine& m);  // AL flag, DX icon, BX position on map 1
void draw_flag_gated_icon(Machine& m);
void trigger_sound_effect_core(Machine& m);  // AL effect
void trigger_sound_effect(Machine& m);

}  // namespace tamrok::game
