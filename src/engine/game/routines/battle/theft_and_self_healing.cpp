// The battle engine (bank 0x36): the gold theft (an agility roll, then a roll for the amount),
// the full self healing, and the damage that only kinds outside the espers, the mechas and the
// monster rows can take, with the theft's and the healing's messages.

#include "game/data/reads/table_reads.h"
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
using battle_screens::open_message_popup;

namespace {

constexpr std::uint32_t kGoldStolenAddress = 0x36BACD;
constexpr std::uint32_t kTheftResultAddress = 0x36BB2A;
constexpr std::uint32_t kHpRestoredAddress = 0x36B801;
// Each list holds the keys its message core queues. It serves both the handler's
// message_or_cartridge call and the routine's texts_or_decline test, so a key added to a core
// belongs here too.
constexpr std::initializer_list<TextKey> kGoldStolenKeys = {text_keys::show_gold_stolen_message_1};
constexpr std::initializer_list<TextKey> kTheftResultKeys = {
    text_keys::show_gold_theft_result_message_1, text_keys::show_gold_theft_result_message_2,
    text_keys::show_gold_theft_result_message_3};
constexpr std::initializer_list<TextKey> kHpRestoredKeys = {
    text_keys::show_actor_hp_restored_message_1, text_keys::show_actor_hp_restored_message_2,
    text_keys::show_actor_hp_restored_message_3};

// The four bytes the thief reads its gold from: bytes +17 to +20 of actor record 10, two of that
// enemy's item slots. No routine keeps gold there.
constexpr std::uint16_t kTheftGold = 0xD86B;
constexpr std::uint8_t kPercentDrawHigh = 100;
// Only the animation depends on this item; the healing itself is given whatever the actor has
// chosen.
constexpr std::uint8_t kSelfHealingItem = 0x83;
constexpr std::uint16_t kHealedActor = 0xDC00;
constexpr std::uint16_t kMonsterRecordPointers = 0xD1FB;  // segment 0x6000
// A mask: either bit alone is enough to spare the target.
constexpr std::uint8_t kSparedKinds = 0xC0;               // esper_or_mecha, is_monster_row

constexpr AnimationStep kFullHealing[] = {
    {0x09, kLeftAsIs, kLeftAsIs, play_full_healing_animation_core, 0x378270}};
constexpr AnimationStep kDestructiveRay[] = {
    {0x01, kLeftAsIs, kLeftAsIs, play_destructive_ray_animation_core, 0x371500}};

// A failed roll and an empty purse end in the same message. The caller tests the bank afterwards.
void tell_theft_failed(Machine& m) {
  message_or_cartridge(m, kTheftResultKeys, show_gold_theft_result_message_core,
                       kTheftResultAddress);
}

// The theft on the first call: false when the game was restarted meanwhile.
bool steal_gold(Machine& m) {
  point_at_actor(m, kActionActor);
  const std::uint8_t agility = actor_byte(m, kRecordAgility);
  // Blindness halves only the agility in the success roll. The amount roll below takes the
  // unhalved value.
  const std::uint8_t a = halved_if(m, agility, actor_byte(m, kActorStatus), kStatusBlindedBit);
  // The sum is a byte and wraps past 255. With agility 40, blinded, and power 30, the chance is 20
  // + 30 = 50, so draws of 0 to 49 succeed.
  const std::uint8_t chance =
      computed::add<std::uint8_t>(m, a, action_item_byte(m, kItemPowerColumn), 0);
  if (!draw_random(m, 0, kPercentDrawHigh)) return false;
  computed::compare<std::uint8_t>(m, m.al(), chance);
  const std::uint16_t ss = m.regs->ss;
  // Two little-endian words joined into 32 bits, low word first. The value is only tested for
  // zero; it does not cap the amount.
  const auto gold = static_cast<std::uint32_t>(
      m.rd16(ss, kTheftGold) | m.rd16(ss, static_cast<std::uint16_t>(kTheftGold + 2)) << 16);
  // The gold is tested after the draw, so a theft from an empty purse still uses up a random
  // number. Moving the test up would shift the draws that follow.
  if (m.al() >= chance || gold == 0) {
    tell_theft_failed(m);
    return in_battle_bank(m);
  }
  // A second draw, bounded by the thief's agility, sets the amount. It is made only once the theft
  // has succeeded.
  if (!draw_random(m, 0, agility)) return false;
  const std::uint8_t r = m.al();
  const std::uint8_t per_draw = action_item_byte(m, kItemPassiveColumn);
  // The + 1 makes a draw of 0 still worth one share: with 10 per draw, r = 0 gives 10 and r = 4
  // gives 50. The largest product, 255 * 256 = 65280, still fits the word.
  const auto amount = static_cast<std::uint16_t>(per_draw * (r + 1));
  // tamrok: the gold stays where it is: those bytes are an enemy's item slots, and taking the
  // party's money instead would change the game's balance. What was stolen is told all the same.
  m.wr16(ss, kDamageWord, amount);
  message_or_cartridge(m, kGoldStolenKeys, show_gold_stolen_message_core, kGoldStolenAddress);
  return in_battle_bank(m);
}

// The theft is tried on the entry's first call only; later calls just count. A false return leaves
// the call uncounted.
bool gold_theft_steps(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0 && !steal_gold(m)) return false;
  count_handler_call(m);
  return true;
}

