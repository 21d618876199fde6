// Registry rows of the field actions (bank 0x35). Rows are TAMROK_ROUTINE(name, address, marked,
// near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_actions/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_actions_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(process_player_cell, 0x35098B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(process_field_action, 0x350AC3, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(interact_with_facing_cell, 0x350AEE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(try_open_field_menu, 0x350B64, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_event, 0x3580FA, 1, 0, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
