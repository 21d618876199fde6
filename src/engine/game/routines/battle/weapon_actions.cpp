// The battle engine (bank 0x36): the strength weapons, the element and species slayers and the
// agility weapon. A strength weapon leaves its blow to the physical attack. A slayer against the
// kind of target it is made for either slays it outright (a draw below 31 of 0..100) or strikes
// with a strength-based amount that no defence or guard lessens; against any other target it is a
// plain attack. The agility weapon never misses: its amount grows with the wielder's agility,
// less the target's defence and its guards, and may fall to nothing.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr HandlerEffect hit_effect(int item, std::uint8_t palette) {
  return {item, palette, play_hit_sprite_effect_core, 0};
}
constexpr HandlerEffect impact_effect(int item, std::uint8_t palette) {
  return {item, palette, play_impact_sprite_effect_core, 0};
}

constexpr HandlerEffect kStrengthWeaponEffects[] = {impact_effect(0x20, 0x00),
                                                    hit_effect(0x21, 0x00),
                                                    hit_effect(0x22, 0x05),
                                                    hit_effect(0x23, 0x02),
                                                    hit_effect(0x24, 0x00),
                                                    hit_effect(0x25, 0x01),
                                                    hit_effect(0x35, 0x01),
                                                    hit_effect(0x36, 0x01),
                                                    impact_effect(0x87, 0x03),
                                                    impact_effect(0x88, 0x01),
                                                    {0x89, 0x02, play_battle_effect_4_core, 0},
                                                    {0x8C, 0x04, play_battle_effect_5_core, 0},
                                                    impact_effect(0x8D, 0x01),
                                                    impact_effect(0x8E, 0x00),
                                                    hit_effect(0x8F, 0x01),
                                                    impact_effect(0x90, 0x03),
                                                    impact_effect(0x91, 0x03),
                                                    impact_effect(0x8B, 0x01),
                                                    impact_effect(0xA7, 0x00),
                                                    impact_effect(0xB8, 0x01),
                                                    {0x95, 0x03, play_battle_effect_3_core, 0},
                                                    {0x9D, 0x04, play_battle_effect_5_core, 0},
                                                    hit_effect(0xCC, 0x03),
                                                    impact_effect(kAnyOtherItem, 0x00)};
constexpr HandlerEffect kElementSlayerEffects[] = {
    hit_effect(0x11, 0x05), hit_effect(0x2A, 0x03),    hit_effect(0x2B, 0x02),
    hit_effect(0x2C, 0x01), impact_effect(0xE5, 0x02), hit_effect(kAnyOtherItem, 0x05)};
constexpr HandlerEffect kSpeciesSlayerEffects[] = {hit_effect(0x26, 0x02), hit_effect(0x27, 0x04),
                                                   hit_effect(0x28, 0x03), hit_effect(0x29, 0x01),
                                                   hit_effect(kAnyOtherItem, 0x02)};
constexpr HandlerEffect kAgilityWeaponEffects[] = {hit_effect(0x2D, 0x00),
                                                   hit_effect(0x2E, 0x01),
                                                   {0x2F, 0x03, play_lightsaber_animation_core, 0},
                                                   impact_effect(0xAC, 0x01),
                                                   impact_effect(0x8A, 0x01),
                                                   {0x30, 0x01, play_battle_effect_3_core, 0},
                                                   impact_effect(0xC4, 0x01)};

constexpr std::uint8_t kSlayDrawHigh = 100;
constexpr std::uint8_t kSlayBelow = 31;

// The target slain outright: knocked out and at 0 HP, its group removed or the screen shaken,
// then the critical hit and its death told. A vetoed knock-out is no effect. False on a restart.
bool slay_target(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  m.set_al(target);
  battle_actor_pointer_core(m);
  BattleActorState state(m, m.regs->si);
  const auto status_at = static_cast<std::uint16_t>(state.record() + kActorStatus);
  if (!state.write_status(
          computed::bit_or<std::uint8_t>(m, m.rd8(ss, status_at), kStatusKnockedOut))) {
    show_no_effect_message_call_core(m);
    return in_battle_bank(m);
  }
  // The HP write asks the host too, and goes on whatever it answers: the died message follows.
  state.write_hp(0);
  if (target < kPartyActors) {
    shake_screen_for_party_hit_core(m);
  } else {
    remove_defeated_enemy_group_core(m);
  }
  if (!in_battle_bank(m)) return false;
  if (!redraw_after_status_change(m)) return false;
  message_or_cartridge(m, {text_keys::show_critical_hit_message_1}, show_critical_hit_message_core,
                       rom::kShowCriticalHitMessage);
  if (!in_battle_bank(m)) return false;
  show_target_died_message_call_core(m);
  return in_battle_bank(m);
}

