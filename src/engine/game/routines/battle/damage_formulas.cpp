// The battle engine (bank 0x36): the damage and hit formulas the action handlers build every hit
// chance and damage amount from. They read the actor's and the target's battle stats, apply the
// halvings of curse, blindness and guard, roll the random spreads and subtract defence, leaving
// the amount in DX and in the damage word RAM 0xDC0B. Their callers go on with the registers and
// flags they leave, so each keeps the cartridge's register contract to the last flag.

#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {
namespace battle {

void point_at_actor(Machine& m, std::uint16_t index_at) {
  m.set_al(m.rd8(m.regs->ss, index_at));
  battle_actor_pointer_core(m);
}

std::uint8_t actor_byte(Machine& m, std::uint16_t field) {
  return m.rd8(m.regs->ss, static_cast<std::uint16_t>(m.regs->si + field));
}

std::uint8_t item_byte_at(Machine& m, std::uint16_t item_at, std::uint16_t column) {
  m.set_al(m.rd8(m.regs->ss, item_at));
  const std::uint16_t bx = m.regs->bx;
  m.regs->bx = column;
  lookup_table_byte_core(m);
  m.regs->bx = bx;
  return m.al();
}

std::uint8_t action_item_byte(Machine& m, std::uint16_t column) {
  return item_byte_at(m, kActionItem, column);
}

bool target_item_guards(Machine& m) {
  has_table_flag_bit1_core(m);
  const std::uint16_t flags = m.regs->flags;
  return (flags & emu::V30MZ::kCF) != 0 && (flags & emu::V30MZ::kZF) == 0;
}

std::uint8_t halved_if(Machine& m, std::uint8_t value, std::uint8_t status, std::uint8_t bit) {
  computed::test<std::uint8_t>(m, status, bit);
  if ((status & bit) == 0) return value;
  return computed::shift_right<std::uint8_t>(m, value, 1, false);
}

std::uint8_t effective_stat(Machine& m, std::uint16_t index_at, std::uint16_t field,
                            std::uint8_t bit) {
  point_at_actor(m, index_at);
  const std::uint8_t stat = actor_byte(m, field);
  m.set_al(actor_byte(m, kActorStatus));
  return halved_if(m, stat, m.al(), bit);
}

}  // namespace battle

using namespace battle;

namespace {

constexpr std::uint8_t kGuardedBit = 0x40;     // protection bits: halves damage
constexpr std::uint8_t kStatusCursed = 0x04;   // halves strength and defence
constexpr std::uint8_t kStatusBlinded = 0x08;  // halves agility
constexpr std::uint8_t kHitDrawHigh = 100;

// The far return of the one far formula; a restart leaves without popping.
void engine_far_native(Machine& m, void (*body)(Machine&)) {
  body(m);
  if (m.regs->cs == kBattleSegment) computed::far_return(m);
}

// One draw random(0..high) added to DX: AX = the draw. False on a restart.
bool add_draw(Machine& m, std::uint8_t high) {
  if (!draw_random(m, 0, high)) return false;
  m.regs->dx = computed::add<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  return true;
}

// The guard halvings of the target: its chosen item's guard bit 0 halves DX logically, its own
// protection bit 0x40 halves it again (arithmetically when `signed_second`). AL = the target's
// protection bits, SI = its record.
void guard_halvings(Machine& m, bool signed_second) {
  if (target_item_guards(m)) {
    m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, false);
  }
  point_at_actor(m, kActionTarget);
  m.set_al(actor_byte(m, kRecordProtection));
  computed::test<std::uint8_t>(m, m.al(), kGuardedBit);
  if ((m.al() & kGuardedBit) != 0) {
    m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, signed_second);
  }
}

}  // namespace

