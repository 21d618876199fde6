// The battle engine (bank 0x36): the dispatch of an action to its handler through the
// cartridge's handler table (bank 0x36, offset 0), with the target's own choice of this round
// recorded first, since guard, counter and reflection react to it; the sleep and paralysis checks
// that the pseudo-items 253 and 254 reach as handlers; and the exchange of actor and target that
// the retaliations use.

#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {
namespace battle {

void announce_once(Machine& m) {
  message_or_cartridge(m, {text_keys::show_battle_actor_failure_1},
                       announce_battle_action_once_core, rom::kAnnounceBattleActionOnce);
}

std::uint8_t item_column(Machine& m, std::uint8_t item, std::uint16_t column) {
  constexpr std::uint16_t kItemSegment = 0x9000;
  constexpr std::uint16_t kItemPointers = 0x41E0;
  const std::uint16_t record =
      m.rd16(kItemSegment, static_cast<std::uint16_t>(kItemPointers + 2 * item));
  return table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(record + column));
}

bool actor_out(Machine& m, int actor) {
  const auto status_at = static_cast<std::uint16_t>(battle_actor_record(actor) + kActorStatus);
  return (m.rd8(m.regs->ss, status_at) & (kStatusKnockedOut | kStatusOutOfAction)) != 0;
}

bool draw_random(Machine& m, std::uint8_t low, std::uint8_t high) {
  m.set_al(low);
  m.set_ah(high);
  return bank_call(m, kLibrarySegment, random_range_core);
}

}  // namespace battle

using namespace battle;

namespace {

constexpr std::uint16_t kHandlerTable = 0x0000;  // 128 words, segment 0x6000
constexpr std::uint8_t kActionIndexMask = 0x7F;
constexpr std::uint16_t kSleepCheckOffset = 0x6A40;
constexpr std::uint16_t kParalysisCheckOffset = 0x69E6;
constexpr std::uint16_t kAnnounceOnceOffset = 0x69B1;
constexpr std::uint8_t kRecoveryDrawHigh = 100;

// What the target itself chose to do this round, for the handlers' reactions (RAM 0xDBFD).
void record_target_choice(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  if (target >= kPartyActors) {
    // CL counts down the walk: a handler finds 31 minus the entry's position there.
    std::uint16_t at = kOrderEntries;
    m.set_cl(kOrderEntryCount);
    while (m.rd8(ss, static_cast<std::uint16_t>(at + kEntryActor)) != target) {
      at = static_cast<std::uint16_t>(at + 4);
      m.set_cl(static_cast<std::uint8_t>(m.cl() - 1));
      if (m.cl() == 0) break;  // `at` is then 0xDBF2, whose byte stands in
    }
    m.wr8(ss, kTargetChosenItem, m.rd8(ss, at));
    return;
  }
  // A party member: the item of the slot its own entry names. For 253, 254 and 0xFF the byte
  // lies past the member's slots and is read as it is.
  const std::uint8_t member = m.rd8(ss, static_cast<std::uint16_t>(m.regs->di + kEntryTarget));
  std::uint8_t chosen = kNoAction;
  // tamrok: the cartridge's walk has no bound; every round writes each member's entry, so the
  // bound of the enemy walk is never met in play, and a missing entry reads as no choice.
  for (int k = 0; k < kOrderEntryCount; ++k) {
    const std::uint16_t at = order_entry(k);
    if (m.rd8(ss, static_cast<std::uint16_t>(at + kEntryActor)) != member) continue;
    const std::uint8_t slot = m.rd8(ss, at);
    chosen =
        m.rd8(ss, static_cast<std::uint16_t>(battle_actor_record(member) + kActorSlots + 2 * slot));
    break;
  }
  m.wr8(ss, kTargetChosenItem, chosen);
}

}  // namespace

const StatusCheck kSleepCheck = {253, 0x7F, rom::kShowActorAwakenedMessage,
                                 rom::kShowActorAsleepMessage};
const StatusCheck kParalysisCheck = {254, 0xBF, rom::kShowActorParalysisEndedMessage,
                                     rom::kShowActorParalyzedMessage};

