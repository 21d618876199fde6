// The battle engine (bank 0x36): handlers that change a combat stat instead of HP. The defence
// increase adds the item's power to every target's defence; the strength and defence
// replacements set one stat to the power on the first call of the entry, the defence one always
// on the actor itself. Each reports the power, not the change.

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

constexpr std::initializer_list<TextKey> kDefenseRaisedKeys = {
    text_keys::show_target_status_defense_increased_message_1,
    text_keys::show_target_status_defense_increased_message_2,
    text_keys::show_target_status_defense_increased_message_3,
    text_keys::show_target_status_defense_increased_message_4};
constexpr std::initializer_list<TextKey> kStrengthSetKeys = {
    text_keys::show_target_strength_increased_message_1,
    text_keys::show_target_strength_increased_message_2,
    text_keys::show_target_strength_increased_message_3,
    text_keys::show_target_strength_increased_message_4};
constexpr std::initializer_list<TextKey> kDefenseSetKeys = {
    text_keys::show_target_defense_increased_message_1,
    text_keys::show_target_defense_increased_message_2,
    text_keys::show_target_defense_increased_message_3,
    text_keys::show_target_defense_increased_message_4};
constexpr std::uint32_t kDefenseRaisedAddress = 0x36AE3A;
constexpr std::uint32_t kStrengthSetAddress = 0x36AED6;
constexpr std::uint32_t kDefenseSetAddress = 0x36AD9E;

constexpr std::uint16_t kDefenseResistanceFlag = 0xDCD3;

constexpr AnimationStep kDefenseIncreaseSteps[] = {
    {3, kLeftAsIs, kLeftAsIs, play_defense_increase_animation_core, 0x376ED0}};

void defense_increase_steps(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0) {
    tell_used_item(m);
    if (!in_battle_bank(m)) return;
    put_battle_byte(m, kDefenseResistanceFlag, 0);
    if (battle_byte(m, kActionActor) < kPartyActors &&
        !play_animation_steps(m, kDefenseIncreaseSteps)) {
      return;
    }
  }
  read_target_defense_and_effect_power_core(m);
  const std::uint8_t power = m.bl();
  // Written straight into the record, as the cartridge does: even a sum that wraps is a raise
  // the host is not asked about.
  m.wr8(m.regs->ss,
        static_cast<std::uint16_t>(battle_actor_record(battle_byte(m, kActionTarget)) +
                                   kRecordDefense),
        computed::add<std::uint8_t>(m, m.al(), power, 0));
  m.wr16(m.regs->ss, kDamageWord, power);
  message_or_cartridge(m, kDefenseRaisedKeys, show_target_status_defense_increased_message_core,
                       kDefenseRaisedAddress);
}

// How a replacement differs: the item whose aura turns it on the actor, the aura's selector,
// whether it always acts on the actor, the stat and the message.
struct Replacement {
  std::uint8_t aura_item;
  std::uint8_t aura_palette;
  bool on_actor;
  std::uint16_t field;
  std::initializer_list<TextKey> keys;
  void (*message)(Machine&);
  std::uint32_t message_address;
};

void replacement_steps(Machine& m, const Replacement& r) {
  if (battle_byte(m, kEntryActionCount) == 0) {
    tell_used_item(m);
    if (!in_battle_bank(m)) return;
    const std::uint8_t actor = battle_byte(m, kActionActor);
    if (actor < kPartyActors) {
      m.set_al(actor);
      selected_battle_equipment_call_core(m);
      if (m.al() == r.aura_item) {
        put_battle_byte(m, kActionTarget, actor);
        const AnimationStep aura[] = {
            {r.aura_palette, kLeftAsIs, kLeftAsIs, play_protective_aura_animation_core, 0x377140}};
        if (!play_animation_steps(m, aura)) return;
      }
    }
    if (r.on_actor) put_battle_byte(m, kActionTarget, actor);
    const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
    // A lowering may be refused by the host; the message tells the power either way.
    (void)BattleActorState::of(m, battle_byte(m, kActionTarget)).write_stat(r.field, power);
    m.wr16(m.regs->ss, kDamageWord, power);
    message_or_cartridge(m, r.keys, r.message, r.message_address);
    if (!in_battle_bank(m)) return;
  }
  count_handler_call(m);
}

// The stat messages: a name into the target buffer, the amount RAM 0xDC0B, then the name, three
// keys, the number and the fourth key.
void stat_set_message(Machine& m, void (*build)(Machine&), TextKey k1, TextKey k2, TextKey k3,
                      TextKey k4) {
  message_save(m);
  build(m);
  format_amount(m);
  queue_texts(m, {buffer_item(kTargetWords), key_item(k1), key_item(k2), key_item(k3),
                  buffer_item(kAmountWords), key_item(k4)});
  if (!battle_screens::open_message_popup(m)) return;
  menu_restore(m);
}

}  // namespace

void execute_defense_increase_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { defense_increase_steps(m); });
}

void execute_defense_increase_action(Machine& m) {
  engine_near_native(m, execute_defense_increase_action_core);
}

void execute_strength_replacement_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] {
    replacement_steps(m, {0xF4, 3, false, kRecordStrength, kStrengthSetKeys,
                          show_target_strength_increased_message_core, kStrengthSetAddress});
  });
}

void execute_strength_replacement_action(Machine& m) {
  engine_near_native(m, execute_strength_replacement_action_core);
}

void execute_defense_replacement_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] {
    replacement_steps(m, {0xF5, 2, true, kRecordDefense, kDefenseSetKeys,
                          show_target_defense_increased_message_core, kDefenseSetAddress});
  });
}

void execute_defense_replacement_action(Machine& m) {
  engine_near_native(m, execute_defense_replacement_action_core);
}

void show_target_status_defense_increased_message_core(Machine& m) {
  stat_set_message(m, build_target_status_icons_core,
                   text_keys::show_target_status_defense_increased_message_1,
                   text_keys::show_target_status_defense_increased_message_2,
                   text_keys::show_target_status_defense_increased_message_3,
                   text_keys::show_target_status_defense_increased_message_4);
}

void show_target_status_defense_increased_message(Machine& m) {
  if (!texts_or_decline(m, kDefenseRaisedKeys)) return;
  engine_near_native(m, show_target_status_defense_increased_message_core);
}

void show_target_strength_increased_message_core(Machine& m) {
  stat_set_message(m, build_action_target_description_core,
                   text_keys::show_target_strength_increased_message_1,
                   text_keys::show_target_strength_increased_message_2,
                   text_keys::show_target_strength_increased_message_3,
                   text_keys::show_target_strength_increased_message_4);
}

void show_target_strength_increased_message(Machine& m) {
  if (!texts_or_decline(m, kStrengthSetKeys)) return;
  engine_near_native(m, show_target_strength_increased_message_core);
}

void show_target_defense_increased_message_core(Machine& m) {
  stat_set_message(m, build_battle_member_display_core,
                   text_keys::show_target_defense_increased_message_1,
                   text_keys::show_target_defense_increased_message_2,
                   text_keys::show_target_defense_increased_message_3,
                   text_keys::show_target_defense_increased_message_4);
}

void show_target_defense_increased_message(Machine& m) {
  if (!texts_or_decline(m, kDefenseSetKeys)) return;
  engine_near_native(m, show_target_defense_increased_message_core);
}

}  // namespace tamrok::game
