// Registry rows of the key items and the floor warp (bank 0x35). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/key_items/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> key_items_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(choose_tower_destination, 0x35B900, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_first_tower_key, 0x35B9B9, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_second_tower_key, 0x35B9CC, 0, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_third_tower_key, 0x35B9DE, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(install_tower_key, 0x35B9F1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(use_first_progression_item, 0x35BA8E, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_second_progression_item, 0x35BA93, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(combine_progression_items, 0x35BA98, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(use_special_progression_item, 0x35BAFD, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(animate_destination_warp, 0x35BB52, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_destination_travel_item, 0x35BDEF, 1, 0, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
