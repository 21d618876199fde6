// Registry rows of the field menu's progress tab (bank 0x34). Rows are TAMROK_ROUTINE(name,
// address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/progress_tab/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34. The monster history returns itself, and only while CS is still 0x4000.
std::span<const Routine> progress_tab_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_monster_history_menu, 0x348765, 0, 1, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
