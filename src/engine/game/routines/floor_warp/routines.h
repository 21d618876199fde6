#pragma once

// The floor warp, bank 0x35: the party moved to a tower floor from the floor arrival table, shown
// as a widening wave over the field while the palettes fade to black. The caller rebuilds the
// field afterwards.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Floor warp (floor_warp.cpp) ---
void animate_destination_warp_core(Machine& m);  // RAM 0xD84B the floor 1-23; registers kept
void animate_destination_warp(Machine& m);

}  // namespace tamrok::game
