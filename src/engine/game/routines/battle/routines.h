#pragma once

// The battle engine's routines (bank 0x36) that other parts of the game call: the knock-out
// check and the removal of a defeated enemy group, the action announcement and the confusion
// messages. Bodies keep the cartridge's register contract; natives perform its return.

#include <cstdint>

#include "game/routines/battle/battle_state.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

// Knock-out check of the target RAM 0xDBFF after its HP was lowered: CF set when its HP was 0 or
// negative (then forced to 0, the target marked knocked out, its message shown or its group
// removed, and the entry's knock-outs counted), clear for HP 1-0x7FFF. Every register is kept.
void check_target_knocked_out_core(Machine& m);
void check_target_knocked_out(Machine& m);  // native, ROM 0x364DCE (near)

// Removes the group of the enemy target RAM 0xDBFF from the screen when none of its members
// stands any more (dissolve, or a raster transition for a few bosses). Every register is kept.
void remove_defeated_enemy_group_core(Machine& m);
void remove_defeated_enemy_group(Machine& m);  // native, ROM 0x364E40 (near)

// "<target> ..." in two popups about a party member felled by a friend. Every register is kept.
void show_target_description_message_core(Machine& m);
void show_target_description_message(Machine& m);  // native, ROM 0x36A907 (near)

// Who does what to whom, in two popups joined into one sentence. Every register is kept.
void announce_battle_action_core(Machine& m);
void announce_battle_action(Machine& m);  // native, ROM 0x369E80 (near)
// The handlers' entry: the announcement, or the cartridge's own when its texts are not at hand.
void announce_battle_action_call_core(Machine& m);

// "<actor> is confused." Every register is kept.
void show_actor_confused_message_core(Machine& m);
void show_actor_confused_message(Machine& m);  // native, ROM 0x36A9F1 (near)

// Ends the confusion of the actor RAM 0xDBFE (SI = its status byte) and puts a party member's
// command cursor on its first usable action. Registers kept but BX = the actor index.
void recover_from_confusion(Machine& m);

// --- Order entries and rounds (order_entries.cpp, battle_round.cpp) ---

// Carries out the order entry at DI: the actor's status checks, a party member's use counted,
// then the action once per target of the entry's kind, Event 25 around it. Every register is
// kept but FLAGS.
void execute_order_entry_core(Machine& m);
void execute_order_entry(Machine& m);  // native, ROM 0x360615 (near)
// Every entry of the order list until the battle is decided, then the end-of-round upkeep.
void execute_battle_round_core(Machine& m);
void execute_battle_round(Machine& m);  // native, ROM 0x3605CF (near)
// One round from the party's commands: entries, enemy choices, shuffle, execution, pause;
// Events 6 and 7 around it. RAM 0xDCC2 then tells how the battle stands.
void run_battle_round_core(Machine& m);
void run_battle_round(Machine& m);  // native, ROM 0x3604DA (near)

// --- The battle driver (battle_driver.cpp) ---

// One battle from setup to its end: true when it ended with a victory, an escape or the debug
// menu's cancel; false when it left the bank (the wipe-out's restart), with the loop's return
// address 0x0116 left on the stack as the cartridge leaves it.
bool run_battle_core(Machine& m);
void run_battle(Machine& m);  // native, ROM 0x360062 (far)
// One frame of the battle: the keys, the command menus, a round and every ending. False after
// setting CS:IP to the game's main (0x4000:0x0EE0) or when the bank was left otherwise.
bool battle_input_step_core(Machine& m);
void battle_input_step(Machine& m);  // native, ROM 0x360186 (near)
// The end messages: the leader's name (but for the first) and the text. The first three leave
// the registers as their popup leaves them; the wiped-out message keeps every one.
void show_cannot_escape_message(Machine& m);  // native, ROM 0x36AB9C (near)
void show_party_victory_message(Machine& m);  // native, ROM 0x36AADC (near)
void show_party_escaped_message(Machine& m);  // native, ROM 0x36AB1B (near)
void show_party_wiped_out_message_core(Machine& m);
void show_party_wiped_out_message(Machine& m);  // native, ROM 0x36AA95 (near)

// --- Turn order (turn_order.cpp) ---

