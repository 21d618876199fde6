// The battle engine (bank 0x36): the HP drain and the healing magic, and what every action handler
// shares: the opening that announces the action once per entry and animates a party member's
// action by the item under its list cursor, and the messages of a used item, of the drained and
// the restored HP and of an innate attack. The drain moves the target's HP to the actor after an
// agility hit test; the healing restores the target's HP from both magics, capped at its maximum.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {
namespace battle {

// Runs the steps in order and stops at the first one that leaves the battle bank. False tells the
// caller to return at once, without touching battle state again; an empty list simply gives true.
bool play_animation_steps(Machine& m, std::span<const AnimationStep> steps) {
  const std::uint16_t ss = m.regs->ss;
  for (const AnimationStep& step : steps) {
    // 0 is a real palette and a real placement, so a field that must not be written needs
    // kLeftAsIs; a plain 0 would overwrite what an earlier step set.
    if (step.palette != kLeftAsIs)
      m.wr8(ss, kEffectPalette, static_cast<std::uint8_t>(step.palette));
    if (step.placement != kLeftAsIs) {
      m.wr8(ss, kAnimationPlacement, static_cast<std::uint8_t>(step.placement));
    }
    if (step.al != kLeftAsIs) m.set_al(static_cast<std::uint8_t>(step.al));
    if (step.play != nullptr) {
      if (!bank_call(m, kEffectsSegment, step.play)) return false;
    } else {
      // A step without a native body is called by its cartridge address, so the bank has to be
      // tested here by hand.
      m.call_far_at(step.address);
      if (!in_battle_bank(m)) return false;
    }
  }
  return true;
}

// Adds `amount` to the HP of actor `index` and stops at its maximum: HP 90 of 100 raised by 30
// gives 120, which is cut to 100. The amount really gained is not returned; a caller that needs it
// must compare the HP before and after, as magic_healing_steps does.
void raise_hp_capped(Machine& m, int index, std::uint16_t amount) {
  BattleActorState state = BattleActorState::of(m, index);
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t hp = m.rd16(ss, static_cast<std::uint16_t>(state.record() + kActorHp));
  const std::uint16_t max = m.rd16(ss, static_cast<std::uint16_t>(state.record() + kActorMaxHp));
  std::uint16_t raised = computed::add<std::uint16_t>(m, hp, amount, 0);
  // The comparison's result is not used here; the next line decides with its own test on the same
  // values.
  computed::compare<std::uint16_t>(m, raised, max);
  if (raised > max) raised = max;
  state.write_hp(raised);
}

// True means the handler should go on to its effect, whether or not anything was announced or
// animated; false means the battle bank was left and the handler must stop.
bool open_handler(Machine& m, void (*announce)(Machine&), AnimatedWhen when,
                  std::span<const ItemAnimation> choices,
                  std::span<const AnimationStep> otherwise) {
  const std::uint16_t ss = m.regs->ss;
  // Any count but 0 skips the announcement and the animation together, yet the effect still has to
  // run, hence true.
  if (m.rd8(ss, kEntryActionCount) != 0) return true;
  announce(m);
  if (!in_battle_bank(m)) return false;
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  const bool enemy_target = m.rd8(ss, kActionTarget) >= kPartyActors;
  // An enemy's action is announced but gets no animation from here. The two tests below then drop
  // a party member's animation when the target is on the wrong side for `when`.
  if (actor >= kPartyActors) return true;
  if (when == AnimatedWhen::party_on_enemy && !enemy_target) return true;
  if (when == AnimatedWhen::party_on_party && enemy_target) return true;
  // Without choices the selected item does not matter, so it is not looked up.
  if (choices.empty()) return play_animation_steps(m, otherwise);
  m.set_al(actor);
  // Takes the actor in AL and leaves the item there. The item is copied at once, because a step
  // may load AL with a value of its own.
  selected_battle_equipment_call_core(m);
  const std::uint8_t item = m.al();
  for (const ItemAnimation& choice : choices) {
    if (choice.item == item) return play_animation_steps(m, choice.steps);
  }
  // No choice matched. If the caller gave no fallback steps, nothing plays and the handler still
  // goes on.
  return play_animation_steps(m, otherwise);
}

}  // namespace battle

using namespace battle;
using battle_screens::open_message_popup;

