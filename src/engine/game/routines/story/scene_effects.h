#pragma once

// The story scenes' last commands of bank 0x3C: the overlays, flashes and sprite effects laid
// over the field, the scene and music fades with the rising player and the small field commands,
// the vignette's light show, and the picture sequence, the completion panel and the ending. Each
// is a near routine reached through the scene-command dispatcher (the ending never returns).

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Overlays, flashes and sprite effects (scene_overlays.cpp) ---
// The NPC of record 1 flashes under a 3 x 3 grid while palettes 0-3 blink white (Event 32).
void animate_intro_npc_grid_flash_core(Machine& m);
void animate_intro_npc_grid_flash(Machine& m);  // native, ROM 0x3C2475 (near)
// The animated tile overlay on screen map 1 while palettes 0-3 blink black; progress counter 14
// counts one up (Event 39 around it).
void animate_intro_screen_overlay_progress_core(Machine& m);
void animate_intro_screen_overlay_progress(Machine& m);  // native, ROM 0x3C2552 (near)
void animate_intro_two_stage_sprite_effect_core(Machine& m);
void animate_intro_two_stage_sprite_effect(Machine& m);  // native, ROM 0x3C2701 (near)
// Loads the small overlay's graphics and installs its pre-sprite handler; DS = 0x2000 after.
void start_intro_upper_left_overlay_core(Machine& m);
void start_intro_upper_left_overlay(Machine& m);  // native, ROM 0x3C2C81 (near)
void draw_intro_upper_left_overlay_core(Machine& m);
void draw_intro_upper_left_overlay(Machine& m);  // native, ROM 0x3C2CB1 (near)
// AX = 0 and the three scene handler words cleared.
void clear_intro_frame_callbacks_core(Machine& m);
void clear_intro_frame_callbacks(Machine& m);  // native, ROM 0x3C2CF1 (near)

// --- Fades, the rising player and small field commands (scene_fades.cpp) ---
void scroll_intro_field_with_sound_fade_core(Machine& m);
void scroll_intro_field_with_sound_fade(Machine& m);  // native, ROM 0x3C26B2 (near)
// AL = NPC record (low 4 bits): its flag byte gets bit 5; SI = the record.
void mark_intro_npc_script_controlled_core(Machine& m);
void mark_intro_npc_script_controlled(Machine& m);  // native, ROM 0x3C3296 (near)
void mark_intro_first_npc_script_controlled_core(Machine& m);
void mark_intro_first_npc_script_controlled(Machine& m);  // native, ROM 0x3C32A6 (near)
void mark_intro_other_npcs_script_controlled_core(Machine& m);
void mark_intro_other_npcs_script_controlled(Machine& m);  // native, ROM 0x3C32AD (near)
void move_intro_player_to_fixed_column_core(Machine& m);
void move_intro_player_to_fixed_column(Machine& m);  // native, ROM 0x3C32C0 (near)
void darken_all_intro_palettes_core(Machine& m);
void darken_all_intro_palettes(Machine& m);  // native, ROM 0x3C32CA (near)
void fade_intro_sound_and_palettes_core(Machine& m);
void fade_intro_sound_and_palettes(Machine& m);  // native, ROM 0x3C32F0 (near)
void animate_intro_player_rising_scene_core(Machine& m);
void animate_intro_player_rising_scene(Machine& m);  // native, ROM 0x3C3318 (near)
// The player's pose 8-11 by the frame counter; AX kept.
void update_intro_player_four_frame_animation_core(Machine& m);
void update_intro_player_four_frame_animation(Machine& m);  // native, ROM 0x3C33CE (near)
void fade_intro_sound_with_field_frames_core(Machine& m);
void fade_intro_sound_with_field_frames(Machine& m);  // native, ROM 0x3C3430 (near)

// --- The vignette's light show (vignette_scene.cpp) ---
// The scene with AX = the variant (0-4, untested): the entries set AX themselves.
void play_intro_vignette_scene_core(Machine& m);
void play_intro_vignette_scene(Machine& m);  // native, ROM 0x3C2D23 (near)
void play_intro_vignette_first_variant_core(Machine& m);
void play_intro_vignette_first_variant(Machine& m);  // native, ROM 0x3C2D00 (near)
void play_intro_vignette_second_variant_core(Machine& m);
void play_intro_vignette_second_variant(Machine& m);  // native, ROM 0x3C2D07 (near)
void play_intro_vignette_third_variant_core(Machine& m);
void play_intro_vignette_third_variant(Machine& m);  // native, ROM 0x3C2D0E (near)
void play_intro_vignette_fourth_variant_core(Machine& m);
void play_intro_vignette_fourth_variant(Machine& m);  // native, ROM 0x3C2D15 (near)
void play_intro_vignette_fifth_variant_core(Machine& m);
void play_intro_vignette_fifth_variant(Machine& m);  // native, ROM 0x3C2D1C (near)
// The vignette's sprites; every register but FLAGS kept.
void draw_intro_vignette_large_grid_core(Machine& m);
void draw_intro_vignette_large_grid(Machine& m);  // native, ROM 0x3C316A (near)
void draw_intro_vignette_middle_grid_core(Machine& m);
void draw_intro_vignette_middle_grid(Machine& m);  // native, ROM 0x3C31A4 (near)
void draw_intro_vignette_small_grid_core(Machine& m);
void draw_intro_vignette_small_grid(Machine& m);  // native, ROM 0x3C31DD (near)
void draw_intro_vignette_marker_sprite_core(Machine& m);
void draw_intro_vignette_marker_sprite(Machine& m);  // native, ROM 0x3C3216 (near)
void update_intro_vignette_grid_offsets_core(Machine& m);
void update_intro_vignette_grid_offsets(Machine& m);  // native, ROM 0x3C3236 (near)

// --- The picture sequence, the completion panel and the ending (ending_sequence.cpp) ---
// Screen map 3 cleared, the window display on, the sequence rewound to record 0; no frame passes.
void prepare_intro_scene_sequence_core(Machine& m);
void prepare_intro_scene_sequence(Machine& m);  // native, ROM 0x3C3457 (near)
// The picture of record RAM 0xC818 faded in, held and faded out; the index counts one up.
void play_intro_scene_sequence_core(Machine& m);
void play_intro_scene_sequence(Machine& m);  // native, ROM 0x3C347F (near)
void show_intro_completion_panel_core(Machine& m);
void show_intro_completion_panel(Machine& m);  // native, ROM 0x3C3854 (near)
// The ending picture until A is pressed (Event 35 around it), the field menu at category 6, then
// the game's main routine: CS:IP = 0x4000:0x0EE0 unless the menu left elsewhere.
void run_ending_menu_sequence_core(Machine& m);
void run_ending_menu_sequence(Machine& m);  // native, ROM 0x3C38C0 (no return)

}  // namespace tamrok::game
