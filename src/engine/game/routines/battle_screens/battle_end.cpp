// Battle screens (bank 0x36): the bookkeeping around a battle's rounds and its close. The test that
// tells the engine one side is down, the recount of the standing enemies per group, and the party's
// reordering after a battle, which moves the member records, their progress histories, the leader
// index and the host's names of the members together.

#include <array>
#include <string>

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/progress/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint16_t kEndFlagsByte = 0xDCC2;
constexpr std::uint8_t kEndEnemiesDown = 0x02;
constexpr std::uint8_t kEndPartyDown = 0x04;
constexpr std::uint8_t kDownBits = kStatusKnockedOut | kStatusOutOfAction;

// The sort's keys and permutation reuse the start of the order list.
constexpr std::uint16_t kSortKeys = kOrderList;                 // 4 status bytes
constexpr std::uint16_t kSortOrder = kOrderList + 4;            // old index of each new slot
constexpr std::uint16_t kSortScratchRecords = 0xDAFA;           // the four records, 124 bytes
constexpr std::uint16_t kPartyLeader = 0xD0E3;
constexpr std::uint8_t kEmptyMemberSlot = 0xFF;
constexpr std::uint16_t kGroupPairsEnd = 4;  // the tally gives up after the fourth move

std::uint16_t status_of(int actor) {
  return static_cast<std::uint16_t>(battle_actor_record(actor) + kActorStatus);
}

// TEST byte [SS:SI], 0x03: true when the actor is down.
bool down_by_status(Machine& m, std::uint16_t status) {
  const std::uint8_t s = m.rd8(m.regs->ss, status);
  computed::test<std::uint8_t>(m, s, kDownBits);
  return (s & kDownBits) != 0;
}

// CMP word [SS:SI + 1], 0 on the HP word that follows the status byte: true when it is 0.
bool hp_is_zero(Machine& m, std::uint16_t status) {
  const std::uint16_t hp = m.rd16(m.regs->ss, static_cast<std::uint16_t>(status + 1));
  computed::compare<std::uint16_t>(m, hp, 0);
  return hp == 0;
}

void advance_actor(Machine& m) {
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, kBattleActorSize, 0);
}

// The sort key of status byte s: its low nibble with its bits reversed (bit 0x01 weighs most),
// as the reversed byte's high nibble.
std::uint8_t sort_key(Machine& m, std::uint8_t status) {
  m.set_al(status);
  reverse_bits_al_core(m);
  m.set_al(computed::bit_and<std::uint8_t>(m, m.al(), 0xF0));
  return m.al();
}

// One bubble-sort comparison of the keys at `position` and `position` + 1; false when the pair
// stays.
bool exchange_wanted(Machine& m, std::uint16_t position) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t first = m.rd8(ss, static_cast<std::uint16_t>(kSortKeys + position));
  const std::uint8_t second = m.rd8(ss, static_cast<std::uint16_t>(kSortKeys + position + 1));
  m.set_al(first);
  m.set_ah(second);
  computed::compare<std::uint8_t>(m, first, second);
  if (first == second) return false;
  computed::compare<std::uint8_t>(m, second, kEmptyMemberSlot);
  if (second == kEmptyMemberSlot) return false;
  computed::compare<std::uint8_t>(m, first, kEmptyMemberSlot);
  if (first == kEmptyMemberSlot) return true;
  m.set_dh(sort_key(m, second));
  const std::uint8_t first_key = sort_key(m, first);
  computed::compare<std::uint8_t>(m, m.dh(), first_key);
  return m.dh() < first_key;
}

void swap_bytes(Machine& m, std::uint16_t a) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t b = static_cast<std::uint16_t>(a + 1);
  m.set_al(m.rd8(ss, a));
  m.set_ah(m.rd8(ss, b));
  m.wr8(ss, a, m.ah());
  m.wr8(ss, b, m.al());
}

}  // namespace

void mark_battle_end_flags_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->si = status_of(0);
  m.regs->cx = kPartyActors;
  bool party_down = true;
  while (true) {
    if (!down_by_status(m, m.regs->si)) {
      party_down = false;
      break;
    }
    advance_actor(m);
    if (--m.regs->cx == 0) break;  // LOOP
  }
  if (party_down) {
    m.wr8(ss, kEndFlagsByte,
          computed::bit_or<std::uint8_t>(m, m.rd8(ss, kEndFlagsByte), kEndPartyDown));
    return;
  }
  m.regs->cx = m.rd8(ss, kEnemyCount);
  m.regs->si = status_of(kPartyActors);
  while (m.regs->cx != 0) {  // JCXZ before the first, LOOP after each
    if (!down_by_status(m, m.regs->si) && !hp_is_zero(m, m.regs->si)) return;
    advance_actor(m);
    --m.regs->cx;
  }
  m.wr8(ss, kEndFlagsByte,
        computed::bit_or<std::uint8_t>(m, m.rd8(ss, kEndFlagsByte), kEndEnemiesDown));
}

