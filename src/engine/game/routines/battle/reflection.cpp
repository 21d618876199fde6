// The battle engine (bank 0x36): the two checks that run before a spell or an elemental attack
// touches its target. Reflection turns the effect back on its caster when the item the target
// chose this round reflects magic; resistance holds when the target's protection bits cover the
// attack's elements. Both leave their verdicts in battle RAM, where the magic handlers read them.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint16_t kRedirected = 0xDBFA;
constexpr std::uint16_t kRedirectedActor = 0xDBFB;
constexpr std::uint16_t kReflected = 0xDCBB;
constexpr std::uint16_t kResisted = 0xDCD3;
constexpr std::uint16_t kQuietResistance = 0xDCD4;
constexpr std::uint8_t kReflectsBit = 0x08;
constexpr std::uint8_t kReflectsReallyBit = 0x80;

// AL = the target's protection bits AND CL, the action item's elements (SI = its record).
void resisted_elements(Machine& m) {
  point_at_actor(m, kActionTarget);
  m.set_al(computed::bit_and<std::uint8_t>(m, actor_byte(m, kRecordProtection), m.cl()));
}

}  // namespace

void prepare_reflected_battle_effect_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_al(0);
  m.wr8(ss, kResisted, 0);
  m.wr8(ss, kReflected, 0);
  m.wr8(ss, kRedirected, 0);

  has_table_flag_bit1_core(m);
  const bool chosen = (m.regs->flags & emu::V30MZ::kCF) != 0;
  if (chosen) computed::test<std::uint8_t>(m, m.al(), kReflectsBit);
  if (chosen && (m.al() & kReflectsBit) != 0) {
    m.wr8(ss, kRedirectedActor, m.rd8(ss, kActionActor));
    m.wr8(ss, kRedirected, 1);
    // Bit 3 alone only marks the item; bit 7 with it turns the effect back.
    has_table_flag_bit1_core(m);
    computed::test<std::uint8_t>(m, m.al(), kReflectsReallyBit);
    if ((m.al() & kReflectsReallyBit) == 0) {
      m.set_al(0);
      m.wr8(ss, kRedirected, 0);
    } else {
      m.wr8(ss, kReflected, 1);
      tell_magic_reflected(m);
      if (m.regs->cs != kBattleSegment) return;
    }
  }

  computed::compare<std::uint8_t>(m, m.rd8(ss, kRedirected), 0);
  if (m.rd8(ss, kRedirected) != 0) {
    const std::uint8_t former_target = m.rd8(ss, kActionTarget);
    m.set_dh(former_target);
    m.wr8(ss, kActionTarget, m.rd8(ss, kRedirectedActor));
    point_at_actor(m, kActionTarget);
    m.set_al(actor_byte(m, kActorGroupMonster));
    party_slot_for_name_id_core(m);
    m.wr8(ss, kTargetGroup, m.al());
    m.wr8(ss, kActionActor, former_target);
  }

  m.set_al(m.rd8(ss, kActionItem));
  m.regs->bx = kItemPassiveColumn;
  lookup_table_byte_core(m);
  m.set_cl(m.al());
  resisted_elements(m);
  if (m.al() == 0) return;
  m.wr8(ss, kResisted, 1);
  // Against a whole enemy group the resistance is told once, for the first target.
  computed::compare<std::uint8_t>(m, m.rd8(ss, kActionTarget), kPartyActors);
  if (m.rd8(ss, kActionTarget) >= kPartyActors) {
    computed::compare<std::uint8_t>(m, m.rd8(ss, kEntryActionCount), 0);
    if (m.rd8(ss, kEntryActionCount) != 0) return;
  }
  tell_element_resistance(m);
}

void prepare_reflected_battle_effect(Machine& m) {
  engine_near_native(m, prepare_reflected_battle_effect_core);
}

void check_battle_effect_immunity_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_cl(action_item_byte(m, kItemPassiveColumn));
  resisted_elements(m);
  if (m.al() == 0) return;
  computed::compare<std::uint8_t>(m, m.rd8(ss, kQuietResistance), 1);
  if (m.rd8(ss, kQuietResistance) != 1) {
    tell_element_resistance(m);
    if (m.regs->cs != kBattleSegment) return;
  }
  m.set_al(1);
  m.wr8(ss, kResisted, 1);
}

void check_battle_effect_immunity(Machine& m) {
  engine_near_native(m, check_battle_effect_immunity_core);
}

}  // namespace tamrok::game
