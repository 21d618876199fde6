// The battle engine (bank 0x36): one round. The party's commands become their order entries, the
// enemies choose, the order is shuffled and carried out entry by entry until the battle is
// decided, then the upkeep; the host sees the round between Events 6 and 7.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint16_t kCommandTargets = 0xDC20;
constexpr std::uint16_t kCommandKinds = 0xDC6A;
constexpr std::uint16_t kEntryKept = 0xDD66;  // non-zero: the member's entry stands as it is
constexpr std::uint8_t kRoundPauseFrames = 6;

// The party's entries from their commands: the slot (menu row plus scroll), target and kind.
void build_party_entries(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (int member = 0; member < kPartyActors; ++member) {
    const auto at = [member](std::uint16_t base) {
      return static_cast<std::uint16_t>(base + member);
    };
    if (m.rd8(ss, at(kEntryKept)) != 0) continue;
    const std::uint16_t entry = order_entry(member);
    m.wr8(ss, entry,
          static_cast<std::uint8_t>(m.rd8(ss, at(kCommandRows)) + m.rd8(ss, at(kCommandScrolls))));
    m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryTarget), m.rd8(ss, at(kCommandTargets)));
    m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryKind), m.rd8(ss, at(kCommandKinds)));
    m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryActor), static_cast<std::uint8_t>(member));
  }
}

}  // namespace

void execute_battle_round_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_cl(static_cast<std::uint8_t>(kPartyActors + m.rd8(ss, kEnemyCount)));
  m.regs->di = kOrderEntries;
  do {
    clear_entry_bytes(m);
    execute_order_entry_core(m);
    if (!in_battle_bank(m) || m.rd8(ss, kBattleEndFlags) != 0) return;
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 4);
    m.set_cl(static_cast<std::uint8_t>(m.cl() - 1));
  } while (m.cl() != 0);
  clear_or_flag_actor_records_core(m);
  if (!in_battle_bank(m)) return;
  mark_battle_end_flags_core(m);
}

void execute_battle_round(Machine& m) {
  engine_near_native(m, execute_battle_round_core);
}

void run_battle_round_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  hooks::emit(hooks::Event::battle_round_start, m, {0, 0, 0});
  tally_enemy_type_counts_core(m);  // RAM only: control stays in the bank
  build_party_entries(m);
  m.wr8(ss, kBattleEndFlags, 0);
  for (void (*step)(Machine&) :
       {choose_enemy_actions_core, battle_order_shuffle_core, execute_battle_round_core}) {
    step(m);
    if (!in_battle_bank(m)) return;
  }
  tally_enemy_type_counts_core(m);
  m.wr8(ss, kBattleEndFlags, static_cast<std::uint8_t>(m.rd8(ss, kBattleEndFlags) | kRoundFinished));
  m.regs->cx = kRoundPauseFrames;
  if (!bank_call(m, kLibrarySegment, wait_frames_core)) return;
  // An opening surprise counts for the first round only.
  m.wr8(ss, kSurprise, 0);
  hooks::emit(hooks::Event::battle_round_end, m, {0, 0, 0});
}

void run_battle_round(Machine& m) {
  engine_near_native(m, run_battle_round_core);
}

}  // namespace tamrok::game