// Fifty random exchanges of the round's order entries (100 draws), then (c + 4) >> 2 bubble
// passes that move agile actors ahead. CL = 0, CH kept; AX, BX, DX, SI and DI changed.
void battle_order_shuffle_core(Machine& m);
void battle_order_shuffle(Machine& m);  // native, ROM 0x36110F (near)
// One pass over adjacent entries, the later one moving ahead when its agility is at least the
// earlier's and both can act. CX kept.
void priority_bubble_pass_core(Machine& m);
void priority_bubble_pass(Machine& m);  // native, ROM 0x36115C (near)
// Priority byte AL against DL: CF clear when AL sorts first (0xFF sorts last, else the smaller
// reversed low nibble first). AL, AH and DL as the comparison leaves them.
void battle_priority_less_than_core(Machine& m);
void battle_priority_less_than(Machine& m);  // native, ROM 0x36403B (near)

// --- Enemy action choice and target resolution (enemy_actions.cpp) ---

// Fills the order entries of all enemies for this round. Every register is kept.
void choose_enemy_actions_core(Machine& m);
void choose_enemy_actions(Machine& m);  // native, ROM 0x360DE5 (near)
// The scripted choice of monster 199 into entry 4. Every register is kept.
void choose_special_actor_action_core(Machine& m);
void choose_special_actor_action(Machine& m);  // native, ROM 0x361089 (near)
// Target and target kind of the entry at DI from the target class of item RAM 0xDC03; DX = the
// acting enemy's record. Every register is kept.
void resolve_ai_action_fallback_core(Machine& m);
void resolve_ai_action_fallback(Machine& m);  // native, ROM 0x360F17 (near)
// The final target of the entry at DI into RAM 0xDBFF: CF set when the entry is cancelled (its
// action byte then 0xFF). Every register is kept.
void resolve_action_target_core(Machine& m);
void resolve_action_target(Machine& m);  // native, ROM 0x360B2E (near)
// AL = the usable action slots of actor AL (AH = 0); the other registers kept.
void count_action_order_alive_core(Machine& m);
void count_action_order_alive(Machine& m);  // native, ROM 0x361049 (near)

// --- Action dispatch (action_dispatch.cpp) ---

// Runs the handler of action item RAM 0xDBFC for the target RAM 0xDBFF (DI = the order entry)
// through the cartridge's handler table, after recording in RAM 0xDBFD what the target chose
// itself; counts the call in RAM 0xDBF7. AX, BX and CX kept; DX, SI and DS as the handler
// leaves them.
void execute_battle_action_core(Machine& m);
void execute_battle_action(Machine& m);  // native, ROM 0x360C1C (near)
// The paralysis and sleep checks of the actor RAM 0xDBFE: one draw against the pseudo-item's
// power, the cured or still-affected message, the status bit cleared on a cure. Every register
// is kept.
void try_cure_status_40_core(Machine& m);
void try_cure_status_40(Machine& m);  // native, ROM 0x3669E6 (near)
void try_cure_status_80_core(Machine& m);
void try_cure_status_80(Machine& m);  // native, ROM 0x366A40 (near)
// The shared body of both checks, which the order-entry execution also calls for an actor that
// is asleep or paralysed when its entry comes up: the pseudo-item whose power is the chance to
// recover, the status bits kept on a cure, and the two messages' routines.
struct StatusCheck {
  std::uint8_t pseudo_item;
  std::uint8_t keep_mask;
  std::uint32_t cured_message;  // ROM address, near
  std::uint32_t still_message;
};
extern const StatusCheck kSleepCheck;
extern const StatusCheck kParalysisCheck;
void try_cure_actor_status(Machine& m, const StatusCheck& check);
// Exchanges actor and target and their items; RAM 0xDC00 and AL = the new target's group.
// CX and SI kept; AH = the group's monster id, DX = the exchanged item word.
void swap_actor_and_target_core(Machine& m);
void swap_actor_and_target(Machine& m);  // native, ROM 0x3640A7 (near)
// --- End-of-round upkeep (round_upkeep.cpp) ---

// Every actor record in index order: a knocked-out actor's HP forced to 0 (the host may veto),
// a poisoned one given its poison round. CL = 31, BL = 0, AX as the last record leaves it.
void clear_or_flag_actor_records_core(Machine& m);
void clear_or_flag_actor_records(Machine& m);  // native, ROM 0x360CB7 (near)
// The poison round of actor CL: one draw against its magic, then the cure or a sixteenth of its
// maximum HP lost through the meter. BX and CX kept; AX, DX, SI and DI changed.
void apply_status_10_effect_core(Machine& m);
void apply_status_10_effect(Machine& m);  // native, ROM 0x360CE2 (near)

