// Registry rows of the field menu (bank 0x34). Rows are TAMROK_ROUTINE(name, address, marked,
// near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> field_menu_bank34() {
  // Ties each native of the field menu to its cartridge address, in ascending order, with five
  // positional flags after the address. The tab wrappers carry near_return = 1 because they finish
  // with a near return themselves, while open_party_menu is the one row with 0 there.
  // restore_field_menu_display alone has on_fiber = 0. A native whose way of returning or waiting
  // changes needs its flags changed with it.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(fade_menu_palettes, 0x341125, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(open_party_menu, 0x34133A, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(select_party_menu_category, 0x34198B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_inventory_tab, 0x341FB7, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_direction_destination, 0x3421E3, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(accept_direction_choice, 0x34229A, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_equipment_tab, 0x342D43, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_transfer_tab, 0x343BA7, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_formation_tab, 0x344AB1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_progress_tab, 0x345139, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_save_tab, 0x345FFD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_options_tab, 0x346B29, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_field_menu_assignment, 0x347079, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(apply_selected_item_effect, 0x3485B8, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(restore_field_menu_display, 0x3491E1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(wait_menu_error_message, 0x349545, 1, 1, 1, 0, 0),
  };
  // The array is static, so the returned span stays valid after the function ends.
  return kRows;
}

}  // namespace tamrok::game::rows
