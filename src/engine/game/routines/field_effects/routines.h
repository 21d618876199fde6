#pragma once

// Field screen transitions, bank 0x35: the split wipe and the split fade, which drift four sets
// of screen lines apart through the line-compare interrupt while the palettes darken.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Split transitions (split_transitions.cpp) ---
// Each returns false when a bank-0x34 body left CS elsewhere (the routine then ends at once).
bool animate_field_split_wipe_core(Machine& m);  // 40 frames
void animate_field_split_wipe(Machine& m);
bool animate_field_split_fade_core(Machine& m);  // 24 frames
void animate_field_split_fade(Machine& m);

}  // namespace tamrok::game
