// Registry rows of the encounters and the battle entry (bank 0x35). Rows are TAMROK_ROUTINE(name,
// address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/encounters/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> encounters_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(roll_field_encounter, 0x350BA3, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(enter_field_battle, 0x3510A4, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(animate_battle_entry, 0x3510C6, 1, 0, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