namespace {

// Each key list serves both the tell_ function and the entry that may decline, so it has to name
// every text its _core queues.
constexpr std::initializer_list<TextKey> kUsedItemKeys = {text_keys::announce_used_battle_item_1,
                                                          text_keys::announce_used_battle_item_2};
constexpr std::initializer_list<TextKey> kDrainedKeys = {text_keys::show_hp_drained_message_1,
                                                         text_keys::show_hp_drained_message_2};
constexpr std::initializer_list<TextKey> kRecoveredKeys = {
    text_keys::show_target_hp_recovery_message_1, text_keys::show_target_hp_recovery_message_2,
    text_keys::show_target_hp_recovery_message_3, text_keys::show_target_hp_recovery_message_4};
constexpr std::initializer_list<TextKey> kInnateAttackKeys = {
    text_keys::announce_innate_battle_attack_1, text_keys::announce_innate_battle_attack_2};

// Each address is handed to message_or_cartridge beside the _core for the same message; the two
// must be kept in step.
constexpr std::uint32_t kUsedItemAddress = 0x36A1DC;
constexpr std::uint32_t kDrainedAddress = 0x36A70E;
constexpr std::uint32_t kRecoveredAddress = 0x36A7D4;
constexpr std::uint32_t kInnateAttackAddress = 0x36A253;

// Offset into the actor record. hp_drain_steps uses the byte as a set of bits, not as a number to
// compare.
constexpr std::uint16_t kRecordSpecies = 1;
constexpr std::uint16_t kDrainSavedTarget = 0xDCD3;  // the drain's target while the actor glows
// Cannot be mistaken for a hit: after one, AL still holds the draw, which is at most 100.
constexpr std::uint8_t kHitTestMissed = 0xFF;

constexpr AnimationStep life_drain(int palette) {
  return {palette, 0, kLeftAsIs, play_life_drain_animation_core, 0x372A70};
}
// Writes no placement, so the animation runs with the one already in RAM; the glow that follows
// sets its own, except for item 0x82.
constexpr AnimationStep kCast = {0x00, kLeftAsIs, kLeftAsIs, play_spell_casting_animation_core, 0x378130};
constexpr AnimationStep glow(int placement) {
  return {0x02, placement, kLeftAsIs, play_healing_glow_animation_core, 0x376C80};
}

constexpr AnimationStep kDrainB6[] = {life_drain(0x00)};
constexpr AnimationStep kDrainB7[] = {life_drain(0x03)};
// 0x34 and every other item: the hit sprite, then the drain.
constexpr AnimationStep kDrainOther[] = {
    {0x08, kLeftAsIs, kLeftAsIs, play_hit_sprite_effect_core, 0x370160}, life_drain(0x03)};
// Items missing from this table fall through to kDrainOther, which hp_drain_steps passes as the
// fallback.
constexpr ItemAnimation kDrainAnimations[] = {{0xB6, kDrainB6}, {0xB7, kDrainB7}};

// Item 0x82 leaves the glow's placement as it stands.
constexpr AnimationStep kHeal02[] = {kCast, glow(0)};
constexpr AnimationStep kHeal03[] = {glow(0)};
constexpr AnimationStep kHeal81[] = {kCast, glow(0)};
constexpr AnimationStep kHeal82[] = {kCast, glow(kLeftAsIs)};
// The healing passes no fallback with this table, so an item must be listed here to be animated.
constexpr ItemAnimation kHealingAnimations[] = {
    {0x02, kHeal02}, {0x03, kHeal03}, {0x81, kHeal81}, {0x82, kHeal82}};

// The glow on the actor after a drain: the target index points at the actor meanwhile.
bool glow_on_actor(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // The target is kept in RAM while its index is borrowed, and is read back from there afterwards.
  m.wr8(ss, kDrainSavedTarget, m.rd8(ss, kActionTarget));
  m.wr8(ss, kActionTarget, m.rd8(ss, kActionActor));
  static constexpr AnimationStep kGlow[] = {
      {0x01, 0, kLeftAsIs, play_healing_glow_animation_core, 0x376C80}};
  // On false the target index stays on the actor: the bank has been left, and nothing more may be
  // written.
  if (!play_animation_steps(m, kGlow)) return false;
  // Must come before drain_hp goes on to the knock-out check and the reaction, which concern the
  // real target.
  m.wr8(ss, kActionTarget, m.rd8(ss, kDrainSavedTarget));
  return true;
}

// The drain's amount once it hit: (power x (magic >> 2)) + magic + random(0..low byte) >> 1,
// through the meter; the drained message, the glow on a party actor, the actor's gain and the
// target's reaction if it still stands. False when the game was restarted meanwhile.
bool drain_hp(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  point_at_actor(m, kActionActor);
  const std::uint8_t magic = actor_byte(m, kRecordMagic);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  // With power 20 and magic 42 the product is 20 x 10 = 200, and adding the magic gives 242. A
  // draw of 101 is halved to 50, for 292 in all.
  const std::uint16_t product =
      computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(magic >> 2));
  m.regs->dx = computed::add<std::uint16_t>(m, product, magic, 0);
  const std::uint16_t base = m.regs->dx;
  // The limit is only the low byte of the product: a product of 300 allows draws from 0 to 44, not
  // to 300.
  if (!draw_random(m, 0, static_cast<std::uint8_t>(product))) return false;
  m.regs->dx = computed::add<std::uint16_t>(m, base, static_cast<std::uint8_t>(m.al() >> 1), 0);
  // Takes the amount in DX and may hand back another, which is why DX is read again below instead
  // of reusing the sum.
  set_battle_meter_target_core(m);
  if (!in_battle_bank(m)) return false;
  // What the host let through is what the actor gains, whatever the target had left.
  const std::uint16_t drained = m.regs->dx;
  // The message prints the damage word, not the local `drained`.
  tell_hp_drained(m);
  if (!in_battle_bank(m)) return false;
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  if (actor < kPartyActors && !glow_on_actor(m)) return false;
  // The gain comes before the knock-out check and the reaction, so a blow struck back meets the
  // actor's raised HP.
  raise_hp_capped(m, actor, drained);
  redraw_skill_lists(m);
  check_target_knocked_out_core(m);
  if (!in_battle_bank(m)) return false;
  // Carry from the check means the target fell. That is a normal end of the drain, so true lets
  // the handler call be counted.
  if ((m.regs->flags & emu::V30MZ::kCF) != 0) return true;
  return retaliate(m);
}