void mark_battle_end_flags(Machine& m) {
  mark_battle_end_flags_core(m);
  computed::near_return(m);
}

void tally_enemy_type_counts_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->cx = m.rd8(ss, kEnemyCount);
  computed::bit_xor<std::uint8_t>(m, 0, 0);  // XOR CH, CH: the flags a count of 0 returns with
  m.regs->di = kGroupMonsters;
  m.wr8(ss, kGroupStanding, 0);
  if (m.regs->cx == 0) return;
  m.regs->si = battle_actor_record(kPartyActors);
  m.set_dl(kGroupPairsEnd);
  while (true) {
    const std::uint16_t actor = m.regs->si;
    m.set_al(m.rd8(ss, static_cast<std::uint16_t>(actor + kActorGroupMonster)));
    const std::uint8_t pair_monster = m.rd8(ss, m.regs->di);
    computed::compare<std::uint8_t>(m, m.al(), pair_monster);
    if (m.al() != pair_monster) {
      // The next pair, and the same actor against it.
      m.regs->di = computed::add<std::uint16_t>(m, m.regs->di, 2, 0);
      m.set_dl(computed::increment<std::uint8_t>(m, m.dl(), true));
      if (m.dl() == 0) return;
      m.wr8(ss, static_cast<std::uint16_t>(m.regs->di + 1), 0);
      continue;
    }
    const std::uint16_t status = static_cast<std::uint16_t>(actor + kActorStatus);
    if (!down_by_status(m, status) && !hp_is_zero(m, status)) {
      const auto count = static_cast<std::uint16_t>(m.regs->di + 1);
      m.wr8(ss, count, computed::increment<std::uint8_t>(m, m.rd8(ss, count), false));
    }
    advance_actor(m);
    if (--m.regs->cx == 0) return;  // LOOP
  }
}

void tally_enemy_type_counts(Machine& m) {
  tally_enemy_type_counts_core(m);
  computed::near_return(m);
}

void restore_saved_registers(Machine& m) {
  computed::near_return(m);
}

void sort_party_after_battle_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // 1. The keys, one status byte a member, and the identity permutation.
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->si = kSortKeys;
  m.regs->di = kMembers;
  for (int member = 0; member < kPartyActors; ++member) copy_byte_advance_stride_core(m);
  for (std::uint8_t slot = 0; slot < kPartyActors; ++slot) {
    m.wr8(ss, static_cast<std::uint16_t>(kSortOrder + slot), slot);
  }
  // 2. Four bubble passes; each exchange moves the two members' progress histories at once.
  for (m.set_ch(kPartyActors); m.ch() != 0;) {
    for (m.regs->bx = 0; m.bl() < kPartyActors - 1;) {
      if (exchange_wanted(m, m.regs->bx)) {
        swap_bytes(m, static_cast<std::uint16_t>(kSortKeys + m.regs->bx));
        swap_bytes(m, static_cast<std::uint16_t>(kSortOrder + m.regs->bx));
        const std::uint16_t ax = m.regs->ax;
        const std::uint16_t bx = m.regs->bx;
        m.set_al(m.bl());
        m.set_bl(static_cast<std::uint8_t>(m.bl() + 1));
        if (!bank_call(m, kLibrarySegment, swap_member_progress_core)) return;
        m.regs->bx = bx;
        m.regs->ax = ax;
      }
      m.set_bl(computed::increment<std::uint8_t>(m, m.bl(), false));
      computed::compare<std::uint8_t>(m, m.bl(), kPartyActors - 1);
    }
    m.set_ch(computed::increment<std::uint8_t>(m, m.ch(), true));
  }
  // 3. The four records into the scratch area.
  m.regs->ax = ss;
  m.regs->ds = ss;
  m.regs->si = kMembers;
  m.regs->di = kSortScratchRecords;
  m.set_cl(kPartyActors * kMemberSize);
  copy_bytes_ds_si_to_ss_di_core(m);
  // 4. Each slot's record back from the scratch copy of its old member; the leader index follows.
  m.set_dl(m.rd8(ss, kPartyLeader));
  m.regs->si = kSortOrder;
  for (m.set_al(0); m.al() < kPartyActors;) {
    m.set_bh(m.rd8(ss, m.regs->si));
    const std::uint16_t ax = m.regs->ax;
    stride_copy_row_core(m);
    m.regs->ax = ax;
    m.set_al(computed::increment<std::uint8_t>(m, m.al(), false));
    computed::compare<std::uint8_t>(m, m.al(), kPartyActors);
  }
  // 5. The host's names move with their members.
  Session* session = Session::find(*m.wsc);
  if (session == nullptr) return;
  const std::array<std::string, 4> before = session->player_names.names;
  for (std::size_t slot = 0; slot < before.size(); ++slot) {
    const std::uint8_t old = m.rd8(ss, static_cast<std::uint16_t>(kSortOrder + slot));
    if (old < before.size()) session->player_names.names[slot] = before[old];
  }
}

void sort_party_after_battle(Machine& m) {
  sort_party_after_battle_core(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

}  // namespace tamrok::game
