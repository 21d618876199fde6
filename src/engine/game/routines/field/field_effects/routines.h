#pragma once

// The field's map effects and transitions, bank 0x35: the split wipe and split fade, which drift
// four sets of screen lines apart through the line-compare interrupt while the palettes darken;
// the per-map palette cycle and tile strip; the area exit; the dialogue window's split; and the
// tile and palette animations the per-map effect table names.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Split transitions (split_transitions.cpp) ---
// Each returns false when a bank-0x34 body left CS elsewhere (the routine then ends at once).
bool animate_field_split_wipe_core(Machine& m);  // 40 frames
void animate_field_split_wipe(Machine& m);
bool animate_field_split_fade_core(Machine& m);  // 24 frames
void animate_field_split_fade(Machine& m);

// --- Map animations, area exit and the dialogue window (map_animations.cpp) ---
void animate_map_palette_cycle_core(Machine& m);  // changes AX, CX, SI, DI, DS, ES, port 0xC2
void animate_map_palette_cycle(Machine& m);
void animate_map_tile_strip_core(Machine& m);  // changes AX, CX, SI, DI, DS, ES, port 0xC2
void animate_map_tile_strip(Machine& m);
void travel_area_exit_core(Machine& m);  // RAM 0xC827 the exit number; registers kept
void travel_area_exit(Machine& m);
// False when a bank-0x34 body left CS elsewhere (the routine then ends at once).
bool initialize_field_dialogue_overlay_core(Machine& m);
void initialize_field_dialogue_overlay(Machine& m);

// --- Tile animations (tile_animations.cpp) ---
// No inputs. Without a step only AL (the delay left) and the flags of its DEC change; after one,
// AX = 0x0080, CX = 0, SI and DI past the last copy, DS = 0x2000, ES = SS, port 0xC2 the last
// bank, the flags of the last DEC CX.
void animate_field_mixed_four_frame_tiles_core(Machine& m);
void animate_field_mixed_four_frame_tiles(Machine& m);
void animate_field_half_rate_two_frame_tiles_core(Machine& m);
void animate_field_half_rate_two_frame_tiles(Machine& m);
void animate_field_nine_strip_two_frame_tiles_core(Machine& m);
void animate_field_nine_strip_two_frame_tiles(Machine& m);
void animate_field_mixed_eight_frame_tiles_core(Machine& m);
void animate_field_mixed_eight_frame_tiles(Machine& m);
void animate_field_nine_strip_four_frame_tiles_core(Machine& m);
void animate_field_nine_strip_four_frame_tiles(Machine& m);
void animate_field_three_strip_eight_frame_tiles_core(Machine& m);
void animate_field_three_strip_eight_frame_tiles(Machine& m);
void animate_field_two_strip_eight_frame_tiles_core(Machine& m);
void animate_field_two_strip_eight_frame_tiles(Machine& m);
void animate_field_four_strip_eight_frame_tiles_core(Machine& m);
void animate_field_four_strip_eight_frame_tiles(Machine& m);
void animate_field_alternate_two_strip_tiles_core(Machine& m);
void animate_field_alternate_two_strip_tiles(Machine& m);
void animate_field_five_strip_eight_frame_tiles_core(Machine& m);
void animate_field_five_strip_eight_frame_tiles(Machine& m);
void animate_field_three_strip_sixteen_frame_tiles_core(Machine& m);
void animate_field_three_strip_sixteen_frame_tiles(Machine& m);
void animate_field_six_strip_two_frame_tiles_core(Machine& m);
void animate_field_six_strip_two_frame_tiles(Machine& m);
void animate_field_fast_sixteen_frame_tiles_core(Machine& m);
void animate_field_fast_sixteen_frame_tiles(Machine& m);
void animate_field_fast_two_strip_four_frame_tiles_core(Machine& m);
void animate_field_fast_two_strip_four_frame_tiles(Machine& m);
void animate_field_alternate_fast_four_frame_tiles_core(Machine& m);
void animate_field_alternate_fast_four_frame_tiles(Machine& m);
void animate_field_single_four_frame_tile_strip_core(Machine& m);
void animate_field_single_four_frame_tile_strip(Machine& m);
void animate_field_progress_dependent_tiles_core(Machine& m);
void animate_field_progress_dependent_tiles(Machine& m);
void animate_field_mixed_sixteen_frame_tiles_core(Machine& m);
void animate_field_mixed_sixteen_frame_tiles(Machine& m);
void animate_field_fast_single_four_frame_strip_core(Machine& m);
void animate_field_fast_single_four_frame_strip(Machine& m);
void animate_field_single_thirty_two_frame_strip_core(Machine& m);
void animate_field_single_thirty_two_frame_strip(Machine& m);
void animate_field_four_rate_tile_groups_core(Machine& m);
void animate_field_four_rate_tile_groups(Machine& m);
void animate_field_six_tick_mixed_tiles_core(Machine& m);
void animate_field_six_tick_mixed_tiles(Machine& m);
void animate_field_slow_six_strip_tiles_core(Machine& m);
void animate_field_slow_six_strip_tiles(Machine& m);
void animate_field_half_rate_four_frame_tiles_core(Machine& m);
void animate_field_half_rate_four_frame_tiles(Machine& m);
void animate_field_mixed_four_and_two_frame_tiles_core(Machine& m);
void animate_field_mixed_four_and_two_frame_tiles(Machine& m);
void animate_field_alternate_four_strip_tiles_core(Machine& m);
void animate_field_alternate_four_strip_tiles(Machine& m);

// --- Palette animations (palette_animations.cpp) ---
// No inputs. Without a step only AL (the delay left) and the flags of its DEC change; after one,
// AX = the last copy's source, SI and DI past it, CX = 0, DS = 0x2000, ES = SS, port 0xC2 = 0xCF,
// the flags of the ADD that formed the source.
void animate_field_dual_two_frame_palettes_core(Machine& m);
void animate_field_dual_two_frame_palettes(Machine& m);
void animate_field_palette_one_six_frames_core(Machine& m);
void animate_field_palette_one_six_frames(Machine& m);
void animate_field_palette_three_twelve_frames_core(Machine& m);
void animate_field_palette_three_twelve_frames(Machine& m);
void animate_field_palette_three_six_frames_core(Machine& m);
void animate_field_palette_three_six_frames(Machine& m);
void animate_field_palette_two_six_frames_core(Machine& m);
void animate_field_palette_two_six_frames(Machine& m);
void animate_field_mixed_two_and_six_frame_palettes_core(Machine& m);
void animate_field_mixed_two_and_six_frame_palettes(Machine& m);
void animate_field_palette_three_four_frames_core(Machine& m);
void animate_field_palette_three_four_frames(Machine& m);
void animate_field_palette_three_two_frames_core(Machine& m);
void animate_field_palette_three_two_frames(Machine& m);

}  // namespace tamrok::game
