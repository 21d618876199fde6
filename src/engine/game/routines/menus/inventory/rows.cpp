// Registry rows of the field menu's inventory tab (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> inventory_shared() {
  // Each row ties an address of bank 0x34 to the handler that stands for it, so 0x3429A7 is offset
  // 0x29A7 and runs draw_item_targets. The handlers listed are the forms without the _core suffix:
  // they finish with a near return, which is why that column is 1 throughout, while C++ callers
  // use the cores and leave the emulated stack alone. A core must not be entered here, as it would
  // never return to the emulated caller. The rows stand in ascending address order; keep a new one
  // in its place.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(draw_direction_choice_cursor, 0x3422C2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_direction_choices, 0x3422F1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_direction_choice_icon, 0x342361, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(refill_inventory_item, 0x342524, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_tower_destination, 0x342652, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_tower_destination_number, 0x342698, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_error_tiles, 0x342878, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_item_records, 0x3428C2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(erase_item_record, 0x3428D9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_refill_target_cursor, 0x342941, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_target_cursor, 0x342978, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_targets, 0x3429A7, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_target_summary, 0x342A50, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_inventory_screen, 0x342B08, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_inventory_items, 0x342BFC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_key_items, 0x342C8A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_refill_cursor, 0x343688, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_action_cursor, 0x3436E2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_selection_cursor, 0x34456C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_menu_selection_description, 0x348262, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(ignore_menu_item_description, 0x348284, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_inventory_item_description, 0x348295, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_item_description, 0x348328, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_usable_equipment_description, 0x3483CA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_inventory_command_description, 0x348487, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(classify_item_entry, 0x3484BF, 1, 1, 0, 0, 0),
  };
  // The span only points at the array, so kRows has to be static: an ordinary local would be gone
  // once this returns.
  return kRows;
}

}  // namespace tamrok::game::rows
