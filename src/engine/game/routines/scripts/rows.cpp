// Registry rows of field scripts, events and the field's tile and palette animation (bank 0x35).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> scripts_bank35() {
  return {};
}

}  // namespace tamrok::game::rows
