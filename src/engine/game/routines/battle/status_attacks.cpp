// The battle engine (bank 0x36): physical attacks that inflict a status, and attacks that lower
// one stat of their target by an eighth. A status attack lands on an agility roll and takes hold
// on a magic roll, more likely when the item's elements meet the target's; a stat attack lands on
// a roll against the stat itself, and which stat it lowers the cartridge's own table tells.

#include <string_view>

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle;

namespace {

// A status attack plays two effects: the first of this table that the item matches, then the
// effect at the same place in the second.
constexpr HandlerEffect kStatusAttackFirstEffects[] = {
    {0x9B, 5, play_impact_sprite_effect_core, 0}, {0x9C, 5, play_battle_effect_5_core, 0},
    {0xA0, 4, play_impact_sprite_effect_core, 0}, {0xA1, 6, play_battle_effect_5_core, 0},
    {0x9E, 7, play_battle_effect_3_core, 0},      {0x9F, 5, play_entangle_animation_core, 0}};
// The first effect's selector stays for the first row's second effect: it is stored again as is.
constexpr HandlerEffect kStatusAttackSecondEffects[] = {
    {0x9B, 5, play_battle_effect_7_core, 0},          {0x9C, 5, play_battle_effect_7_core, 0},
    {0xA0, 6, play_formation_palette_effect_core, 0}, {0xA1, 4, play_death_animation_core, 0},
    {0x9E, 1, play_battle_effect_6_core, 0},          {0x9F, 1, play_battle_effect_6_core, 0}};

constexpr HandlerEffect kStatReductionEffects[] = {
    {0xB1, 4, play_sandtrap_animation_core, 0},
    {0xAF, 3, play_battle_effect_6_core, 0},
    {0xB0, 4, play_battle_effect_7_core, 0},
    {0xB2, 0, play_formation_tremble_animation_core, 0},
    {0xB5, 0, play_web_animation_core, 0},
    {0xB3, 0, play_battle_effect_6_core, 0},
    {0xB4, 7, play_entangle_animation_core, 0}};

constexpr std::uint16_t kResisted = 0xDCD3;
constexpr std::uint16_t kResistanceMessageOff = 0xDCD4;
constexpr std::uint8_t kRollHigh = 100;
constexpr std::uint8_t kMagicBase = 50;
constexpr std::uint8_t kEffectDrawHigh = 70;

// The hit roll: the target's agility against the actor's, raised by a guarding item's passive
// bits. False (after the missed message) when it misses; `ok` false on a restart.
bool status_attack_lands(Machine& m, bool& ok) {
  read_effective_battle_agilities_core(m);
  const std::uint8_t target_agility = m.bl();
  std::uint8_t actor_agility = m.cl();
  if (target_item_guards(m)) {
    actor_agility = computed::add<std::uint8_t>(
        m, actor_agility, item_byte_at(m, kTargetChosenItem, kItemPassiveColumn), 0);
  }
  computed::compare<std::uint8_t>(m, target_agility, actor_agility);
  const std::uint8_t threshold =
      target_agility < actor_agility ? 0 : static_cast<std::uint8_t>(target_agility - actor_agility);
  ok = draw_random(m, 0, kRollHigh);
  if (!ok) return false;
  computed::compare<std::uint8_t>(m, m.al(), threshold);
  if (m.al() >= threshold) return true;
  show_attack_missed_message_call_core(m);
  ok = in_battle_bank(m);
  return false;
}

// The effect roll: the actor's magic (plus 50, wrapping) against the target's, doubled (wrapping)
// when the item's elements meet the target's; the draw's low bound is those shared bits.
bool status_takes_hold(Machine& m, bool& ok) {
  point_at_actor(m, kActionActor);
  const std::uint8_t actor_magic = computed::add<std::uint8_t>(m, actor_byte(m, kRecordMagic),
                                                               kMagicBase, 0);
  point_at_actor(m, kActionTarget);
  const std::uint8_t target_magic = actor_byte(m, kRecordMagic);
  const std::uint8_t elements = actor_byte(m, kRecordElements);
  computed::compare<std::uint8_t>(m, actor_magic, target_magic);
  std::uint8_t chance =
      actor_magic < target_magic ? 0 : static_cast<std::uint8_t>(actor_magic - target_magic);
  const std::uint8_t shared =
      computed::bit_and<std::uint8_t>(m, action_item_byte(m, kItemPassiveColumn), elements);
  if (shared != 0) chance = computed::add<std::uint8_t>(m, chance, chance, 0);
  ok = draw_random(m, shared, kEffectDrawHigh);
  if (!ok) return false;
  computed::compare<std::uint8_t>(m, m.al(), chance);
  return m.al() < chance;
}

void physical_status_steps(Machine& m) {
  if (!open_handler_action(m, kStatusAttackFirstEffects, kStatusAttackSecondEffects)) return;
  put_battle_byte(m, kResisted, 0);
  put_battle_byte(m, kResistanceMessageOff, 0);
  check_battle_effect_immunity_core(m);
  if (!in_battle_bank(m)) return;
  if (battle_byte(m, kResisted) != 1) {
    bool ok = true;
    if (status_attack_lands(m, ok)) {
      if (status_takes_hold(m, ok)) {
        ok = inflict_item_status(m);
      } else if (ok) {
        show_attack_missed_message_call_core(m);
        ok = in_battle_bank(m) && retaliate(m);
      }
    }
    if (!ok) return;
  }
  count_handler_call(m);
}

// The stat offset table of the cartridge: a byte of bank 0x36 per `power`.
constexpr std::uint16_t kStatOffsetTable = 0x8F5B;
constexpr std::uint16_t kStatOffset = 0xDC0A;

// The stat's message by its record offset, or none.
void tell_stat_lowered(Machine& m, std::uint8_t offset) {
  switch (offset) {
    case kRecordStrength:
      message_or_cartridge(m,
                           {text_keys::show_target_strength_decreased_message_1,
                            text_keys::show_target_strength_decreased_message_2,
                            text_keys::show_target_strength_decreased_message_3},
                           show_target_strength_decreased_message_core, 0x36B869);
      break;
    case kRecordAgility:
      message_or_cartridge(m,
                           {text_keys::show_target_agility_decreased_message_1,
                            text_keys::show_target_agility_decreased_message_2,
                            text_keys::show_target_agility_decreased_message_3},
                           show_target_agility_decreased_message_core, 0x36B902);
      break;
    case kRecordMagic:
      message_or_cartridge(m,
                           {text_keys::show_target_magic_or_defense_decreased_message_1,
                            text_keys::show_target_magic_or_defense_decreased_message_2,
                            text_keys::show_target_magic_or_defense_decreased_message_3},
                           show_target_magic_or_defense_decreased_message_core, 0x36B99B);
      break;
    default:
      break;
  }
}

// The eighth taken off; false when the host refused it.
bool lower_stat(Machine& m, std::uint8_t offset) {
  point_at_actor(m, kActionTarget);
  const std::uint8_t value = actor_byte(m, offset);
  const auto loss = static_cast<std::uint8_t>(value >> 3);
  // tamrok: a `power` past the table's three bytes reads the handler's own code as the offset;
  // one of 32 or more would reach past the target's record into other actors and the order list,
  // so it lowers nothing and is told as a refused lowering.
  if (offset >= kBattleActorSize) return false;
  BattleActorState state = BattleActorState::of(m, battle_byte(m, kActionTarget));
  if (!state.write_stat(offset, static_cast<std::uint8_t>(value - loss))) return false;
  m.wr16(m.regs->ss, kDamageWord, loss);
  return true;
}

void stat_reduction_steps(Machine& m) {
  if (!open_handler_action(m, kStatReductionEffects)) return;
  const std::uint8_t passive = action_item_byte(m, kItemPassiveColumn);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  const std::uint8_t offset =
      m.rd8(kBattleSegment, static_cast<std::uint16_t>(kStatOffsetTable + power));
  put_battle_byte(m, kStatOffset, offset);
  point_at_actor(m, kActionTarget);
  const std::uint8_t value = actor_byte(m, offset);
  computed::compare<std::uint8_t>(m, value, passive);
  const std::uint8_t threshold = value < passive ? 0 : static_cast<std::uint8_t>(value - passive);
  if (!draw_random(m, 0, kRollHigh)) return;
  computed::compare<std::uint8_t>(m, m.al(), threshold);
  if (m.al() < threshold) {
    show_attack_missed_message_call_core(m);
  } else if (lower_stat(m, offset)) {
    if (battle_byte(m, kActionTarget) < kPartyActors) shake_screen_for_party_hit_core(m);
    if (!in_battle_bank(m)) return;
    tell_stat_lowered(m, offset);
  } else {
    show_no_effect_message_call_core(m);
  }
  if (!in_battle_bank(m)) return;
  redraw_skill_lists(m);
  count_handler_call(m);
}

// The stat messages: the target's name with its group's suffix, then the loss in RAM 0xDC0B in
// the stat's own words; joined by the routine's name.
void stat_decreased_message(Machine& m, std::string_view name, TextKey first, TextKey second,
                            TextKey third) {
  const JoinedBattlePopup joined(m, name);
  message_save(m);
  build_battle_member_display_core(m);
  queue_texts(m, {buffer_item(kTargetWords)});
  append_target_group_suffix_core(m);
  if (!battle_screens::open_message_popup(m)) return;
  m.regs->ax = m.rd16(m.regs->ss, kDamageWord);
  m.regs->ds = 0;
  format_number_core(m);
  queue_texts(m, {key_item(first), key_item(second), buffer_item(kAmountWords), key_item(third)});
  if (!battle_screens::open_message_popup(m)) return;
  menu_restore(m);
}

}  // namespace

