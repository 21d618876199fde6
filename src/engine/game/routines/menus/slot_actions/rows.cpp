// Registry rows of the inventory tab's slot actions (bank 0x34). Rows are TAMROK_ROUTINE(name,
// address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/slot_actions/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> slot_actions_bank34() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(select_class_action, 0x3420E7, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(apply_inventory_slot_choice, 0x342383, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_inventory_item_action, 0x3423FD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(wait_unusable_item_message, 0x34281F, 1, 0, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
