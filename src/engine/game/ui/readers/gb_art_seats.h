#pragma once

// Where the host screens ask the Game Boy graphics for a character sprite or a monster picture.
// The Game Boy art of these pictures is not built yet: both seats answer false and leave their
// outputs untouched, which the readers and screens treat as "no Game Boy picture".

#include <array>
#include <cstdint>
#include <vector>

namespace tamrok::game::GfxSwap {

// The sprite of a character type as four 8×8 tiles of 4-bit pixels (32 bytes each, top-left,
// top-right, bottom-left, bottom-right).
bool type_sprite_tiles(int type, std::array<std::uint8_t, 128>& tiles);
// A monster's picture as 4-bit tiles (32 bytes each, cells row by row) and its size in tiles.
bool monster_picture_tiles(int id, std::vector<std::uint8_t>& tiles, int& w, int& h);

}  // namespace tamrok::game::GfxSwap
