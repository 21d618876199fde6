// Story progress counters, treasure bits and item searches, bank 0x35 (0x357D76-0x357E1E). The
// counters are nibbles, the even one of each pair in the high half; the treasure bits run least
// significant first. Results come back in the flags as the cartridge's instructions leave them,
// for the ROM callers that branch on them.

#include "game/routines/field/story_state/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kPackedProgress = 0xD0A6;
constexpr std::uint16_t kBestiaryFlags = 0xD0BB;
constexpr std::uint16_t kFirstEquipment = 0xD00F;
constexpr std::uint16_t kMemberSize = 31;
constexpr std::uint16_t kInventory = 0xD07C;
constexpr std::uint16_t kKeyItems = 0xD08C;
constexpr std::uint8_t kEmptyRecord = 0xFF;

}  // namespace

// Two counters share a byte, so counter 10 is the high nibble of 0xD0AB and counter 11 its low
// one. The index is not range-checked: past 15 it reads beyond the eight counter bytes.
std::uint8_t packed_progress_counter(const Machine& m, std::uint8_t counter) {
  const std::uint8_t byte =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(kPackedProgress + (counter >> 1)));
  return (counter & 1) ? byte & 0x0F : byte >> 4;
}

// Steps through two-byte records, leaving SI on the match, or just past the last record on a miss.
void scan_item_records_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t item = m.al();
  const std::uint8_t pass_over = m.ah();
  do {
    if (m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)) != pass_over) {
      const std::uint8_t held = m.rd8(ss, m.regs->si);
      if (held == item) {
        computed::compare<std::uint8_t>(m, item, held);
        return;
      }
    }
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
  } while (--m.regs->cx != 0);
  // A miss reads as ZF clear only while AH is nonzero, so callers must pass a nonzero AH.
  computed::test<std::uint8_t>(m, pass_over, pass_over);
}

void scan_item_records(Machine& m) {
  scan_item_records_core(m);
  computed::near_return(m);
}

void find_party_item_core(Machine& m) {
  const std::uint16_t saved_ax = m.regs->ax;
  const std::uint16_t saved_cx = m.regs->cx;
  // AH = 0xFF makes the scan pass over emptied slots, which hold 0xFFFF, so even item 0xFF cannot
  // match one.
  m.regs->ax = static_cast<std::uint16_t>(kEmptyRecord << 8 | m.al());
  struct Area {
    std::uint16_t first, count;
  };
  // The order decides which copy SI reports: members first, then the inventory, then the key
  // items. Eight records take 16 bytes, so the fourth member's end at 0xD07C, where the inventory
  // starts.
  const Area areas[] = {
      {kFirstEquipment, 8},
      {kFirstEquipment + kMemberSize, 8},
      {kFirstEquipment + 2 * kMemberSize, 8},
      {kFirstEquipment + 3 * kMemberSize, 8},
      {kInventory, 8},
      // The key items have eleven slots; the search has always looked at the first nine.
      {kKeyItems, 9},
  };
  for (const Area& area : areas) {
    m.regs->si = area.first;
    m.regs->cx = area.count;
    scan_item_records_core(m);
    if (m.regs->flags & emu::V30MZ::kZF) break;
  }
  // Plain assignments leave the flags alone, so the last scan's ZF still reaches the caller.
  m.regs->ax = saved_ax;
  m.regs->cx = saved_cx;
}

void find_party_item(Machine& m) {
  find_party_item_core(m);
  computed::near_return(m);
}

void read_bestiary_bit_call_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  // Only AL counts, since the mask drops AH: bit 0x0A is bit 2 of the byte at 0xD0BC.
  const std::uint8_t byte =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(kBestiaryFlags + ((ax >> 3) & 0x1F)));
  m.regs->ax = (byte >> (ax & 7)) & 1;
  computed::test<std::uint16_t>(m, m.regs->ax, m.regs->ax);
}

void read_bestiary_bit(Machine& m) {
  read_bestiary_bit_call_core(m);
  computed::near_return(m);
}

void read_packed_progress_core(Machine& m) {
  m.regs->ax = packed_progress_counter(m, m.al());
}

void read_packed_progress(Machine& m) {
  read_packed_progress_core(m);
  computed::far_return(m);
}

// Writing 5 to counter 10 over an old byte of 0x37 stores 0x57 and leaves AX = 0x0A57 and DL =
// 0x50. Both inputs are overwritten, so load AL and DL again before each call.
void write_packed_progress_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t counter = m.al();
  const auto at = static_cast<std::uint16_t>(kPackedProgress + (counter >> 1));
  const std::uint8_t old = m.rd8(ss, at);
  std::uint8_t byte = 0;
  if (counter & 1) {
    // Keeps a value above 15 from spilling into the neighbouring counter; the shift below drops
    // the same bits.
    m.set_dl(m.dl() & 0x0F);
    byte = static_cast<std::uint8_t>((old & 0xF0) | m.dl());
  } else {
    m.set_dl(static_cast<std::uint8_t>(m.dl() << 4));
    byte = static_cast<std::uint8_t>((old & 0x0F) | m.dl());
  }
  m.regs->ax = static_cast<std::uint16_t>(counter << 8 | byte);
  m.wr8(ss, at, byte);
  // ZF describes the whole byte, so it is set only when both counters of the pair are zero.
  computed::test<std::uint8_t>(m, byte, byte);
}

void write_packed_progress(Machine& m) {
  write_packed_progress_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
