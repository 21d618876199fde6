#pragma once

// The player's sprite on the field, bank 0x35: the graphics set and palette chosen by the
// travel mode or the first member's type, the current pose copied each frame into the tile
// buffer the display is not showing, the four sprite entries with the field sprite marks, and
// the frame's close: the sprite table sent, the walk cycle and the people's frame advanced.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// Palette row `row` of sprite set `set` (16 colours) into target palette `palette`; clears DF.
void copy_sprite_palette_core(Machine& m, std::uint16_t set, std::uint16_t row,
                              std::uint16_t palette);

void initialize_player_sprite_core(Machine& m);
void initialize_player_sprite(Machine& m);
void draw_player_sprite_core(Machine& m);
void draw_player_sprite(Machine& m);
void advance_player_animation_timers_core(Machine& m);  // AX 0x0200 | the people's countdown
void advance_player_animation_timers(Machine& m);

}  // namespace tamrok::game
