// Registry rows of the system library's selection cursors (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> cursors_shared() {
  // The returned span points straight into this array, so the array needs static storage; a plain
  // local would be gone once the function returned. near_return is 1 in each row because these
  // wrappers finish with computed::near_return, unlike the floor warp, which ends in far_return
  // and has 0 there. The rows stand in ascending ROM address order.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(draw_race_select_cursor, 0x341A80, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_class_or_gender_cursor, 0x3428E4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_step_cursor, 0x34453B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_class_menu_cursor, 0x344F15, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_class_review_cursor, 0x3454F0, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_growth_review_cursor, 0x345546, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_class_select_cursor, 0x3461C1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_gender_select_cursor, 0x3461E0, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_field_menu_cursor, 0x347204, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_field_menu_label, 0x347261, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_bestiary_category_cursor, 0x34895D, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_bestiary_list_cursor, 0x348986, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_race_icon_cursor, 0x34AEB6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_class_gender_icon_cursor, 0x34B566, 1, 1, 0, 0, 0),
  };
  // The span takes its length from the array, so a new row needs no count changed.
  return kRows;
}

}  // namespace tamrok::game::rows
