// Registry rows of the field menu's equipment tab (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/equipment/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> equipment_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(prepare_equipment_transfer, 0x3442D3, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(validate_key_item_transfer, 0x3442F7, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_equipment_records, 0x344371, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(replace_equipment_stats, 0x34437E, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(equipment_slot_bounds, 0x3445E2, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
