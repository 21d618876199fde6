// Registry rows of the equipment transfer panel (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/equipment_transfer/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> equipment_transfer_bank34() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_equipment_transfer_menu, 0x343CBE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_equipment_transfer_destination, 0x343EC3, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(apply_equipment_transfer_choice, 0x3440C4, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(auto_transfer_equipment_item, 0x34417B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(wait_equipment_transfer_error, 0x3442A8, 1, 1, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
