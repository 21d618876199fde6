// The battle engine (bank 0x36): two handlers that act on the actor whatever target the entry
// named. The agility increase adds the item's power to the actor's agility ("duplicated"); the
// flee takes the actor out of the battle as knocked out with no HP, told by the fled message, or
// in a battle that forbids escape only by the knock-out check's own message.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::initializer_list<TextKey> kDuplicatedKeys = {
    text_keys::show_actor_duplicated_message_1, text_keys::show_actor_duplicated_message_2};
constexpr std::initializer_list<TextKey> kFledKeys = {text_keys::show_actor_fled_message_1};
constexpr std::uint32_t kDuplicatedAddress = 0x36B7AC;
constexpr std::uint32_t kFledAddress = 0x36AB5A;

constexpr std::uint16_t kBattleFlags = 0xD70E;
constexpr std::uint8_t kNoEscapeBit = 0x01;
constexpr std::uint16_t kRecordGroupMonster = 31;

// The protective aura a party member plays on itself before its agility rises.
constexpr AnimationStep kOwnAuraSteps[] = {
    {0, kLeftAsIs, kLeftAsIs, play_protective_aura_animation_core, 0x377140}};

void agility_increase_steps(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0) {
    tell_used_item(m);
    if (!in_battle_bank(m)) return;
    if (battle_byte(m, kActionActor) < kPartyActors) {
      put_battle_byte(m, kActionTarget, battle_byte(m, kActionActor));
      if (!play_animation_steps(m, kOwnAuraSteps)) return;
    }
    const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
    const std::uint8_t actor = battle_byte(m, kActionActor);
    put_battle_byte(m, kActionTarget, actor);
    point_at_actor(m, kActionActor);
    const std::uint8_t agility = actor_byte(m, kRecordAgility);
    // Written straight into the record, as the cartridge does: even a sum that wraps is a raise
    // the host is not asked about.
    m.wr8(m.regs->ss, static_cast<std::uint16_t>(battle_actor_record(actor) + kRecordAgility),
          computed::add<std::uint8_t>(m, agility, power, 0));
    message_or_cartridge(m, kDuplicatedKeys, show_actor_duplicated_message_core,
                         kDuplicatedAddress);
    if (!in_battle_bank(m)) return;
  }
  count_handler_call(m);
}

void flee_steps(Machine& m) {
  const std::uint8_t actor = battle_byte(m, kActionActor);
  put_battle_byte(m, kActionTarget, actor);
  const bool no_escape = (battle_byte(m, kBattleFlags) & kNoEscapeBit) != 0;
  if (no_escape) {
    point_at_actor(m, kActionActor);
    m.set_al(actor_byte(m, kRecordGroupMonster));
    party_slot_for_name_id_core(m);
    put_battle_byte(m, kTargetGroup, m.al());
    // The actor index is cleared before the knock-out check reads it, as the cartridge does:
    // the check then tells the fall at once.
    put_battle_byte(m, kActionActor, 0);
  } else {
    message_or_cartridge(m, kFledKeys, show_actor_fled_message_core, kFledAddress);
    if (!in_battle_bank(m)) return;
  }
  BattleActorState state = BattleActorState::of(m, actor);
  (void)state.write_status(kStatusKnockedOut);
  state.write_hp(0);
  put_battle_byte(m, kEntryFlags, no_escape ? 1 : 0);
  check_target_knocked_out_core(m);
  if (!in_battle_bank(m)) return;
  count_handler_call(m);
}

}  // namespace

void execute_agility_increase_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { agility_increase_steps(m); });
}

void execute_agility_increase_action(Machine& m) {
  engine_near_native(m, execute_agility_increase_action_core);
}

void execute_flee_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { flee_steps(m); });
}

void execute_flee_action(Machine& m) {
  engine_near_native(m, execute_flee_action_core);
}

void show_actor_duplicated_message_core(Machine& m) {
  one_popup_message(m, build_battle_member_name_or_icons_core,
                    {buffer_item(kActorWords),
                     key_item(text_keys::show_actor_duplicated_message_1),
                     key_item(text_keys::show_actor_duplicated_message_2)});
}

void show_actor_duplicated_message(Machine& m) {
  if (!texts_or_decline(m, kDuplicatedKeys)) return;
  engine_near_native(m, show_actor_duplicated_message_core);
}

void show_actor_fled_message_core(Machine& m) {
  one_popup_message(m, build_battle_member_name_or_icons_core,
                    {buffer_item(kActorWords),
                     key_item(text_keys::show_actor_fled_message_1)});
}

void show_actor_fled_message(Machine& m) {
  if (!texts_or_decline(m, kFledKeys)) return;
  engine_near_native(m, show_actor_fled_message_core);
}

}  // namespace tamrok::game