void test_drain_hit_by_agility_core(Machine& m) {
  point_at_actor(m, kActionActor);
  m.set_bl(actor_byte(m, kRecordAgility));
  point_at_actor(m, kActionTarget);
  m.set_bh(actor_byte(m, kRecordAgility));
  // Raw agilities and no floor: a slower actor's difference wraps high and always hits.
  m.set_bl(computed::subtract<std::uint8_t>(m, m.bl(), m.bh(), 0));
  m.set_cl(m.bl());
  if (!draw_random(m, 0, kHitDrawHigh)) return;
  computed::compare<std::uint8_t>(m, m.al(), m.cl());
  if (m.al() < m.cl()) return;
  show_attack_missed_message_call_core(m);
  m.set_al(0xFF);
}

void test_drain_hit_by_agility(Machine& m) {
  engine_far_native(m, test_drain_hit_by_agility_core);
}

void read_target_element_resistances_core(Machine& m) {
  const std::uint16_t si = m.regs->si;
  point_at_actor(m, kActionTarget);
  m.set_al(actor_byte(m, kRecordElements));
  m.regs->si = si;
}

void read_target_element_resistances(Machine& m) {
  engine_near_native(m, read_target_element_resistances_core);
}

void add_random_and_stat_damage_bonus_core(Machine& m) {
  if (!add_draw(m, m.ah())) return;
  m.regs->dx = computed::add<std::uint16_t>(m, m.regs->dx, m.bl(), 0);
  m.regs->ax = m.cl();
}

void add_random_and_stat_damage_bonus(Machine& m) {
  engine_near_native(m, add_random_and_stat_damage_bonus_core);
}

void add_random_damage_bonus(Machine& m) {
  // Nothing in the engine calls these steps; the cartridge's code reaches them here.
  if (!add_draw(m, m.ah())) return;
  computed::near_return(m);
}

void reduce_damage_by_defense_and_guard_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = m.cl();
  const bool borrow = m.regs->dx < m.regs->ax;
  m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  if (borrow) m.regs->dx = 0;
  guard_halvings(m, false);
  m.wr16(ss, kDamageWord, m.regs->dx);
  // Below 1 read as signed (0, or 0x8000 and up) is no damage.
  computed::compare<std::uint16_t>(m, m.regs->dx, 1);
  if (static_cast<std::int16_t>(m.regs->dx) < 1) {
    m.regs->dx = 0;
    m.wr16(ss, kDamageWord, 0);
  }
}

void reduce_damage_by_defense_and_guard(Machine& m) {
  engine_near_native(m, reduce_damage_by_defense_and_guard_core);
}

void halve_damage_for_effect_resistance(Machine& m) {
  // Nothing in the engine calls these steps; the cartridge's code reaches them here.
  const std::uint16_t ax = m.regs->ax;
  const bool guarded = target_item_guards(m);
  m.regs->ax = ax;
  if (guarded) m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, false);
  computed::near_return(m);
}

void reduce_signed_damage_for_guard_core(Machine& m) {
  guard_halvings(m, true);
  m.wr16(m.regs->ss, kDamageWord, m.regs->dx);
}

void reduce_signed_damage_for_guard(Machine& m) {
  engine_near_native(m, reduce_signed_damage_for_guard_core);
}

void test_target_actor_effect_mask_core(Machine& m) {
  m.set_cl(action_item_byte(m, kItemPowerColumn));
  point_at_actor(m, kActionTarget);
  m.set_al(computed::bit_and<std::uint8_t>(m, m.al(), m.cl()));
}

void test_target_actor_effect_mask(Machine& m) {
  engine_near_native(m, test_target_actor_effect_mask_core);
}

void read_attacker_effective_strength_core(Machine& m) {
  m.set_cl(effective_stat(m, kActionActor, kRecordStrength, kStatusCursed));
}

void read_attacker_effective_strength(Machine& m) {
  engine_near_native(m, read_attacker_effective_strength_core);
}

