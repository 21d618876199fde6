// The dialogue script's commands, bank 0x35 (0x35483E-0x354990): tests and updates of the sixteen
// packed progress counters, HP changes of chosen party members, and the search of every item
// list of the party. A failed test skips three script bytes, the length of the jump token that
// follows it, so "test, jump" jumps when the condition holds.

#include <algorithm>

#include "game/routines/scripts/dialogue/dialogue_ram.h"
#include "game/routines/scripts/dialogue/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace dialogue;

namespace {

constexpr std::uint16_t kCounters = 0xD0A6;
constexpr std::uint16_t kHp = 6;
constexpr std::uint16_t kHpMax = 8;
// Offset 15 of member 0's record, where its eight two-byte slots start. The bag follows the fourth
// record (0xD000 + 4 * 31) and the story items follow the bag's 16 bytes.
constexpr std::uint16_t kMemberItems = 0xD00F;
constexpr std::uint16_t kBag = 0xD07C;
constexpr std::uint16_t kStoryItems = 0xD08C;
constexpr int kMostDamage = 0x7FFF;

// Two counters share a byte, and the mask wraps larger indexes: 5 gives 0xD0A8, 18 gives 0xD0A7
// like 2.
std::uint16_t counter_byte(std::uint8_t index) {
  return static_cast<std::uint16_t>(kCounters + ((index >> 1) & 7));
}

void skip_jump(Machine& m) {
  // Read byte by byte, not by adding 3 to the offset, so the text layer can place the frame before
  // each byte. AL is lost.
  for (int i = 0; i < 3; ++i) read_dialogue_frame_byte_core(m);
}

// DL against the ids of `count` slots from BX: ZF from the compare that matched, else from
// OR CL, 1. BX and CX are kept.
void find_item(Machine& m, std::uint8_t count) {
  const std::uint16_t bx = m.regs->bx, cx = m.regs->cx;
  m.set_cl(count);
  bool found = false;
  // The count is tested after the step, so 0 would search 256 slots.
  do {
    computed::compare<std::uint8_t>(m, m.dl(), m.rd8(m.regs->ss, m.regs->bx));
    if (m.dl() == m.rd8(m.regs->ss, m.regs->bx)) {
      found = true;
      break;
    }
    m.regs->bx = static_cast<std::uint16_t>(m.regs->bx + 2);
    m.set_cl(static_cast<std::uint8_t>(m.cl() - 1));
  } while (m.cl() != 0);
  // The OR result is never zero, which clears ZF for a miss. CX is restored below, so only the
  // flags carry the answer.
  if (!found) m.set_cl(computed::bit_or<std::uint8_t>(m, m.cl(), 1));
  m.regs->bx = bx;
  m.regs->cx = cx;
}

bool zero_flag(const Machine& m) {
  return (m.regs->flags & emu::V30MZ::kZF) != 0;
}

}  // namespace

// AL is the counter's index. The next script byte holds both inclusive bounds, lowest in the high
// half: 0x25 passes values 2 to 5, while 6 skips the jump.
void dialogue_test_counter_range_core(Machine& m) {
  read_packed_event_counter_core(m);
  m.set_dl(m.al());
  read_dialogue_frame_byte_core(m);
  m.set_dh(m.al());
  m.set_al(static_cast<std::uint8_t>(m.al() >> 4));
  if (m.dl() >= m.al()) {
    m.set_al(m.dh() & 0x0F);
    if (m.dl() <= m.al()) return;
  }
  skip_jump(m);
}

void dialogue_test_counter_range(Machine& m) {
  dialogue_test_counter_range_core(m);
  computed::near_return(m);
}

// AL is a member mask, bit 0 for member 0, and the next byte is one signed change applied to each
// chosen member.
void dialogue_adjust_party_hp_core(Machine& m) {
  m.set_dl(m.al());
  read_dialogue_frame_byte_core(m);
  for (std::uint16_t member = 0; member < 4; ++member) {
    if ((m.dl() & (1u << member)) == 0) continue;
    m.regs->bx = static_cast<std::uint16_t>(kParty + kMemberSize * member);
    dialogue_adjust_member_hp_core(m);
  }
}

void dialogue_adjust_party_hp(Machine& m) {
  dialogue_adjust_party_hp_core(m);
  computed::near_return(m);
}

void dialogue_adjust_member_hp_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t record = m.regs->bx;
  // Status bit 0 excludes a member; an empty place (0xFF) has it set too.
  if ((m.rd8(ss, record) & 1) != 0) return;
  const std::uint8_t change = m.al();
  std::uint16_t delta = change;
  if ((change & 0x80) != 0) {
    // Sign extension: 0xFB becomes 0xFFFB, a damage of 5 for the filter, which sees losses only.
    delta = static_cast<std::uint16_t>(0xFF00 | change);
    const int damage = 0x10000 - delta;
    int taken = hooks::filter(hooks::Value::field_damage, m, damage, {1, record, 0});
    // tamrok: a filter may cancel or enlarge the loss, never turn it into healing or wrap it.
    taken = std::clamp(taken, 0, kMostDamage);
    delta = static_cast<std::uint16_t>(-taken);
  }
  auto hp = static_cast<std::uint16_t>(m.rd16(ss, static_cast<std::uint16_t>(record + kHp)) + delta);
  // A loss stops at 1 HP: 3 - 5 wraps to 0xFFFE, negative when signed, and becomes 1. The cap at
  // the maximum comes afterwards.
  if (static_cast<std::int16_t>(hp) < 1) hp = 1;
  const std::uint16_t most = m.rd16(ss, static_cast<std::uint16_t>(record + kHpMax));
  if (hp >= most) hp = most;
  m.wr16(ss, static_cast<std::uint16_t>(record + kHp), hp);
}

