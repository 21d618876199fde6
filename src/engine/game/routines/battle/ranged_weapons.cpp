// The battle engine (bank 0x36): the weapons that strike from a distance. The firearm, the bow and
// the beam weapon test the actor's strength or agility against the item's accuracy, then deal the
// item's base damage less the target's defence; the whip tests both agilities and, on a hit,
// takes the rest of the round from the target's order entry; the heavy ordnance never misses.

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

constexpr std::uint8_t kRangedDrawHigh = 100;
constexpr std::uint8_t kBlindedBit = 0x08;
constexpr std::uint32_t kBeamRifleAddress = 0x379280;
constexpr std::uint32_t kWhipEntangledAddress = 0x36B1E6;
constexpr std::initializer_list<TextKey> kWhipEntangledKeys = {
    text_keys::show_whip_entangled_message_1, text_keys::show_whip_entangled_message_2};

constexpr AnimationStep with_palette(int palette, void (*play)(Machine&), std::uint32_t address) {
  return {palette, kLeftAsIs, kLeftAsIs, play, address};
}
// The missiles and blasts are placed from the left (RAM 0xDD73 = 0, AL = 0).
constexpr AnimationStep placed(int palette, void (*play)(Machine&), std::uint32_t address) {
  return {palette, 0, 0, play, address};
}

constexpr AnimationStep kGun4[] = {with_palette(4, play_firearm_animation_core, 0x3709A0)};
constexpr AnimationStep kGun3[] = {with_palette(3, play_firearm_animation_core, 0x3709A0)};
constexpr AnimationStep kRock[] = {
    with_palette(0, play_thrown_rock_animation_core, 0x372690),
    with_palette(kLeftAsIs, play_rock_impact_animation_core, 0x372870)};
constexpr ItemAnimation kFirearmAnimations[] = {
    {0x3D, kGun4}, {0x3E, kGun3}, {0x3F, kGun4}, {0x1B, kRock}};

constexpr AnimationStep kBow1[] = {with_palette(1, play_bow_animation_core, 0x370770)};
constexpr AnimationStep kBow0[] = {with_palette(0, play_bow_animation_core, 0x370770)};
constexpr AnimationStep kBow3[] = {with_palette(3, play_bow_animation_core, 0x370770)};
constexpr ItemAnimation kBowAnimations[] = {{0x3A, kBow1}, {0x3B, kBow0}, {0x3C, kBow3}};

constexpr AnimationStep kBeamRifle[] = {with_palette(3, nullptr, kBeamRifleAddress)};
constexpr AnimationStep kDestructiveRay[] = {
    with_palette(3, play_destructive_ray_animation_core, 0x371500)};
constexpr ItemAnimation kBeamAnimations[] = {{0x49, kBeamRifle}, {0xE8, kDestructiveRay}};

constexpr AnimationStep kWhip0[] = {with_palette(0, play_whip_animation_core, 0x370BC0)};
constexpr AnimationStep kWhip1[] = {with_palette(1, play_whip_animation_core, 0x370BC0),
                                    with_palette(1, play_battle_effect_6_core, 0x372C80)};
constexpr ItemAnimation kWhipAnimations[] = {{0x40, kWhip0}, {0x41, kWhip1}};

constexpr AnimationStep kAutomaticGun1[] = {
    with_palette(1, play_automatic_gun_animation_core, 0x372110)};
constexpr AnimationStep kAutomaticGun3[] = {
    with_palette(3, play_automatic_gun_animation_core, 0x372110)};
constexpr AnimationStep kExplosive[] = {placed(1, play_explosive_blast_animation_core, 0x371060)};
constexpr AnimationStep kMissile[] = {
    placed(3, play_missile_projectile_animation_core, 0x370DC0),
    with_palette(kLeftAsIs, play_missile_trails_animation_core, 0x371270),
    with_palette(kLeftAsIs, play_explosive_blast_animation_core, 0x371060),
    with_palette(kLeftAsIs, play_explosive_blast_animation_core, 0x371060)};
constexpr ItemAnimation kHeavyOrdnanceAnimations[] = {
    {0x43, kAutomaticGun1}, {0x44, kExplosive}, {0x45, kMissile}, {0x46, kAutomaticGun3}};

bool open_ranged(Machine& m, std::span<const ItemAnimation> choices) {
  return open_handler(m, announce_battle_action_call_core, AnimatedWhen::party_on_enemy, choices);
}

// The item's base damage less the target's defence: the popup and the knock-out check, or the
// no-damage message.
bool base_damage(Machine& m) {
  read_target_effective_defense_core(m);
  apply_base_effect_damage_core(m);
  return in_battle_bank(m);
}

// The miss threshold of the firearm, bow and beam weapon from the item's accuracy.
enum class Accuracy : std::uint8_t { strength, agility };

