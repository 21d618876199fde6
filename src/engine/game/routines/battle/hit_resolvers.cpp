// The battle engine (bank 0x36): the hit resolvers that finish what a weapon or ability handler
// has begun. The physical attack decides whether a plain blow hits, deals its damage and lets the
// item the target chose this round strike back; the three retaliations act on the attacker on
// behalf of that item: twice the damage just taken, the item's status bits, or a damage bounded
// by its power. A retaliation exchanges actor and target (and their items) for its own duration,
// so that the meter and the knock-out check judge the attacker, and exchanges them back on every
// exit.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {
namespace battle {

void apply_damage_to_target(Machine& m) {
  set_battle_meter_target_core(m);
  if (m.regs->cs != kBattleSegment) return;
  tell_damage(m);
  if (m.regs->cs != kBattleSegment) return;
  check_target_knocked_out_core(m);
}

void strike_back(Machine& m, bool popup_first) {
  if (popup_first) {
    tell_damage(m);
    if (m.regs->cs != kBattleSegment) return;
    set_battle_meter_target_core(m);
    if (m.regs->cs != kBattleSegment) return;
  } else {
    set_battle_meter_target_core(m);
    if (m.regs->cs != kBattleSegment) return;
    tell_damage(m);
    if (m.regs->cs != kBattleSegment) return;
  }
  // The blow came back: the knock-out check judges the attacker.
  m.wr8(m.regs->ss, kEntryFlags, 1);
  check_target_knocked_out_core(m);
  if (m.regs->cs != kBattleSegment) return;
  m.wr8(m.regs->ss, kEntryFlags, 0);
}

bool play_retaliation_effect(Machine& m, std::span<const RetaliationEffect> effects) {
  const std::uint16_t ss = m.regs->ss;
  computed::compare<std::uint8_t>(m, m.rd8(ss, kActionTarget), kPartyActors);
  if (m.rd8(ss, kActionTarget) < kPartyActors) return true;
  const std::uint8_t item = m.rd8(ss, kActionItem);
  m.set_al(item);
  for (const RetaliationEffect& effect : effects) {
    computed::compare<std::uint8_t>(m, item, effect.item);
    if (effect.item != item) continue;
    m.wr8(ss, kEffectPalette, effect.palette);
    return bank_call(m, kEffectsSegment, effect.play);
  }
  return true;
}

bool react_by_chosen_item(Machine& m, void (*on_counter_bit)(Machine&)) {
  has_table_flag_bit1_core(m);
  if ((m.regs->flags & emu::V30MZ::kCF) == 0) return true;
  // The first bit that applies: a drain and status item drains only.
  struct Reaction {
    std::uint8_t bit;
    void (*resolve)(Machine&);
  };
  const Reaction reactions[] = {{kCounterBit, on_counter_bit},
                                {kStatusHitBit, resolve_status_hit_core},
                                {kFixedDamageBit, resolve_fixed_damage_hit_core}};
  for (const Reaction& reaction : reactions) {
    computed::test<std::uint8_t>(m, m.al(), reaction.bit);
    if ((m.al() & reaction.bit) == 0) continue;
    reaction.resolve(m);
    break;
  }
  return m.regs->cs == kBattleSegment;
}

bool retaliate(Machine& m) {
  return react_by_chosen_item(m, resolve_drain_hit_core);
}

}  // namespace battle

using namespace battle;

