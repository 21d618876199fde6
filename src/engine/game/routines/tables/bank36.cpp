// kBank36: bank 0x36, the battle engine and battle messages.

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (0x360062-0x36D079):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kBank36[] = {...};
constexpr std::span<const Routine> kBank36{};

}  // namespace

const Routine* routines_bank36(std::size_t* count) {
  *count = std::size(kBank36);
  return std::data(kBank36);
}

}  // namespace tamrok::game
