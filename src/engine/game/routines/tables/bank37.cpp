// kBank37: bank 0x37, the battle effect animations.

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (0x370000-0x379BBD):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kBank37[] = {...};
constexpr std::span<const Routine> kBank37{};

}  // namespace

const Routine* routines_bank37(std::size_t* count) {
  *count = std::size(kBank37);
  return std::data(kBank37);
}

}  // namespace tamrok::game
