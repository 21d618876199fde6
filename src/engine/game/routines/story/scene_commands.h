#pragma once

// The story scenes' command dispatcher and the field frame's three scene handler trampolines,
// bank 0x3C, with the two sound routines the scene commands share. A scene command or handler is
// a near routine of bank 0x3C, reached through the game's computed-call table (a handler not
// translated yet runs as the cartridge's own code).

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// The command table at ROM 0x3C001C holds this many words.
inline constexpr std::uint8_t kSceneCommandCount = 73;

// AL = the command index, CS = 0xC000: runs the command with every register but FLAGS kept
// around it, and returns true. An index of 73 or more is left to the cartridge's code: CS:IP =
// 0xC000:0x0015 (0x0017 for a zero word) with the register frame pushed, and false; false too
// when the command left through another CS.
bool dispatch_intro_command_core(Machine& m);
void dispatch_intro_command(Machine& m);  // native, ROM 0x3C0000 (far return)

// The handler whose offset stands in RAM 0xD501, 0xD505 or 0xD503, run with CS = 0xC000 and BX =
// its offset; AX, CX, DX, BX, BP, SI, DI, DS, ES and SS kept, FLAGS as the handler leaves them.
void run_field_pre_sprite_callback_core(Machine& m);
void run_field_pre_sprite_callback(Machine& m);
void run_field_post_sprite_callback_core(Machine& m);
void run_field_post_sprite_callback(Machine& m);
void run_field_npc_callback_core(Machine& m);
void run_field_npc_callback(Machine& m);

// Effect AL played, or music AL requested, unless the window display is on (RAM 0xC812); every
// register but FLAGS kept.
void play_intro_sound_if_enabled_core(Machine& m);
void play_intro_sound_if_enabled(Machine& m);
void request_intro_music_if_enabled_core(Machine& m);
void request_intro_music_if_enabled(Machine& m);

// --- The player and the field view (scene_player.cpp) ---

// The shake that the story scene and the earthquake event command both play after drawing the
// border it reveals: from the scroll ports' own X and Y (AX, BX), 30 times two random offsets of
// -8 to +8 (X, then Y, into DL and DH), two frames, then both screens scrolled by them; both end
// on screen 1's scroll as it was, which the RAM copies never learn. False when a callee sent
// execution elsewhere (the loop's CX then left on the game stack).
bool shake_both_screens(Machine& m);
// The facing from the table at ROM 0x3C0125 by the facing byte: AL = the new pose, BX = 2 x
// the old facing.
void turn_intro_player_from_facing_table_core(Machine& m);
void turn_intro_player_from_facing_table(Machine& m);  // native, ROM 0x3C0109 (near)
// BL = target column, BH = target row: the player walks there, rows first (or columns first),
// one step per cell whether it moves or not; every register but FLAGS kept.
void move_intro_player_vertical_first_core(Machine& m);
void move_intro_player_vertical_first(Machine& m);  // native, ROM 0x3C012D (far)
void move_intro_player_horizontal_first_core(Machine& m);
void move_intro_player_horizontal_first(Machine& m);  // native, ROM 0x3C01B0 (far)
// Thirty random displacements of both screens, two frames each; every register but FLAGS kept.
void shake_intro_field_core(Machine& m);
void shake_intro_field(Machine& m);  // native, ROM 0x3C0233 (far)
// The view seven rows up, a hold of 75 frames, and back.
void scroll_intro_field_up_and_back_core(Machine& m);
void scroll_intro_field_up_and_back(Machine& m);  // native, ROM 0x3C0767 (near)

// --- Sprite grids, sparkles and the particle shower (scene_sprites.cpp) ---
// CL x CH sprites from the tile words at DS:SI at BL, BH, appended to the frame's list (DX added
// to each word by the offset form); AX = CL x CH.
void append_intro_sprite_grid_core(Machine& m);
void append_intro_sprite_grid(Machine& m);  // native, ROM 0x3C028C (far)
void append_intro_sprite_grid_offset_core(Machine& m);
void append_intro_sprite_grid_offset(Machine& m);  // native, ROM 0x3C02A3 (far)
// The three-picture sparkle on the player (AL = 0xFF) or on NPC record AL; registers kept.
void animate_intro_particle_sequence_core(Machine& m);
void animate_intro_particle_sequence(Machine& m);          // native, ROM 0x3C02CC (near)
void animate_intro_falling_particles_core(Machine& m);     // AL = 0xFF, then the sparkle
void animate_intro_falling_particles(Machine& m);          // native, ROM 0x3C02BA (near)
void animate_intro_stationary_particles_core(Machine& m);  // AL = 0, then the sparkle
void animate_intro_stationary_particles(Machine& m);       // native, ROM 0x3C02C0 (near)
void animate_intro_return_particles_core(Machine& m);      // AL = 0, then the sparkle
void animate_intro_return_particles(Machine& m);           // native, ROM 0x3C02C6 (near)
// The 32-particle shower: its set-up installs its pre-sprite handler, which moves and draws the
// particles for 299 field frames and then removes itself.
void initialize_intro_falling_particles_core(Machine& m);
void initialize_intro_falling_particles(Machine& m);  // native, ROM 0x3C0580 (near)
void update_intro_falling_particles_core(Machine& m);
void update_intro_falling_particles(Machine& m);  // native, ROM 0x3C061F (near)

