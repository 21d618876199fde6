#pragma once

// The field's map effects and transitions, bank 0x35: the split wipe and split fade, which drift
// four sets of screen lines apart through the line-compare interrupt while the palettes darken;
// the per-map palette cycle and tile strip; the area exit; and the dialogue window's split.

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

}  // namespace tamrok::game