void dialogue_adjust_member_hp(Machine& m) {
  dialogue_adjust_member_hp_core(m);
  computed::near_return(m);
}

void dialogue_test_owned_item_core(Machine& m) {
  read_dialogue_frame_byte_core(m);
  m.set_dl(m.al());
  find_owned_dialogue_item_core(m);
  if (zero_flag(m)) return;
  skip_jump(m);
}

void dialogue_test_owned_item(Machine& m) {
  dialogue_test_owned_item_core(m);
  computed::near_return(m);
}

// The answer is ZF from the last search made, so nothing may touch the flags after it. BX is left
// at the start of the list that matched, not at the slot. Member status is not tested.
void find_owned_dialogue_item_core(Machine& m) {
  for (std::uint16_t member = 0; member < 4; ++member) {
    m.regs->bx = static_cast<std::uint16_t>(kMemberItems + kMemberSize * member);
    find_item_in_eight_slots_core(m);
    if (zero_flag(m)) return;
  }
  m.regs->bx = kBag;
  find_item_in_eight_slots_core(m);
  if (zero_flag(m)) return;
  m.regs->bx = kStoryItems;
  find_item_in_nine_slots_core(m);
}

void find_owned_dialogue_item(Machine& m) {
  find_owned_dialogue_item_core(m);
  computed::near_return(m);
}

void find_item_in_eight_slots_core(Machine& m) {
  find_item(m, 8);
}

void find_item_in_eight_slots(Machine& m) {
  find_item_in_eight_slots_core(m);
  computed::near_return(m);
}

void find_item_in_nine_slots_core(Machine& m) {
  find_item(m, 9);
}

void find_item_in_nine_slots(Machine& m) {
  find_item_in_nine_slots_core(m);
  computed::near_return(m);
}

void dialogue_update_packed_counter_core(Machine& m) {
  // The mode must be saved first, since each read replaces AL: CL 0 sets the counter, anything
  // else adds to it.
  m.regs->cx = m.regs->ax;
  read_dialogue_frame_byte_core(m);
  m.set_dl(m.al() & 0x0F);
  m.set_al(static_cast<std::uint8_t>(m.al() >> 4));
  // The next byte is index and amount: 0x3C means counter 3 and 12. DH holds the index while AL
  // returns the old value.
  m.set_dh(m.al());
  read_packed_event_counter_core(m);
  if (m.cl() != 0) {
    m.set_dl(static_cast<std::uint8_t>(m.dl() + m.al()));
    // Adding 12 to 9 gives 21, stored as 15; without the cap the writer would keep only the low
    // four bits, 5.
    if (m.dl() >= 16) m.set_dl(15);
  }
  m.set_al(m.dh());
  write_packed_event_counter_core(m);
}

void dialogue_update_packed_counter(Machine& m) {
  dialogue_update_packed_counter_core(m);
  computed::near_return(m);
}

void read_packed_event_counter_core(Machine& m) {
  const std::uint8_t index = m.al();
  std::uint8_t value = m.rd8(m.regs->ss, counter_byte(index));
  // Even indexes use the high half of the byte, odd ones the low half.
  if ((index & 1) == 0) value = static_cast<std::uint8_t>(value >> 4);
  m.set_al(computed::bit_and<std::uint8_t>(m, value, 0x0F));
}

void read_packed_event_counter(Machine& m) {
  read_packed_event_counter_core(m);
  computed::near_return(m);
}

// Stores DL in counter AL and keeps the neighbour's half: 5 into counter 2 turns 0x37 into 0x57,
// into counter 3 it gives 0x35. DL returns as masked or shifted, AL as the index's lowest bit.
void write_packed_event_counter_core(Machine& m) {
  const std::uint8_t index = m.al();
  const std::uint16_t at = counter_byte(index);
  const std::uint8_t old = m.rd8(m.regs->ss, at);
  if ((index & 1) != 0) {
    m.set_dl(m.dl() & 0x0F);
    m.wr8(m.regs->ss, at, static_cast<std::uint8_t>((old & 0xF0) | m.dl()));
  } else {
    m.set_dl(static_cast<std::uint8_t>(m.dl() << 4));
    m.wr8(m.regs->ss, at, static_cast<std::uint8_t>((old & 0x0F) | m.dl()));
  }
  m.set_al(index & 1);
}

void write_packed_event_counter(Machine& m) {
  write_packed_event_counter_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