// --- Projectiles and the effect-palette darkening (scene_projectiles.cpp) ---
void animate_intro_projectile_burst_core(Machine& m);   // registers kept
void animate_intro_projectile_burst(Machine& m);        // native, ROM 0x3C0382 (near)
void darken_intro_effect_palette_core(Machine& m);      // palettes 0-3 eight levels down; CX = 0
void darken_intro_effect_palette(Machine& m);           // native, ROM 0x3C0555 (near)
void draw_intro_moving_effect_sprite_core(Machine& m);  // the resting projectile at RAM 0xD6FE
void draw_intro_moving_effect_sprite(Machine& m);       // native, ROM 0x3C06BE (near)
void animate_intro_horizontal_projectile_core(Machine& m);
void animate_intro_horizontal_projectile(Machine& m);  // native, ROM 0x3C06CE (near)
void clear_intro_primary_callback_core(Machine& m);    // AX = 0, RAM 0xD501 = 0
void clear_intro_primary_callback(Machine& m);         // native, ROM 0x3C0760 (near)

// --- The orbiting-sprite scene (orbit_scene.cpp) ---
void animate_intro_orbiting_sprite_scene_core(Machine& m);
void animate_intro_orbiting_sprite_scene(Machine& m);  // native, ROM 0x3C07D6 (near)
void draw_intro_secondary_orbit_sprites_core(Machine& m);
void draw_intro_secondary_orbit_sprites(Machine& m);  // native, ROM 0x3C0A66 (near)
void update_intro_orbiting_sprites_core(Machine& m);  // the orbit record at BP
void update_intro_orbiting_sprites(Machine& m);       // native, ROM 0x3C0A8D (near)
void draw_intro_primary_orbit_sprites_core(Machine& m);
void draw_intro_primary_orbit_sprites(Machine& m);  // native, ROM 0x3C0B04 (near)

// --- Handler-driven effects: the periodic sound, the flying sprite, random poses
// (scene_handler_effects.cpp) ---
// Target palettes 0-3 keep their red levels and the working set steps 8 levels toward them; the
// pre-sprite handler then plays effect 107 every 40 field frames.
void start_intro_periodic_sound_fade_core(Machine& m);
void start_intro_periodic_sound_fade(Machine& m);  // native, ROM 0x3C0F98 (near)
void update_intro_periodic_sound_core(Machine& m);
void update_intro_periodic_sound(Machine& m);  // native, ROM 0x3C0FE3 (near)
// The 32 x 32 four-frame sprite over map pixel (0x1F8, 0x1C8), drawn by the post-sprite handler
// until the finish glides it onto the player and removes it.
void start_intro_secondary_moving_sprite_core(Machine& m);
void start_intro_secondary_moving_sprite(Machine& m);  // native, ROM 0x3C0FF9 (near)
void finish_intro_secondary_moving_sprite_core(Machine& m);
void finish_intro_secondary_moving_sprite(Machine& m);  // native, ROM 0x3C1042 (near)
void draw_intro_secondary_moving_sprite_core(Machine& m);
void draw_intro_secondary_moving_sprite(Machine& m);  // native, ROM 0x3C1087 (near)
// Poses 8-11 drawn every 64 VBlank counts for the player and NPC records 1-3; the stop settles
// them on pose 8 and moves record 0 ten cells down.
void start_intro_random_sprite_animation_core(Machine& m);
void start_intro_random_sprite_animation(Machine& m);  // native, ROM 0x3C1137 (near)
void update_intro_random_sprite_animation_core(Machine& m);
void update_intro_random_sprite_animation(Machine& m);  // native, ROM 0x3C113F (near)
void stop_intro_random_sprite_animation_core(Machine& m);
void stop_intro_random_sprite_animation(Machine& m);  // native, ROM 0x3C1174 (near)

