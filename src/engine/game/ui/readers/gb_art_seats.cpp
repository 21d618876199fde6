/*
 * Both lookups report failure for any id and leave their output arguments unchanged.
 */
#include "game/ui/readers/gb_art_seats.h"

namespace tamrok::game::GfxSwap {

bool type_sprite_tiles(int, std::array<std::uint8_t, 128>&) {
  return false;
}

bool monster_picture_tiles(int, std::vector<std::uint8_t>&, int&, int&) {
  return false;
}

}  // namespace tamrok::game::GfxSwap
