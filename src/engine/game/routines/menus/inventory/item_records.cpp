// The inventory tab's item records, bank 0x34 (0x342524, 0x342878-0x3428D9, 0x3484BF): telling
// an empty or uncounted item word, exchanging and erasing words of a list, refilling a bag item
// from a refill item, and the error picture drawn when an item cannot be used so.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using emu::V30MZ;

namespace {

constexpr std::uint8_t kEmptySlot = 0xFF;
constexpr std::uint8_t kWithoutCount = 0xFE;
constexpr std::uint8_t kLastItem = 251;
constexpr std::uint8_t kNotRefillable = 0x0A;  // the refill item itself
constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kItemPointers = 0x41E0;  // 0x9000: one record offset per item
constexpr std::uint16_t kFullUses = 3;           // byte of the item record
constexpr std::uint16_t kErrorTiles = 0x2892;    // 12x2 map words in the code's own bank

// AL * 2 with AH cleared, as the list routines index item words.
std::uint16_t word_index(Machine& m, std::uint8_t index) {
  return computed::shift_left<std::uint16_t>(m, index, 1);
}

void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>((m.regs->flags & ~V30MZ::kCF) | (carry ? V30MZ::kCF : 0));
}

}  // namespace

void classify_item_entry_call_core(Machine& m) {
  const std::uint16_t bx = m.regs->bx;
  const std::uint8_t id = m.rd8(m.regs->ds, bx);
  const std::uint8_t uses = m.rd8(m.regs->ds, static_cast<std::uint16_t>(bx + 1));
  std::uint8_t empty = 0;
  computed::compare<std::uint8_t>(m, uses, kEmptySlot);
  if (uses == kEmptySlot) {
    empty = 1;
  } else {
    computed::compare<std::uint8_t>(m, id, kLastItem);
    if (id > kLastItem) empty = 1;
  }
  computed::compare<std::uint8_t>(m, uses, kWithoutCount);
  const std::uint8_t without_count = uses == kWithoutCount ? 1 : 0;
  m.regs->ax = static_cast<std::uint16_t>(without_count << 8 | empty);
}

void classify_item_entry(Machine& m) {
  classify_item_entry_call_core(m);
  computed::near_return(m);
}

void swap_item_records_core(Machine& m) {
  m.regs->ax = word_index(m, m.al());
  m.regs->bx = word_index(m, m.bl());
  m.regs->di = computed::add<std::uint16_t>(m, m.regs->si, m.regs->bx, 0);
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, m.regs->ax, 0);
  const std::uint16_t first = m.rd16(m.regs->ds, m.regs->si);
  const std::uint16_t second = m.rd16(m.regs->ds, m.regs->di);
  m.wr16(m.regs->ds, m.regs->si, second);
  m.wr16(m.regs->ds, m.regs->di, first);
}

void swap_item_records(Machine& m) {
  swap_item_records_core(m);
  computed::near_return(m);
}

void erase_item_record_core(Machine& m) {
  m.regs->ax = word_index(m, m.al());
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, m.regs->ax, 0);
  m.wr8(m.regs->ds, m.regs->si, kEmptySlot);
  m.wr8(m.regs->ds, static_cast<std::uint16_t>(m.regs->si + 1), kEmptySlot);
}

void erase_item_record(Machine& m) {
  erase_item_record_core(m);
  computed::near_return(m);
}

void refill_inventory_item_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint8_t target = m.rd8(ds, m.regs->si);
  const std::uint8_t refill = m.rd8(ds, kRefillItemIndex);
  m.regs->ax = word_index(m, refill);
  m.regs->bx = word_index(m, target);
  m.regs->si = computed::add<std::uint16_t>(m, kBagItems, m.regs->ax, 0);
  m.regs->di = computed::add<std::uint16_t>(m, kBagItems, m.regs->bx, 0);
  const std::uint8_t id = m.rd8(ds, m.regs->di);
  const std::uint8_t uses = m.rd8(ds, static_cast<std::uint16_t>(m.regs->di + 1));
  computed::compare<std::uint8_t>(m, id, kNotRefillable);
  bool refused = id == kNotRefillable;
  if (!refused) {
    computed::compare<std::uint8_t>(m, id, kEmptySlot);
    refused = id == kEmptySlot;
  }
  if (!refused) {
    computed::compare<std::uint8_t>(m, uses, kEmptySlot);
    refused = uses == kEmptySlot;
  }
  if (refused) {
    set_carry(m, true);
    return;
  }
  m.regs->ax = kTableSegment;
  m.regs->es = kTableSegment;
  const auto pointer_at = static_cast<std::uint16_t>(kItemPointers + 2 * id);
  m.regs->bx = static_cast<std::uint16_t>(
      table_at(m, Table::items, kTableSegment, pointer_at) |
      table_at(m, Table::items, kTableSegment, static_cast<std::uint16_t>(pointer_at + 1)) << 8);
  m.regs->ax =
      table_at(m, Table::items, kTableSegment, static_cast<std::uint16_t>(m.regs->bx + kFullUses));
  m.wr8(ds, static_cast<std::uint16_t>(m.regs->di + 1), m.al());
  // The refill item loses one use; a count of 0xFE (an item without a count) drops to 0xFD as
  // the cartridge does, and one of 0 wraps to 0xFF, which then reads as an empty slot.
  const auto refill_uses_at = static_cast<std::uint16_t>(m.regs->si + 1);
  const std::uint8_t refill_uses = m.rd8(ds, refill_uses_at);
  const std::uint8_t left = computed::increment<std::uint8_t>(m, refill_uses, true);
  m.wr8(ds, refill_uses_at, left);
  if (left == 0) m.wr16(ds, m.regs->si, 0xFFFF);
  set_carry(m, false);
}

void refill_inventory_item(Machine& m) {
  refill_inventory_item_core(m);
  computed::near_return(m);
}

void draw_item_error_tiles_core(Machine& m) {
  const std::uint16_t si = m.regs->si;
  const std::uint16_t ds = m.regs->ds;
  m.regs->ds = m.regs->cs;
  m.regs->ax = 0;
  m.regs->cx = 0x020C;
  m.regs->bx = 0x0E09;
  m.regs->si = kErrorTiles;
  draw_tilemap_core(m);
  m.regs->ds = ds;
  m.regs->si = si;
}

void draw_item_error_tiles(Machine& m) {
  draw_item_error_tiles_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
