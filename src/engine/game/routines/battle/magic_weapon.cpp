// The battle engine (bank 0x36): the magic weapons. Whether the blow lands is an agility contest
// in which the second byte of the weapon's slot makes the target harder to hit; the blow is the
// weapon's rolled power with the wielder's agility and a fixed 99, less that byte, and tripled
// when the slot holds no such byte (an unlimited weapon, or one the wielder does not carry).

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr HandlerEffect kMagicWeaponEffects[] = {
    {0x72, 0x01, play_impact_sprite_effect_core, 0},
    {0x73, 0x01, play_impact_sprite_effect_core, 0},
    {0x74, 0x01, play_impact_sprite_effect_core, 0},
    {0x75, 0x01, play_impact_sprite_effect_core, 0},
    {0x76, 0x00, play_spinning_strike_animation_core, 0},
    {0x77, 0x01, play_spinning_strike_animation_core, 0}};

constexpr std::uint16_t kSlotByte = 0xDC0A;
constexpr std::uint8_t kSlotNotFound = 0x80;
constexpr std::uint8_t kFixedReach = 99;
constexpr std::uint8_t kHitDrawHigh = 100;

// The second byte of the first of the actor's slots that holds the action item; a byte with bit
// 0x80 (the unlimited 0xFE among them), or no such slot, counts as 0.
std::uint8_t weapon_slot_byte(Machine& m) {
  point_at_actor(m, kActionActor);
  const std::uint8_t item = battle_byte(m, kActionItem);
  std::uint8_t slot_byte = kSlotNotFound;
  for (std::uint16_t slot = 0; slot < 8; ++slot) {
    const auto at = static_cast<std::uint16_t>(kActorSlots + 2 * slot);
    computed::compare<std::uint8_t>(m, actor_byte(m, at), item);
    if (actor_byte(m, at) == item) {
      slot_byte = actor_byte(m, static_cast<std::uint16_t>(at + 1));
      break;
    }
  }
  computed::test<std::uint8_t>(m, slot_byte, 0x80);
  return (slot_byte & 0x80) != 0 ? 0 : slot_byte;
}

// The hit test: false (after the missed message) when the draw falls below the evasion left over
// once the actor's agility and 99 more are taken off. `ok` is false on a restart.
bool magic_weapon_hits(Machine& m, std::uint8_t slot_byte, bool& ok) {
  read_effective_battle_agilities_core(m);
  const std::uint8_t actor_agility = m.cl();
  std::uint8_t evasion = computed::add<std::uint8_t>(m, m.bl(), slot_byte, 0);
  if (target_item_guards(m)) {
    evasion = computed::add<std::uint8_t>(
        m, evasion, item_byte_at(m, kTargetChosenItem, kItemPassiveColumn), 0);
  }
  std::uint8_t threshold = 0;
  computed::compare<std::uint8_t>(m, evasion, actor_agility);
  if (evasion >= actor_agility) {
    threshold = computed::subtract<std::uint8_t>(m, evasion, actor_agility, 0);
    computed::compare<std::uint8_t>(m, threshold, kFixedReach);
    threshold = threshold < kFixedReach ? 0 : static_cast<std::uint8_t>(threshold - kFixedReach);
  }
  ok = draw_random(m, 0, kHitDrawHigh);
  if (!ok) return false;
  computed::compare<std::uint8_t>(m, m.al(), threshold);
  if (m.al() >= threshold) return true;
  show_attack_missed_message_call_core(m);
  ok = in_battle_bank(m);
  return false;
}

void magic_weapon_steps(Machine& m) {
  if (!open_handler_action(m, kMagicWeaponEffects)) return;
  const std::uint8_t slot_byte = weapon_slot_byte(m);
  put_battle_byte(m, kSlotByte, slot_byte);
  bool ok = true;
  if (magic_weapon_hits(m, slot_byte, ok)) {
    read_target_effective_defense_core(m);
    const std::uint8_t defense = m.cl();
    read_effective_battle_agilities_core(m);
    const std::uint8_t actor_agility = m.cl();
    roll_effect_power_and_spread_core(m);
    if (!in_battle_bank(m)) return;
    std::uint16_t damage = computed::add<std::uint16_t>(m, m.regs->dx, actor_agility, 0);
    damage = computed::add<std::uint16_t>(m, damage, kFixedReach, 0);
    computed::compare<std::uint16_t>(m, damage, slot_byte);
    damage = damage < slot_byte ? 0 : static_cast<std::uint16_t>(damage - slot_byte);
    if (slot_byte == 0) damage = static_cast<std::uint16_t>(3 * damage);
    computed::compare<std::uint16_t>(m, damage, defense);
    if (damage < defense) {
      show_no_damage_message_call_core(m);
      ok = in_battle_bank(m);
    } else {
      // A blow equal to the defence goes on with 0: the popup shows it and the target's item
      // may still answer.
      m.regs->dx = computed::subtract<std::uint16_t>(m, damage, defense, 0);
      reduce_signed_damage_for_guard_core(m);
      ok = damage_and_retaliate(m);
    }
  }
  if (!ok) return;
  count_handler_call(m);
}

}  // namespace

void execute_magic_weapon_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { magic_weapon_steps(m); });
}

void execute_magic_weapon_action(Machine& m) {
  engine_near_native(m, execute_magic_weapon_action_core);
}

}  // namespace tamrok::game