// --- Growth of the mutant members after a victory (growth.cpp, growth_messages.cpp) ---

// One growth event for every living mutant member. Every register is kept but FLAGS.
void grow_mutants_after_battle_core(Machine& m);
void grow_mutants_after_battle(Machine& m);  // native, ROM 0x363B61 (near)
// AL = an index 0-31 of the new-ability table from one draw (0 for draws of 128-144), AH = 0.
void random_ability_index_core(Machine& m);
void random_ability_index(Machine& m);  // native, ROM 0x3639D2 (near)
// The growth messages of member AL; each keeps every register but FLAGS.
void show_max_hp_growth_message_core(Machine& m);
void show_max_hp_growth_message(Machine& m);  // native, ROM 0x36BD14 (near)
void show_stat_b_growth_message_core(Machine& m);
void show_stat_b_growth_message(Machine& m);  // native, ROM 0x36BDB4 (near)
void show_stat_e_growth_message_core(Machine& m);
void show_stat_e_growth_message(Machine& m);  // native, ROM 0x36BE54 (near)
void show_stat_d_growth_message_core(Machine& m);
void show_stat_d_growth_message(Machine& m);  // native, ROM 0x36BEF4 (near)
void show_stat_c_growth_message_core(Machine& m);
void show_stat_c_growth_message(Machine& m);  // native, ROM 0x36BF94 (near)
void show_ability_gained_message_core(Machine& m);
void show_ability_gained_message(Machine& m);  // native, ROM 0x36C034 (near)
void show_ability_replaced_message_core(Machine& m);
void show_ability_replaced_message(Machine& m);  // native, ROM 0x36C0CF (near)
void show_ability_uses_up_message_core(Machine& m);
void show_ability_uses_up_message(Machine& m);  // native, ROM 0x36C1AD (near)
void show_ability_uses_down_message_core(Machine& m);
void show_ability_uses_down_message(Machine& m);  // native, ROM 0x36C24C (near)

// --- Gold after a victory (gold_rewards.cpp) ---

// The gold of every enemy that took part added to the money, shown, and a wait for A. Every
// register is kept but FLAGS.
void award_battle_gold_core(Machine& m);
void award_battle_gold(Machine& m);  // native, ROM 0x363963 (near)
// Money (RAM 0xD0A2) or total (RAM 0xDD6F) += the reward RAM 0xDD6B, capped at 999,999;
// DX:AX = the sum before the cap, other registers kept.
void add_battle_reward_to_money_core(Machine& m);
void add_battle_reward_to_money(Machine& m);  // native, ROM 0x3638F5 (near)
void add_battle_reward_to_total_core(Machine& m);
void add_battle_reward_to_total(Machine& m);  // native, ROM 0x36392C (near)
// The total as digit words at RAM 0xDC9B, 0xFFFF-ended; AX = 0xFFFF, CX = 0, DX = 0.
void format_battle_reward_total_core(Machine& m);
void format_battle_reward_total(Machine& m);  // native, ROM 0x3638A6 (near)

// --- Damage and hit formulas (damage_formulas.cpp) ---

