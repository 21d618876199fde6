// Registry rows of map loading and the field's display set-up (bank 0x35). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_loading/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_loading_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(initialize_field_controls, 0x350000, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(fade_field_actors_to_target, 0x350328, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(fade_field_to_target, 0x350387, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(fade_palettes_16, 0x3503BE, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(initialize_field_display, 0x3503FE, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(restore_field_after_menu, 0x3504AF, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(load_field_map, 0x351334, 1, 0, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
