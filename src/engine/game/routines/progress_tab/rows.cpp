// Registry rows of the field menu's progress tab (bank 0x34). Rows are TAMROK_ROUTINE(name,
// address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/progress_tab/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34. The screens return themselves, and only while CS is still 0x4000.
std::span<const Routine> progress_tab_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_growth_review_menu, 0x3453D3, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(select_next_creation_type, 0x3454A2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_previous_creation_type, 0x3454CA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(creation_type_index, 0x345C82, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_monster_history_menu, 0x348765, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(browse_bestiary_list, 0x34889B, 1, 1, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
