// kRoutines: the shared system routines: frame waits, keypad, random numbers, tile, palette and
// screen-fill routines, save blocks and event flags (bank 0x34), the player sprite, bit-stream and
// map-cell readers and NPC movement (bank 0x35), and the sound driver's entry points (bank 0x3D).

#include <iterator>

#include "game/routines/registry.h"

namespace tamrok::game {

namespace {

// One row per translated routine, in ROM address order (banks 0x34, 0x35 and 0x3D):
//   {"name", address, 0, name, marked, near_return, on_fiber, interrupt, no_return},
// The table starts empty; when its first row lands, make it an array:
//   constexpr Routine kRoutines[] = {...};
constexpr std::span<const Routine> kRoutines{};

}  // namespace

const Routine* routines_shared(std::size_t* count) {
  *count = std::size(kRoutines);
  return std::data(kRoutines);
}

}  // namespace tamrok::game
