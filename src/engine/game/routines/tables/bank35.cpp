// kBank35: bank 0x35, field maps, movement, scripts, events and field animations.

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (0x350000-0x35C05F):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kBank35[] = {...};
constexpr std::span<const Routine> kBank35{};

}  // namespace

const Routine* routines_bank35(std::size_t* count) {
  *count = std::size(kBank35);
  return std::data(kBank35);
}

}  // namespace tamrok::game
