// kBank36x: bank 0x36, second table: battle action handlers, battle screens and the hidden debug
// menus.

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (0x361089-0x36D1AC):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kBank36x[] = {...};
constexpr std::span<const Routine> kBank36x{};

}  // namespace

const Routine* routines_bank36x(std::size_t* count) {
  *count = std::size(kBank36x);
  return std::data(kBank36x);
}

}  // namespace tamrok::game
