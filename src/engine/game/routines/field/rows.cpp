// Registry rows of field maps, movement and the field's main loop (bank 0x35), with the shared
// sprite, bit-stream and map-cell readers and NPC movement. Rows are TAMROK_ROUTINE(name, address,
// marked, near_return, on_fiber, interrupt, no_return); an empty part returns no rows (see
// tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x35.
std::span<const Routine> field_shared() {
  return {};
}

// kBank35.
std::span<const Routine> field_bank35() {
  return {};
}

}  // namespace tamrok::game::rows
