// kBank3C: bank 0x3C, the opening, title, story-scene commands and ending.

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (0x3C0000-0x3C4ECA):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kBank3C[] = {...};
constexpr std::span<const Routine> kBank3C{};

}  // namespace

const Routine* routines_bank3c(std::size_t* count) {
  *count = std::size(kBank3C);
  return std::data(kBank3C);
}

}  // namespace tamrok::game
