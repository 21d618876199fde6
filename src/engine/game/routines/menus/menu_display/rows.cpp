// Registry rows of the system library's display hardware, fades and menu-screen restore (bank
// 0x34). Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt,
// no_return).

#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> menu_display_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(set_color_hardware_mode, 0x340200, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_hardware_palettes, 0x340227, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(copy_direct_palettes, 0x340240, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(step_selected_palettes_down_to_target, 0x340696, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(restore_menu_sprites, 0x341E5F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(restore_menu_palettes, 0x341E7A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(restore_menu_screen_one, 0x341E95, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(restore_menu_screen_two, 0x341EB0, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(prepare_field_menu_display, 0x3491A8, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
