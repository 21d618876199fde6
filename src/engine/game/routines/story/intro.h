#pragma once

// The opening, the title screen and the story intro it plays (bank 0x3C): the intro's frame
// pacing, skip and fades, its scene graphics and caption strips, and its scenes. Natives return
// as the cartridge's routines do (the intro's near, the opening and title screen far); the bodies
// are what the intro's own code and other routines call.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Frame pacing, skip and fades (intro_pacing.cpp) ---
void wait_intro_frame(Machine& m);
void wait_intro_frames_core(Machine& m);  // CX frames (0 = 65,536): CX = 0, AX kept
void wait_intro_frames(Machine& m);
void wait_scrolling_intro_frames_core(Machine& m);  // the same, the background scrolling
void wait_scrolling_intro_frames(Machine& m);
void advance_intro_background_scroll_core(Machine& m);  // port 0x10 + 1 every 4th frame
void advance_intro_background_scroll(Machine& m);
void present_intro_field_frame_core(Machine& m);  // one field frame; registers kept
void present_intro_field_frame(Machine& m);
void wait_intro_field_frames_core(Machine& m);  // CX field frames: CX = 0
void wait_intro_field_frames(Machine& m);
void fade_intro_field_to_target_core(Machine& m);  // 16 field frames; registers kept
void fade_intro_field_to_target(Machine& m);
void brighten_intro_field_core(Machine& m);  // 32 field frames to white; registers kept
void brighten_intro_field(Machine& m);
void fade_scrolling_intro_in(Machine& m);
void fade_scrolling_intro_to_target(Machine& m);
void darken_intro_scene(Machine& m);
void brighten_intro_scene(Machine& m);
void brighten_scrolling_intro_scene(Machine& m);

// --- Scene graphics and caption strips (intro_graphics.cpp) ---
void load_intro_background_core(Machine& m);
void load_intro_background(Machine& m);
void load_intro_scene_tiles_core(Machine& m);  // to tile 512 for odd CX, else 0
void load_intro_scene_tiles(Machine& m);
void draw_intro_scene_tilemap_core(Machine& m);
void draw_intro_scene_tilemap(Machine& m);
void draw_intro_scene_strip_core(Machine& m);  // row word 0xC81C − 1 above the view
void draw_intro_scene_strip(Machine& m);
void reveal_intro_scene_strip(Machine& m);       // BP record, BX position, 2 frames a step
void reveal_intro_scene_strip_slow(Machine& m);  // 4 frames a step

// --- Scenes (intro_scenes.cpp) ---
void run_intro_field_scene_core(Machine& m);
void run_intro_field_scene(Machine& m);
void run_intro_second_field_scene_core(Machine& m);
void run_intro_second_field_scene(Machine& m);
void run_intro_third_field_scene_core(Machine& m);
void run_intro_third_field_scene(Machine& m);
void run_intro_fourth_field_scene_core(Machine& m);
void run_intro_fourth_field_scene(Machine& m);
void run_intro_fifth_caption_scene_core(Machine& m);
void run_intro_fifth_caption_scene(Machine& m);
void run_intro_scroll_panels_core(Machine& m);
void run_intro_scroll_panels(Machine& m);
void show_intro_closing_scene_core(Machine& m);
void show_intro_closing_scene(Machine& m);

// --- Opening and title screen (title_screen.cpp) ---
void opening(Machine& m);       // 251 frames, no skip; far return
void title_screen(Machine& m);  // the story intro; far return with every register kept

}  // namespace tamrok::game
