// Registry rows of the battle engine (bank 0x36) and its action handlers.
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/battle/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank36.
std::span<const Routine> battle_bank36() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(check_target_knocked_out, 0x364DCE, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(remove_defeated_enemy_group, 0x364E40, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(announce_battle_action, 0x369E80, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_description_message, 0x36A907, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_confused_message, 0x36A9F1, 1, 1, 1, 0, 0),
  };
  return kRows;
}

// kBank36x: the action handlers.
std::span<const Routine> battle_bank36x() {
  return {};
}

}  // namespace tamrok::game::rows
