// kBank34: bank 0x34, the field menu and its tabs, and the town, creation, save and option menus.

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (0x340200-0x34CB98):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kBank34[] = {...};
constexpr std::span<const Routine> kBank34{};

}  // namespace

const Routine* routines_bank34(std::size_t* count) {
  *count = std::size(kBank34);
  return std::data(kBank34);
}

}  // namespace tamrok::game
