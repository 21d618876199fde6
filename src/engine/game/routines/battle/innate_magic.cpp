// The battle engine (bank 0x36): the regeneration stance, which only announces itself (with an
// aura on the member whose cursor rests on the regeneration item), and the damage of the
// monsters' innate magic: the actor's magic and the item's power, plus the target's magic unless
// the mask test rules it out, stopped by a resisted element.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint8_t kRegenerationItem = 0xF0;
constexpr std::uint16_t kInnateResisted = 0xDCD3;
constexpr std::uint16_t kInnateResistQuiet = 0xDCD4;

constexpr AnimationStep kRegenerationAura[] = {
    {0x05, kLeftAsIs, kLeftAsIs, play_protective_aura_animation_core, 0x377140}};

constexpr AnimationStep innate_earthquake(int palette) {
  return {palette, kLeftAsIs, kLeftAsIs, play_earthquake_animation_core, 0x374040};
}
constexpr AnimationStep kInnateEarthquake[] = {innate_earthquake(0)};
constexpr AnimationStep kInnateTornado[] = {
    {0x01, kLeftAsIs, kLeftAsIs, play_tornado_animation_core, 0x374410}};
// The second animation of a pair finds RAM 0xDC12 as the first left it.
constexpr AnimationStep kInnateAcidRain[] = {
    {0x00, kLeftAsIs, kLeftAsIs, play_acid_rain_droplets_animation_core, 0x3747D0},
    {kLeftAsIs, kLeftAsIs, kLeftAsIs, play_acid_rain_splash_animation_core, 0x374980}};
constexpr AnimationStep kInnateWhirlpool[] = {
    {0x00, kLeftAsIs, kLeftAsIs, play_whirlpool_sprites_animation_core, 0x374140},
    {kLeftAsIs, kLeftAsIs, kLeftAsIs, play_whirlpool_background_animation_core, 0x374300}};
constexpr AnimationStep kInnateFlare[] = {
    {0x00, kLeftAsIs, kLeftAsIs, play_spell_casting_animation_core, 0x378130},
    {0x01, kLeftAsIs, kLeftAsIs, play_flare_animation_core, 0x373B50}};
constexpr AnimationStep kInnatePsychoblast[] = {
    {0x04, 0xFF, kLeftAsIs, play_psychoblast_animation_core, 0x372E80}};
constexpr ItemAnimation kInnateAnimations[] = {
    {0x1C, kInnateEarthquake},  {0xC0, kInnateTornado},   {0xC1, kInnateAcidRain},
    {0xC2, kInnateWhirlpool},   {0x6E, kInnateFlare},     {0xC9, kInnateFlare},
    {0xED, kInnatePsychoblast}, {0xBF, kInnateEarthquake}};

// The announcement, then the aura on a party member whose cursor rests on the regeneration
// item: the target index names the actor from then on.
void announce_regeneration(Machine& m) {
  tell_used_item(m);
  if (!in_battle_bank(m)) return;
  const std::uint8_t actor = battle_byte(m, kActionActor);
  if (actor >= kPartyActors) return;
  m.set_al(actor);
  selected_battle_equipment_call_core(m);
  if (m.al() != kRegenerationItem) return;
  put_battle_byte(m, kActionTarget, actor);
  static_cast<void>(play_animation_steps(m, kRegenerationAura));
}

bool regeneration_steps(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0) {
    announce_regeneration(m);
    if (!in_battle_bank(m)) return false;
  }
  count_handler_call(m);
  return true;
}

// Whether the target resists the item's element: silently decided, then told to a party member
// always and to an enemy group once, on the first call. False when the game was restarted.
bool innate_element_resisted(Machine& m, bool& ok) {
  put_battle_byte(m, kInnateResisted, 0);
  put_battle_byte(m, kInnateResistQuiet, 1);
  check_battle_effect_immunity_core(m);
  ok = in_battle_bank(m);
  if (!ok || battle_byte(m, kInnateResisted) != 1) return false;
  if (battle_byte(m, kActionTarget) < kPartyActors || battle_byte(m, kEntryActionCount) == 0) {
    tell_element_resistance(m);
    ok = in_battle_bank(m);
  }
  return true;
}

// (power x (magic >> 2)) + magic + random(0..low byte >> 1) + the target's magic when the mask
// test leaves it in, through the meter; the no-damage message below 1 (signed).
bool innate_damage(Machine& m) {
  test_target_actor_effect_mask_core(m);
  std::uint8_t target_magic = 0;
  if ((m.regs->flags & emu::V30MZ::kZF) == 0) {
    point_at_actor(m, kActionTarget);
    target_magic = actor_byte(m, kRecordMagic);
  }
  point_at_actor(m, kActionActor);
  const std::uint8_t magic = actor_byte(m, kRecordMagic);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  const std::uint16_t product =
      computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(magic >> 2));
  if (!draw_random(m, 0, static_cast<std::uint8_t>(static_cast<std::uint8_t>(product) >> 1))) {
    return false;
  }
  std::uint16_t amount = computed::add<std::uint16_t>(m, product, magic, 0);
  amount = computed::add<std::uint16_t>(m, amount, m.al(), 0);
  amount = computed::add<std::uint16_t>(m, amount, target_magic, 0);
  computed::compare<std::uint16_t>(m, amount, 1);
  if (static_cast<std::int16_t>(amount) < 1) {
    show_no_damage_message_call_core(m);
    return in_battle_bank(m);
  }
  m.regs->dx = amount;
  apply_damage_to_target(m);
  return in_battle_bank(m);
}

bool innate_magic_steps(Machine& m) {
  if (!open_handler(m, tell_actor_and_item, AnimatedWhen::party_on_enemy, kInnateAnimations)) {
    return false;
  }
  bool ok = true;
  if (!innate_element_resisted(m, ok) && ok) ok = innate_damage(m);
  if (!ok) return false;
  count_handler_call(m);
  return true;
}

}  // namespace

void execute_regeneration_stance_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(regeneration_steps(m)); });
}

void execute_regeneration_stance_action(Machine& m) {
  engine_near_native(m, execute_regeneration_stance_action_core);
}

void execute_innate_magic_damage_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(innate_magic_steps(m)); });
}

void execute_innate_magic_damage_action(Machine& m) {
  engine_near_native(m, execute_innate_magic_damage_action_core);
}

}  // namespace tamrok::game
