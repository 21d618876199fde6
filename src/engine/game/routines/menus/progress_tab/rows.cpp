// Registry rows of the field menu's progress tab (bank 0x34). Rows are TAMROK_ROUTINE(name,
// address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34. The screens return themselves, and only while CS is still 0x4000.
std::span<const Routine> progress_tab_shared() {
  // Binds cartridge addresses in bank 0x34 to the native entries, in ascending address order. The
  // rows name the wrappers rather than the `_core` bodies: a core leaves the near return undone,
  // so other natives can call it directly. An address holds the bank above a 16-bit offset, so
  // 0x348765 is offset 0x8765, the one the history handler calls when texts are missing; the two
  // must stay equal, as must 0x345661 and the growth review's fallback call. The growth review and
  // the monster history have on_fiber set and loop on keypad reads until a key ends them.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_creation_unlock_browser, 0x34527B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_growth_review_menu, 0x3453D3, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_next_creation_type, 0x3454A2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_previous_creation_type, 0x3454CA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_grid_cursor, 0x345515, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_race_selection_screen, 0x345577, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_creation_type_detail_screen, 0x345661, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_item_description, 0x34591C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_unlock_preview, 0x345970, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_selected_preview, 0x3459C3, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_type_alternate_icon, 0x345B3C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_type_walking_icon, 0x345B68, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_large_graphic, 0x345B8E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(creation_icon_position, 0x345C24, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(creation_palette_source, 0x345C4B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(creation_type_index, 0x345C82, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_races, 0x345CA5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_race_row, 0x345CFD, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_race_label, 0x345D22, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_creation_race_sprite, 0x345D3E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_unlocked_creation_icon, 0x345E05, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_monster_history_menu, 0x348765, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(browse_bestiary_list, 0x34889B, 1, 1, 1, 0, 0),
  };
  // The span only points at the rows, so the table has to be static: an automatic array would be
  // gone once this function returns.
  return kRows;
}

}  // namespace tamrok::game::rows