void roll_base_effect_damage_core(Machine& m) {
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  m.regs->dx = power;
  if (!add_draw(m, static_cast<std::uint8_t>(power >> 1))) return;
  m.wr16(m.regs->ss, kDamageWord, m.regs->dx);
}

void roll_base_effect_damage(Machine& m) {
  engine_near_native(m, roll_base_effect_damage_core);
}

void apply_base_effect_damage_core(Machine& m) {
  roll_base_effect_damage_core(m);
  if (m.regs->cs != kBattleSegment) return;
  reduce_damage_by_defense_and_guard_core(m);
  computed::test<std::uint16_t>(m, m.regs->dx, m.regs->dx);
  if (m.regs->dx == 0) {
    show_no_damage_message_call_core(m);
    return;
  }
  apply_damage_to_target(m);
}

void apply_base_effect_damage(Machine& m) {
  engine_near_native(m, apply_base_effect_damage_core);
}

void read_target_effective_defense_core(Machine& m) {
  m.set_cl(effective_stat(m, kActionTarget, kRecordDefense, kStatusCursed));
}

void read_target_effective_defense(Machine& m) {
  engine_near_native(m, read_target_effective_defense_core);
}

void read_effective_battle_agilities_core(Machine& m) {
  m.set_bl(effective_stat(m, kActionTarget, kRecordAgility, kStatusBlinded));
  m.set_cl(effective_stat(m, kActionActor, kRecordAgility, kStatusBlinded));
}

void read_effective_battle_agilities(Machine& m) {
  engine_near_native(m, read_effective_battle_agilities_core);
}

void roll_effect_power_and_spread_core(Machine& m) {
  m.regs->dx = action_item_byte(m, kItemPowerColumn);
  if (!add_draw(m, action_item_byte(m, kItemPassiveColumn))) return;
  m.wr16(m.regs->ss, kDamageWord, m.regs->dx);
}

void roll_effect_power_and_spread(Machine& m) {
  engine_near_native(m, roll_effect_power_and_spread_core);
}

void compute_agility_hit_threshold_core(Machine& m) {
  read_effective_battle_agilities_core(m);
  if (target_item_guards(m)) {
    // The action item's spread raises the guarding target's evasion, wrapping at 256.
    m.set_bl(computed::add<std::uint8_t>(m, m.bl(), action_item_byte(m, kItemPassiveColumn), 0));
  }
  const bool borrow = m.bl() < m.cl();
  m.set_al(computed::subtract<std::uint8_t>(m, m.bl(), m.cl(), 0));
  if (borrow) m.set_al(0);
}

void compute_agility_hit_threshold(Machine& m) {
  engine_near_native(m, compute_agility_hit_threshold_core);
}

void read_target_defense_and_effect_power_core(Machine& m) {
  m.set_bl(action_item_byte(m, kItemPowerColumn));
  point_at_actor(m, kActionTarget);
  // The raw defence: the curse is not applied here.
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, kRecordDefense, 0);
  m.set_al(actor_byte(m, 0));
}

void read_target_defense_and_effect_power(Machine& m) {
  engine_near_native(m, read_target_defense_and_effect_power_core);
}

void compute_magic_consumption_damage_core(Machine& m) {
  point_at_actor(m, kActionTarget);
  m.set_cl(actor_byte(m, kRecordMagic));
  point_at_actor(m, kActionActor);
  m.set_bl(actor_byte(m, kRecordMagic));
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  m.regs->dx = computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(m.bl() >> 2));
  // The spread comes from the product's low byte alone.
  m.set_ah(static_cast<std::uint8_t>(m.dl() >> 1));
  add_random_and_stat_damage_bonus_core(m);
  if (m.regs->cs != kBattleSegment) return;
  m.regs->dx = computed::add<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  m.wr16(m.regs->ss, kDamageWord, m.regs->dx);
}

void compute_magic_consumption_damage(Machine& m) {
  engine_near_native(m, compute_magic_consumption_damage_core);
}

}  // namespace tamrok::game
