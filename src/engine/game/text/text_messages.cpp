// The battle message table: one row per message the battle routines assemble from parts.

#include "game/text/text_messages.h"

#include <unordered_map>
#include <utility>

namespace tamrok::game {

// clang-format off
const std::array<TextMessage, kTextMessageCount> kTextMessages = {{
    {"R:D60F+announce_battle_action_1+R:D64F+announce_battle_action_2+R:D62F+announce_battle_action_3+R:D66F+announce_battle_action_4+announce_battle_action_6", "announce_battle_action", "msg_announce_battle_action_group", 4},
    {"R:D60F+announce_battle_action_1+R:D64F+announce_battle_action_2+R:D62F+announce_battle_action_6", "announce_battle_action", "msg_announce_battle_action_target", 4},
    {"R:D60F+announce_battle_action_1+R:D64F+announce_battle_action_2+announce_battle_action_5+announce_battle_action_6", "announce_battle_action", "msg_announce_battle_action_all", 4},
    {"R:D60F+announce_battle_defense_1+R:D64F+announce_battle_defense_2", "announce_battle_defense", "msg_announce_battle_defense", 2},
    {"R:D60F+announce_innate_battle_attack_1+R:D64F+announce_innate_battle_attack_2", "announce_innate_battle_attack", "msg_announce_innate_battle_attack", 0},
    {"R:D60F+announce_used_battle_item_1+R:D64F+announce_used_battle_item_2", "announce_used_battle_item", "msg_announce_used_battle_item", 0},
    {"R:D62F+queue_item_count_footer_1+R:D66F+queue_item_count_footer_2+queue_item_count_footer_3+R:D66F+open_party_member_popup_1", "open_party_member_popup", "msg_open_party_member_popup_1", 0},
    {"R:D62F+queue_item_count_footer_4+R:D66F+open_party_member_popup_1", "open_party_member_popup", "msg_open_party_member_popup_2", 0},
    {"R:D60F+show_ability_gained_message_1+R:D64F+show_ability_gained_message_2+show_ability_gained_message_3", "show_ability_gained_message", "msg_ability_gained", 0},
    {"R:D60F+show_ability_replaced_message_1+R:D64F+show_ability_replaced_message_2+R:D64F+show_ability_replaced_message_3+show_ability_replaced_message_4", "show_ability_replaced_message", "msg_ability_replaced", 4},
    {"R:D60F+show_ability_uses_down_message_1+R:D64F+show_ability_uses_down_message_2+show_ability_uses_down_message_3", "show_ability_uses_down_message", "msg_ability_uses_down", 0},
    {"R:D60F+show_ability_uses_up_message_1+R:D64F+show_ability_uses_up_message_2+show_ability_uses_up_message_3", "show_ability_uses_up_message", "msg_ability_uses_up", 0},
    {"R:D60F+show_actor_amount_message_1+R:D66F+show_actor_amount_message_2", "show_actor_amount_message", "msg_actor_amount", 2},
    {"R:D60F+show_actor_asleep_message_1", "show_actor_asleep_message", "msg_actor_asleep", 0},
    {"R:D60F+show_actor_awakened_message_1", "show_actor_awakened_message", "msg_actor_awakened", 0},
    {"R:D60F+show_actor_confused_message_1", "show_actor_confused_message", "msg_actor_confused", 0},
    {"R:D60F+show_actor_duplicated_message_1+show_actor_duplicated_message_2", "show_actor_duplicated_message", "msg_actor_duplicated", 0},
    {"R:D60F+show_actor_fled_message_1", "show_actor_fled_message", "msg_actor_fled", 0},
    {"R:D60F+show_actor_hp_restored_message_1+show_actor_hp_restored_message_2+show_actor_hp_restored_message_3", "show_actor_hp_restored_message", "msg_actor_hp_restored", 0},
    {"R:D60F+show_actor_item_failed_message_1+R:D64F+show_actor_item_failed_message_2+show_actor_item_failed_message_3", "show_actor_item_failed_message", "msg_actor_item_failed", 4},
    {"R:D60F+show_actor_paralysis_ended_message_1", "show_actor_paralysis_ended_message", "msg_actor_paralysis_ended", 0},
    {"R:D60F+show_actor_paralyzed_message_1", "show_actor_paralyzed_message", "msg_actor_paralyzed", 0},
    {"R:D60F+show_actor_poison_ended_message_1+show_actor_poison_ended_message_2", "show_actor_poison_ended_message", "msg_actor_poison_ended", 0},
    {"R:D60F+show_actor_recovered_message_1+show_actor_recovered_message_2", "show_actor_recovered_message", "msg_actor_recovered", 2},
    {"R:D60F+show_actor_self_destructed_message_1", "show_actor_self_destructed_message", "msg_actor_self_destructed", 0},
    {"show_attack_missed_message_1", "show_attack_missed_message", "msg_attack_missed", 0},
    {"show_barrier_formed_message_1", "show_barrier_formed_message", "msg_barrier_formed", 0},
    {"R:D60F+show_battle_actor_failure_1", "show_battle_actor_failure", "msg_battle_actor_failure", 0},
    {"show_cannot_escape_message_1", "show_cannot_escape_message", "msg_cannot_escape", 0},
    {"R:D60F+show_counter_stance_message_1", "show_counter_stance_message", "msg_counter_stance", 0},
    {"show_critical_hit_message_1", "show_critical_hit_message", "msg_critical_hit", 0},
    {"R:D62F+show_damage_message_1+R:D66F+show_damage_message_2", "show_damage_message", "msg_damage", 0},
    {"R:D62F+queue_item_count_footer_1+R:D66F+queue_item_count_footer_2+queue_item_count_footer_3+R:D66F+show_drain_damage_to_target_message_2", "show_drain_damage_to_target_message", "msg_drain_damage_to_target_1", 0},
    {"R:D62F+queue_item_count_footer_4+R:D66F+show_drain_damage_to_target_message_2", "show_drain_damage_to_target_message", "msg_drain_damage_to_target_2", 0},
    {"R:D62F+show_drain_damage_to_target_message_1+R:D66F+show_drain_damage_to_target_message_2", "show_drain_damage_to_target_message", "msg_drain_damage_to_target_3", 0},
    {"R:D62F+show_element_resistance_message_1+R:D64F+show_element_resistance_message_2+show_element_resistance_message_3", "show_element_resistance_message", "msg_element_resistance", 4},
    {"show_enemies_eliminated_message_1", "show_enemies_eliminated_message", "msg_enemies_eliminated", 0},
    {"show_enemy_defeat_count_message_1+show_enemy_defeat_count_message_2", "show_enemy_defeat_count_message", "msg_enemy_defeat_count", 0},
    {"show_enemy_surprise_message_1", "show_enemy_surprise_message", "msg_enemy_surprise", 0},
    {"show_futile_self_destruct_message_1", "show_futile_self_destruct_message", "msg_futile_self_destruct", 0},
    {"R:DC9B+show_gold_reward_message_1", "show_gold_reward_message", "msg_gold_reward", 0},
    {"R:D66F+show_gold_stolen_message_1", "show_gold_stolen_message", "msg_gold_stolen", 0},
    {"R:D60F+show_gold_theft_result_message_1+R:D62F+show_gold_theft_result_message_2+show_gold_theft_result_message_3", "show_gold_theft_result_message", "msg_gold_theft_result", 4},
    {"show_group_damage_message_1+R:D66F+show_group_damage_message_2", "show_group_damage_message", "msg_group_damage", 0},
    {"R:D66F+show_hp_drained_message_1+show_hp_drained_message_2", "show_hp_drained_message", "msg_hp_drained", 0},
    {"R:D62F+show_magic_reflected_or_game_over_message_1+show_magic_reflected_or_game_over_message_2", "show_magic_reflected_or_game_over_message", "msg_magic_reflected_or_game_over", 2},
    {"R:D60F+show_max_hp_growth_message_1+show_max_hp_growth_message_2+show_max_hp_growth_message_3+R:D66F+show_max_hp_growth_message_4", "show_max_hp_growth_message", "msg_max_hp_growth", 0},
    {"R:D66F+show_multi_hit_count_message_1", "show_multi_hit_count_message", "msg_multi_hit_count", 0},
    {"R:D62F+queue_item_count_footer_1+R:D66F+queue_item_count_footer_2+queue_item_count_footer_3+show_no_damage_message_1", "show_no_damage_message", "msg_no_damage_1", 0},
    {"R:D62F+queue_item_count_footer_4+show_no_damage_message_1", "show_no_damage_message", "msg_no_damage_2", 0},
    {"show_no_effect_message_1", "show_no_effect_message", "msg_no_effect", 0},
    {"R:D60F+show_party_escaped_message_1", "show_party_escaped_message", "msg_party_escaped", 0},
    {"R:D60F+show_party_surprise_message_1", "show_party_surprise_message", "msg_party_surprise", 0},
    {"R:D60F+show_party_victory_message_1", "show_party_victory_message", "msg_party_victory", 0},
    {"R:D60F+show_party_wiped_out_message_1", "show_party_wiped_out_message", "msg_party_wiped_out", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_scripture_ineffective_message_1", "show_scripture_ineffective_message", "msg_scripture_ineffective_group", 5},
    {"R:D62F+append_target_group_suffix_3+show_scripture_ineffective_message_1", "show_scripture_ineffective_message", "msg_scripture_ineffective_single", 2},
    {"R:D60F+show_stat_b_growth_message_1+show_stat_b_growth_message_2+show_stat_b_growth_message_3+R:D66F+show_stat_b_growth_message_4", "show_stat_b_growth_message", "msg_stat_b_growth", 0},
    {"R:D60F+show_stat_c_growth_message_1+show_stat_c_growth_message_2+show_stat_c_growth_message_3+R:D66F+show_stat_c_growth_message_4", "show_stat_c_growth_message", "msg_stat_c_growth", 0},
    {"R:D60F+show_stat_d_growth_message_1+show_stat_d_growth_message_2+show_stat_d_growth_message_3+R:D66F+show_stat_d_growth_message_4", "show_stat_d_growth_message", "msg_stat_d_growth", 0},
    {"R:D60F+show_stat_e_growth_message_1+show_stat_e_growth_message_2+show_stat_e_growth_message_3+R:D66F+show_stat_e_growth_message_4", "show_stat_e_growth_message", "msg_stat_e_growth", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit0_message_1", "show_status_bit0_message", "msg_status_bit0_1", 0},
    {"R:D62F+append_target_group_suffix_3+show_status_bit0_message_1", "show_status_bit0_message", "msg_status_bit0_2", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit1_message_1", "show_status_bit1_message", "msg_status_bit1_group", 5},
    {"R:D62F+append_target_group_suffix_3+show_status_bit1_message_1", "show_status_bit1_message", "msg_status_bit1_single", 2},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit2_message_1", "show_status_bit2_message", "msg_status_bit2_1", 0},
    {"R:D62F+append_target_group_suffix_3+show_status_bit2_message_1", "show_status_bit2_message", "msg_status_bit2_2", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit3_message_1", "show_status_bit3_message", "msg_status_bit3_group", 5},
    {"R:D62F+append_target_group_suffix_3+show_status_bit3_message_1", "show_status_bit3_message", "msg_status_bit3_single", 2},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit4_message_1", "show_status_bit4_message", "msg_status_bit4_1", 0},
    {"R:D62F+append_target_group_suffix_3+show_status_bit4_message_1", "show_status_bit4_message", "msg_status_bit4_2", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit5_message_1", "show_status_bit5_message", "msg_status_bit5_1", 0},
    {"R:D62F+append_target_group_suffix_3+show_status_bit5_message_1", "show_status_bit5_message", "msg_status_bit5_2", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit6_message_1", "show_status_bit6_message", "msg_status_bit6_1", 0},
    {"R:D62F+append_target_group_suffix_3+show_status_bit6_message_1", "show_status_bit6_message", "msg_status_bit6_2", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_status_bit7_message_1", "show_status_bit7_message", "msg_status_bit7_1", 0},
    {"R:D62F+append_target_group_suffix_3+show_status_bit7_message_1", "show_status_bit7_message", "msg_status_bit7_2", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_target_agility_decreased_message_1+show_target_agility_decreased_message_2+R:D66F+show_target_agility_decreased_message_3", "show_target_agility_decreased_message", "msg_target_agility_decreased_group", 5},
    {"R:D62F+append_target_group_suffix_3+show_target_agility_decreased_message_1+show_target_agility_decreased_message_2+R:D66F+show_target_agility_decreased_message_3", "show_target_agility_decreased_message", "msg_target_agility_decreased_single", 2},
    {"show_target_attack_message_1+show_target_attack_message_2+R:D62F+show_target_attack_message_3+show_target_attack_message_4", "show_target_attack_message", "msg_target_attack", 4},
    {"R:D62F+show_target_awakened_message_1+show_target_awakened_message_2", "show_target_awakened_message", "msg_target_awakened", 0},
    {"R:D66F+show_target_consumed_message_1+show_target_consumed_message_2", "show_target_consumed_message", "msg_target_consumed", 0},
    {"R:D62F+show_target_curse_ended_message_1+show_target_curse_ended_message_2", "show_target_curse_ended_message", "msg_target_curse_ended", 0},
    {"R:D62F+show_target_defense_increased_message_1+show_target_defense_increased_message_2+show_target_defense_increased_message_3+R:D66F+show_target_defense_increased_message_4", "show_target_defense_increased_message", "msg_target_defense_increased", 0},
    {"R:D62F+show_target_description_message_1+show_target_description_message_2", "show_target_description_message", "msg_target_description", 2},
    {"R:D62F+show_target_died_message_1+show_target_died_message_2", "show_target_died_message", "msg_target_died", 0},
    {"R:D62F+show_target_dismembered_message_1", "show_target_dismembered_message", "msg_target_dismembered", 0},
    {"R:D62F+show_target_group_defeated_message_1", "show_target_group_defeated_message", "msg_target_group_defeated", 0},
    {"R:D62F+show_target_hp_recovery_message_1+R:D66F+show_target_hp_recovery_message_2+show_target_hp_recovery_message_3+show_target_hp_recovery_message_4", "show_target_hp_recovery_message", "msg_target_hp_recovery", 0},
    {"R:D62F+show_target_item_message_1+R:D64F+show_target_item_message_2", "show_target_item_message", "msg_target_item", 0},
    {"R:D62F+show_target_knocked_out_message_1", "show_target_knocked_out_message", "msg_target_knocked_out", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+L_36BA34_1+L_36BA34_2+R:D66F+show_target_magic_or_defense_decreased_message_3", "show_target_magic_or_defense_decreased_message", "msg_target_defense_decreased_group", 5},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_target_magic_or_defense_decreased_message_1+show_target_magic_or_defense_decreased_message_2+R:D66F+show_target_magic_or_defense_decreased_message_3", "show_target_magic_or_defense_decreased_message", "msg_target_magic_decreased_group", 5},
    {"R:D62F+append_target_group_suffix_3+L_36BA34_1+L_36BA34_2+R:D66F+show_target_magic_or_defense_decreased_message_3", "show_target_magic_or_defense_decreased_message", "msg_target_defense_decreased_single", 2},
    {"R:D62F+append_target_group_suffix_3+show_target_magic_or_defense_decreased_message_1+show_target_magic_or_defense_decreased_message_2+R:D66F+show_target_magic_or_defense_decreased_message_3", "show_target_magic_or_defense_decreased_message", "msg_target_magic_decreased_single", 2},
    {"R:D62F+show_target_paralysis_ended_message_1+show_target_paralysis_ended_message_2", "show_target_paralysis_ended_message", "msg_target_paralysis_ended", 0},
    {"R:D62F+show_target_poison_ended_message_1+show_target_poison_ended_message_2", "show_target_poison_ended_message", "msg_target_poison_ended", 0},
    {"R:D62F+show_target_sanity_restored_message_1+show_target_sanity_restored_message_2", "show_target_sanity_restored_message", "msg_target_sanity_restored", 0},
    {"R:D62F+show_target_sight_restored_message_1+show_target_sight_restored_message_2", "show_target_sight_restored_message", "msg_target_sight_restored", 0},
    {"R:D62F+show_target_status_defense_increased_message_1+show_target_status_defense_increased_message_2+show_target_status_defense_increased_message_3+R:D66F+show_target_status_defense_increased_message_4", "show_target_status_defense_increased_message", "msg_target_status_defense_increased", 0},
    {"R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+append_target_group_suffix_3+show_target_strength_decreased_message_1+show_target_strength_decreased_message_2+R:D66F+show_target_strength_decreased_message_3", "show_target_strength_decreased_message", "msg_target_strength_decreased_group", 5},
    {"R:D62F+append_target_group_suffix_3+show_target_strength_decreased_message_1+show_target_strength_decreased_message_2+R:D66F+show_target_strength_decreased_message_3", "show_target_strength_decreased_message", "msg_target_strength_decreased_single", 2},
    {"R:D62F+show_target_strength_increased_message_1+show_target_strength_increased_message_2+show_target_strength_increased_message_3+R:D66F+show_target_strength_increased_message_4", "show_target_strength_increased_message", "msg_target_strength_increased", 0},
    {"R:D60F+show_transformation_item_prompt_1+show_transformation_item_prompt_2", "show_transformation_item_prompt", "msg_transformation_item_prompt", 0},
    {"R:D60F+show_transformation_result_message_1+R:D62F+show_transformation_result_message_2", "show_transformation_result_message", "msg_transformation_result", 0},
    {"R:D64F+show_weapon_shattered_message_1", "show_weapon_shattered_message", "msg_weapon_shattered", 0},
    {"R:D60F+show_whip_entangled_message_1+show_whip_entangled_message_2", "show_whip_entangled_message", "msg_whip_entangled", 0},
}};
// clang-format on

const TextMessage* text_message(std::string_view key) {
  // Every row of a translation file asks, so both lookups are hashed. The first row wins.
  using Index = std::unordered_map<std::string_view, const TextMessage*>;
  // Built on the first call and kept for the rest of the run; the language makes this
  // initialisation happen once even when threads call together. The maps hold views and pointers
  // into `kTextMessages`, not copies, which holds only because that table is constant and lives as
  // long as the program.
  static const std::pair<Index, Index> index = [] {
    std::pair<Index, Index> maps;
    // The loop variable must stay a reference: its address is stored in both maps, and the address
    // of a copy would dangle after each round.
    for (const TextMessage& message : kTextMessages) {
      // A row that repeats an earlier key cannot be reached by that key, but it can still be found
      // by its own template, because the two maps are filled independently.
      maps.first.try_emplace(message.key, &message);
      // The whole template is the key, so a lookup must match it character for character, with the
      // parts in the same order and the same "+" between them. Changing a template in the table
      // therefore also changes the key by which a joined lookup finds the row.
      maps.second.try_emplace(message.join_template, &message);
    }
    return maps;
  }();
  // The prefix alone decides which map is asked. "msg_attack_missed" is looked up by message key,
  // while the prefix followed by "show_attack_missed_message_1" is looked up by template; both
  // lead to the same row. The bare template without the prefix is treated as a message key and
  // finds nothing.
  const bool joined = key.starts_with(kJoinKeyPrefix);
  // The templates are stored without the prefix, so it has to go before the lookup. `key` is this
  // function's own view, so the caller's text is untouched. A key that is nothing but the prefix
  // becomes empty and matches no row.
  if (joined) key.remove_prefix(kJoinKeyPrefix.size());
  const Index& by = joined ? index.second : index.first;
  // The result points into the constant table, so the caller neither owns nor frees it, and it
  // stays valid for the whole run. An unknown key gives null, which the caller must check before
  // passing the row on to message_tokens.
  const auto found = by.find(key);
  return found == by.end() ? nullptr : found->second;
}

// Names the values a message is assembled with, by walking its template from left to right. Each
// "R:" part gives exactly one name and each text key gives none, so the list follows the order of
// the values in the template. The address picks the kind of value; the message key, and in one
// case the following part, picks the exact name. For msg_damage, "R:D62F" gives "target" and
// "R:D66F" gives "count", so the result is target, count.
std::vector<std::string> message_tokens(const TextMessage& message) {
  const std::string_view key = message.key;
  const std::string_view parts = message.join_template;
  std::vector<std::string> tokens;
  // Counts the ability parts seen so far, but only for msg_ability_replaced, the one message that
  // needs to tell two of them apart. It starts at 0 for each call, so calls do not affect each
  // other.
  int abilities = 0;
  std::size_t at = 0;
  // `at` is the start of the next part. After the last part it is one past the size, which ends
  // the loop. For "R:D60F+show_actor_asleep_message_1", 34 characters long, the first round ends
  // at 6 and sets `at` to 7; the second ends at 34 and sets it to 35. An empty template makes one
  // round with an empty part and gives no names.
  while (at <= parts.size()) {
    std::size_t end = parts.find('+', at);
    // The last part has no "+" after it, so its end is the end of the template. This must happen
    // before `at` is moved on: npos + 1 wraps to 0, and the walk would start over without end.
    if (end == std::string_view::npos) end = parts.size();
    const std::string_view part = parts.substr(at, end - at);
    // Moved on before the test below, so that a skipped part still advances the walk. `end` keeps
    // the position of the current part, which the look at the following part relies on.
    at = end + 1;
    // A part without "R:" is the name of a text key, such as "show_damage_message_1" or
    // "L_36BA34_1". It stands for wording, not for a value, and so adds nothing to the list.
    if (part.size() < 2 || !part.starts_with("R:")) continue;
    // The part that follows, needed to tell two uses of D66F apart. The size test guards the last
    // part: there end + 1 would lie past the end of the template, and substr throws for such a
    // start. When the following part is itself the last, find gives npos and the length becomes
    // very large, which substr cuts to what is left. In msg_gold_reward `end` is 6, so this reads
    // from 7 to the end, "show_gold_reward_message_1".
    const std::string_view next =
        end < parts.size() ? parts.substr(end + 1, parts.find('+', end + 1) - end - 1) : "";
    // Only the text after "R:" is kept, "D60F" for "R:D60F". It is compared as text, not as a
    // number, so a template must write the address in the same four upper-case digits as the tests
    // below.
    const std::string_view address = part.substr(2);
    if (address == "D60F") {
      // D60F is the one who acts, with two exceptions decided by the message key. The msg_party_
      // messages, such as msg_party_victory, call it "leader", and msg_transformation_item_prompt
      // calls it "monster". The prefix is tested at the start of the key, so
      // msg_open_party_member_popup_1 does not count as a party message.
      tokens.emplace_back(key.starts_with("msg_party_")             ? "leader"
                          : key == "msg_transformation_item_prompt" ? "monster"
                                                                    : "actor");
    } else if (address == "D62F") {
      // D62F is the one acted on, except in msg_transformation_result, whose names come out as
      // actor, monster. The prompt for the same transformation gets "monster" from D60F instead,
      // so the two messages must be told apart by key and not by address.
      tokens.emplace_back(key == "msg_transformation_result" ? "monster" : "target");
    } else if (address == "D64F") {
      // D64F holds an ability in some messages and an item in others, and the address alone does
      // not tell which. The key prefix covers the gained, replaced, uses-down and uses-up
      // messages; msg_announce_innate_battle_attack has to be named because its key does not share
      // that prefix. A new message about an ability needs one of these two forms, or its value is
      // named "item".
      if (key.starts_with("msg_ability_") || key == "msg_announce_innate_battle_attack") {
        // The counter is raised only when the key matches, as && stops at the first false operand.
        // In msg_ability_replaced the first D64F tests 0 > 0 and gives "ability", the second tests
        // 1 > 0 and gives "new_ability", so the whole list is actor, ability, new_ability. Without
        // the distinction both values would carry the same name.
        tokens.emplace_back(key == "msg_ability_replaced" && abilities++ > 0 ? "new_ability"
                                                                             : "ability");
      } else {
        // The remaining users of D64F: msg_announce_used_battle_item, for example, gives actor,
        // item, and msg_weapon_shattered gives item alone.
        tokens.emplace_back("item");
      }
    } else if (address == "D66F") {
      // Tested before the message keys because D66F can occur twice in one template with different
      // meanings. A number directly before the second suffix or footer part tells members of a
      // group apart and is an "index"; a later one is judged by the key.
      // msg_target_strength_decreased_group gives target, index, amount, while its single form,
      // which lacks the first number, gives target, amount.
      if (next == "append_target_group_suffix_2" || next == "queue_item_count_footer_2") {
        tokens.emplace_back("index");
      } else if (key == "msg_damage" || key == "msg_multi_hit_count" ||
                 key == "msg_announce_battle_action_group") {
        // These three messages name the number "count". msg_announce_battle_action_group gives
        // actor, item, target, count; msg_multi_hit_count gives count alone. msg_group_damage is
        // not among them, although it reads the same address, and gets "amount".
        tokens.emplace_back("count");
      } else if (key == "msg_gold_stolen") {
        // Here the gold comes from D66F, the address other messages use for amounts, so only the
        // key can tell. msg_gold_reward reaches the same name through DC9B below.
        tokens.emplace_back("gold");
      } else {
        // The name for any D66F number not singled out above, as in msg_hp_drained (amount) and
        // msg_actor_amount (actor, amount). A new message that reads D66F gets this name unless
        // its key is added to a test above.
        tokens.emplace_back("amount");
      }
    } else if (address == "DC9B") {
      // The address itself is enough here, with no look at the key: msg_gold_reward, whose
      // template begins with this part, gives gold.
      tokens.emplace_back("gold");
    } else {
      // An address with no branch of its own still gets a name. The list thus keeps one entry for
      // each "R:" part, and the names after it do not move to a wrong position.
      tokens.emplace_back("value");
    }
  }
  // Empty for a message built from text keys alone, such as msg_critical_hit or
  // msg_enemy_defeat_count; an empty list therefore means that the message takes no values, not
  // that something failed.
  return tokens;
}

}  // namespace tamrok::game