// The slayer's blow on its own kind that did not slay: strength + power x strength / 4 and a
// spread, with no hit test, no defence and no guard; 0 is applied all the same.
void strike_with_strength(Machine& m) {
  const std::uint8_t strength = effective_stat(m, kActionActor, kRecordStrength, kStatusCursedBit);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  const std::uint16_t product =
      computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(strength >> 2));
  m.regs->dx = computed::add<std::uint16_t>(m, product, strength, 0);
  const std::uint16_t dx = m.regs->dx;
  if (!draw_random(m, 0, static_cast<std::uint8_t>((product & 0xFF) >> 1))) return;
  m.regs->dx = computed::add<std::uint16_t>(m, dx, m.al(), 0);
  apply_damage_to_target(m);
}

// The slayers' steps; `kind` is the target's record byte that the weapon's passive bits meet.
void slayer_steps(Machine& m, std::span<const HandlerEffect> effects, std::uint16_t kind) {
  if (!open_handler_action(m, effects)) return;
  point_at_actor(m, kActionTarget);
  const std::uint8_t target_kind = actor_byte(m, kind);
  const std::uint8_t passive = action_item_byte(m, kItemPassiveColumn);
  computed::bit_and<std::uint8_t>(m, target_kind, passive);
  if ((target_kind & passive) == 0) {
    resolve_physical_attack_call_core(m);
  } else {
    if (!draw_random(m, 0, kSlayDrawHigh)) return;
    computed::compare<std::uint8_t>(m, m.al(), kSlayBelow);
    if (m.al() < kSlayBelow) {
      if (!slay_target(m)) return;
    } else {
      strike_with_strength(m);
    }
  }
  if (!in_battle_bank(m)) return;
  count_handler_call(m);
}

void agility_weapon_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_handler_action(m, kAgilityWeaponEffects)) return;
  read_target_effective_defense_core(m);
  const std::uint8_t defense = m.cl();
  const std::uint8_t agility = effective_stat(m, kActionActor, kRecordAgility, kStatusBlindedBit);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  m.regs->dx = computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(agility >> 2));
  m.set_ah(static_cast<std::uint8_t>(m.dl() >> 1));
  m.set_bl(agility);
  m.set_cl(defense);
  add_random_and_stat_damage_bonus_core(m);
  if (!in_battle_bank(m)) return;
  m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  // The guards halve only a target that chose an item this round, the sign kept.
  has_table_flag_bit1_core(m);
  if ((m.regs->flags & emu::V30MZ::kCF) != 0) {
    if ((m.regs->flags & emu::V30MZ::kZF) == 0) {
      m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, true);
    }
    point_at_actor(m, kActionTarget);
    computed::test<std::uint8_t>(m, actor_byte(m, kRecordProtection), kProtectionGuardedBit);
    if ((actor_byte(m, kRecordProtection) & kProtectionGuardedBit) != 0) {
      m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, true);
    }
  }
  m.wr16(ss, kDamageWord, m.regs->dx);
  computed::compare<std::uint16_t>(m, m.regs->dx, 1);
  if (static_cast<std::int16_t>(m.regs->dx) < 1) {
    if (!tell_no_damage_and_counter(m)) return;
  } else if (!damage_and_retaliate(m)) {
    return;
  }
  count_handler_call(m);
}

}  // namespace

namespace battle {

bool tell_no_damage_and_counter(Machine& m) {
  show_no_damage_message_call_core(m);
  if (!in_battle_bank(m)) return false;
  computed::compare<std::uint8_t>(m, battle_byte(m, kTargetChosenItem), kNoAction);
  if (battle_byte(m, kTargetChosenItem) != kNoAction) resolve_counterattack_core(m);
  return in_battle_bank(m);
}

bool damage_and_retaliate(Machine& m) {
  apply_damage_to_target(m);
  if (!in_battle_bank(m)) return false;
  if ((m.regs->flags & emu::V30MZ::kCF) != 0) return true;  // knocked out: nothing strikes back
  return retaliate(m);
}

}  // namespace battle

void execute_strength_weapon_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] {
    if (!open_handler_action(m, kStrengthWeaponEffects)) return;
    resolve_physical_attack_call_core(m);
  });
}

void execute_strength_weapon_action(Machine& m) {
  engine_near_native(m, execute_strength_weapon_action_core);
}

void execute_element_slayer_weapon_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { slayer_steps(m, kElementSlayerEffects, kRecordElements); });
}

void execute_element_slayer_weapon_action(Machine& m) {
  engine_near_native(m, execute_element_slayer_weapon_action_core);
}

void execute_species_slayer_weapon_action_core(Machine& m) {
  constexpr std::uint16_t kRecordSpecies = 1;
  keeping_registers_in_bank(m, [&] { slayer_steps(m, kSpeciesSlayerEffects, kRecordSpecies); });
}

void execute_species_slayer_weapon_action(Machine& m) {
  engine_near_native(m, execute_species_slayer_weapon_action_core);
}

void execute_agility_weapon_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { agility_weapon_steps(m); });
}

void execute_agility_weapon_action(Machine& m) {
  engine_near_native(m, execute_agility_weapon_action_core);
}

void show_critical_hit_message_core(Machine& m) {
  one_popup_message(m, nullptr, {key_item(text_keys::show_critical_hit_message_1)});
}

void show_critical_hit_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_critical_hit_message_1})) return;
  engine_near_native(m, show_critical_hit_message_core);
}

}  // namespace tamrok::game