// Tests immunity first, then the hit, and only then drains. An immune target and a miss still
// reach the count at the end; only leaving the bank skips it.
bool hp_drain_steps(Machine& m) {
  if (!open_handler(m, announce_battle_action_call_core, AnimatedWhen::party_on_enemy,
                    kDrainAnimations, kDrainOther)) {
    return false;
  }
  point_at_actor(m, kActionTarget);
  // One shared bit is enough for immunity: 0x05 against an item byte of 0x04 leaves 0x04, while
  // 0x02 leaves 0 and the hit test follows.
  const std::uint8_t immune = computed::bit_and<std::uint8_t>(
      m, actor_byte(m, kRecordSpecies), action_item_byte(m, kItemPassiveColumn));
  if (immune != 0) {
    show_no_effect_message_call_core(m);
    if (!in_battle_bank(m)) return false;
  } else {
    // Shows the miss message itself, so a miss needs nothing more here. With agilities 50 for the
    // actor and 30 for the target, draws below 20 hit; equal agilities never do.
    test_drain_hit_by_agility_core(m);
    if (!in_battle_bank(m)) return false;
    if (m.al() != kHitTestMissed && !drain_hp(m)) return false;
  }
  count_handler_call(m);
  return true;
}

// Computes the full amount first, then applies it under the cap, and reports only the HP actually
// gained.
bool magic_healing_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_handler(m, tell_used_item, AnimatedWhen::party_on_party, kHealingAnimations)) {
    return false;
  }
  // Both magic values are copied to locals, since each point_at_actor call moves SI to another
  // record. An actor healing itself has its magic counted twice.
  point_at_actor(m, kActionTarget);
  const std::uint8_t target_magic = actor_byte(m, kRecordMagic);
  point_at_actor(m, kActionActor);
  const std::uint8_t magic = actor_byte(m, kRecordMagic);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  // With power 12, magic 40 and target magic 30, the product is 12 x 10 = 120 and the draw goes up
  // to 60. A draw of 25 gives 120 + 25 + 40 + 30 = 215.
  m.regs->dx = computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(magic >> 2));
  // AH is the draw limit and BL the flat bonus that the helper below expects. Only the product's
  // low byte counts: 300 gives 44 >> 1 = 22.
  m.set_ah(static_cast<std::uint8_t>(m.dl() >> 1));
  m.set_bl(magic);
  add_random_and_stat_damage_bonus_core(m);
  if (!in_battle_bank(m)) return false;
  m.regs->dx = computed::add<std::uint16_t>(m, m.regs->dx, target_magic, 0);

  const std::uint8_t target = m.rd8(ss, kActionTarget);
  const auto hp_at = static_cast<std::uint16_t>(battle_actor_record(target) + kActorHp);
  // Read before the raise, as the gain is the difference of the two readings.
  const std::uint16_t before = m.rd16(ss, hp_at);
  raise_hp_capped(m, target, m.regs->dx);
  // HP 80 of 100 healed by 215 stores 20, and a target already at its maximum stores 0. This has
  // to be written before the message, which prints this word.
  m.wr16(ss, kDamageWord, static_cast<std::uint16_t>(m.rd16(ss, hp_at) - before));
  tell_hp_recovered(m);
  if (!in_battle_bank(m)) return false;
  redraw_skill_lists(m);
  count_handler_call(m);
  return true;
}