// The drain attack's hit test on raw agilities: AL = the draw on a hit, 0xFF on a miss (the
// missed message shown); BL = CL = the 8-bit agility difference, BH = the target's agility.
void test_drain_hit_by_agility_core(Machine& m);
void test_drain_hit_by_agility(Machine& m);  // native, ROM 0x364107 (far)
// AL = the target's element bits (+12); SI kept.
void read_target_element_resistances_core(Machine& m);
void read_target_element_resistances(Machine& m);  // native, ROM 0x364FBE (near)
// DX += random(0..AH) + BL; AX = CL (AH = 0).
void add_random_and_stat_damage_bonus_core(Machine& m);
void add_random_and_stat_damage_bonus(Machine& m);  // native, ROM 0x366700 (near)
// DX += random(0..AH); AX = the draw. Only the cartridge's code calls it.
void add_random_damage_bonus(Machine& m);  // native, ROM 0x366712 (near)
// DX less the defence CL (floor 0), halved by the target's guards, stored in RAM 0xDC0B; a
// result below 1 read as signed is 0. AL = the target's protection bits, SI its record.
void reduce_damage_by_defense_and_guard_core(Machine& m);
void reduce_damage_by_defense_and_guard(Machine& m);  // native, ROM 0x36671E (near)
// DX halved when the target's chosen item guards. Only the cartridge's code calls it.
void halve_damage_for_effect_resistance(Machine& m);  // native, ROM 0x366754 (near)
// The guard halvings of a signed DX, without defence or floor; RAM 0xDC0B = DX.
void reduce_signed_damage_for_guard_core(Machine& m);
void reduce_signed_damage_for_guard(Machine& m);  // native, ROM 0x36675F (near)
// AL = target index AND the action item's power, ZF set when 0; CL = the power.
void test_target_actor_effect_mask_core(Machine& m);
void test_target_actor_effect_mask(Machine& m);  // native, ROM 0x366779 (near)
// CL = the actor's strength, halved when cursed; AL = its status, SI its record.
void read_attacker_effective_strength_core(Machine& m);
void read_attacker_effective_strength(Machine& m);  // native, ROM 0x366793 (near)
// DX = RAM 0xDC0B = power + random(0..power >> 1) of the action item; AX = the draw.
void roll_base_effect_damage_core(Machine& m);
void roll_base_effect_damage(Machine& m);  // native, ROM 0x3667AB (near)
// The firearm, bow, whip and beam damage step against the defence CL.
void apply_base_effect_damage_core(Machine& m);
void apply_base_effect_damage(Machine& m);  // native, ROM 0x3667CA (near)
// CL = the target's defence, halved when cursed; AL = its status, SI its record.
void read_target_effective_defense_core(Machine& m);
void read_target_effective_defense(Machine& m);  // native, ROM 0x3667E6 (near)
// BL = the target's agility, CL = the actor's, each halved when blinded; AL = the actor's
// status, SI its record.
void read_effective_battle_agilities_core(Machine& m);
void read_effective_battle_agilities(Machine& m);  // native, ROM 0x3667FE (near)
// DX = RAM 0xDC0B = power + random(0..passive bits) of the action item; AX = the draw.
void roll_effect_power_and_spread_core(Machine& m);
void roll_effect_power_and_spread(Machine& m);  // native, ROM 0x366829 (near)
// AL = the evasion threshold (target's agility, raised by a guarding item, less the actor's;
// 0 on a borrow); BL and CL the two agilities, SI the actor's record.
void compute_agility_hit_threshold_core(Machine& m);
void compute_agility_hit_threshold(Machine& m);  // native, ROM 0x3668FF (near)
// BL = the action item's power; AL = the target's raw defence, SI = its record + 8.
void read_target_defense_and_effect_power_core(Machine& m);
void read_target_defense_and_effect_power(Machine& m);  // native, ROM 0x366955 (near)
// DX = RAM 0xDC0B = power x (actor magic >> 2) + random(0..low byte >> 1) + both magics.
void compute_magic_consumption_damage_core(Machine& m);
void compute_magic_consumption_damage(Machine& m);  // native, ROM 0x366973 (near)

// --- Reflection and resistance (reflection.cpp) ---

// Whether the target turns a magic effect back on its caster (RAM 0xDBFA, 0xDCBB, actor and
// target exchanged) and whether the (new) target resists its elements (RAM 0xDCD3, AL, ZF).
void prepare_reflected_battle_effect_core(Machine& m);
void prepare_reflected_battle_effect(Machine& m);  // native, ROM 0x366854 (near)
// The resistance decision alone: AL = 1 and RAM 0xDCD3 = 1 when the target resists (the
// message unless RAM 0xDCD4 is 1), else AL = 0 with ZF set.
void check_battle_effect_immunity_core(Machine& m);
void check_battle_effect_immunity(Machine& m);  // native, ROM 0x366923 (near)
// "<target> resists <item> ..." in two popups joined into one sentence. Registers kept.
void show_element_resistance_message_core(Machine& m);
void show_element_resistance_message(Machine& m);  // native, ROM 0x369FBD (near)
// "<target> reflects ..." in two popups joined into one sentence. Registers kept.
void show_magic_reflected_or_game_over_message_core(Machine& m);
void show_magic_reflected_or_game_over_message(Machine& m);  // native, ROM 0x36BBF9 (near)