namespace battle {

bool inflict_item_status(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t bits = action_item_byte(m, kItemPowerColumn);
  const std::uint8_t target = battle_byte(m, kActionTarget);
  BattleActorState state = BattleActorState::of(m, target);
  const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(state.record() + kActorStatus));
  computed::test<std::uint8_t>(m, status, bits);
  if ((status & bits) != 0 || !state.write_status(static_cast<std::uint8_t>(status | bits))) {
    show_no_effect_message_call_core(m);
    return in_battle_bank(m);
  }
  return follow_inflicted_status(m, bits, kStatusKnockedOut);
}

}  // namespace battle

void execute_physical_status_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { physical_status_steps(m); });
}

void execute_physical_status_action(Machine& m) {
  engine_near_native(m, execute_physical_status_action_core);
}

void execute_stat_reduction_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { stat_reduction_steps(m); });
}

void execute_stat_reduction_action(Machine& m) {
  engine_near_native(m, execute_stat_reduction_action_core);
}

void show_target_strength_decreased_message_core(Machine& m) {
  stat_decreased_message(m, "show_target_strength_decreased_message",
                         text_keys::show_target_strength_decreased_message_1,
                         text_keys::show_target_strength_decreased_message_2,
                         text_keys::show_target_strength_decreased_message_3);
}

