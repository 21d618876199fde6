// Registry rows of the town, creation, save and option menus (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> town_bank34() {
  return {};
}

}  // namespace tamrok::game::rows
