// Registry rows of the battle engine (bank 0x36) and its action handlers.
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/battle/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank36.
std::span<const Routine> battle_bank36() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(resolve_action_target, 0x360B2E, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(execute_battle_action, 0x360C1C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(choose_enemy_actions, 0x360DE5, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(resolve_ai_action_fallback, 0x360F17, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(count_action_order_alive, 0x361049, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(choose_special_actor_action, 0x361089, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(battle_order_shuffle, 0x36110F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(priority_bubble_pass, 0x36115C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_priority_less_than, 0x36403B, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_actor_and_target, 0x3640A7, 1, 1, 0, 0, 0),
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
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(try_cure_status_40, 0x3669E6, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(try_cure_status_80, 0x366A40, 1, 1, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
