// The progress records of the saved game state, bank 0x34 (0x345E5A-0x345F89, 0x3484FD): event
// flags set and cleared, progress histories cleared, extended and swapped between members, and
// the packed progress counters read. A ring position edited above 99 in a save writes where the
// game's own arithmetic takes it, within segment 0, as the game does.

#include "game/routines/menus/progress/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kEventFlags = 0xD0EC;
constexpr std::uint8_t kLastFlag = 149;
// Flags 0 to 149 need 150 bits, so 19 bytes, with two bits to spare.
constexpr int kFlagBytes = 19;
constexpr std::uint16_t kFlagMasks = 0x5F21;   // CS: eight bit masks
constexpr std::uint16_t kBlockTable = 0xB92D;  // CS: four block addresses
// The swap computes block addresses from here while clearing and appending read them from the CS
// table, so both must give the same addresses.
constexpr std::uint16_t kFirstBlock = 0xD105;
// 4 + 2 x 100: the count word, the ring position word, 100 bytes from AL, then 100 bytes from AH.
constexpr std::uint16_t kBlockBytes = 204;
constexpr std::uint16_t kSlots = 100;
constexpr std::uint16_t kMaxCount = 999;
constexpr std::uint16_t kCounters = 0xD0A6;

std::uint16_t block_of(Machine& m, std::uint8_t member) {
  return m.rd16(m.regs->cs, static_cast<std::uint16_t>(kBlockTable + 2 * member));
}

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

}  // namespace

void clear_progress_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // Only the flags of this sum are kept; block_of doubles the index itself.
  computed::add<std::uint16_t>(m, m.al(), m.al(), 0);  // the table index, doubled
  const std::uint16_t block = block_of(m, m.al());
  m.wr16(ss, block, 0);
  // The ring fills downwards, so an empty one starts at slot 99.
  m.wr16(ss, plus(block, 2), kSlots - 1);
  const std::uint16_t slots = computed::add<std::uint16_t>(m, block, 4, 0);
  for (int i = 0; i < 2 * kSlots; ++i) m.wr8(ss, plus(slots, i), 0xFF);
  computed::increment<std::uint16_t>(m, plus(slots, 2 * kSlots - 1), false);
  // DI and CX end as a finished fill loop leaves them: DI just past the slots, CX zero.
  m.regs->di = plus(slots, 2 * kSlots);
  m.regs->cx = 0;
}

void clear_progress_history_core(Machine& m) {
  clear_progress_core(m);
}

void clear_progress_history(Machine& m) {
  clear_progress_history_core(m);
  computed::near_return(m);
}

void clear_progress_histories(Machine& m) {
  for (std::uint8_t member = 0; member < 4; ++member) {
    m.set_al(member);
    clear_progress_core(m);
  }
  computed::far_return(m);
}

void clear_event_flags(Machine& m) {
  m.set_al(0);
  for (int i = 0; i < kFlagBytes; ++i) m.wr8(m.regs->ss, plus(kEventFlags, i), 0);
  computed::increment<std::uint16_t>(m, plus(kEventFlags, kFlagBytes - 1), false);
  m.regs->di = plus(kEventFlags, kFlagBytes);
  m.regs->cx = 0;
  computed::far_return(m);
}

void set_event_flag_core(Machine& m) {
  const std::uint8_t flag = m.al();
  computed::compare<std::uint8_t>(m, flag, kLastFlag);
  if (flag > kLastFlag) return;
  // Flag 149 takes mask 5 of the byte at 0xD0EC + 18.
  const std::uint8_t mask = m.rd8(m.regs->cs, static_cast<std::uint16_t>(kFlagMasks + (flag & 7)));
  const auto at = static_cast<std::uint16_t>(kEventFlags + flag / 8);
  m.wr8(m.regs->ss, at, computed::bit_or<std::uint8_t>(m, m.rd8(m.regs->ss, at), mask));
}

void set_event_flag(Machine& m) {
  set_event_flag_core(m);
  computed::near_return(m);
}

void append_progress_history_core(Machine& m) {
  // A number above 149 sets no flag, but its history entry is still written below.
  set_event_flag_core(m);
  const std::uint16_t ss = m.regs->ss;
  computed::add<std::uint16_t>(m, m.bl(), m.bl(), 0);  // the table index, doubled
  const std::uint16_t block = block_of(m, m.bl());
  const std::uint16_t count = m.rd16(ss, block);
  computed::compare<std::uint16_t>(m, count, kMaxCount);
  // The count stops at 999 yet runs past the 100 slots, so it is not the number of entries still
  // stored.
  if (count != kMaxCount) {
    m.wr16(ss, block, computed::increment<std::uint16_t>(m, count, false));
  }
  std::uint16_t position = m.rd16(ss, plus(block, 2));
  // AL and AH of one entry share a slot number, 100 bytes apart: position 99 writes block + 103
  // and block + 203.
  m.wr8(ss, plus(block, 4 + position), m.al());
  m.wr8(ss, plus(block, 4 + kSlots + position), m.ah());
  computed::bit_or<std::uint16_t>(m, position, position);
  if (position == 0) position = kSlots;  // 0 is followed by 99
  // The true argument counts down, so 100 becomes 99. The position names the next slot to write;
  // the newest entry lies one above it, or in slot 0 after 99, and once the ring is full each
  // append overwrites the oldest.
  m.wr16(ss, plus(block, 2), computed::increment<std::uint16_t>(m, position, true));
}

void append_progress_history(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  append_progress_history_core(m);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  // The caller gets its registers back, but with the flags the append left.
  m.regs->flags = flags;
  computed::far_return(m);
}

void swap_progress_blocks_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // 204 x member by repeated addition, within 16 bits.
  std::uint16_t i = kFirstBlock;
  // AL and BL must be members 0 to 3, as nothing here limits them. Member 2 gives 0xD105 + 408 =
  // 0xD29D.
  for (int n = 0; n < m.al(); ++n) i = computed::add<std::uint16_t>(m, i, kBlockBytes, 0);
  std::uint16_t j = kFirstBlock;
  for (int n = 0; n < m.bl(); ++n) j = computed::add<std::uint16_t>(m, j, kBlockBytes, 0);
  // Count and position move along with the slots, so each ring keeps its order under its new
  // member. Equal members leave the block unchanged.
  for (int n = 0; n < kBlockBytes; ++n) {
    const std::uint8_t a = m.rd8(ss, plus(i, n));
    const std::uint8_t b = m.rd8(ss, plus(j, n));
    m.wr8(ss, plus(i, n), b);
    m.wr8(ss, plus(j, n), a);
  }
  computed::increment<std::uint16_t>(m, plus(j, kBlockBytes - 1), false);
}

void swap_member_progress_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  swap_progress_blocks_core(m);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void swap_member_progress(Machine& m) {
  swap_member_progress_core(m);
  computed::far_return(m);
}

void read_menu_progress_nibble_core(Machine& m) {
  const std::uint8_t counter = m.al();
  const std::uint8_t byte =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(kCounters + ((m.regs->ax >> 1) & 0x7F)));
  const std::uint8_t value = (counter & 1) != 0
                                 ? computed::bit_and<std::uint8_t>(m, byte, 0x0F)
                                 : computed::shift_right<std::uint8_t>(m, byte, 4, false);
  // Clears AH as well, leaving 0 to 15 in AX.
  m.regs->ax = value;
}

void read_menu_progress_nibble(Machine& m) {
  read_menu_progress_nibble_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
