// The battle engine (bank 0x36): the chainsaw. It misses, cuts the target down outright, or does
// nothing at all; it never deals an amount. A wielder weaker than the blade's passive bits may
// miss; a hit cuts when the wielder's strength, halved by the target's paralysis and again by
// its guarding item, stays below the target's defence (below, as the cartridge tests it). A blow
// that does not cut lets the target's chosen item answer.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr HandlerEffect kChainsawEffects[] = {{0x92, 0, play_chainsaw_animation_core, 0},
                                              {0x42, 0, play_chainsaw_animation_core, 0}};
constexpr std::uint16_t kCutDefense = 0xDC09;
constexpr std::uint16_t kCutStrength = 0xDC0A;
constexpr std::uint8_t kCutDrawHigh = 100;

void halve_cut_strength(Machine& m) {
  put_battle_byte(m, kCutStrength,
                  computed::shift_right<std::uint8_t>(m, battle_byte(m, kCutStrength), 1, false));
}

// The target knocked out and at 0 HP, its fall told by the knock-out check; a vetoed knock-out
// is no effect and leaves the target as it was.
void cut_down(Machine& m) {
  point_at_actor(m, kActionTarget);
  BattleActorState state(m, m.regs->si);
  const std::uint8_t status = actor_byte(m, kActorStatus);
  if (!state.write_status(computed::bit_or<std::uint8_t>(m, status, kStatusKnockedOut))) {
    show_no_effect_message_call_core(m);
    return;
  }
  message_or_cartridge(m, {text_keys::show_target_dismembered_message_1},
                       show_target_dismembered_message_core, rom::kShowTargetDismemberedMessage);
  if (!in_battle_bank(m)) return;
  state.write_hp(0);
  check_target_knocked_out_core(m);
}

// A blow that did not cut: the no-damage message, then the item the target chose answers, a
// countering one with a counterattack.
void answer_uncut_blow(Machine& m) {
  show_no_damage_message_call_core(m);
  if (!in_battle_bank(m)) return;
  static_cast<void>(react_by_chosen_item(m, resolve_counterattack_core));
}

void chainsaw_steps(Machine& m) {
  if (!open_handler_action(m, kChainsawEffects)) return;
  point_at_actor(m, kActionActor);
  const std::uint8_t strength = actor_byte(m, kRecordStrength);
  put_battle_byte(m, kCutStrength, strength);
  const std::uint8_t passive = action_item_byte(m, kItemPassiveColumn);
  std::uint8_t threshold = computed::subtract<std::uint8_t>(m, passive, strength, 0);
  if (passive < strength) threshold = 0;
  if (!draw_random(m, 0, kCutDrawHigh)) return;
  computed::compare<std::uint8_t>(m, m.al(), threshold);
  if (m.al() < threshold) {
    show_attack_missed_message_call_core(m);
  } else {
    read_target_effective_defense_core(m);
    put_battle_byte(m, kCutDefense, m.cl());
    computed::test<std::uint8_t>(m, m.al(), kStatusParalysedBit);
    if ((m.al() & kStatusParalysedBit) != 0) halve_cut_strength(m);
    if (target_item_guards(m)) halve_cut_strength(m);
    computed::compare<std::uint8_t>(m, battle_byte(m, kCutStrength), battle_byte(m, kCutDefense));
    if (battle_byte(m, kCutStrength) < battle_byte(m, kCutDefense)) {
      cut_down(m);
    } else {
      answer_uncut_blow(m);
    }
  }
  if (!in_battle_bank(m)) return;
  count_handler_call(m);
}

}  // namespace

void execute_chainsaw_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { chainsaw_steps(m); });
}

void execute_chainsaw_action(Machine& m) {
  engine_near_native(m, execute_chainsaw_action_core);
}

void show_target_dismembered_message_core(Machine& m) {
  one_popup_message(
      m, build_battle_member_display_core,
      {buffer_item(kTargetWords), key_item(text_keys::show_target_dismembered_message_1)});
}

void show_target_dismembered_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_target_dismembered_message_1})) return;
  engine_near_native(m, show_target_dismembered_message_core);
}

}  // namespace tamrok::game
