// Registry rows of the options screen, its sub-menus and setters (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/options_screen/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> options_screen_bank34() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(disable_dash, 0x346CC7, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(dash_while_button_held, 0x346D79, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(dash_while_button_released, 0x346D8D, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(disable_auto_target, 0x346E56, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(enable_auto_target, 0x346E5E, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(disable_monster_preview, 0x346F1C, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(enable_monster_preview, 0x346F24, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(reset_dialogue_order_with_sound, 0x347138, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(reset_dialogue_party_order, 0x347722, 1, 0, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