// RAM 0xDBFF = RAM 0xDC00 = the actor: the animation and the message are about it.
void aim_at_actor(Machine& m) {
  const std::uint8_t actor = battle_byte(m, kActionActor);
  put_battle_byte(m, kActionTarget, actor);
  put_battle_byte(m, kHealedActor, actor);
}

bool heal_self(Machine& m) {
  tell_used_item(m);
  if (!in_battle_bank(m)) return false;
  const std::uint8_t actor = battle_byte(m, kActionActor);
  if (actor < kPartyActors) {
    // The equipment lookup takes the actor's index in AL and answers with the item in AL.
    m.set_al(actor);
    selected_battle_equipment_call_core(m);
    if (m.al() == kSelfHealingItem) {
      aim_at_actor(m);
      if (!play_animation_steps(m, kFullHealing)) return false;
    }
  }
  BattleActorState state = BattleActorState::of(m, actor);
  // HP is set to the maximum read from the actor's own record, not raised by an amount, so an
  // actor already at full HP keeps the same value and is still told of the healing.
  state.write_hp(m.rd16(m.regs->ss, static_cast<std::uint16_t>(state.record() + kActorMaxHp)));
  // Repeated because the first aiming happens only for a party member with the matching item;
  // enemies and other items arrive here with the target still as it was.
  aim_at_actor(m);
  message_or_cartridge(m, kHpRestoredKeys, show_actor_hp_restored_message_core, kHpRestoredAddress);
  if (!in_battle_bank(m)) return false;
  redraw_skill_lists(m);
  return true;
}

bool full_self_healing_steps(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0 && !heal_self(m)) return false;
  count_handler_call(m);
  return true;
}

// Whether the target's kind is spared: the first byte of its `monsters` record, whose address
// is left in ES:DI and AX as the pointer lookup leaves it.
bool kind_spared(Machine& m) {
  point_at_actor(m, kActionTarget);
  const std::uint8_t kind = actor_byte(m, kActorGroupMonster);
  // Pointers are two bytes each, low byte first: kind 5 has its pointer at 0xD1FB + 10 = 0xD205.
  const auto pointer = static_cast<std::uint16_t>(kMonsterRecordPointers + 2 * kind);
  const auto record = static_cast<std::uint16_t>(
      table_at(m, Table::monsters, kBattleSegment, pointer) |
      table_at(m, Table::monsters, kBattleSegment, static_cast<std::uint16_t>(pointer + 1)) << 8);
  m.regs->es = kBattleSegment;
  m.regs->di = record;
  m.regs->ax = record;
  const std::uint8_t first = table_at(m, Table::monsters, kBattleSegment, record);
  return computed::bit_and<std::uint8_t>(m, first, kSparedKinds) != 0;
}

bool nonhuman_damage(Machine& m) {
  // Tested before the hit roll, so a spared target costs no random draw and shows the no-effect
  // message rather than a miss.
  if (kind_spared(m)) {
    show_no_effect_message_call_core(m);
    return in_battle_bank(m);
  }
  point_at_actor(m, kActionActor);
  const std::uint8_t agility = actor_byte(m, kRecordAgility);
  const std::uint8_t evasion = action_item_byte(m, kItemPassiveColumn);
  computed::compare<std::uint8_t>(m, evasion, agility);
  // The item's passive byte is set against the attacker's agility; the target's agility plays no
  // part. With 60 against 45, draws of 0 to 14 miss; an agility of 60 or more leaves 0, and the
  // attack cannot miss.
  const std::uint8_t miss = evasion > agility ? static_cast<std::uint8_t>(evasion - agility) : 0;
  if (!draw_random(m, 0, kPercentDrawHigh)) return false;
  computed::compare<std::uint8_t>(m, m.al(), miss);
  if (m.al() < miss) {
    show_attack_missed_message_call_core(m);
    return in_battle_bank(m);
  }
  roll_base_effect_damage_core(m);
  // The damage is applied only if the roll came back in the battle bank; otherwise the target's
  // record is left alone.
  if (!in_battle_bank(m)) return false;
  apply_damage_to_target(m);
  return in_battle_bank(m);
}