// --- Hit messages (hit_messages.cpp) ---

// "<target> <footer> no damage." Registers kept.
void show_no_damage_message_core(Machine& m);
void show_no_damage_message_call_core(Machine& m);
void show_no_damage_message(Machine& m);  // native, ROM 0x36A399 (near)
// The actor's name, the text at 0x8000:`first` and, unless `second` is 0, at 0x8000:`second`,
// in one popup. Registers kept.
void battle_actor_failure_message(Machine& m, std::uint16_t first, std::uint16_t second);

// --- Hit resolvers and the counterattack (hit_resolvers.cpp, counterattack.cpp) ---

// Hit, damage and retaliation of a plain physical attack.
void resolve_physical_attack_core(Machine& m);
void resolve_physical_attack_call_core(Machine& m);
void resolve_physical_attack(Machine& m);  // native, ROM 0x366E36 (near)
// The target's chosen item strikes back: twice the damage, its status bits, or a damage bounded
// by its power. Actor, target and both items are as they were on every exit.
void resolve_drain_hit_core(Machine& m);
void resolve_drain_hit_call_core(Machine& m);
void resolve_drain_hit(Machine& m);  // native, ROM 0x366F2A (near)
void resolve_status_hit_core(Machine& m);
void resolve_status_hit_call_core(Machine& m);
void resolve_status_hit(Machine& m);  // native, ROM 0x366FFD (near)
void resolve_fixed_damage_hit_core(Machine& m);
void resolve_fixed_damage_hit_call_core(Machine& m);
void resolve_fixed_damage_hit(Machine& m);  // native, ROM 0x367129 (near)
// After an attack without damage, a target that chose a countering item strikes back with its
// strength (halved when cursed).
void resolve_counterattack_core(Machine& m);
void resolve_counterattack(Machine& m);  // native, ROM 0x366F80 (near)
// --- Stance, weapon and technique handlers (stance_actions.cpp, weapon_actions.cpp,
// blade_techniques.cpp, chainsaw.cpp) ---
// Handlers of the dispatch for the target RAM 0xDBFF, announcing on the first call of an order
// entry (RAM 0xDBF7 = 0). The stances keep no registers (the barrier leaves BX = 4 and SI = the
// actor's record); the weapons and techniques keep every register but FLAGS.
void execute_defend_action_core(Machine& m);
void execute_defend_action(Machine& m);  // native, ROM 0x366A9A (near)
void execute_barrier_action_core(Machine& m);
void execute_barrier_action(Machine& m);  // native, ROM 0x366B4A (near)
void execute_counter_stance_action_core(Machine& m);
void execute_counter_stance_action(Machine& m);  // native, ROM 0x366C12 (near)
void execute_strength_weapon_action_core(Machine& m);
void execute_strength_weapon_action(Machine& m);  // native, ROM 0x366C28 (near)
void execute_element_slayer_weapon_action_core(Machine& m);
void execute_element_slayer_weapon_action(Machine& m);  // native, ROM 0x3671BE (near)
void execute_species_slayer_weapon_action_core(Machine& m);
void execute_species_slayer_weapon_action(Machine& m);  // native, ROM 0x367319 (near)
void execute_agility_weapon_action_core(Machine& m);
void execute_agility_weapon_action(Machine& m);  // native, ROM 0x3676FC (near)
void execute_strength_technique_action_core(Machine& m);
void execute_strength_technique_action(Machine& m);  // native, ROM 0x367851 (near)
void execute_shattering_weapon_action_core(Machine& m);
void execute_shattering_weapon_action(Machine& m);  // native, ROM 0x367929 (near)
void execute_revenge_weapon_action_core(Machine& m);
void execute_revenge_weapon_action(Machine& m);  // native, ROM 0x3679AE (near)
void execute_strength_ignoring_defense_action_core(Machine& m);
void execute_strength_ignoring_defense_action(Machine& m);  // native, ROM 0x367A55 (near)
void execute_chainsaw_action_core(Machine& m);
void execute_chainsaw_action(Machine& m);  // native, ROM 0x367ADB (near)
// Their messages; each keeps every register.
void announce_battle_defense_core(Machine& m);  // actor's name, then the item's
void announce_battle_defense(Machine& m);       // native, ROM 0x36ACEB (near)
void show_barrier_formed_message_core(Machine& m);
void show_barrier_formed_message(Machine& m);  // native, ROM 0x36AD72 (near)
void show_counter_stance_message_core(Machine& m);
void show_counter_stance_message(Machine& m);  // native, ROM 0x36AF72 (near)
void show_critical_hit_message_core(Machine& m);
void show_critical_hit_message(Machine& m);  // native, ROM 0x36ACBF (near)
void show_weapon_shattered_message_core(Machine& m);
void show_weapon_shattered_message(Machine& m);  // native, ROM 0x36A18B (near)
void show_target_dismembered_message_core(Machine& m);
void show_target_dismembered_message(Machine& m);  // native, ROM 0x36A6CC (near)
// --- Magic weapon, multi-hit, physical status and stat reduction handlers (magic_weapon.cpp,
// multi_hit.cpp, status_attacks.cpp) ---
// Handlers of the dispatch for the target RAM 0xDBFF; each keeps every register but FLAGS.
void execute_magic_weapon_action_core(Machine& m);
void execute_magic_weapon_action(Machine& m);  // native, ROM 0x3689DC (near)
void execute_multi_hit_action_core(Machine& m);
void execute_multi_hit_action(Machine& m);  // native, ROM 0x368B6D (near)
void execute_physical_status_action_core(Machine& m);
void execute_physical_status_action(Machine& m);  // native, ROM 0x368D23 (near)
void execute_stat_reduction_action_core(Machine& m);
void execute_stat_reduction_action(Machine& m);  // native, ROM 0x368F5E (near)
// --- Potions and status cures (potions_and_cures.cpp) ---
// Action handlers, every register kept but FLAGS. The potion restores a rolled amount, capped at
// the maximum; the cure clears the bits its item does not keep and tells each.
void execute_potion_healing_action_core(Machine& m);
void execute_potion_healing_action(Machine& m);  // native, ROM 0x36811D (near)
void execute_status_cure_action_core(Machine& m);
void execute_status_cure_action(Machine& m);  // native, ROM 0x3681D7 (near)
// The status-ended message of the lowest bit set in AL; none for 0x01 and 0x02.
void show_cured_status_message_core(Machine& m);
void show_cured_status_message(Machine& m);  // native, ROM 0x36BCCF (near)
// --- Elemental and status magic, the scripture (spell_magic.cpp) ---
// A party member's spell on an enemy animated by its item; AX, BX and the flags change.
void animate_elemental_damage_action_core(Machine& m);
void animate_elemental_damage_action(Machine& m);  // native, ROM 0x368357 (near)
void animate_status_magic_action_core(Machine& m);
void animate_status_magic_action(Machine& m);  // native, ROM 0x3685A9 (near)
// Action handlers, every register kept but FLAGS.
void execute_elemental_magic_action_core(Machine& m);
void execute_elemental_magic_action(Machine& m);  // native, ROM 0x3684D7 (near)
void execute_status_magic_action_core(Machine& m);
void execute_status_magic_action(Machine& m);  // native, ROM 0x368815 (near)
void execute_scripture_action_core(Machine& m);
void execute_scripture_action(Machine& m);  // native, ROM 0x368943 (near)
// "<target> <suffix>", then the ineffective line: two popups, joined. Registers kept.
void show_scripture_ineffective_message_core(Machine& m);
void show_scripture_ineffective_message(Machine& m);  // native, ROM 0x36B750 (near)
// Their messages; each keeps every register. The count or loss is RAM word 0xDC0B.
void show_multi_hit_count_message_core(Machine& m);
void show_multi_hit_count_message(Machine& m);  // native, ROM 0x36C35C (near)
void show_target_strength_decreased_message_core(Machine& m);
void show_target_strength_decreased_message(Machine& m);  // native, ROM 0x36B869 (near)
void show_target_agility_decreased_message_core(Machine& m);
void show_target_agility_decreased_message(Machine& m);  // native, ROM 0x36B902 (near)
void show_target_magic_or_defense_decreased_message_core(Machine& m);
void show_target_magic_or_defense_decreased_message(Machine& m);  // native, ROM 0x36B99B (near)
// --- Defence increase and stat replacement, fixed damage, consume, no effect, agility increase,
// flee and the immunity-checked status (stat_raises.cpp, fixed_damage.cpp, flee_actions.cpp,
// immunity_status.cpp) ---
// Handlers of the dispatch for the target RAM 0xDBFF; each keeps every register but FLAGS.
void execute_unanimated_fixed_damage_action_core(Machine& m);
void execute_unanimated_fixed_damage_action(Machine& m);  // native, ROM 0x369A54 (near)
void execute_consume_target_action_core(Machine& m);
void execute_consume_target_action(Machine& m);  // native, ROM 0x369A8A (near)
void execute_no_effect_action_core(Machine& m);
void execute_no_effect_action(Machine& m);  // native, ROM 0x369B18 (near)
void execute_agility_increase_action_core(Machine& m);
void execute_agility_increase_action(Machine& m);  // native, ROM 0x369B49 (near)
void execute_flee_action_core(Machine& m);
void execute_flee_action(Machine& m);  // native, ROM 0x369BAA (near)
void execute_immunity_checked_status_action_core(Machine& m);
void execute_immunity_checked_status_action(Machine& m);  // native, ROM 0x369C37 (near)
void execute_defense_increase_action_core(Machine& m);
void execute_defense_increase_action(Machine& m);  // native, ROM 0x369931 (near)
void execute_strength_replacement_action_core(Machine& m);
void execute_strength_replacement_action(Machine& m);  // native, ROM 0x369972 (near)
void execute_defense_replacement_action_core(Machine& m);
void execute_defense_replacement_action(Machine& m);  // native, ROM 0x3699DF (near)
// Their messages; each keeps every register. The consumed amount is RAM word 0xDC0B.
void show_target_consumed_message_core(Machine& m);
void show_target_consumed_message(Machine& m);  // native, ROM 0x36A771 (near)
void show_actor_fled_message_core(Machine& m);
void show_actor_fled_message(Machine& m);  // native, ROM 0x36AB5A (near)
void show_actor_duplicated_message_core(Machine& m);
void show_actor_duplicated_message(Machine& m);  // native, ROM 0x36B7AC (near)
// The stat messages tell the power RAM word 0xDC0B after the target's name.
void show_target_status_defense_increased_message_core(Machine& m);
void show_target_status_defense_increased_message(Machine& m);  // native, ROM 0x36AE3A (near)
void show_target_strength_increased_message_core(Machine& m);
void show_target_strength_increased_message(Machine& m);  // native, ROM 0x36AED6 (near)
void show_target_defense_increased_message_core(Machine& m);
void show_target_defense_increased_message(Machine& m);  // native, ROM 0x36AD9E (near)
// --- Regeneration stance and innate magic damage (innate_magic.cpp) ---
// Handlers of the dispatch for the target RAM 0xDBFF; each keeps every register but FLAGS.
void execute_regeneration_stance_action_core(Machine& m);
void execute_regeneration_stance_action(Machine& m);  // native, ROM 0x3690C8 (near)
void execute_innate_magic_damage_action_core(Machine& m);
void execute_innate_magic_damage_action(Machine& m);  // native, ROM 0x36910C (near)
// --- Gold theft, full self healing and nonhuman-only damage (theft_and_self_healing.cpp) ---
// Handlers of the dispatch for the target RAM 0xDBFF; each keeps every register but FLAGS.
void execute_gold_theft_action_core(Machine& m);
void execute_gold_theft_action(Machine& m);  // native, ROM 0x369458 (near)
void execute_full_self_healing_action_core(Machine& m);
void execute_full_self_healing_action(Machine& m);  // native, ROM 0x3694FF (near)
void execute_nonhuman_only_damage_action_core(Machine& m);
void execute_nonhuman_only_damage_action(Machine& m);  // native, ROM 0x369578 (near)
// Their messages; each keeps every register. The stolen amount is RAM word 0xDC0B.
void show_gold_stolen_message_core(Machine& m);
void show_gold_stolen_message(Machine& m);  // native, ROM 0x36BACD (near)
void show_gold_theft_result_message_core(Machine& m);
void show_gold_theft_result_message(Machine& m);  // native, ROM 0x36BB2A (near)
void show_actor_hp_restored_message_core(Machine& m);
void show_actor_hp_restored_message(Machine& m);  // native, ROM 0x36B801 (near)
// --- Self destruct (self_destruct.cpp) ---
// The handler of the dispatch, every register kept but FLAGS, and its messages, every register
// kept.
void execute_self_destruct_action_core(Machine& m);
void execute_self_destruct_action(Machine& m);  // native, ROM 0x369268 (near)
void show_actor_self_destructed_message_core(Machine& m);
void show_actor_self_destructed_message(Machine& m);  // native, ROM 0x36B17B (near)
void show_futile_self_destruct_message_core(Machine& m);
void show_futile_self_destruct_message(Machine& m);  // native, ROM 0x36A341 (near)
// --- Group drain (group_drain.cpp) ---
// The handler of the dispatch, every register kept but FLAGS, and its victim message (the victim
// RAM 0xDBFF, the amount RAM word 0xDC0B), every register kept.
void execute_group_drain_action_core(Machine& m);
void execute_group_drain_action(Machine& m);  // native, ROM 0x36960F (near)
void show_drain_damage_to_target_message_core(Machine& m);
void show_drain_damage_to_target_message(Machine& m);  // native, ROM 0x36A5BD (near)
// The counterattack's exchange of sides: the steps of `swap_actor_and_target_core`.
inline void swap_battle_action_sides_core(Machine& m) {
  swap_actor_and_target_core(m);
}