namespace {

constexpr std::uint16_t kTargetEvasion = 0xDC06;
constexpr std::uint16_t kActorEvasion = 0xDC07;
constexpr std::uint16_t kEvasionThreshold = 0xDC08;
constexpr std::uint16_t kTargetDefense = 0xDC09;
constexpr std::uint16_t kActorStrength = 0xDC0A;
constexpr std::uint8_t kGuardedBit = 0x40;
constexpr std::uint8_t kHitDrawHigh = 100;
constexpr std::uint8_t kResistanceBase = 50;

constexpr RetaliationEffect kBlowEffects[] = {{0x79, 3, play_impact_sprite_effect_core},
                                              {0x33, 4, play_hit_sprite_effect_core}};
constexpr RetaliationEffect kStatusEffects[] = {{0xCF, 5, play_battle_effect_7_core},
                                                {0xCE, 1, play_battle_effect_6_core},
                                                {0xCD, 6, play_formation_palette_effect_core}};
constexpr RetaliationEffect kFixedDamageEffects[] = {{0xD0, 3, play_battle_effect_7_core}};

// The near return of a resolver's native, which pops without looking at CS.
void resolver_native(Machine& m, void (*body)(Machine&)) {
  body(m);
  computed::near_return(m);
}

// The blow of a drain or fixed-damage hit with the amount DX, kept across the exchange of sides:
// the animation on an enemy attacker, the meter, the popup and the knock-out check, then the
// sides exchanged back.
void turn_and_strike(Machine& m, std::span<const RetaliationEffect> effects, bool popup_first) {
  const std::uint16_t amount = m.regs->dx;
  swap_actor_and_target_core(m);
  if (!play_retaliation_effect(m, effects)) return;
  m.regs->dx = amount;
  strike_back(m, popup_first);
  if (m.regs->cs != kBattleSegment) return;
  swap_actor_and_target_core(m);
}

// The retaliating item's elements (CL) that the attacker's protection bits cover: the failed-item
// message. SI = the attacker's record.
bool attacker_protected(Machine& m) {
  m.set_cl(item_byte_at(m, kTargetChosenItem, kItemPassiveColumn));
  point_at_actor(m, kActionActor);
  computed::test<std::uint8_t>(m, actor_byte(m, kRecordProtection), m.cl());
  if ((actor_byte(m, kRecordProtection) & m.cl()) == 0) return false;
  tell_actor_item_failed(m);
  return true;
}

// The status hit landing on the new target, the attacker, once it did not resist: its animation,
// the bits, their message, the knock-out count, the removal or shake and one frame's redraw.
// False when the game was restarted meanwhile.
bool inflict_status(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!play_retaliation_effect(m, kStatusEffects)) return false;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  BattleActorState state = BattleActorState::of(m, target);
  m.set_dl(m.rd8(ss, static_cast<std::uint16_t>(state.record() + kActorStatus)));
  const std::uint8_t bits = action_item_byte(m, kItemPowerColumn);
  m.set_dh(bits);
  computed::test<std::uint8_t>(m, m.dl(), bits);
  if ((m.dl() & bits) != 0 ||
      !hooks::should(hooks::VB::inflict_status, m, true, {target, bits, 0})) {
    tell_no_effect(m);
    return m.regs->cs == kBattleSegment;
  }
  m.set_al(computed::bit_or<std::uint8_t>(m, m.dl(), bits));
  state.write_status(m.al());
  // The message of the lowest bit inflicted (of bit 7 when none is).
  int lowest = 0;
  for (; lowest < 7; ++lowest) {
    computed::test<std::uint8_t>(m, bits, static_cast<std::uint8_t>(1 << lowest));
    if ((bits >> lowest & 1) != 0) break;
  }
  tell_status_bit(m, lowest);
  if (m.regs->cs != kBattleSegment) return false;
  constexpr std::uint8_t kFelled = kStatusKnockedOut | kStatusOutOfAction;
  computed::test<std::uint8_t>(m, bits, kFelled);
  if ((bits & kFelled) != 0) {
    computed::test<std::uint8_t>(m, bits, kStatusKnockedOut);
    if ((bits & kStatusKnockedOut) != 0) state.write_hp(0);
    m.wr8(ss, kEntryKnockOuts,
          computed::increment<std::uint8_t>(m, m.rd8(ss, kEntryKnockOuts), false));
  }
  computed::compare<std::uint8_t>(m, target, kPartyActors);
  if (target >= kPartyActors) {
    remove_defeated_enemy_group_core(m);
    if (m.regs->cs != kBattleSegment) return false;
  } else {
    shake_screen_for_party_hit_core(m);
    if (m.regs->cs != kBattleSegment) return false;
  }
  return redraw_after_status_change(m);
}

}  // namespace

void resolve_physical_attack_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // The screens' agility reader halves unless the actor is blinded, the reverse of the formulas'
  // blindness: the cartridge's attack reads it so.
  m.set_al(m.rd8(ss, kActionTarget));
  battle_actor_stat_byte9_halved_core(m);
  m.wr8(ss, kTargetEvasion, m.al());
  m.set_al(m.rd8(ss, kActionActor));
  battle_actor_stat_byte9_halved_core(m);
  m.wr8(ss, kActorEvasion, m.al());
  m.set_cl(m.al());
  // A guarding target adds its item's whole target byte to its evasion, wrapping.
  if (target_item_guards(m)) {
    m.wr8(ss, kTargetEvasion, computed::add<std::uint8_t>(m, m.rd8(ss, kTargetEvasion), m.al(), 0));
  }
  const std::uint8_t evasion = m.rd8(ss, kTargetEvasion);
  std::uint8_t threshold = computed::subtract<std::uint8_t>(m, evasion, m.cl(), 0);
  if (evasion < m.cl()) threshold = 0;
  m.wr8(ss, kEvasionThreshold, threshold);
  m.set_cl(threshold);
  if (!draw_random(m, 0, kHitDrawHigh)) return;
  computed::compare<std::uint8_t>(m, m.al(), m.cl());
  if (m.al() < m.cl()) {
    keeping_registers_in_bank(m, [&] { show_attack_missed_message_call_core(m); });
    return;
  }

  battle_actor_stat_byte8_halved_core(m);
  const std::uint8_t defense = m.al();
  m.wr8(ss, kTargetDefense, defense);
  battle_actor_stat_byte7_halved_core(m);
  const std::uint8_t strength = m.al();
  m.wr8(ss, kActorStrength, strength);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  m.regs->dx = computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(strength >> 2));
  if (!draw_random(m, 0, static_cast<std::uint8_t>(m.dl() >> 1))) return;
  m.regs->dx = computed::add<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  m.regs->ax = strength;
  m.regs->dx = computed::add<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  m.regs->ax = defense;
  m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  if (target_item_guards(m)) {
    m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, true);
  }
  battle_actor_stat_byte_b_core(m);
  computed::test<std::uint8_t>(m, m.al(), kGuardedBit);
  if ((m.al() & kGuardedBit) != 0) {
    m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, true);
  }

  computed::compare<std::uint16_t>(m, m.regs->dx, 0);
  if (static_cast<std::int16_t>(m.regs->dx) <= 0) {
    static_cast<void>(tell_no_damage_and_counter(m));
    return;
  }
  static_cast<void>(damage_and_retaliate(m));
}

