// Registry rows of the system library's game-state reset, story flags, flag-gated icons and
// sound effects (bank 0x34). Rows are TAMROK_ROUTINE(name, address, marked, near_return,
// on_fiber, interrupt, no_return).

#include "game/routines/menus/game_state/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> game_state_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(clear_game_state, 0x34106D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_flag_gated_icon, 0x345DB0, 1, 1, 0, 0, 0),
      // Unmarked: its result is in FLAGS.
      TAMROK_ROUTINE(test_event_flag, 0x345F29, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(trigger_sound_effect, 0x348518, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
