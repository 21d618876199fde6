// Registry rows of the item use selectors (bank 0x34). Rows are TAMROK_ROUTINE(name, address,
// marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/item_use/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> item_use_bank34() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(select_inventory_refill, 0x34248A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_inventory_destination, 0x342576, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(use_inventory_destination, 0x34263B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_inventory_item_target, 0x3426B9, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(use_inventory_item_on_actor, 0x342761, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_equipment_refill, 0x343286, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_equipment_destination, 0x3433FF, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(use_equipment_destination, 0x3434C4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_equipment_item_target, 0x3434E7, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(use_equipment_item_on_actor, 0x343586, 0, 1, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
