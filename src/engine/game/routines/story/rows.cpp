// Registry rows of story scenes, opening, title and ending (bank 0x3C), the game's entry points and
// interrupt handlers, and the sound driver's entry points (bank 0x3D). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return); an empty part
// returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x3D.
std::span<const Routine> sound_shared() {
  return {};
}

// kBank3C.
std::span<const Routine> story_bank3c() {
  return {};
}

// kSystem.
std::span<const Routine> story_system() {
  return {};
}

}  // namespace tamrok::game::rows
