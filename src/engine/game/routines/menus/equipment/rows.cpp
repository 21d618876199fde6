// Registry rows of the field menu's equipment tab (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> equipment_shared() {
  // Rows run in ascending address order and name the outer routines, not their _core forms.
  // near_return is 1 throughout because the outer forms end with computed::near_return, as those
  // in transfer.cpp show; a routine that returned another way would need a different flag here.
  // marked is 0 for three rows: prepare_equipment_transfer, validate_key_item_transfer and
  // replace_equipment_stats. These are the transfer rules that answer through the carry flag, so
  // keep the flags of each row with its routine when rows are moved or added.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(draw_equipment_review_screen, 0x343749, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_review_member, 0x343822, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_left_marker, 0x343A93, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_right_marker, 0x343AB1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_refill_inventory, 0x343ACF, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_refill_instructions, 0x343B1F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_tower_instructions, 0x343B32, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_next_equipment_member, 0x343B45, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_previous_equipment_member, 0x343B76, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(prepare_equipment_transfer, 0x3442D3, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(validate_key_item_transfer, 0x3442F7, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_equipment_records, 0x344371, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(replace_equipment_stats, 0x34437E, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(equipment_slot_bounds, 0x3445E2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_edit_screen, 0x344633, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_next_party_member, 0x344706, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_previous_party_member, 0x34472F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_edit_member, 0x344758, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_inventory, 0x3449AF, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_inventory_rows, 0x344A06, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_member_equipment_rows, 0x344A1E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(clear_equipment_left_marker, 0x344A62, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(clear_equipment_right_marker, 0x344A74, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_equipment_inventory_arrow, 0x344A86, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(clear_equipment_inventory_arrow, 0x344A9F, 1, 1, 0, 0, 0),
  };
  // The span holds only a pointer and a length. It stays valid after the return because kRows is
  // static; a plain local array would leave it dangling.
  return kRows;
}

}  // namespace tamrok::game::rows
