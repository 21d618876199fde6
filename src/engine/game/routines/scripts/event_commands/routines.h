#pragma once

// The field's event commands that move people and the screen, bank 0x35: walks and turns of the
// player and the map's people, poses and a gesture, the flash, the earthquake and the darkening
// of the field, and the extended command table with its sound requests, music fades and the
// hand-over of a story-scene command to bank 0x3C.
//
// Every command is a near routine reached through the event tables; its native performs the near
// return only while CS is still the field's bank 0x35 (a callee that left through another CS
// hands the machine over as it stands).

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- People's moves and poses (character_moves.cpp) ---
// Event code bits 4-7 the person (15 the player), argument bits 6-7 the way, bits 0-3 the cells
// (0 turns only); all registers kept.
void event_move_or_turn_character_core(Machine& m);
void event_move_or_turn_character(Machine& m);
void event_set_player_animation_core(Machine& m);  // AL bits 0-4 the pose; all kept
void event_set_player_animation(Machine& m);
void event_animate_player_gesture_core(Machine& m);  // 30 field frames; all kept
void event_animate_player_gesture(Machine& m);
void event_set_npc_sprite_core(Machine& m);  // AL bits 5-7 the person 0-7, bits 0-4 the state
void event_set_npc_sprite(Machine& m);
void event_force_player_step_core(Machine& m);  // all kept
void event_force_player_step(Machine& m);
void event_move_player_forward_core(Machine& m);  // all kept
void event_move_player_forward(Machine& m);

// --- Screen effects and darkening (screen_effects.cpp) ---
// The event's argument: 0 flash, 1 earthquake, 3 people 0 and 1 gone, 5 message speed 10,
// 6 field frames without end, any other nothing.
void event_apply_screen_effect_core(Machine& m);
void event_apply_screen_effect(Machine& m);
void event_freeze_and_darken_field_core(Machine& m);  // AX, CX, DX changed
void event_freeze_and_darken_field(Machine& m);
// AL bits 0-3 the steps (0: 256), bits 4-7 the frames after each; AX, CX, DX changed.
void event_darken_field_palettes_core(Machine& m);
void event_darken_field_palettes(Machine& m);

// --- Extended commands (extended_commands.cpp) ---
void event_dispatch_extended_command_core(Machine& m);  // AX, BX changed
void event_dispatch_extended_command(Machine& m);
void event_play_immediate_sound_core(Machine& m);  // AL the effect
void event_play_immediate_sound(Machine& m);
void event_set_music_request_core(Machine& m);  // AL the music
void event_set_music_request(Machine& m);
void event_set_sound_request_core(Machine& m);  // AL the effect
void event_set_sound_request(Machine& m);
// AL the scene command; from 73 on the cartridge's own code finishes the call (CS 0xC000).
void event_run_intro_command_core(Machine& m);
void event_run_intro_command(Machine& m);
// The music fades in (mode 1) or out (mode 2) by the sound driver's channel reset: AL's low
// nibble the step, its high nibble the period. AX = the mode, CX changed.
void event_start_upward_portamento_core(Machine& m);
void event_start_upward_portamento(Machine& m);
void event_start_downward_portamento_core(Machine& m);
void event_start_downward_portamento(Machine& m);

}  // namespace tamrok::game
