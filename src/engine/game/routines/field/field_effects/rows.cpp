// Registry rows of the field's screen transitions (bank 0x35). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_effects/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_effects_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(initialize_field_dialogue_overlay, 0x3500AB, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_split_wipe, 0x351197, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(animate_field_split_fade, 0x351271, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(travel_area_exit, 0x358391, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_map_tile_strip, 0x35957E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_map_palette_cycle, 0x35A686, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