std::uint8_t miss_threshold(Machine& m, Accuracy accuracy) {
  const std::uint8_t accuracy_figure = action_item_byte(m, kItemPassiveColumn);
  if (accuracy == Accuracy::strength) {
    // The raw strength; a difference byte with bit 7 set counts as no chance to miss, so a
    // strong actor facing a low figure can wrap back into misses.
    point_at_actor(m, kActionActor);
    const std::uint8_t difference =
        computed::subtract<std::uint8_t>(m, accuracy_figure, actor_byte(m, kRecordStrength), 0);
    return (difference & 0x80) != 0 ? 0 : difference;
  }
  const std::uint8_t agility = effective_stat(m, kActionActor, kRecordAgility, kBlindedBit);
  const std::uint8_t difference = computed::subtract<std::uint8_t>(m, accuracy_figure, agility, 0);
  return accuracy_figure < agility ? 0 : difference;
}

// The firearm, bow and beam weapon: the opening, one draw against the threshold (a draw below it
// misses), then the base damage.
bool aimed_shot(Machine& m, std::span<const ItemAnimation> choices, Accuracy accuracy,
                void (*miss_message)(Machine&)) {
  if (!open_ranged(m, choices)) return false;
  const std::uint8_t threshold = miss_threshold(m, accuracy);
  if (!draw_random(m, 0, kRangedDrawHigh)) return false;
  computed::compare<std::uint8_t>(m, m.al(), threshold);
  if (m.al() < threshold) {
    miss_message(m);
    if (!in_battle_bank(m)) return false;
  } else if (!base_damage(m)) {
    return false;
  }
  count_handler_call(m);
  return true;
}

// The order entry whose actor is the target, among the 31; 0 when there is none.
std::uint16_t target_order_entry(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  for (int k = 0; k < kOrderEntryCount; ++k) {
    const std::uint16_t at = order_entry(k);
    if (m.rd8(ss, static_cast<std::uint16_t>(at + kEntryActor)) == target) return at;
  }
  return 0;
}

bool whip_steps(Machine& m) {
  if (!open_ranged(m, kWhipAnimations)) return false;
  read_effective_battle_agilities_core(m);
  // Accuracy plus the actor's agility less the target's, wrapping both ways with no floor.
  const std::uint8_t sum =
      computed::add<std::uint8_t>(m, action_item_byte(m, kItemPassiveColumn), m.cl(), 0);
  const std::uint8_t threshold = computed::subtract<std::uint8_t>(m, sum, m.bl(), 0);
  if (!draw_random(m, 0, kRangedDrawHigh)) return false;
  computed::compare<std::uint8_t>(m, m.al(), threshold);
  const std::uint16_t entry = m.al() < threshold ? target_order_entry(m) : 0;
  if (entry == 0) {
    show_attack_missed_message_call_core(m);
    if (!in_battle_bank(m)) return false;
  } else {
    // An entry that already ran is marked all the same.
    m.wr8(m.regs->ss, entry, kNoAction);
    message_or_cartridge(m, kWhipEntangledKeys, show_whip_entangled_message_core,
                         kWhipEntangledAddress);
    if (!in_battle_bank(m)) return false;
    if (!base_damage(m)) return false;
  }
  count_handler_call(m);
  return true;
}

bool heavy_ordnance_steps(Machine& m) {
  if (!open_ranged(m, kHeavyOrdnanceAnimations)) return false;
  read_target_effective_defense_core(m);
  roll_effect_power_and_spread_core(m);
  if (!in_battle_bank(m)) return false;
  reduce_damage_by_defense_and_guard_core(m);
  computed::test<std::uint16_t>(m, m.regs->dx, m.regs->dx);
  if (m.regs->dx == 0) {
    show_no_damage_message_call_core(m);
  } else {
    apply_damage_to_target(m);
  }
  if (!in_battle_bank(m)) return false;
  count_handler_call(m);
  return true;
}

}  // namespace

void execute_firearm_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] {
    static_cast<void>(aimed_shot(m, kFirearmAnimations, Accuracy::strength,
                                 show_attack_missed_message_call_core));
  });
}

void execute_firearm_action(Machine& m) {
  engine_near_native(m, execute_firearm_action_core);
}

void execute_bow_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] {
    static_cast<void>(
        aimed_shot(m, kBowAnimations, Accuracy::agility, show_attack_missed_message_call_core));
  });
}

void execute_bow_action(Machine& m) {
  engine_near_native(m, execute_bow_action_core);
}

void execute_beam_weapon_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] {
    static_cast<void>(
        aimed_shot(m, kBeamAnimations, Accuracy::agility, show_no_damage_message_call_core));
  });
}

void execute_beam_weapon_action(Machine& m) {
  engine_near_native(m, execute_beam_weapon_action_core);
}

void execute_whip_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(whip_steps(m)); });
}

void execute_whip_action(Machine& m) {
  engine_near_native(m, execute_whip_action_core);
}

void execute_heavy_ordnance_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(heavy_ordnance_steps(m)); });
}

void execute_heavy_ordnance_action(Machine& m) {
  engine_near_native(m, execute_heavy_ordnance_action_core);
}

void show_whip_entangled_message_core(Machine& m) {
  message_save(m);
  build_battle_member_name_or_icons_core(m);
  queue_texts(m, {buffer_item(kActorWords), key_item(text_keys::show_whip_entangled_message_1),
                  key_item(text_keys::show_whip_entangled_message_2)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_whip_entangled_message(Machine& m) {
  if (!texts_or_decline(m, kWhipEntangledKeys)) return;
  engine_near_native(m, show_whip_entangled_message_core);
}

}  // namespace tamrok::game
