// Registry rows of the battle engine (bank 0x36) and its action handlers.
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/battle/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank36.
std::span<const Routine> battle_bank36() {
  // The rows stand in rising address order, from 0x360062 up to 0x36C35C, and keeping that order
  // makes a duplicate or a misplaced row easy to spot. The top byte of each address is the bank,
  // so run_battle lies at 0x0062 inside bank 0x36. The flags differ from routine to routine and
  // must not be copied blindly: near_return is 0 for run_battle and test_drain_hit_by_agility and
  // 1 for the other rows, while on_fiber is 1 for each show_ row but 0 for rows such as
  // battle_order_shuffle. No row here sets interrupt or no_return.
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
      TAMROK_ROUTINE(test_drain_hit_by_agility, 0x364107, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(check_target_knocked_out, 0x364DCE, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(remove_defeated_enemy_group, 0x364E40, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(read_target_element_resistances, 0x364FBE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(add_random_and_stat_damage_bonus, 0x366700, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(add_random_damage_bonus, 0x366712, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(reduce_damage_by_defense_and_guard, 0x36671E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(halve_damage_for_effect_resistance, 0x366754, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(reduce_signed_damage_for_guard, 0x36675F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(test_target_actor_effect_mask, 0x366779, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(read_attacker_effective_strength, 0x366793, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(roll_base_effect_damage, 0x3667AB, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(apply_base_effect_damage, 0x3667CA, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(read_target_effective_defense, 0x3667E6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(read_effective_battle_agilities, 0x3667FE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(roll_effect_power_and_spread, 0x366829, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(prepare_reflected_battle_effect, 0x366854, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(compute_agility_hit_threshold, 0x3668FF, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(check_battle_effect_immunity, 0x366923, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(read_target_defense_and_effect_power, 0x366955, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(compute_magic_consumption_damage, 0x366973, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(resolve_physical_attack, 0x366E36, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(resolve_drain_hit, 0x366F2A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(resolve_counterattack, 0x366F80, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(resolve_status_hit, 0x366FFD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(resolve_fixed_damage_hit, 0x367129, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(announce_battle_action, 0x369E80, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_element_resistance_message, 0x369FBD, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_weapon_shattered_message, 0x36A18B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_no_damage_message, 0x36A399, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_dismembered_message, 0x36A6CC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_description_message, 0x36A907, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_confused_message, 0x36A9F1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_party_wiped_out_message, 0x36AA95, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_party_victory_message, 0x36AADC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_party_escaped_message, 0x36AB1B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_cannot_escape_message, 0x36AB9C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_critical_hit_message, 0x36ACBF, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(announce_battle_defense, 0x36ACEB, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_barrier_formed_message, 0x36AD72, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_counter_stance_message, 0x36AF72, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_strength_decreased_message, 0x36B869, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_agility_decreased_message, 0x36B902, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_magic_or_defense_decreased_message, 0x36B99B, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_magic_reflected_or_game_over_message, 0x36BBF9, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_max_hp_growth_message, 0x36BD14, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_b_growth_message, 0x36BDB4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_e_growth_message, 0x36BE54, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_d_growth_message, 0x36BEF4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_stat_c_growth_message, 0x36BF94, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_gained_message, 0x36C034, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_replaced_message, 0x36C0CF, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_uses_up_message, 0x36C1AD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_ability_uses_down_message, 0x36C24C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_multi_hit_count_message, 0x36C35C, 1, 1, 1, 0, 0),
  };
  // The array converts to a span that carries its own length, so a row can be added or removed
  // without changing a count in this function. The span only points at the rows and copies
  // nothing. It stays valid after the return because kRows is static; as a plain local the array
  // would end with the call and the caller would read dead stack memory. Since the rows are
  // constexpr they exist before any start-up code runs, so another file's initialiser may call
  // this function too.
  return kRows;
}

// kBank36x: the action handlers.
std::span<const Routine> battle_bank36x() {
  // The addresses rise within this table, but their range, 0x3669E6 to 0x368F5E, lies inside that
  // of the first table. The rows from 0x366E36 to 0x367129 over there fall between
  // execute_strength_weapon_action at 0x366C28 and execute_element_slayer_weapon_action at
  // 0x3671BE here. Joining the two spans end to end therefore does not give a list sorted by
  // address. Every handler in this table carries the same flags: marked, near return and on a
  // fiber are 1, interrupt and no return are 0.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(try_cure_status_40, 0x3669E6, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(try_cure_status_80, 0x366A40, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_defend_action, 0x366A9A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_barrier_action, 0x366B4A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_counter_stance_action, 0x366C12, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_strength_weapon_action, 0x366C28, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_element_slayer_weapon_action, 0x3671BE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_species_slayer_weapon_action, 0x367319, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_agility_weapon_action, 0x3676FC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_strength_technique_action, 0x367851, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_shattering_weapon_action, 0x367929, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_revenge_weapon_action, 0x3679AE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_strength_ignoring_defense_action, 0x367A55, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_chainsaw_action, 0x367ADB, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_magic_weapon_action, 0x3689DC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_multi_hit_action, 0x368B6D, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_physical_status_action, 0x368D23, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(execute_stat_reduction_action, 0x368F5E, 1, 1, 1, 0, 0),
  };
  // The lifetime rule of battle_bank36 holds here as well: the span is a view of static rows, and
  // each call hands out the same memory. Each function has its own local kRows, so the shared name
  // does not clash and the two spans cover separate arrays. No address stands in both tables, and
  // a new routine should likewise get one row in one of them.
  return kRows;
}

}  // namespace tamrok::game::rows