// Unlike the theft and the healing, the damage is not tied here to the entry's first call: each
// call that open_handler lets through checks and rolls for the current target.
bool nonhuman_only_steps(Machine& m) {
  if (!open_handler(m, announce_battle_action_call_core, AnimatedWhen::party_on_enemy, {},
                    kDestructiveRay)) {
    return false;
  }
  if (!nonhuman_damage(m)) return false;
  count_handler_call(m);
  return true;
}

}  // namespace

void execute_gold_theft_action_core(Machine& m) {
  // The result can be dropped: a false one has already done its work by skipping
  // count_handler_call.
  keeping_registers_in_bank(m, [&] { static_cast<void>(gold_theft_steps(m)); });
}

void execute_gold_theft_action(Machine& m) {
  engine_near_native(m, execute_gold_theft_action_core);
}

void execute_full_self_healing_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(full_self_healing_steps(m)); });
}

void execute_full_self_healing_action(Machine& m) {
  engine_near_native(m, execute_full_self_healing_action_core);
}

void execute_nonhuman_only_damage_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(nonhuman_only_steps(m)); });
}

void execute_nonhuman_only_damage_action(Machine& m) {
  engine_near_native(m, execute_nonhuman_only_damage_action_core);
}

namespace battle {

// The amount comes from the damage word, so the caller must store it there before asking for the
// message.
void amount_and_text_message(Machine& m, TextKey key) {
  message_save(m);
  m.regs->ax = m.rd16(m.regs->ss, kDamageWord);
  m.regs->ds = 0;
  format_number_core(m);
  queue_texts(m, {buffer_item(kAmountWords), key_item(key)});
  // When the popup reports false the routine leaves at once, without menu_restore; the other
  // messages here keep the same rule.
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

}  // namespace battle

void show_gold_stolen_message_core(Machine& m) {
  amount_and_text_message(m, text_keys::show_gold_stolen_message_1);
}

void show_gold_stolen_message(Machine& m) {
  if (!texts_or_decline(m, kGoldStolenKeys)) return;
  engine_near_native(m, show_gold_stolen_message_core);
}

void show_gold_theft_result_message_core(Machine& m) {
  // Declared first so that it spans both popups below.
  const JoinedBattlePopup joined(m, "show_gold_theft_result_message");
  message_save(m);
  build_battle_member_name_or_icons_core(m);
  // The second buffer is built from a fixed 0 in AL, not from the action's target; DI names the
  // buffer to fill.
  m.set_al(0);
  m.regs->di = kTargetWords;
  build_status_icons_core(m);
  queue_texts(m,
              {buffer_item(kActorWords), key_item(text_keys::show_gold_theft_result_message_1),
               buffer_item(kTargetWords), key_item(text_keys::show_gold_theft_result_message_2)});
  if (!open_message_popup(m)) return;
  queue_texts(m, {key_item(text_keys::show_gold_theft_result_message_3)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_gold_theft_result_message(Machine& m) {
  // The handler reaches the core through message_or_cartridge, which is given the same keys; this
  // entry has to test them itself before running it.
  if (!texts_or_decline(m, kTheftResultKeys)) return;
  engine_near_native(m, show_gold_theft_result_message_core);
}

void show_actor_hp_restored_message_core(Machine& m) {
  one_popup_message(
      m, build_battle_member_name_or_icons_core,
      {buffer_item(kActorWords), key_item(text_keys::show_actor_hp_restored_message_1),
       key_item(text_keys::show_actor_hp_restored_message_2),
       key_item(text_keys::show_actor_hp_restored_message_3)});
}

void show_actor_hp_restored_message(Machine& m) {
  if (!texts_or_decline(m, kHpRestoredKeys)) return;
  engine_near_native(m, show_actor_hp_restored_message_core);
}

}  // namespace tamrok::game