// --- Choreography of NPCs and the player (scene_choreography.cpp) ---
void move_intro_first_npc_up_core(Machine& m);      // record 0 one cell up, in use or not
void move_intro_first_npc_up(Machine& m);           // native, ROM 0x3C11A4 (near)
void move_intro_player_to_center_core(Machine& m);  // to cell (12, 12), facing up
void move_intro_player_to_center(Machine& m);       // native, ROM 0x3C11CE (near)
void move_intro_three_npcs_away_core(Machine& m);   // records 4, 5, 6 left, right, down
void move_intro_three_npcs_away(Machine& m);        // native, ROM 0x3C11E3 (near)
// The 80 x 80 animation from the frame table at 0x3C13E6 between a fade and a white flash;
// progress counter 0 := 1 and records 4, 5, 6 step back.
void animate_intro_npc_departure_scene_core(Machine& m);
void animate_intro_npc_departure_scene(Machine& m);  // native, ROM 0x3C126A (near)
// The player to (17, 17), an 18-frame strip, and the flicker of progress counter 5.
void animate_intro_player_departure_strip_core(Machine& m);
void animate_intro_player_departure_strip(Machine& m);  // native, ROM 0x3C1644 (near)
// The side strip over map pixel (0x108, 0xD0), resp. (0xF8, 0xC0), with three backdrop flashes.
void animate_intro_strip_at_right_core(Machine& m);
void animate_intro_strip_at_right(Machine& m);  // native, ROM 0x3C172E (near)
void animate_intro_strip_at_left_core(Machine& m);
void animate_intro_strip_at_left(Machine& m);  // native, ROM 0x3C185C (near)

// --- Sprite grids drawn by frame handlers (scene_grids.cpp) ---
// The 48 x 48 grid around the player from the frame table at 0x3C1DE0 (NPC handler), installed
// while the player walks to (0x2F, 0x0D) on foot.
void start_intro_scrolling_sprite_grid_core(Machine& m);
void start_intro_scrolling_sprite_grid(Machine& m);  // native, ROM 0x3C1D25 (near)
void update_intro_scrolling_sprite_grid_core(Machine& m);
void update_intro_scrolling_sprite_grid(Machine& m);  // native, ROM 0x3C1D7D (near)
// The 16 x 64 column above the player (NPC handler).
void start_intro_static_sprite_grid_core(Machine& m);
void start_intro_static_sprite_grid(Machine& m);  // native, ROM 0x3C1DFA (near)
void draw_intro_static_sprite_grid_core(Machine& m);
void draw_intro_static_sprite_grid(Machine& m);  // native, ROM 0x3C1E2A (near)
// Three frames of 8 field frames at map pixel (0xE8, 0xD0) (pre-sprite handler).
void start_intro_oscillating_grid_core(Machine& m);
void start_intro_oscillating_grid(Machine& m);  // native, ROM 0x3C2229 (near)
void update_intro_oscillating_grid_core(Machine& m);
void update_intro_oscillating_grid(Machine& m);  // native, ROM 0x3C2268 (near)
// Seven grids over 56 steps, then nothing (pre-sprite handler).
void start_intro_multi_grid_sequence_core(Machine& m);
void start_intro_multi_grid_sequence(Machine& m);  // native, ROM 0x3C22C0 (near)
void update_intro_multi_grid_sequence_core(Machine& m);
void update_intro_multi_grid_sequence(Machine& m);  // native, ROM 0x3C2326 (near)

// --- Sprite-grid animations and overlays (scene_grid_overlays.cpp) ---
// The 48 x 80 grid from the frame tables at 0x3C1F68 (progress counter 6 := 10 on a flagged
// record) and 0x3C2044 (the NPCs rebuilt on one).
void animate_intro_progress_sprite_grid_core(Machine& m);
void animate_intro_progress_sprite_grid(Machine& m);  // native, ROM 0x3C1EC3 (near)
void animate_intro_alternate_sprite_grid_core(Machine& m);
void animate_intro_alternate_sprite_grid(Machine& m);  // native, ROM 0x3C1FAA (near)
// 150 frames of a small grid at map pixel (0xA0, 0xB0) and, in the second half, a 3 x 3 grid
// around the player; palettes 0-3 then come back up.
void animate_intro_large_sprite_overlay_core(Machine& m);
void animate_intro_large_sprite_overlay(Machine& m);  // native, ROM 0x3C1B60 (near)
// A sparkle, a white flash and two 3 x 3 overlays kept by the pre- and post-sprite handlers;
// the finish flashes white, removes every handler and sets progress counter 6 to 12.
void animate_intro_particles_with_dual_overlays_core(Machine& m);
void animate_intro_particles_with_dual_overlays(Machine& m);  // native, ROM 0x3C2086 (near)
void draw_intro_first_overlay_grid_core(Machine& m);
void draw_intro_first_overlay_grid(Machine& m);  // native, ROM 0x3C2147 (near)
void draw_intro_second_overlay_grid_core(Machine& m);
void draw_intro_second_overlay_grid(Machine& m);  // native, ROM 0x3C2187 (near)
void finish_intro_dual_overlay_scene_core(Machine& m);
void finish_intro_dual_overlay_scene(Machine& m);  // native, ROM 0x3C21CC (near)

