// The battle engine (bank 0x36): the round's turn order. Fifty random exchanges mix the order
// list, then a few bubble passes let agile actors move ahead, so the order is random but leans
// towards speed. Also the comparison of two priority bytes that the cartridge's own code uses.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint16_t kPassPairs = 0xDC05;  // pairs left in the running pass; 0 between passes
constexpr std::uint16_t kActorAgility = 9;    // the sort value
constexpr int kShuffleSwaps = 50;
constexpr std::uint8_t kOutOfAction = kStatusKnockedOut | kStatusOutOfAction;
constexpr std::uint8_t kEmptyPriority = 0xFF;

std::uint8_t reversed(std::uint8_t value) {
  std::uint8_t out = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((value >> bit & 1) != 0) out = static_cast<std::uint8_t>(out | 0x80 >> bit);
  }
  return out;
}

}  // namespace

void battle_order_shuffle_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->si = kOrderEntries;
  for (int swap = 0; swap < kShuffleSwaps; ++swap) {
    // Both positions are drawn every time, also when they come out equal.
    const auto last = static_cast<std::uint8_t>(m.rd8(ss, kEnemyCount) + 3);
    if (!draw_random(m, 0, last)) return;
    const std::uint8_t a = m.al();
    m.set_bl(a);
    if (!draw_random(m, 0, last)) return;
    m.regs->bx = static_cast<std::uint16_t>(4 * a);
    m.regs->si = order_entry(a);
    m.regs->ax = order_entry(m.al());
    m.regs->di = m.regs->ax;
    swap_battle_order_entries_core(m);
  }
  const auto passes =
      static_cast<std::uint8_t>(static_cast<std::uint8_t>(m.rd8(ss, kEnemyCount) + 4) >> 2);
  for (int pass = 0; pass < passes; ++pass) priority_bubble_pass_core(m);
  m.set_cl(0);
}

void battle_order_shuffle(Machine& m) {
  engine_near_native(m, battle_order_shuffle_core);
}

void priority_bubble_pass_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  std::uint8_t left = static_cast<std::uint8_t>(m.rd8(ss, kEnemyCount) + 3);
  m.wr8(ss, kPassPairs, left);
  // The cursor sits on the actor byte of entry k; an exchanged actor is carried along, so one
  // pass can move a slow actor several places back.
  std::uint16_t cursor = order_entry(0) + kEntryActor;
  do {
    const std::uint16_t first = battle_actor_record(m.rd8(ss, cursor));
    const std::uint16_t second =
        battle_actor_record(m.rd8(ss, static_cast<std::uint16_t>(cursor + 4)));
    m.regs->bx = first;
    m.regs->ax = second;
    m.regs->di = second;
    const bool first_out =
        (m.rd8(ss, static_cast<std::uint16_t>(first + kActorStatus)) & kOutOfAction) != 0;
    const bool second_out =
        (m.rd8(ss, static_cast<std::uint16_t>(second + kActorStatus)) & kOutOfAction) != 0;
    if (!first_out && !second_out) {
      m.set_dl(m.rd8(ss, static_cast<std::uint16_t>(first + kActorAgility)));
      m.set_dh(m.rd8(ss, static_cast<std::uint16_t>(second + kActorAgility)));
      // Ties exchange: equal actors change places on every pass that reaches them.
      if (m.dh() >= m.dl()) {
        m.regs->si = static_cast<std::uint16_t>(cursor + 1);
        m.regs->di = static_cast<std::uint16_t>(cursor - kEntryActor);
        swap_battle_order_entries_core(m);
      }
    }
    cursor = static_cast<std::uint16_t>(cursor + 4);
    m.regs->si = cursor;
    left = static_cast<std::uint8_t>(m.rd8(ss, kPassPairs) - 1);
    m.wr8(ss, kPassPairs, left);
  } while (left != 0);
}

void priority_bubble_pass(Machine& m) {
  engine_near_native(m, priority_bubble_pass_core);
}

void battle_priority_less_than_core(Machine& m) {
  const std::uint8_t a = m.al();
  const std::uint8_t b = m.dl();
  bool after = true;  // CF: a does not sort before b
  std::uint8_t shown = 0;
  if (a == b) {
    shown = reversed(a);
    m.set_dl(shown);
  } else if (a == kEmptyPriority) {
    shown = kEmptyPriority;
    m.set_dl(reversed(b));
  } else if (b == kEmptyPriority) {
    shown = reversed(a);
    after = false;
  } else {
    shown = static_cast<std::uint8_t>(a & 0x0F);
    m.set_dl(static_cast<std::uint8_t>(b & 0x0F));
    after = reversed(shown) >= reversed(m.dl());
  }
  m.set_al(shown);
  m.set_ah(shown);
  if (after) {
    computed::compare<std::uint8_t>(m, m.dh(), m.dh());
    m.regs->flags |= emu::V30MZ::kCF;
  } else {
    computed::test<std::uint8_t>(m, shown, shown);
  }
}

void battle_priority_less_than(Machine& m) {
  engine_near_native(m, battle_priority_less_than_core);
}

}  // namespace tamrok::game
