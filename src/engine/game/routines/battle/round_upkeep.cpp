// The battle engine (bank 0x36): the upkeep at the end of a round. Knocked-out actors have their
// HP forced to 0, and every poisoned actor that can still act rolls against its magic: it
// recovers, or loses a sixteenth of its maximum HP through the meter.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint8_t kStatusPoisoned = 0x10;
constexpr std::uint16_t kActorMagic = 10;
constexpr std::uint8_t kPoisonRecoveryRange = 100;  // the draw is 0-100

}  // namespace

void apply_status_10_effect_core(Machine& m) {
  const std::uint16_t bx = m.regs->bx;
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t actor = m.cl();
  const std::uint16_t record = battle_actor_record(actor);
  m.regs->si = record;
  m.set_dh(m.rd8(ss, static_cast<std::uint16_t>(record + kActorMagic)));
  m.regs->ax = kPoisonRecoveryRange << 8;
  if (!bank_call(m, kLibrarySegment, random_range_core)) return;

  if (m.al() < m.dh()) {
    const auto cured = static_cast<std::uint8_t>(
        m.rd8(ss, static_cast<std::uint16_t>(record + kActorStatus)) & ~kStatusPoisoned);
    BattleActorState(m, record).write_status(cured);  // clearing a bit never asks the host
    m.set_al(cured);
    m.wr8(ss, kTargetGroup, cured);
    m.wr8(ss, kActionActor, actor);
    if (!show_battle_message(m, rom::kShowActorPoisonEndedMessage)) return;
  } else {
    m.regs->ax = static_cast<std::uint16_t>(
        m.rd16(ss, static_cast<std::uint16_t>(record + kActorMaxHp)) >> 4);
    m.wr16(ss, battle_screens::kActionAmount, m.regs->ax);
    m.regs->di = battle_screens::kOrderList;
    m.wr8(ss, battle_screens::kOrderList + kEntryActor, actor);
    m.wr8(ss, kActionTarget, actor);
    m.set_al(m.rd8(ss, static_cast<std::uint16_t>(record + kActorGroupMonster)));
    party_slot_for_name_id_core(m);
    m.wr8(ss, kTargetGroup, m.al());
    m.wr8(ss, kActionActor, actor);
    m.wr8(ss, kActionTarget, actor);
    // The amount is told first; the meter falls after the player has read it.
    if (!show_battle_message(m, rom::kShowActorAmountMessage)) return;
    m.wr8(ss, kActionItem, 0);
    m.regs->dx = m.rd16(ss, battle_screens::kActionAmount);
    set_battle_meter_target_core(m);
    if (m.regs->cs != kBattleSegment) return;
    m.wr8(ss, kEntryFlags, 1);
    check_target_knocked_out_core(m);
    if (m.regs->cs != kBattleSegment) return;
  }
  m.regs->bx = bx;
  m.regs->cx = cx;
}

void apply_status_10_effect(Machine& m) {
  apply_status_10_effect_core(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

void clear_or_flag_actor_records_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_bl(kBattleActorCount);
  for (int n = 0; n < kBattleActorCount; ++n) {
    m.set_cl(static_cast<std::uint8_t>(n));
    const std::uint16_t record = battle_actor_record(n);
    m.regs->si = record;
    const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(record + kActorStatus));
    m.set_al(status);
    if ((status & kStatusKnockedOut) != 0) {
      // A record not in use (0xFF) comes this way too.
      const auto hp_at = static_cast<std::uint16_t>(record + kActorHp);
      if (m.rd16(ss, hp_at) == 0 ||
          hooks::should(hooks::VB::battle_actor_write, m, true, {n, kActorHp, 0})) {
        m.wr16(ss, hp_at, 0);
      }
    } else if ((status & (kStatusPoisoned | kStatusOutOfAction)) == kStatusPoisoned) {
      apply_status_10_effect_core(m);
      if (m.regs->cs != kBattleSegment) return;
    }
    m.set_bl(static_cast<std::uint8_t>(m.bl() - 1));
  }
  m.set_cl(kBattleActorCount);
  m.regs->si = battle_actor_record(kBattleActorCount);
}

void clear_or_flag_actor_records(Machine& m) {
  clear_or_flag_actor_records_core(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

}  // namespace tamrok::game
