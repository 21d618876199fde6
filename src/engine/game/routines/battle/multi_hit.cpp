// The battle engine (bank 0x36): attacks that strike several times in one action. The item names
// how many strikes are tried; each lands on its own agility roll, the landed count is told, and
// every landed strike's amount is rolled and lessened by the defence on its own before the sum is
// dealt at once.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr HandlerEffect kMultiHitEffects[] = {
    {0x93, 0x02, play_battle_effect_4_core, 0},      {0x94, 0x03, play_impact_sprite_effect_core, 0},
    {0x9A, 0x03, play_impact_sprite_effect_core, 0}, {0xF7, 0x03, play_impact_sprite_effect_core, 0},
    {0x96, 0x01, play_impact_sprite_effect_core, 0}, {0x97, 0x04, play_battle_effect_5_core, 0},
    {0x98, 0x00, play_impact_sprite_effect_core, 0}, {0x99, 0x01, play_hit_sprite_effect_core, 0}};

constexpr std::uint16_t kStrikeDefense = 0xDC09;
constexpr std::uint16_t kStrikeBonus = 0xDC0A;
constexpr std::uint16_t kStrikesLeft = 0xDC11;
constexpr std::uint8_t kStrikeDrawHigh = 100;
constexpr std::uint32_t kShowMultiHitCountMessage = 0x36C35C;

// The strikes that land: one draw of 0..100 per try, a draw at or above the threshold lands. A
// count of 0 makes 256 tries, and the landed count wraps at 256. False on a restart.
bool count_landed_strikes(Machine& m, std::uint8_t threshold, std::uint8_t tries,
                          std::uint8_t& landed) {
  landed = 0;
  const int count = tries == 0 ? 256 : tries;
  for (int k = 0; k < count; ++k) {
    if (!draw_random(m, 0, kStrikeDrawHigh)) return false;
    computed::compare<std::uint8_t>(m, m.al(), threshold);
    if (m.al() >= threshold) landed = computed::increment<std::uint8_t>(m, landed, false);
  }
  return true;
}

// The landed strikes' summed amount: each is the base and the bonus with a spread of half its low
// byte, less the defence, counted only from 2 up. False on a restart.
bool sum_strikes(Machine& m, std::uint16_t base, std::uint16_t& total) {
  const std::uint16_t ss = m.regs->ss;
  total = 0;
  while (m.rd8(ss, kStrikesLeft) != 0) {
    std::uint16_t x = computed::add<std::uint16_t>(m, base, m.rd8(ss, kStrikeBonus), 0);
    if (!draw_random(m, 0, static_cast<std::uint8_t>((x & 0xFF) >> 1))) return false;
    x = computed::add<std::uint16_t>(m, x, m.al(), 0);
    x = computed::subtract<std::uint16_t>(m, x, m.rd8(ss, kStrikeDefense), 0);
    computed::compare<std::uint16_t>(m, x, 1);
    if (static_cast<std::int16_t>(x) <= 1) x = 0;
    total = computed::add<std::uint16_t>(m, total, x, 0);
    m.wr8(ss, kStrikesLeft, computed::increment<std::uint8_t>(m, m.rd8(ss, kStrikesLeft), true));
  }
  return true;
}

void multi_hit_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_handler_action(m, kMultiHitEffects)) return;
  compute_agility_hit_threshold_core(m);
  const std::uint8_t threshold = m.al();
  const std::uint8_t bonus = m.bl();
  const std::uint8_t tries = action_item_byte(m, kItemPassiveColumn);
  std::uint8_t landed = 0;
  if (!count_landed_strikes(m, threshold, tries, landed)) return;
  if (landed == 0) {
    show_attack_missed_message_call_core(m);
    if (!in_battle_bank(m)) return;
    count_handler_call(m);
    return;
  }
  m.wr8(ss, kStrikesLeft, landed);
  m.wr16(ss, kDamageWord, landed);
  message_or_cartridge(m, {text_keys::show_multi_hit_count_message_1},
                       show_multi_hit_count_message_core, kShowMultiHitCountMessage);
  if (!in_battle_bank(m)) return;
  read_target_effective_defense_core(m);
  m.wr8(ss, kStrikeDefense, m.cl());
  read_attacker_effective_strength_core(m);
  const std::uint8_t strength = m.cl();
  m.wr8(ss, kStrikeBonus, bonus);
  const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
  const std::uint16_t base =
      computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(strength >> 2));
  std::uint16_t total = 0;
  if (!sum_strikes(m, base, total)) return;
  m.regs->dx = total;
  reduce_signed_damage_for_guard_core(m);
  computed::compare<std::uint16_t>(m, m.regs->dx, 1);
  if (static_cast<std::int16_t>(m.regs->dx) <= 1) {
    show_no_damage_message_call_core(m);
    if (!in_battle_bank(m)) return;
    m.wr16(ss, kDamageWord, 0);
    resolve_counterattack_core(m);
    if (!in_battle_bank(m)) return;
  } else if (!damage_and_retaliate(m)) {
    return;
  }
  count_handler_call(m);
}

}  // namespace

void execute_multi_hit_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { multi_hit_steps(m); });
}

void execute_multi_hit_action(Machine& m) {
  engine_near_native(m, execute_multi_hit_action_core);
}

void show_multi_hit_count_message_core(Machine& m) {
  amount_and_text_message(m, text_keys::show_multi_hit_count_message_1);
}

void show_multi_hit_count_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_multi_hit_count_message_1})) return;
  engine_near_native(m, show_multi_hit_count_message_core);
}

}  // namespace tamrok::game
