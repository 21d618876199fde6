// The battle engine (bank 0x36): the attacks that sweep over every target of the entry. The group
// ordnance rolls each target's amount on its own, twice the item's power and spread with no
// defence, and announces the first target's amount for all; the group elimination removes every
// standing target whose kind (record +31) is below the item's power, outright.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle;
using battle_screens::open_message_popup;

namespace {

constexpr std::uint32_t kGroupDamageAddress = 0x36A4F7;
constexpr std::initializer_list<TextKey> kGroupDamageKeys = {
    text_keys::show_group_damage_message_1, text_keys::show_group_damage_message_2};

// The missile salvo's steps, each placed by AL = RAM 0xDD73 = v: the launch from the middle
// (0xFF), the trails to 1, 4, 2, 5, 3 and two blasts on each of 1, 2, 3.
constexpr AnimationStep salvo(int placement, void (*play)(Machine&), std::uint32_t address) {
  return {kLeftAsIs, placement, placement, play, address};
}
constexpr AnimationStep trail(int placement) {
  return salvo(placement, play_missile_trails_animation_core, 0x371270);
}
constexpr AnimationStep blast(int placement) {
  return salvo(placement, play_explosive_blast_animation_core, 0x371060);
}
constexpr AnimationStep kMissileSalvo[] = {
    {3, 0xFF, 0xFF, play_missile_projectile_animation_core, 0x370DC0},
    trail(1),
    trail(4),
    trail(2),
    trail(5),
    trail(3),
    blast(1),
    blast(1),
    blast(2),
    blast(2),
    blast(3),
    blast(3)};
// The bomb leaves the palette selector as it stands.
constexpr AnimationStep kNuclearBomb[] = {
    {kLeftAsIs, kLeftAsIs, kLeftAsIs, play_nuclear_bomb_animation_core, 0x377A6E}};
constexpr ItemAnimation kGroupOrdnanceAnimations[] = {{0x47, kMissileSalvo}, {0x48, kNuclearBomb}};
constexpr AnimationStep kWaveCannon[] = {
    {0, kLeftAsIs, kLeftAsIs, play_wave_cannon_animation_core, 0x372300}};

bool group_ordnance_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_handler(m, tell_actor_and_item, AnimatedWhen::party_on_enemy,
                    kGroupOrdnanceAnimations)) {
    return false;
  }
  roll_effect_power_and_spread_core(m);
  if (!in_battle_bank(m)) return false;
  m.regs->dx = computed::shift_left<std::uint16_t>(m, m.regs->dx, 1);
  m.wr16(ss, kDamageWord, m.regs->dx);
  if (m.rd8(ss, kEntryActionCount) == 0) {
    message_or_cartridge(m, kGroupDamageKeys, show_group_damage_message_core, kGroupDamageAddress);
    if (!in_battle_bank(m)) return false;
  }
  // No defence, no guard and no popup: 0 goes to the meter too.
  m.regs->dx = m.rd16(ss, kDamageWord);
  set_battle_meter_target_core(m);
  if (!in_battle_bank(m)) return false;
  check_target_knocked_out_core(m);
  if (!in_battle_bank(m)) return false;
  count_handler_call(m);
  return true;
}

// The target felled outright: status bit 0x01 (the host may refuse: no effect), HP 0, the shake
// or the group's removal, the redraw and RAM 0xDBF9. It is not counted among the entry's
// knock-outs.
bool remove_outright(Machine& m, int target) {
  BattleActorState state = BattleActorState::of(m, target);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(state.record() + kActorStatus));
  if (!state.write_status(static_cast<std::uint8_t>(status | kStatusKnockedOut))) {
    show_no_effect_message_call_core(m);
    return in_battle_bank(m);
  }
  state.write_hp(0);
  if (target < kPartyActors) {
    shake_screen_for_party_hit_core(m);
  } else {
    remove_defeated_enemy_group_core(m);
  }
  if (!in_battle_bank(m)) return false;
  if (!redraw_after_status_change(m)) return false;
  m.wr8(ss, kEntryRemovedOutright, 1);
  return true;
}

bool group_elimination_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_handler(m, tell_actor_and_item, AnimatedWhen::party_actor, {}, kWaveCannon)) {
    return false;
  }
  const std::uint8_t limit = action_item_byte(m, kItemPowerColumn);
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  const std::uint16_t record = battle_actor_record(target);
  const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(record + kActorStatus));
  // A target already down is passed over without a word.
  if ((status & (kStatusKnockedOut | kStatusOutOfAction)) == 0) {
    const std::uint8_t kind = m.rd8(ss, static_cast<std::uint16_t>(record + kActorGroupMonster));
    computed::compare<std::uint8_t>(m, kind, limit);
    if (kind < limit) {
      if (!remove_outright(m, target)) return false;
    } else {
      show_no_effect_message_call_core(m);
      if (!in_battle_bank(m)) return false;
    }
  }
  count_handler_call(m);
  return true;
}

}  // namespace

void execute_group_ordnance_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(group_ordnance_steps(m)); });
}

void execute_group_ordnance_action(Machine& m) {
  engine_near_native(m, execute_group_ordnance_action_core);
}

void execute_group_elimination_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(group_elimination_steps(m)); });
}

void execute_group_elimination_action(Machine& m) {
  engine_near_native(m, execute_group_elimination_action_core);
}

void show_group_damage_message_core(Machine& m) {
  message_save(m);
  battle_screens::start_line(m, text_keys::show_group_damage_message_1);
  m.regs->ax = m.rd16(m.regs->ss, kDamageWord);
  m.regs->ds = 0;
  format_number_core(m);
  battle_screens::append_line_buffer(m, kAmountWords);
  battle_screens::append_line(m, text_keys::show_group_damage_message_2);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_group_damage_message(Machine& m) {
  if (!texts_or_decline(m, kGroupDamageKeys)) return;
  engine_near_native(m, show_group_damage_message_core);
}

}  // namespace tamrok::game
