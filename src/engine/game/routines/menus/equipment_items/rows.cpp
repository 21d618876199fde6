// Registry rows of the equipment item menu (bank 0x34). Rows are TAMROK_ROUTINE(name, address,
// marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/equipment_items/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> equipment_items_bank34() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_equipment_item_menu, 0x342E5B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_equipment_item_action, 0x343024, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(accept_equipment_item_action, 0x343126, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_equipment_item_action, 0x3431E2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(refill_selected_equipment_item, 0x34333A, 1, 1, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
