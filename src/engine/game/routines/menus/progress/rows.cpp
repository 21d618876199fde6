// Registry rows of the event flags, packed progress counters and progress histories (bank
// 0x34). Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt,
// no_return).

#include "game/routines/menus/progress/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> progress_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(clear_event_flags, 0x345E5A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_progress_histories, 0x345E78, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_progress_history, 0x345E8D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(append_progress_history, 0x345EB7, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(set_event_flag, 0x345EF9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_member_progress, 0x345F89, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(read_menu_progress_nibble, 0x3484FD, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
