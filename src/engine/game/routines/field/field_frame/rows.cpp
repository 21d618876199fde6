// Registry rows of the field's main loop and frame (bank 0x35). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_frame_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(wait_field_frames, 0x35059D, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(update_field_frame, 0x3505A6, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(upload_field_display, 0x3505E1, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(update_map_display_effect, 0x3593B0, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(update_map_frame_effect, 0x35A2D4, 1, 1, 1, 0, 0),
  };
  return kRows;
}

// kSystem: row 5, entered from the game's main routine.
std::span<const Routine> field_frame_system() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(game_main, 0x350564, 1, 0, 1, 0, 1),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
