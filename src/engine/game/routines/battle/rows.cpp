// Registry rows of the battle engine (bank 0x36) and its action handlers.
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/battle/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank36.
std::span<const Routine> battle_bank36() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_battle, 0x360062, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(battle_input_step, 0x360186, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_battle_round, 0x3604DA, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_battle_round, 0x3605CF, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_order_entry, 0x360615, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(resolve_action_target, 0x360B2E, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(execute_battle_action, 0x360C1C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(clear_or_flag_actor_records, 0x360CB7, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(apply_status_10_effect, 0x360CE2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(choose_enemy_actions, 0x360DE5, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(resolve_ai_action_fallback, 0x360F17, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(count_action_order_alive, 0x361049, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(choose_special_actor_action, 0x361089, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(battle_order_shuffle, 0x36110F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(priority_bubble_pass, 0x36115C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_battle_reward_total, 0x3638A6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(add_battle_reward_to_money, 0x3638F5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(add_battle_reward_to_total, 0x36392C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(award_battle_gold, 0x363963, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(random_ability_index, 0x3639D2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(grow_mutants_after_battle, 0x363B61, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(battle_priority_less_than, 0x36403B, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_actor_and_target, 0x3640A7, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(check_target_knocked_out, 0x364DCE, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(remove_defeated_enemy_group, 0x364E40, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(announce_battle_action, 0x369E80, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_description_message, 0x36A907, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_confused_message, 0x36A9F1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_party_wiped_out_message, 0x36AA95, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_party_victory_message, 0x36AADC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_party_escaped_message, 0x36AB1B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_cannot_escape_message, 0x36AB9C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_max_hp_growth_message, 0x36BD14, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_b_growth_message, 0x36BDB4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_e_growth_message, 0x36BE54, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_d_growth_message, 0x36BEF4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_c_growth_message, 0x36BF94, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_gained_message, 0x36C034, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_replaced_message, 0x36C0CF, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_uses_up_message, 0x36C1AD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_uses_down_message, 0x36C24C, 1, 1, 1, 0, 0),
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
