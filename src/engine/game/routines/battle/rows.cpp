// Registry rows of the battle engine (bank 0x36) and its action handlers.
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank36.
std::span<const Routine> battle_bank36() {
  return {};
}

// kBank36x: the action handlers.
std::span<const Routine> battle_bank36x() {
  return {};
}

}  // namespace tamrok::game::rows
