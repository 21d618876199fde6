// Item grants and story items, bank 0x35 (0x357D60-0x357DEA and 0x358057-0x358092): where a
// field event's item goes and with how many uses (the items table's, edits included), and the
// flags that remember which item events were collected.

#include "game/routines/scripts/item_grants/routines.h"

#include "game/data/reads/table_reads.h"
#include "game/routines/field/field_item_effects/contract.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kItemArgument = 0xC827;
constexpr std::uint16_t kBag = 0xD07C;
constexpr std::uint16_t kStoryItems = 0xD08C;
constexpr std::uint16_t kAcquired = 0xD0BB;
constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kItemRecords = 0x41E0;
constexpr std::uint8_t kEmpty = 0xFF;

// The slot at SI receives RAM 0xC827's item with its table's uses.
void store_item(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = m.rd8(ss, kItemArgument);
  m.wr8(ss, m.regs->si, m.al());
  m.regs->bx = m.rd16(kTableSegment, static_cast<std::uint16_t>(kItemRecords + 2 * m.al()));
  m.set_al(table_at(m, Table::items, kTableSegment, static_cast<std::uint16_t>(m.regs->bx + 3)));
  m.wr8(ss, static_cast<std::uint16_t>(m.regs->si + 1), m.al());
}

// SI at the first of `count` slots from `first` whose uses byte is 0xFF; false when none is.
bool find_free_slot(Machine& m, std::uint16_t first, std::uint16_t count) {
  m.regs->si = first;
  for (m.regs->cx = count; m.regs->cx != 0; --m.regs->cx) {
    if (m.rd8(m.regs->ss, static_cast<std::uint16_t>(m.regs->si + 1)) == kEmpty) return true;
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
  }
  return false;
}

}  // namespace

void test_unique_story_item_core(Machine& m) {
  const std::uint8_t id = m.al();
  const bool story = id == 0x1E || id == 0x1F || (id >= 0x11 && id < 0x1B);
  if (story) {
    computed::bit_or<std::uint8_t>(m, id, id);
  } else {
    computed::compare<std::uint8_t>(m, id, id);
  }
}

void test_unique_story_item(Machine& m) {
  test_unique_story_item_core(m);
  computed::near_return(m);
}

void mark_item_acquired_core(Machine& m) {
  const std::uint8_t flag = m.al();
  const auto at = static_cast<std::uint16_t>(kAcquired + ((flag >> 3) & 0x1F));
  m.set_al(static_cast<std::uint8_t>(1u << (flag & 7)));
  m.wr8(m.regs->ss, at, computed::bit_or<std::uint8_t>(m, m.rd8(m.regs->ss, at), m.al()));
}

void mark_item_acquired(Machine& m) {
  mark_item_acquired_core(m);
  computed::near_return(m);
}

void grant_field_inventory_item_core(Machine& m) {
  const bool free = find_free_slot(m, kBag, 8);
  if (free) store_item(m);
  field_items::set_carry(m, !free);
}

void grant_field_inventory_item(Machine& m) {
  grant_field_inventory_item_core(m);
  computed::near_return(m);
}

void grant_unique_story_item_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = m.rd8(ss, kItemArgument);
  m.regs->si = kStoryItems;
  for (m.regs->cx = 9; m.regs->cx != 0; --m.regs->cx) {
    if (m.rd8(ss, m.regs->si) == m.al()) {
      field_items::set_carry(m, false);
      return;
    }
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
  }
  if (find_free_slot(m, kStoryItems, 9)) store_item(m);
  field_items::set_carry(m, false);
}

void grant_unique_story_item(Machine& m) {
  grant_unique_story_item_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
