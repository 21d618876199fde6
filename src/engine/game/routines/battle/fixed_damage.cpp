// The battle engine (bank 0x36): three handlers that need no hit roll. The unanimated fixed
// damage is the item's rolled power less the target's defence; the consume takes magic-based
// damage and lets a survivor answer with the item it chose; the no-effect action only tells
// that nothing happened.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::initializer_list<TextKey> kConsumedKeys = {text_keys::show_target_consumed_message_1,
                                                          text_keys::show_target_consumed_message_2};
constexpr std::uint32_t kConsumedAddress = 0x36A771;

// A party member consuming an enemy plays the effect of the item under its list cursor.
constexpr AnimationStep kConsumeEffectSteps[] = {
    {3, kLeftAsIs, kLeftAsIs, play_battle_effect_5_core, 0}};
constexpr AnimationStep kConsumeJetSteps[] = {
    {1, kLeftAsIs, kLeftAsIs, play_liquid_jet_animation_core, 0}};
constexpr ItemAnimation kConsumeAnimations[] = {{0xE4, kConsumeEffectSteps},
                                                {0xE9, kConsumeJetSteps}};

constexpr std::uint8_t kNoEffectSound = 1;
constexpr std::uint16_t kNoEffectFrames = 60;

void fixed_damage_steps(Machine& m) {
  if (!open_handler(m, tell_used_item, AnimatedWhen::party_on_enemy, {})) return;
  read_target_effective_defense_core(m);
  const std::uint8_t defense = m.cl();
  roll_effect_power_and_spread_core(m);
  if (!in_battle_bank(m)) return;
  const bool borrow = m.regs->dx < defense;
  m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, defense, 0);
  if (borrow) m.regs->dx = 0;
  // The guard of the target's chosen item halves what gets through, as the resistance halving
  // does; AX is kept around the item's test.
  const std::uint16_t ax = m.regs->ax;
  const bool guarded = target_item_guards(m);
  m.regs->ax = ax;
  if (guarded) m.regs->dx = computed::shift_right<std::uint16_t>(m, m.regs->dx, 1, false);
  apply_damage_to_target(m);
  if (!in_battle_bank(m)) return;
  count_handler_call(m);
}

void consume_steps(Machine& m) {
  if (!open_handler(m, announce_battle_action_call_core, AnimatedWhen::party_on_enemy,
                    kConsumeAnimations)) {
    return;
  }
  compute_magic_consumption_damage_core(m);
  if (!in_battle_bank(m)) return;
  set_battle_meter_target_core(m);
  if (!in_battle_bank(m)) return;
  message_or_cartridge(m, kConsumedKeys, show_target_consumed_message_core, kConsumedAddress);
  if (!in_battle_bank(m)) return;
  check_target_knocked_out_core(m);
  if (!in_battle_bank(m)) return;
  if ((m.regs->flags & emu::V30MZ::kCF) == 0 && !retaliate(m)) return;
  count_handler_call(m);
}

void no_effect_steps(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0) {
    announce_battle_action_call_core(m);
    if (!in_battle_bank(m)) return;
    m.set_al(kNoEffectSound);
    if (!bank_call(m, kSoundSegment, play_sound_effect_entry_core)) return;
    m.regs->cx = kNoEffectFrames;
    if (!bank_call(m, kLibrarySegment, wait_frames_core)) return;
    show_no_effect_message_call_core(m);
    if (!in_battle_bank(m)) return;
  }
  count_handler_call(m);
}

}  // namespace

void execute_unanimated_fixed_damage_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { fixed_damage_steps(m); });
}

void execute_unanimated_fixed_damage_action(Machine& m) {
  engine_near_native(m, execute_unanimated_fixed_damage_action_core);
}

void execute_consume_target_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { consume_steps(m); });
}

void execute_consume_target_action(Machine& m) {
  engine_near_native(m, execute_consume_target_action_core);
}

void execute_no_effect_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { no_effect_steps(m); });
}

void execute_no_effect_action(Machine& m) {
  engine_near_native(m, execute_no_effect_action_core);
}

void show_target_consumed_message_core(Machine& m) {
  message_save(m);
  // The target's name is built though the message does not say it.
  build_battle_member_display_core(m);
  format_amount(m);
  queue_texts(m, {buffer_item(kAmountWords),
                  key_item(text_keys::show_target_consumed_message_1),
                  key_item(text_keys::show_target_consumed_message_2)});
  if (!battle_screens::open_message_popup(m)) return;
  menu_restore(m);
}

void show_target_consumed_message(Machine& m) {
  if (!texts_or_decline(m, kConsumedKeys)) return;
  engine_near_native(m, show_target_consumed_message_core);
}

}  // namespace tamrok::game
