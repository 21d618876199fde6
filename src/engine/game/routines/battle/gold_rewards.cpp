// The battle engine (bank 0x36): the gold after a victory. Every enemy that took part pays its
// monster's gold, knocked out or not; the sum goes to the party's money, both capped at
// 999,999, and is shown until the player presses A.

#include <algorithm>

#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace battle;

namespace {

// 32-bit values, low word first.
constexpr std::uint16_t kMoney = 0xD0A2;
// One enemy's gold at a time. Only its low word is rewritten for each enemy, so the high word has
// to be cleared before the first sum.
constexpr std::uint16_t kReward = 0xDD6B;
constexpr std::uint16_t kRewardTotal = 0xDD6F;
constexpr std::uint32_t kMoneyCap = 999'999;
constexpr std::uint16_t kTotalDigits = 0xDC8B;  // ten digit bytes, most significant first
constexpr int kDigitCount = 10;
constexpr std::uint16_t kTotalWords = 0xDC9B;
constexpr std::uint16_t kFirstDigitGlyph = 0xBB;
constexpr std::uint16_t kKeysPressed = 0xC806;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint8_t kGoldSound = 147;

constexpr std::uint16_t kMonsterSegment = 0x6000;
constexpr std::uint16_t kMonsterPointers = 0xD1FB;
constexpr std::uint16_t kMonsterGold = 9;  // word

// The two words are read separately, low word at `at` and high word at `at` + 2, both through SS.
std::uint32_t rd32(Machine& m, std::uint16_t at) {
  return std::uint32_t{m.rd16(m.regs->ss, static_cast<std::uint16_t>(at + 2))} << 16 |
         m.rd16(m.regs->ss, at);
}

void wr32(Machine& m, std::uint16_t at, std::uint32_t value) {
  m.wr16(m.regs->ss, at, static_cast<std::uint16_t>(value));
  m.wr16(m.regs->ss, static_cast<std::uint16_t>(at + 2), static_cast<std::uint16_t>(value >> 16));
}

// The reward added to the 32-bit value at `at`, capped; DX:AX = the sum before the cap.
void add_reward(Machine& m, std::uint16_t at) {
  // With the stored value at or under the cap and a reward of one word, the sum is at most 999,999
  // + 65,535 = 1,065,534, so it cannot wrap before it is compared.
  const std::uint32_t sum = rd32(m, at) + rd32(m, kReward);
  wr32(m, at, sum < kMoneyCap ? sum : kMoneyCap);
  m.regs->ax = static_cast<std::uint16_t>(sum);
  m.regs->dx = static_cast<std::uint16_t>(sum >> 16);
}

// Two lookups in one segment: a table of word pointers indexed by the monster id gives the
// record's offset, and the gold is the low-byte-first word 9 bytes into it. Monster 10 has its
// pointer at 0xD1FB + 20 = 0xD20F.
std::uint16_t monster_gold(Machine& m, std::uint8_t monster) {
  const auto pointer = static_cast<std::uint16_t>(kMonsterPointers + 2 * monster);
  const auto record = static_cast<std::uint16_t>(
      table_at(m, Table::monsters, kMonsterSegment, pointer) |
      table_at(m, Table::monsters, kMonsterSegment, static_cast<std::uint16_t>(pointer + 1)) << 8);
  const auto gold = static_cast<std::uint16_t>(record + kMonsterGold);
  return static_cast<std::uint16_t>(
      table_at(m, Table::monsters, kMonsterSegment, gold) |
      table_at(m, Table::monsters, kMonsterSegment, static_cast<std::uint16_t>(gold + 1)) << 8);
}

}  // namespace

namespace battle {

// A frame passes before each reading of the keys, so at least one is waited even if A is already
// down. False means a call came back outside the battle bank, and the caller must stop at once.
bool wait_for_a_press(Machine& m) {
  do {
    m.call_far(kLibrarySegment, rom::kWaitVblank);
    if (!in_battle_bank(m)) return false;
    m.call_far(kLibrarySegment, rom::kReadKeypad);
    if (!in_battle_bank(m)) return false;
  } while ((m.rd16(m.regs->ss, kKeysPressed) & kKeyA) == 0);
  return true;
}

}  // namespace battle

void add_battle_reward_to_money_core(Machine& m) {
  add_reward(m, kMoney);
}