void show_target_strength_decreased_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_target_strength_decreased_message_1,
                            text_keys::show_target_strength_decreased_message_2,
                            text_keys::show_target_strength_decreased_message_3})) {
    return;
  }
  engine_near_native(m, show_target_strength_decreased_message_core);
}

void show_target_agility_decreased_message_core(Machine& m) {
  stat_decreased_message(m, "show_target_agility_decreased_message",
                         text_keys::show_target_agility_decreased_message_1,
                         text_keys::show_target_agility_decreased_message_2,
                         text_keys::show_target_agility_decreased_message_3);
}

void show_target_agility_decreased_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_target_agility_decreased_message_1,
                            text_keys::show_target_agility_decreased_message_2,
                            text_keys::show_target_agility_decreased_message_3})) {
    return;
  }
  engine_near_native(m, show_target_agility_decreased_message_core);
}

void show_target_magic_or_defense_decreased_message_core(Machine& m) {
  stat_decreased_message(m, "show_target_magic_or_defense_decreased_message",
                         text_keys::show_target_magic_or_defense_decreased_message_1,
                         text_keys::show_target_magic_or_defense_decreased_message_2,
                         text_keys::show_target_magic_or_defense_decreased_message_3);
}

void show_target_magic_or_defense_decreased_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_target_magic_or_defense_decreased_message_1,
                            text_keys::show_target_magic_or_defense_decreased_message_2,
                            text_keys::show_target_magic_or_defense_decreased_message_3})) {
    return;
  }
  engine_near_native(m, show_target_magic_or_defense_decreased_message_core);
}

}  // namespace tamrok::game
