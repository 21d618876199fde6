// Registry rows of the field state reset, overlay clearing and line distortion (bank 0x35).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_state/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_state_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(reset_field_state, 0x350032, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_field_overlay, 0x35013B, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_field_word_buffer, 0x3503E9, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(backup_field_display, 0x35048F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_field_interaction, 0x354530, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(clear_field_event, 0x3580E3, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(build_field_distortion, 0x35BC21, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
