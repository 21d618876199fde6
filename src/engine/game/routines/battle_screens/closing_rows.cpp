// Registry rows of the battle's end bookkeeping, the transformation menu after a victory and the
// game's debug menus before a battle (bank 0x36).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/battle_screens/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank36: the end test and the tally, which the rounds call.
std::span<const Routine> battle_close_bank36() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(mark_battle_end_flags, 0x360ABC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(tally_enemy_type_counts, 0x360D6D, 1, 1, 0, 0, 0),
  };
  return kRows;
}

// kBank36x: the party sort and the menus.
std::span<const Routine> battle_close_bank36x() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(sort_party_after_battle, 0x363F20, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_meat_reward, 0x364134, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_transformation_menu_state, 0x36419F, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_transformation_menu, 0x364610, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(toggle_meat_menu_cursor, 0x364A06, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(build_name_string, 0x36517E, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_debug_extended_menu, 0x365865, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_debug_settings_menu, 0x36598A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(run_debug_configuration_menu, 0x365A3D, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_debug_settings_cursor, 0x365C25, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_debug_list_cursor, 0x365C64, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_debug_encounter_values, 0x365CA1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_debug_configuration_values, 0x365D32, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(upload_debug_menu_frame, 0x365F5C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_debug_party_status_menu, 0x365F74, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(show_transformation_item_prompt, 0x36ABBD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_transformation_result_message, 0x36AC12, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(restore_saved_registers, 0x36C4D7, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