void resolve_physical_attack_call_core(Machine& m) {
  resolve_physical_attack_core(m);
}

void resolve_physical_attack(Machine& m) {
  resolver_native(m, resolve_physical_attack_core);
}

void resolve_drain_hit_core(Machine& m) {
  m.regs->dx = computed::shift_left<std::uint16_t>(m, m.rd16(m.regs->ss, kDamageWord), 1);
  tell_target_item(m);
  if (m.regs->cs != kBattleSegment) return;
  turn_and_strike(m, kBlowEffects, false);
}

void resolve_drain_hit_call_core(Machine& m) {
  resolve_drain_hit_core(m);
}

void resolve_drain_hit(Machine& m) {
  resolver_native(m, resolve_drain_hit_core);
}

void resolve_status_hit_core(Machine& m) {
  tell_target_attack(m);
  if (m.regs->cs != kBattleSegment || attacker_protected(m)) return;
  // The attacker resists when its elements meet the item's: (its magic + 50) less the holder's.
  // BX holds the chance, AX the draw across the exchange.
  m.regs->bx = 0;
  m.set_al(actor_byte(m, kRecordElements));
  computed::test<std::uint8_t>(m, m.al(), m.cl());
  if ((m.al() & m.cl()) != 0) {
    m.regs->bx = computed::add<std::uint16_t>(m, actor_byte(m, kRecordMagic), kResistanceBase, 0);
    const std::uint16_t attacker = m.regs->si;
    point_at_actor(m, kActionTarget);
    m.regs->ax = actor_byte(m, kRecordMagic);
    m.regs->si = attacker;
    m.regs->bx = computed::subtract<std::uint16_t>(m, m.regs->bx, m.regs->ax, 0);
  }
  if (!draw_random(m, 0, kHitDrawHigh)) return;
  const std::uint16_t draw = m.regs->ax;
  swap_actor_and_target_core(m);
  m.regs->ax = draw;
  computed::compare<std::uint16_t>(m, m.regs->bx, m.regs->ax);
  if (static_cast<std::int16_t>(m.regs->bx) >= static_cast<std::int16_t>(draw)) {
    swap_actor_and_target_core(m);
    return;
  }
  if (!inflict_status(m)) return;
  swap_actor_and_target_core(m);
}

void resolve_status_hit_call_core(Machine& m) {
  resolve_status_hit_core(m);
}

void resolve_status_hit(Machine& m) {
  resolver_native(m, resolve_status_hit_core);
}

void resolve_fixed_damage_hit_core(Machine& m) {
  tell_target_attack(m);
  if (m.regs->cs != kBattleSegment || attacker_protected(m)) return;
  const std::uint8_t power = item_byte_at(m, kTargetChosenItem, kItemPowerColumn);
  m.set_dh(power);
  point_at_actor(m, kActionActor);
  // Elements that meet deal the whole power; otherwise a draw up to it.
  computed::test<std::uint8_t>(m, actor_byte(m, kRecordElements), m.cl());
  if ((actor_byte(m, kRecordElements) & m.cl()) != 0) {
    m.regs->dx = power;
  } else {
    if (!draw_random(m, 0, power)) return;
    m.regs->dx = m.al();
  }
  m.wr16(m.regs->ss, kDamageWord, m.regs->dx);
  turn_and_strike(m, kFixedDamageEffects, true);
}

void resolve_fixed_damage_hit_call_core(Machine& m) {
  resolve_fixed_damage_hit_core(m);
}

void resolve_fixed_damage_hit(Machine& m) {
  resolver_native(m, resolve_fixed_damage_hit_core);
}

}  // namespace tamrok::game
