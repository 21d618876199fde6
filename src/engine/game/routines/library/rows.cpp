// Registry rows of the system library (bank 0x34: frame waits, keypad, random numbers, tiles,
// palettes, screen fills, save blocks, event flags) and the field menu with its tabs (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> library_shared() {
  return {};
}

// kBank34: the field menu and its tabs.
std::span<const Routine> library_bank34() {
  return {};
}

}  // namespace tamrok::game::rows
