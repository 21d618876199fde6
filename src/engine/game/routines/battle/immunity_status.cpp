// The battle engine (bank 0x36): status attacks such as riddles and songs, stopped by the
// target's protection bits rather than turned back. A target that gets past its protection may
// shrug the attack off on one draw, the likelier the more its magic exceeds the actor's, unless
// its element bits meet the attack's.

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

constexpr AnimationStep kRiddleSteps[] = {
    {0, kLeftAsIs, kLeftAsIs, play_riddle_opening_animation_core, 0x374F00},
    {kLeftAsIs, kLeftAsIs, kLeftAsIs, play_riddle_flash_animation_core, 0x375100},
    {kLeftAsIs, kLeftAsIs, kLeftAsIs, play_riddle_fade_animation_core, 0x3752F0}};
constexpr AnimationStep kSongSteps[] = {
    {0, kLeftAsIs, kLeftAsIs, play_song_animation_core, 0x375930}};
constexpr AnimationStep kEffectFiveSteps[] = {
    {4, kLeftAsIs, kLeftAsIs, play_battle_effect_5_core, 0}};
constexpr ItemAnimation kImmunityStatusAnimations[] = {
    {0xAA, kRiddleSteps}, {0xAB, kSongSteps}, {0xE9, kEffectFiveSteps}};

constexpr std::uint8_t kEscapeMagicBonus = 32;
constexpr std::uint8_t kEscapeDrawHigh = 100;

// The target's chance (of 101) to shrug the attack off: its magic plus 32 (wrapping) over the
// actor's, or none when its element bits meet the attack's `elements`.
std::uint8_t escape_threshold(Machine& m, std::uint8_t elements) {
  point_at_actor(m, kActionTarget);
  const std::uint8_t target_elements = actor_byte(m, kRecordElements);
  if (computed::bit_and<std::uint8_t>(m, target_elements, elements) != 0) return 0;
  const std::uint8_t target_magic =
      computed::add<std::uint8_t>(m, actor_byte(m, kRecordMagic), kEscapeMagicBonus, 0);
  point_at_actor(m, kActionActor);
  const std::uint8_t actor_magic = actor_byte(m, kRecordMagic);
  const bool borrow = target_magic < actor_magic;
  const std::uint8_t t = computed::subtract<std::uint8_t>(m, target_magic, actor_magic, 0);
  return borrow ? 0 : t;
}

bool immunity_status_steps(Machine& m) {
  if (!open_handler(m, tell_used_item, AnimatedWhen::party_on_enemy, kImmunityStatusAnimations)) {
    return false;
  }
  const std::uint8_t elements = action_item_byte(m, kItemPassiveColumn);
  point_at_actor(m, kActionTarget);
  if (computed::bit_and<std::uint8_t>(m, actor_byte(m, kRecordProtection), elements) != 0) {
    tell_element_resistance(m);
    return in_battle_bank(m);
  }
  const std::uint8_t threshold = escape_threshold(m, elements);
  if (!draw_random(m, 0, kEscapeDrawHigh)) return false;
  computed::compare<std::uint8_t>(m, m.al(), threshold);
  if (m.al() < threshold) {
    show_no_effect_message_call_core(m);
    return in_battle_bank(m);
  }
  return inflict_item_status(m);
}

}  // namespace

void execute_immunity_checked_status_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] {
    if (immunity_status_steps(m)) count_handler_call(m);
  });
}

void execute_immunity_checked_status_action(Machine& m) {
  engine_near_native(m, execute_immunity_checked_status_action_core);
}

}  // namespace tamrok::game
