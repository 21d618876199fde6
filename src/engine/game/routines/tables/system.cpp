// kSystem: the entry points: main (0x340EE0), game_main (0x350564), reset (0x3FC000), reset_vector
// (0x3FFFF0), boot_color_check (0x3FC7B0), irq_vblank (0x34114E) and the ten raster-interrupt
// handlers.

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (0x340EE0-0x3FFFF0):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kSystem[] = {...};
constexpr std::span<const Routine> kSystem{};

}  // namespace

const Routine* routines_system(std::size_t* count) {
  *count = std::size(kSystem);
  return std::data(kSystem);
}

}  // namespace tamrok::game