void execute_battle_action_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t bx = m.regs->bx;
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t ss = m.regs->ss;
  record_target_choice(m);

  // The handler of the item's action, bit 7 of the action byte set aside.
  const std::uint8_t index =
      item_column(m, m.rd8(ss, kActionItem), kItemActionColumn) & kActionIndexMask;
  m.regs->ax = static_cast<std::uint16_t>(2 * index);
  m.regs->ds = kBattleSegment;
  m.regs->si = m.rd16(kBattleSegment, static_cast<std::uint16_t>(kHandlerTable + m.regs->ax));
  m.regs->bx = 2;
  const std::uint8_t action = m.rd8(ss, static_cast<std::uint16_t>(m.regs->di + kEntryAction));
  m.set_al(action);

  if (action == kNoAction) {
    announce_once(m);
    if (m.regs->cs != kBattleSegment) return;
  } else {
    const std::uint16_t offset = m.regs->si;
    if (offset == kAnnounceOnceOffset) {
      announce_once(m);
    } else if (offset == kSleepCheckOffset) {
      try_cure_status_80_core(m);
    } else if (offset == kParalysisCheckOffset) {
      try_cure_status_40_core(m);
    } else {
      dispatch_computed_handler_core(m, offset);
    }
    if (m.regs->cs != kBattleSegment) return;
    m.wr8(ss, kEntryActionCount,
          computed::increment<std::uint8_t>(m, m.rd8(ss, kEntryActionCount), false));
  }
  m.regs->ax = ax;
  m.regs->bx = bx;
  m.regs->cx = cx;
}

void execute_battle_action(Machine& m) {
  engine_near_native(m, execute_battle_action_core);
}

namespace {

void status_check_steps(Machine& m, const StatusCheck& check) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = check.pseudo_item;
  m.regs->bx = kItemPowerColumn;
  const std::uint8_t chance = item_column(m, check.pseudo_item, kItemPowerColumn);
  if (!draw_random(m, 0, kRecoveryDrawHigh)) return;
  // A draw equal to the chance fails: power 0 never cures, 101 and above always do.
  if (m.al() >= chance) {
    static_cast<void>(show_battle_message(m, check.still_message));
  } else {
    // The message comes first, then the status changes.
    if (!show_battle_message(m, check.cured_message)) return;
    const std::uint8_t actor = m.rd8(ss, kActionActor);
    BattleActorState state = BattleActorState::of(m, actor);
    m.regs->si = state.record();
    const auto status_at = static_cast<std::uint16_t>(state.record() + kActorStatus);
    state.write_status(static_cast<std::uint8_t>(m.rd8(ss, status_at) & check.keep_mask));
    static_cast<void>(redraw_after_status_change(m));
  }
}

}  // namespace

void try_cure_actor_status(Machine& m, const StatusCheck& check) {
  keeping_registers_in_bank(m, [&] { status_check_steps(m, check); });
}

void try_cure_status_40_core(Machine& m) {
  try_cure_actor_status(m, kParalysisCheck);
}

void try_cure_status_40(Machine& m) {
  engine_near_native(m, try_cure_status_40_core);
}

void try_cure_status_80_core(Machine& m) {
  try_cure_actor_status(m, kSleepCheck);
}

void try_cure_status_80(Machine& m) {
  engine_near_native(m, try_cure_status_80_core);
}

void swap_actor_and_target_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t si = m.regs->si;
  // The old target acts, the old actor is struck.
  const std::uint16_t roles = m.rd16(ss, kActionActor);
  m.regs->ax = static_cast<std::uint16_t>(roles << 8 | roles >> 8);
  m.wr16(ss, kActionActor, m.regs->ax);
  m.set_al(m.rd8(ss, static_cast<std::uint16_t>(battle_actor_record(m.ah()) + kActorGroupMonster)));
  party_slot_for_name_id_core(m);
  m.wr8(ss, kTargetGroup, m.al());
  // The action item becomes what the new actor chose this round, and the other way round.
  const std::uint16_t items = m.rd16(ss, kActionItem);
  m.regs->dx = static_cast<std::uint16_t>(items << 8 | items >> 8);
  m.wr16(ss, kActionItem, m.regs->dx);
  m.regs->cx = cx;
  m.regs->si = si;
}

void swap_actor_and_target(Machine& m) {
  engine_near_native(m, swap_actor_and_target_core);
}

}  // namespace tamrok::game