// --- Split transitions, the flash battle and the picture strips (scene_transitions.cpp) ---
// The field shaken, split apart and blanked; the characters come back in a flash of palette 14.
// The window split also turns the player by the cell it stands on and changes the music.
void animate_intro_window_split_transition_core(Machine& m);
void animate_intro_window_split_transition(Machine& m);  // native, ROM 0x3C0B3D (near)
void animate_intro_split_fade_transition_core(Machine& m);
void animate_intro_split_fade_transition(Machine& m);  // native, ROM 0x3C0C85 (near)
// The player steps forward into the dark, battle 2 of formation set 39, the field rebuilt.
void run_intro_white_flash_battle_core(Machine& m);
void run_intro_white_flash_battle(Machine& m);  // native, ROM 0x3C0D0F (near)
// The 64 x 64 pictures of the scripts at 0x3C0E7E and 0x3C0F4A, at map pixel (288, 352), resp.
// (320, 192); the upper one closes with music 144 and a palette fade.
void animate_intro_upper_sprite_strip_core(Machine& m);
void animate_intro_upper_sprite_strip(Machine& m);  // native, ROM 0x3C0DBD (near)
void animate_intro_lower_sprite_strip_core(Machine& m);
void animate_intro_lower_sprite_strip(Machine& m);  // native, ROM 0x3C0ECC (near)

// --- Battles, warps and the progress flash (scene_warps.cpp) ---
// A white flash: the player three rows down with the view, progress counter 14 := 1.
void animate_intro_map_progress_flash_core(Machine& m);
void animate_intro_map_progress_flash(Machine& m);  // native, ROM 0x3C10C7 (near)
// Two sparks spiral up from the player, then one sinks back; field event 0 with argument 15.
void animate_intro_wave_particles_and_warp_core(Machine& m);
void animate_intro_wave_particles_and_warp(Machine& m);  // native, ROM 0x3C198A (near)
// One 8 x 8 spark, tile word 0x1E81 (0x1E80) at BX; DX the tile word afterwards.
void draw_intro_wave_particle_second_frame_core(Machine& m);
void draw_intro_wave_particle_second_frame(Machine& m);  // native, ROM 0x3C1ADE (near)
void draw_intro_wave_particle_first_frame(Machine& m);   // native, ROM 0x3C1AE7 (near)
// Battle 138 of set 25 with the NPC records kept across it; record 4 then slides two cells.
void run_intro_battle_with_npc_restore_core(Machine& m);
void run_intro_battle_with_npc_restore(Machine& m);  // native, ROM 0x3C1AF0 (near)
// The player boards vehicle 3 on map 0x88 at (0x23, 0x0E); the old place is saved.
void board_intro_vehicle_and_warp_core(Machine& m);
void board_intro_vehicle_and_warp(Machine& m);  // native, ROM 0x3C1CC6 (near)
// Battle 4 of set 41; the music silenced, then 0x92 requested.
void run_intro_battle_and_resume_music_core(Machine& m);
void run_intro_battle_and_resume_music(Machine& m);  // native, ROM 0x3C1E73 (near)

// --- Story battles and spark showers (scene_showers.cpp) ---
void start_intro_fixed_encounter_core(Machine& m);  // battle 15 of set 38 through the field
void start_intro_fixed_encounter(Machine& m);       // native, ROM 0x3C2695 (near)
// Battle 5 of set 43, then the shower over the points at 0x3C2964 (music 144 after it).
void run_intro_battle_and_random_particles_core(Machine& m);
void run_intro_battle_and_random_particles(Machine& m);  // native, ROM 0x3C27E0 (near)
// The shower over the points at 0x3C2AD3 (progress counter 8 := 14), resp. 0x3C2C41 (effect
// 108 first).
void animate_intro_random_particles_with_progress_core(Machine& m);
void animate_intro_random_particles_with_progress(Machine& m);  // native, ROM 0x3C29A4 (near)
void animate_intro_random_particles_with_sound_core(Machine& m);
void animate_intro_random_particles_with_sound(Machine& m);  // native, ROM 0x3C2B13 (near)
// Battle 1 of set 45, then music 151.
void run_intro_final_battle_and_music_core(Machine& m);
void run_intro_final_battle_and_music(Machine& m);  // native, ROM 0x3C33E0 (near)

}  // namespace tamrok::game
