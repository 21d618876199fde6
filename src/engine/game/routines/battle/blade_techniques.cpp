// The battle engine (bank 0x36): the strength techniques and the special blades, whose amounts
// the handlers work out themselves. A technique grows with the actor's magic and may be turned
// by the target's defence and guard into nothing, and then into a counterattack. The shattering
// blade strikes every target for power, a spread and strength, and tells each time that it
// shatters; the revenge blade turns the first target's strength against the whole order entry,
// rolled once; the decisive blow adds the actor's strength to a wrapping power and spread.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr HandlerEffect kTechniqueEffects[] = {{0x31, 2, play_hit_sprite_effect_core, 0},
                                               {0x32, 0, play_hit_sprite_effect_core, 0}};
constexpr HandlerEffect kShatteringEffects[] = {
    {kAnyOtherItem, 0, play_glass_sword_shatter_animation_core, 0}};
constexpr HandlerEffect kRevengeEffects[] = {
    {kAnyOtherItem, 0, play_revenge_sword_animation_core, 0}};
constexpr HandlerEffect kDecisiveEffects[] = {
    {kAnyOtherItem, 7, play_decisive_slash_animation_core, 0}};

// The meter, the popup and the knock-out check for the amount DX, then the handler's count.
void strike_and_count(Machine& m) {
  apply_damage_to_target(m);
  if (!in_battle_bank(m)) return;
  count_handler_call(m);
}

void technique_steps(Machine& m) {
  if (!open_handler_action(m, kTechniqueEffects)) return;
  // The raw defence: a curse does not lower it here.
  point_at_actor(m, kActionTarget);
  const std::uint8_t defense = actor_byte(m, kRecordDefense);
  point_at_actor(m, kActionActor);
  const std::uint8_t magic = actor_byte(m, kRecordMagic);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  m.regs->dx = computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(magic >> 2));
  m.set_ah(static_cast<std::uint8_t>(m.dl() >> 1));  // the spread from the low byte alone
  m.set_bl(magic);
  m.set_cl(defense);
  add_random_and_stat_damage_bonus_core(m);
  if (!in_battle_bank(m)) return;
  m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, m.regs->ax, 0);
  if (target_item_guards(m)) {
    m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, false);
  }
  computed::compare<std::uint16_t>(m, m.regs->dx, 1);
  if (static_cast<std::int16_t>(m.regs->dx) < 1) {
    if (!tell_no_damage_and_counter(m)) return;
  } else if (!damage_and_retaliate(m)) {
    return;
  }
  count_handler_call(m);
}

void shattering_steps(Machine& m) {
  if (!open_handler_action(m, kShatteringEffects)) return;
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  const std::uint8_t spread = action_item_byte(m, kItemPassiveColumn);
  if (!draw_random(m, 0, spread)) return;
  const std::uint8_t draw = m.al();
  point_at_actor(m, kActionActor);
  m.regs->dx = computed::add<std::uint16_t>(m, draw, actor_byte(m, kRecordStrength), 0);
  m.regs->dx = computed::add<std::uint16_t>(m, m.regs->dx, power, 0);
  set_battle_meter_target_core(m);
  if (!in_battle_bank(m)) return;
  tell_damage(m);
  if (!in_battle_bank(m)) return;
  message_or_cartridge(m, {text_keys::show_weapon_shattered_message_1},
                       show_weapon_shattered_message_core, rom::kShowWeaponShatteredMessage);
  if (!in_battle_bank(m)) return;
  check_target_knocked_out_core(m);
  if (!in_battle_bank(m)) return;
  count_handler_call(m);
}

void revenge_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (battle_byte(m, kEntryActionCount) == 0) {
    if (!open_handler_action(m, kRevengeEffects)) return;
    // What the reduction subtracts is what AL holds after the opening's tests: the target index
    // for a party-member target, the actor index otherwise. The cartridge loads no defence first.
    const std::uint8_t target = m.rd8(ss, kActionTarget);
    const std::uint8_t subtracted = target < kPartyActors ? target : m.rd8(ss, kActionActor);
    const std::uint8_t strength =
        effective_stat(m, kActionTarget, kRecordStrength, kStatusCursedBit);
    const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
    const std::uint16_t base = computed::add<std::uint16_t>(m, strength, power, 0);
    if (!draw_random(m, 0, power)) return;
    m.regs->dx = computed::add<std::uint16_t>(m, base, m.al(), 0);
    m.wr16(ss, kDamageWord, m.regs->dx);
    m.set_cl(subtracted);
    reduce_damage_by_defense_and_guard_core(m);
  }
  // Later targets take what the last one took: the word after the host's filter in the meter.
  m.regs->dx = m.rd16(ss, kDamageWord);
  computed::compare<std::uint16_t>(m, m.regs->dx, 0);
  if (m.regs->dx != 0) {
    apply_damage_to_target(m);
    if (!in_battle_bank(m)) return;
  }
  count_handler_call(m);
}

void decisive_steps(Machine& m) {
  if (!open_handler_action(m, kDecisiveEffects)) return;
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  const std::uint8_t spread = action_item_byte(m, kItemPassiveColumn);
  if (!draw_random(m, 0, spread)) return;
  const std::uint8_t blow = computed::add<std::uint8_t>(m, power, m.al(), 0);  // wraps at 256
  const std::uint8_t strength = effective_stat(m, kActionActor, kRecordStrength, kStatusCursedBit);
  m.regs->dx = computed::add<std::uint16_t>(m, blow, strength, 0);
  strike_and_count(m);
}

}  // namespace

void execute_strength_technique_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { technique_steps(m); });
}

void execute_strength_technique_action(Machine& m) {
  engine_near_native(m, execute_strength_technique_action_core);
}

void execute_shattering_weapon_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { shattering_steps(m); });
}

void execute_shattering_weapon_action(Machine& m) {
  engine_near_native(m, execute_shattering_weapon_action_core);
}

void execute_revenge_weapon_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { revenge_steps(m); });
}

void execute_revenge_weapon_action(Machine& m) {
  engine_near_native(m, execute_revenge_weapon_action_core);
}

void execute_strength_ignoring_defense_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { decisive_steps(m); });
}

void execute_strength_ignoring_defense_action(Machine& m) {
  engine_near_native(m, execute_strength_ignoring_defense_action_core);
}

void show_weapon_shattered_message_core(Machine& m) {
  one_popup_message(
      m,
      [](Machine& m) {
        // The action item's name: the item in AH rather than one under a cursor (DL = 1).
        m.set_al(m.rd8(m.regs->ss, kActionActor));
        m.set_ah(m.rd8(m.regs->ss, kActionItem));
        m.set_dl(1);
        build_icon_list_core(m);
      },
      {buffer_item(kItemWords), key_item(text_keys::show_weapon_shattered_message_1)});
}

void show_weapon_shattered_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_weapon_shattered_message_1})) return;
  engine_near_native(m, show_weapon_shattered_message_core);
}

}  // namespace tamrok::game
