// Registry rows of the spell, ability and status animations of battle (bank 0x37).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank37.
std::span<const Routine> spell_effects_bank37() {
  return {};
}

}  // namespace tamrok::game::rows