// "<actor> <first> <item> <second>": the used item and the innate attack differ in their texts
// and in DH, which the item's name builder is given whole for the used item.
void actor_and_item_message(Machine& m, TextKey first, TextKey second, bool whole_dx) {
  // Pairs with menu_restore at the end, which is skipped when the popup reports failure.
  message_save(m);
  const std::uint16_t ss = m.regs->ss;
  build_battle_member_name_or_icons_core(m);
  m.set_al(m.rd8(ss, kActionActor));
  m.set_ah(m.rd8(ss, kActionItem));
  if (whole_dx) {
    // Clears DH as well; the other branch sets DL alone and passes on whatever DH held.
    m.regs->dx = 1;
  } else {
    m.set_dl(1);
  }
  build_icon_list_core(m);
  queue_texts(
      m, {buffer_item(kActorWords), key_item(first), buffer_item(kItemWords), key_item(second)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

}  // namespace

namespace battle {

// Turns the damage word into the amount text, so the word must hold the final figure before the
// call. DS is set to 0 and not put back here.
void format_amount(Machine& m) {
  m.regs->ax = m.rd16(m.regs->ss, kDamageWord);
  m.regs->ds = 0;
  format_number_core(m);
}

// Has the plain Machine& signature that open_handler wants for `announce`; the healing passes it
// there.
void tell_used_item(Machine& m) {
  message_or_cartridge(m, kUsedItemKeys, announce_used_battle_item_core, kUsedItemAddress);
}

void tell_hp_drained(Machine& m) {
  message_or_cartridge(m, kDrainedKeys, show_hp_drained_message_core, kDrainedAddress);
}

void tell_hp_recovered(Machine& m) {
  message_or_cartridge(m, kRecoveredKeys, show_target_hp_recovery_message_core, kRecoveredAddress);
}

// Uses the innate attack's texts, and so the variant that leaves DH alone.
void tell_actor_and_item(Machine& m) {
  message_or_cartridge(m, kInnateAttackKeys, announce_innate_battle_attack_core,
                       kInnateAttackAddress);
}

}  // namespace battle

void execute_hp_drain_action_core(Machine& m) {
  // The result can be dropped: false has already stopped the steps, and nothing is left to do
  // here.
  keeping_registers_in_bank(m, [&] { static_cast<void>(hp_drain_steps(m)); });
}

void execute_hp_drain_action(Machine& m) {
  engine_near_native(m, execute_hp_drain_action_core);
}

void execute_magic_healing_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(magic_healing_steps(m)); });
}

void execute_magic_healing_action(Machine& m) {
  engine_near_native(m, execute_magic_healing_action_core);
}

void announce_used_battle_item_core(Machine& m) {
  actor_and_item_message(m, text_keys::announce_used_battle_item_1,
                         text_keys::announce_used_battle_item_2, true);
}

void announce_used_battle_item(Machine& m) {
  // The texts are checked before anything is saved or drawn, so declining leaves no half-built
  // message behind.
  if (!texts_or_decline(m, kUsedItemKeys)) return;
  engine_near_native(m, announce_used_battle_item_core);
}

void announce_innate_battle_attack_core(Machine& m) {
  actor_and_item_message(m, text_keys::announce_innate_battle_attack_1,
                         text_keys::announce_innate_battle_attack_2, false);
}

void announce_innate_battle_attack(Machine& m) {
  if (!texts_or_decline(m, kInnateAttackKeys)) return;
  engine_near_native(m, announce_innate_battle_attack_core);
}

void show_hp_drained_message_core(Machine& m) {
  message_save(m);
  // The target's name is built though the message does not say it.
  build_battle_member_display_core(m);
  // The amount must be formatted before the texts are queued, since kAmountWords refers to its
  // buffer.
  format_amount(m);
  queue_texts(m, {buffer_item(kAmountWords), key_item(text_keys::show_hp_drained_message_1),
                  key_item(text_keys::show_hp_drained_message_2)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_hp_drained_message(Machine& m) {
  if (!texts_or_decline(m, kDrainedKeys)) return;
  engine_near_native(m, show_hp_drained_message_core);
}

void show_target_hp_recovery_message_core(Machine& m) {
  message_save(m);
  build_battle_member_display_core(m);
  // After a healing this is the gain under the cap, not the amount rolled.
  format_amount(m);
  queue_texts(m, {buffer_item(kTargetWords), key_item(text_keys::show_target_hp_recovery_message_1),
                  buffer_item(kAmountWords), key_item(text_keys::show_target_hp_recovery_message_2),
                  key_item(text_keys::show_target_hp_recovery_message_3),
                  key_item(text_keys::show_target_hp_recovery_message_4)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_target_hp_recovery_message(Machine& m) {
  if (!texts_or_decline(m, kRecoveredKeys)) return;
  engine_near_native(m, show_target_hp_recovery_message_core);
}

}  // namespace tamrok::game