void add_battle_reward_to_money(Machine& m) {
  add_battle_reward_to_money_core(m);
  computed::near_return(m);
}

void add_battle_reward_to_total_core(Machine& m) {
  add_reward(m, kRewardTotal);
}

void add_battle_reward_to_total(Machine& m) {
  add_battle_reward_to_total_core(m);
  computed::near_return(m);
}

void format_battle_reward_total_core(Machine& m) {
  const emu::V30MZRegisters kept = *m.regs;
  // The total is read through segment 0 here but summed through SS, so the two agree only while SS
  // is 0.
  m.regs->ds = 0;
  m.regs->ax = m.rd16(0, kRewardTotal);
  m.regs->dx = m.rd16(0, static_cast<std::uint16_t>(kRewardTotal + 2));
  m.regs->si = kTotalDigits;
  if (!bank_call(m, kLibrarySegment, number32_to_digits_core)) return;
  int first = 0;
  // Skips leading zeros but stops at the last digit, so a total of 0 still shows one "0". For 1250
  // the digits are 0000001250, `first` ends at 6 and four words are written.
  while (first < kDigitCount - 1 &&
         m.rd8(0, static_cast<std::uint16_t>(kTotalDigits + first)) == 0) {
    ++first;
  }
  auto at = kTotalWords;
  for (int i = first; i < kDigitCount; ++i, at = static_cast<std::uint16_t>(at + 2)) {
    const std::uint8_t digit = m.rd8(0, static_cast<std::uint16_t>(kTotalDigits + i));
    // A text word is twice the glyph number: digit 7 gives 2 * (0xBB + 7) = 0x184.
    m.wr16(0, at, static_cast<std::uint16_t>(2 * (kFirstDigitGlyph + digit)));
  }
  m.wr16(0, at, battle_screens::kWordEnd);
  m.regs->ds = kept.ds;
  m.regs->es = kept.es;
  m.regs->si = kept.si;
  m.regs->di = kept.di;
  m.regs->ax = battle_screens::kWordEnd;
  m.regs->cx = 0;
  m.regs->dx = 0;
}

void format_battle_reward_total(Machine& m) {
  format_battle_reward_total_core(m);
  computed::near_return(m);
}

void award_battle_gold_core(Machine& m) {
  battle_screens::keeping_registers(m, [&m] {
    const std::uint16_t ss = m.regs->ss;
    wr32(m, kReward, 0);
    wr32(m, kRewardTotal, 0);
    for (int n = kPartyActors; n < kBattleActorCount; ++n) {
      const std::uint16_t record = battle_actor_record(n);
      // Only the status value 0xFF skips a record; a knocked-out enemy has another status and
      // still pays.
      if (m.rd8(ss, static_cast<std::uint16_t>(record + kActorStatus)) == 0xFF) continue;
      const std::uint16_t gold =
          monster_gold(m, m.rd8(ss, static_cast<std::uint16_t>(record + kActorGroupMonster)));
      const int answer = hooks::filter(hooks::Value::battle_gold, m, gold, {n, 0, 0});
      // The filter's answer is an int and the reward a word: without the clamp 70,000 would be
      // stored as 4,464 and -1 as 65,535.
      m.wr16(ss, kReward, static_cast<std::uint16_t>(std::clamp(answer, 0, 0xFFFF)));
      // Total and money are capped separately: with 999,990 in hand, a reward of 50 fills the
      // money to 999,999 while the total still counts 50.
      add_battle_reward_to_total_core(m);
      add_battle_reward_to_money_core(m);
    }
    format_battle_reward_total_core(m);
    // A total of zero skips the message and the wait for A, but the sound below still plays. The
    // money is already paid by now, so an early return loses none of it.
    if (m.rd16(ss, kRewardTotal) != 0) {
      if (!show_battle_message(m, rom::kShowGoldRewardMessage)) return;
      if (!wait_for_a_press(m)) return;
    }
    m.set_al(kGoldSound);
    (void)bank_call(m, kSoundSegment, play_sound_effect_entry_core);
  });
}

void award_battle_gold(Machine& m) {
  award_battle_gold_core(m);
  // The near return is made only if the core ended in the battle segment, as its calls to other
  // banks can leave CS elsewhere.
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

}  // namespace tamrok::game