// --- HP drain and magic healing (drain_and_healing.cpp) ---
// Action handlers: called once per target of the entry, every register kept but FLAGS.
// The drain: the agility hit test, then the target's HP taken and given to the actor.
void execute_hp_drain_action_core(Machine& m);
void execute_hp_drain_action(Machine& m);  // native, ROM 0x367463 (near)
// Healing magic: HP restored from both magics, capped at the maximum.
void execute_magic_healing_action_core(Machine& m);
void execute_magic_healing_action(Machine& m);  // native, ROM 0x3675DD (near)
// "<actor> uses <item>": one popup. Registers kept.
void announce_used_battle_item_core(Machine& m);
void announce_used_battle_item(Machine& m);  // native, ROM 0x36A1DC (near)
// The amount RAM 0xDC0B drained: one popup. Registers kept.
void show_hp_drained_message_core(Machine& m);
void show_hp_drained_message(Machine& m);  // native, ROM 0x36A70E (near)
// "<target> recovers <amount RAM 0xDC0B> HP": one popup. Registers kept.
void show_target_hp_recovery_message_core(Machine& m);
void show_target_hp_recovery_message(Machine& m);  // native, ROM 0x36A7D4 (near)
// --- Ranged weapons (ranged_weapons.cpp) ---
// Action handlers, every register kept but FLAGS: a hit test, then the base damage.
void execute_firearm_action_core(Machine& m);
void execute_firearm_action(Machine& m);  // native, ROM 0x367C0D (near)
void execute_bow_action_core(Machine& m);
void execute_bow_action(Machine& m);  // native, ROM 0x367CDC (near)
// The whip also takes the rest of the round from the target's order entry.
void execute_whip_action_core(Machine& m);
void execute_whip_action(Machine& m);  // native, ROM 0x367D84 (near)
// Never misses: power and spread less defence and guard.
void execute_heavy_ordnance_action_core(Machine& m);
void execute_heavy_ordnance_action(Machine& m);  // native, ROM 0x367E3B (near)
void execute_beam_weapon_action_core(Machine& m);
void execute_beam_weapon_action(Machine& m);  // native, ROM 0x367EEB (near)
// "<actor> entangles ...": one popup. Registers kept.
void show_whip_entangled_message_core(Machine& m);
void show_whip_entangled_message(Machine& m);  // native, ROM 0x36B1E6 (near)
// --- Group attacks (group_attacks.cpp) ---
// Action handlers, every register kept but FLAGS: a roll per target without defence, and the
// outright removal of every standing target whose kind is below the item's power.
void execute_group_ordnance_action_core(Machine& m);
void execute_group_ordnance_action(Machine& m);  // native, ROM 0x367F83 (near)
void execute_group_elimination_action_core(Machine& m);
void execute_group_elimination_action(Machine& m);  // native, ROM 0x36806B (near)
// "<actor> <item>": one popup. Registers kept.
void announce_innate_battle_attack_core(Machine& m);
void announce_innate_battle_attack(Machine& m);  // native, ROM 0x36A253 (near)
// The group ordnance's amount RAM 0xDC0B: one popup. Registers kept.
void show_group_damage_message_core(Machine& m);
void show_group_damage_message(Machine& m);  // native, ROM 0x36A4F7 (near)

}  // namespace tamrok::game
