// Registry rows of the options screen, its sub-menus and setters (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/tables/table_parts.h"
#include "game/routines/town/options_screen/routines.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> options_screen_bank34() {
  // Rows name the wrappers, not the `_core` functions, because only the wrappers perform the
  // return to the calling code. The near_return column matches how each wrapper ends: it is 0 only
  // for `reset_dialogue_party_order`, which finishes with `computed::far_return`. on_fiber is 1
  // only for the `run_` menus. An address holds the bank above a 16-bit offset, so 0x347223 is
  // offset 0x7223 of bank 0x34. The rows stand in ascending address order.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_dash_setting_menu, 0x346C1A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(disable_dash, 0x346CC7, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_dash_button_mode_menu, 0x346CCF, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(dash_while_button_held, 0x346D79, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(dash_while_button_released, 0x346D8D, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_auto_target_setting_menu, 0x346DA7, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(disable_auto_target, 0x346E56, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(enable_auto_target, 0x346E5E, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_monster_preview_setting_menu, 0x346E6C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(disable_monster_preview, 0x346F1C, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(enable_monster_preview, 0x346F24, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_dialogue_speed_menu, 0x346F32, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_dialogue_party_order_menu, 0x346FDD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(reset_dialogue_order_with_sound, 0x347138, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_options_primary_cursor, 0x347223, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_options_secondary_cursor, 0x347242, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_options_screen, 0x34728D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_option_values, 0x34737C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_option_label, 0x3473F0, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_abbreviated_option_panel, 0x347401, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_full_option_panel, 0x34746C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_centered_option_panel, 0x3474E1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_dialogue_speed_panel, 0x347581, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_dialogue_party_order_panel, 0x3475ED, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_dialogue_member_name, 0x34769F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_dialogue_member_list, 0x3476C7, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(reset_dialogue_party_order, 0x347722, 1, 0, 0, 0, 0),
  };
  // The span only points at the rows and owns nothing, so `kRows` has to be static: a plain local
  // array would be gone once the function returned. The length comes from the array's type, so an
  // added row needs no separate count.
  return kRows;
}

}  // namespace tamrok::game::rows
