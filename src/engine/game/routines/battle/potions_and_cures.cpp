// The battle engine (bank 0x36): potions and status cures. A potion restores a rolled amount of
// HP, capped at the target's maximum; a cure clears every status bit its item does not keep and
// tells each one, in the order of the bits. Both announce and animate on the entry's first target
// only, and only a party member's item on a party member glows.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr AnimationStep glow(int palette) {
  return {palette, 0, kLeftAsIs, play_healing_glow_animation_core, 0x376C80};
}
constexpr AnimationStep kPotionGlow01[] = {glow(0x0A)};
constexpr AnimationStep kPotionGlow80[] = {glow(0x01)};
constexpr AnimationStep kPotionGlowOther[] = {glow(0x02)};
constexpr ItemAnimation kPotionAnimations[] = {{0x01, kPotionGlow01}, {0x80, kPotionGlow80}};

constexpr AnimationStep cure(int palette) {
  return {palette, kLeftAsIs, kLeftAsIs, play_status_cure_animation_core, 0x379480};
}
constexpr AnimationStep kCure1[] = {cure(0x01)};
constexpr AnimationStep kCure2[] = {cure(0x02)};
constexpr AnimationStep kCure5[] = {cure(0x05)};
constexpr AnimationStep kCure9[] = {cure(0x09)};
constexpr AnimationStep kCure0[] = {cure(0x00)};
constexpr AnimationStep kCure3[] = {cure(0x03)};
constexpr ItemAnimation kCureAnimations[] = {{0x05, kCure1}, {0x06, kCure2}, {0x7C, kCure5},
                                             {0x7D, kCure9}, {0x84, kCure0}, {0x7A, kCure0},
                                             {0x7B, kCure3}};

constexpr std::uint8_t kLastSlot = 7;
constexpr std::uint8_t kLastRow = 2;
constexpr std::uint8_t kUsableInBattleBit = 0x01;  // the item's `flags`

bool potion_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_handler(m, tell_used_item, AnimatedWhen::party_on_party, kPotionAnimations,
                    kPotionGlowOther)) {
    return false;
  }
  roll_base_effect_damage_core(m);
  if (!in_battle_bank(m)) return false;
  const std::uint16_t amount = m.regs->dx;
  if (amount == 0) {
    show_no_effect_message_call_core(m);
    if (!in_battle_bank(m)) return false;
  } else {
    const std::uint8_t target = m.rd8(ss, kActionTarget);
    const auto hp_at = static_cast<std::uint16_t>(battle_actor_record(target) + kActorHp);
    const std::uint16_t before = m.rd16(ss, hp_at);
    raise_hp_capped(m, target, amount);
    m.wr16(ss, kDamageWord, static_cast<std::uint16_t>(m.rd16(ss, hp_at) - before));
    tell_hp_recovered(m);
    if (!in_battle_bank(m)) return false;
    redraw_skill_lists(m);
  }
  count_handler_call(m);
  return true;
}

// After confusion is cured the member's item-list cursor moves to the first item it can use in
// battle (uses left, the item's usable bit), or to the last slot when none qualifies.
void reset_item_cursor(Machine& m, std::uint8_t target) {
  const std::uint16_t ss = m.regs->ss;
  for (std::uint8_t slot = 0; slot <= kLastSlot; ++slot) {
    const std::uint8_t row = slot < kLastRow ? slot : kLastRow;
    m.wr8(ss, static_cast<std::uint16_t>(kCommandRows + target), row);
    m.wr8(ss, static_cast<std::uint16_t>(kCommandScrolls + target),
          static_cast<std::uint8_t>(slot - row));
    m.set_al(target);
    selected_battle_equipment_call_core(m);
    const std::uint8_t uses = m.ah();
    if (uses == 0x00 || uses == 0xFF) continue;
    if ((item_column(m, m.al(), kItemFlagsColumn) & kUsableInBattleBit) != 0) return;
  }
}

bool status_cure_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_handler(m, tell_used_item, AnimatedWhen::party_on_party, kCureAnimations, kCure1)) {
    return false;
  }
  const std::uint8_t keep = action_item_byte(m, kItemPowerColumn);
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  BattleActorState state = BattleActorState::of(m, target);
  const auto status_at = static_cast<std::uint16_t>(state.record() + kActorStatus);
  const std::uint8_t old = m.rd8(ss, status_at);
  state.write_status(static_cast<std::uint8_t>(old & keep));
  const auto cured = static_cast<std::uint8_t>(old & ~keep);
  if (cured == 0) {
    show_no_effect_message_call_core(m);
    if (!in_battle_bank(m)) return false;
    count_handler_call(m);
    return true;
  }
  // tamrok: an enemy has no item-list cursor; its index would reach the party's command bytes.
  if ((old & kStatusConfused) != 0 && (m.rd8(ss, status_at) & kStatusConfused) == 0 &&
      target < kPartyActors) {
    keeping_registers_in_bank(m, [&] { reset_item_cursor(m, target); });
  }
  for (int bit = 0x01; bit <= 0x80; bit <<= 1) {
    if ((cured & bit) == 0) continue;
    m.set_al(static_cast<std::uint8_t>(bit));
    show_cured_status_message_core(m);
    if (!in_battle_bank(m)) return false;
  }
  if (!redraw_after_status_change(m)) return false;
  count_handler_call(m);
  return true;
}

}  // namespace

void execute_potion_healing_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(potion_steps(m)); });
}

void execute_potion_healing_action(Machine& m) {
  engine_near_native(m, execute_potion_healing_action_core);
}

void execute_status_cure_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(status_cure_steps(m)); });
}

void execute_status_cure_action(Machine& m) {
  engine_near_native(m, execute_status_cure_action_core);
}

void show_cured_status_message_core(Machine& m) {
  static void (*const kTold[])(Machine&) = {
      nullptr,
      nullptr,
      show_target_curse_ended_message_core,
      show_target_sight_restored_message_core,
      show_target_poison_ended_message_core,
      show_target_sanity_restored_message_core,
      show_target_paralysis_ended_message_core,
      show_target_awakened_message_core};
  const std::uint8_t bits = m.al();
  for (int n = 0; n < 8; ++n) {
    if ((bits & (1 << n)) == 0) continue;
    if (kTold[n] != nullptr) kTold[n](m);
    return;
  }
}

void show_cured_status_message(Machine& m) {
  engine_near_native(m, show_cured_status_message_core);
}

}  // namespace tamrok::game
