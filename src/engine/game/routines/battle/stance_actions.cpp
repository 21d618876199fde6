// The battle engine (bank 0x36): the stances an actor takes for the round. Defending writes
// nothing: the defending item, being the actor's own choice for the round, is what later attacks
// test. A barrier ORs its item's power into the actor's protection bits on every call, whatever
// the target; the counter stance only says so, the counterattack coming from the chosen item.
// Defend and barrier turn the effect onto the actor by making it the target.

#include "game/routines/battle/battle_internal.h"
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
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle;
using battle_screens::open_message_popup;

namespace {

constexpr HandlerEffect shield(int item, std::uint8_t palette) {
  return {item, palette, play_shield_animation_core, 0x3796C0};
}

constexpr HandlerEffect kDefendEffects[] = {
    shield(0x4B, 0x00),
    shield(0x4C, 0x01),
    shield(0x4D, 0x00),
    shield(0xE3, 0x04),
    {0xF3, 0x05, play_protective_aura_animation_core, 0x377140}};
// Every barrier shows the shield; its palette follows the item.
constexpr HandlerEffect kBarrierEffects[] = {shield(0x13, 0x01), shield(0x4E, 0x03),
                                             shield(0x4F, 0x00), shield(0x50, 0x04),
                                             shield(0x51, 0x09), shield(kAnyOtherItem, 0x01)};

constexpr std::initializer_list<TextKey> kDefenseKeys = {text_keys::announce_battle_defense_1,
                                                         text_keys::announce_battle_defense_2};

void tell_defense(Machine& m) {
  message_or_cartridge(m, kDefenseKeys, announce_battle_defense_core, rom::kAnnounceBattleDefense);
}

// The effect a party member's stance plays on itself: the actor becomes the target first.
bool play_stance_effect(Machine& m, std::span<const HandlerEffect> effects) {
  const std::uint8_t actor = battle_byte(m, kActionActor);
  m.set_al(actor);  // the test reads the index in AL, which an enemy's stance leaves there
  computed::compare<std::uint8_t>(m, actor, kPartyActors);
  if (actor >= kPartyActors) return true;
  const HandlerEffect* effect = cursor_item_effect(m, actor, effects);
  if (effect == nullptr) return true;
  put_battle_byte(m, kActionTarget, battle_byte(m, kActionActor));
  return play_handler_effect(m, *effect);
}

}  // namespace

void execute_defend_action_core(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0) {
    tell_defense(m);
    if (!in_battle_bank(m)) return;
    if (!play_stance_effect(m, kDefendEffects)) return;
  }
  count_handler_call(m);
}

void execute_defend_action(Machine& m) {
  engine_near_native(m, execute_defend_action_core);
}

void execute_barrier_action_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (battle_byte(m, kEntryActionCount) == 0) {
    tell_defense(m);
    if (!in_battle_bank(m)) return;
    message_or_cartridge(m, {text_keys::show_barrier_formed_message_1},
                         show_barrier_formed_message_core, rom::kShowBarrierFormedMessage);
    if (!in_battle_bank(m)) return;
    if (!play_stance_effect(m, kBarrierEffects)) return;
  }
  // Straight into the record: an OR never lowers a bit, so there is nothing for the host to veto.
  m.set_al(m.rd8(ss, kActionItem));
  m.regs->bx = kItemPowerColumn;
  lookup_table_byte_core(m);
  m.regs->cx = m.regs->ax;
  point_at_actor(m, kActionActor);
  const auto protection = static_cast<std::uint16_t>(m.regs->si + kRecordProtection);
  m.wr8(ss, protection, computed::bit_or<std::uint8_t>(m, m.rd8(ss, protection), m.cl()));
  count_handler_call(m);
}

void execute_barrier_action(Machine& m) {
  engine_near_native(m, execute_barrier_action_core);
}

void execute_counter_stance_action_core(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0) {
    message_or_cartridge(m, {text_keys::show_counter_stance_message_1},
                         show_counter_stance_message_core, rom::kShowCounterStanceMessage);
    if (!in_battle_bank(m)) return;
  }
  count_handler_call(m);
}

void execute_counter_stance_action(Machine& m) {
  engine_near_native(m, execute_counter_stance_action_core);
}

void announce_battle_defense_core(Machine& m) {
  const JoinedBattlePopup joined(m, "announce_battle_defense");
  message_save(m);
  build_battle_member_name_or_icons_core(m);
  m.set_al(m.rd8(m.regs->ss, kActionActor));
  m.set_ah(m.rd8(m.regs->ss, kActionItem));
  m.regs->dx = 1;  // the item in AH, not the one under a cursor
  build_icon_list_core(m);
  queue_texts(m, {buffer_item(kActorWords), key_item(text_keys::announce_battle_defense_1)});
  if (!open_message_popup(m)) return;
  queue_texts(m, {buffer_item(kItemWords), key_item(text_keys::announce_battle_defense_2)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void announce_battle_defense(Machine& m) {
  if (!texts_or_decline(m, kDefenseKeys)) return;
  engine_near_native(m, announce_battle_defense_core);
}

void show_barrier_formed_message_core(Machine& m) {
  one_popup_message(m, nullptr, {key_item(text_keys::show_barrier_formed_message_1)});
}

void show_barrier_formed_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_barrier_formed_message_1})) return;
  engine_near_native(m, show_barrier_formed_message_core);
}

void show_counter_stance_message_core(Machine& m) {
  one_popup_message(m, build_battle_member_name_or_icons_core,
                    {buffer_item(kActorWords), key_item(text_keys::show_counter_stance_message_1)});
}

void show_counter_stance_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_counter_stance_message_1})) return;
  engine_near_native(m, show_counter_stance_message_core);
}

}  // namespace tamrok::game
