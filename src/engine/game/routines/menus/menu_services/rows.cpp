// Registry rows of the menus' shared cursors, dark text, register-keeping sound and wave-table
// reads (bank 0x34). Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber,
// interrupt, no_return).

#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> menu_services_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(draw_text_with_key_skip, 0x3409CE, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_alternate_music, 0x340BC2, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(lookup_wave_sample, 0x340BC9, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_text_n_dark, 0x347D3F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(show_secondary_menu_cursor, 0x3481E2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(show_refill_menu_cursor, 0x348206, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(hide_secondary_menu_cursor, 0x34822A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(hide_primary_menu_cursor, 0x348246, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_menu_sound_preserving_registers, 0x348526, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_race_stat, 0x34873C, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
