// The battle engine (bank 0x36): the counterattack. When an attack does no damage, a target that
// chose a countering item this round strikes back with its own strength, with the roles of actor
// and target (and their items) exchanged for the blow and exchanged back after it.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint8_t kCounterCursedBit = 0x04;

constexpr RetaliationEffect kCounterEffects[] = {{0x33, 4, play_hit_sprite_effect_core},
                                                 {0x79, 3, play_impact_sprite_effect_core}};

}  // namespace

void resolve_counterattack_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  has_table_flag_bit1_core(m);
  if ((m.regs->flags & emu::V30MZ::kCF) == 0) return;
  computed::test<std::uint8_t>(m, m.al(), kCounterBit);
  if ((m.al() & kCounterBit) == 0) return;
  tell_target_item(m);
  if (m.regs->cs != kBattleSegment) return;
  const std::uint8_t strength =
      effective_stat(m, kActionTarget, kRecordStrength, kCounterCursedBit);
  m.regs->ax = strength;
  m.regs->dx = strength;
  m.wr16(ss, kDamageWord, m.regs->dx);
  swap_battle_action_sides_core(m);
  if (!play_retaliation_effect(m, kCounterEffects)) return;
  m.regs->dx = m.rd16(ss, kDamageWord);
  strike_back(m, false);
  if (m.regs->cs != kBattleSegment) return;
  swap_battle_action_sides_core(m);
}

void resolve_counterattack(Machine& m) {
  resolve_counterattack_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
