// The inventory tab's item records: classifying an item word, swapping and erasing words of a
// list, the refill rules, and the error picture; each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/table_layout.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/inventory/routines.h"
#include "inventory_cases.h"

namespace tamrok::test {
namespace {

using inventory::Bag;

// Checks the routines that work on item words, low byte id and high byte uses, from two sides. The
// first tests run each native core on a rig and compare registers and memory with expectations
// written by hand; the AgainstRom tests run the same kind of state as a DiffCase. classify_cases()
// and refill_cases() feed both sides, so a row added there is checked twice and must hold the true
// result as well as the input. The random test then mixes words and slots the tables do not list.
constexpr std::uint32_t kRefill = 0x342524;
constexpr std::uint32_t kErrorTiles = 0x342878;
constexpr std::uint32_t kSwap = 0x3428C2;
constexpr std::uint32_t kErase = 0x3428D9;
constexpr std::uint32_t kClassify = 0x3484BF;
// Used in two ways: classify_item_entry gets this address in BX and finds a whole item word there,
// refill_inventory_item gets it in SI and finds a single byte, the target's slot index.
constexpr std::uint16_t kWordAt = 0x0600;

struct ClassifyCase {
  std::uint16_t word;  // uses << 8 | id
  // Expected AX, two answers in one word: the low byte is 1 when there is no item (id above 251 or
  // uses 0xFF), the high byte is 1 when the uses are 0xFE. Both can hold, as 0xFEFF gives 0x0101.
  std::uint16_t ax;
};

const std::vector<ClassifyCase>& classify_cases() {
  // Static because the function returns a reference: the table has to outlive the call.
  static const std::vector<ClassifyCase> cases = {
      {0xFEFB, 0x0100},  // the last item, shown without a count
      {0x05FC, 0x0001},  // above 251: never an item
      {0xFF03, 0x0001},  // an empty slot
      {0x0503, 0x0000},  // an item with five uses
      {0xFEFF, 0x0101},  // without a count, and no item
      {0x00FB, 0x0000},  // the last item, no uses left
      {0xFFFF, 0x0001},  // an erased slot
  };
  return cases;
}

TEST(ClassifyItemEntry, TellsEmptySlotsAndUncountedItems) {
  for (const ClassifyCase& c : classify_cases()) {
    inventory::Rig r;
    r.rig.set_ram16(kWordAt, c.word);
    // A start value with both halves non-zero, so a routine that sets only one half of AX fails:
    // 0x0503 must give 0x0000.
    r.m.regs->ax = 0x7777;
    r.m.regs->bx = kWordAt;
    game::classify_item_entry_call_core(r.m);
    EXPECT_EQ(r.m.regs->ax, c.ax) << "item word 0x" << std::hex << c.word;
    EXPECT_EQ(r.m.regs->bx, kWordAt) << "BX kept";
  }
}

TEST(SwapItemRecords, ExchangesTwoWordsAndLeavesTheRest) {
  struct Case {
    std::uint8_t first, second;
    Bag after;
  };
  // Every slot holds a different word, so a word that lands in the wrong place cannot go
  // unnoticed.
  const Bag bag = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0xFFFF};
  // The rows take the slots in rising order, in falling order with the erased word moving like any
  // other, and one slot with itself, which must leave the bag as it was.
  const Case cases[] = {
      {1, 6, {0x0101, 0x0707, 0x0303, 0x0404, 0x0505, 0x0606, 0x0202, 0xFFFF}},
      {7, 0, {0xFFFF, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0101}},
      {3, 3, bag},
  };
  for (const Case& c : cases) {
    inventory::Rig r;
    inventory::put_bag(r.wsc(), bag);
    // Only the low bytes are indices. The 0xAA and 0xBB above them must be dropped, or the doubled
    // values checked below would come out wrong.
    r.m.regs->ax = static_cast<std::uint16_t>(0xAA00 | c.first);
    r.m.regs->bx = static_cast<std::uint16_t>(0xBB00 | c.second);
    r.m.regs->si = game::kBagItems;
    game::swap_item_records_core(r.m);
    EXPECT_EQ(inventory::bag_of(r.wsc()), c.after)
        << "swap " << int{c.first} << "/" << int{c.second};
    // On return AX and BX hold byte offsets and SI and DI the slots' addresses. For 1/6 that is AX
    // 2, BX 12, SI two bytes and DI twelve bytes into the bag.
    EXPECT_EQ(r.m.regs->ax, 2 * c.first);
    EXPECT_EQ(r.m.regs->bx, 2 * c.second);
    EXPECT_EQ(r.m.regs->si, game::kBagItems + 2 * c.first);
    EXPECT_EQ(r.m.regs->di, game::kBagItems + 2 * c.second);
  }
}

TEST(EraseItemRecord, LeavesAnErasedSlot) {
  inventory::Rig r;
  // The zero words are not erased slots; they must still read 0 afterwards, and only slot 1 may
  // become 0xFFFF.
  inventory::put_bag(r.wsc(), {0x0101, 0x0202, 0x0303, 0, 0, 0, 0, 0});
  // Index 1 under a junk high byte; AX must come back as 2, the slot's byte offset.
  r.m.regs->ax = 0x5501;
  r.m.regs->si = game::kBagItems;
  game::erase_item_record_core(r.m);
  EXPECT_EQ(inventory::bag_of(r.wsc()), (Bag{0x0101, 0xFFFF, 0x0303, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.m.regs->ax, 2);
  EXPECT_EQ(r.m.regs->si, game::kBagItems + 2);
}

// The refill item sits in bag slot 0, the target in slot 2 (index byte at 0x0600).
struct RefillCase {
  const char* what;
  std::uint16_t refill, target;
  // Also the expected carry flag. A refused refill leaves both words as they were, so no use is
  // spent.
  bool refused;
  std::uint16_t refill_after, target_after;
};

const std::vector<RefillCase>& refill_cases() {
  constexpr std::uint16_t kItem = 0x14;  // full uses 103
  // 103 << 8 | 0x14, that is 0x6714.
  constexpr std::uint16_t kFull = inventory::full_uses(kItem) << 8 | kItem;
  // A refill takes one use: 0x030A becomes 0x020A, but 0x010A becomes 0xFFFF, an erased slot, and
  // not 0x000A. Uses of 0xFE and 0 get no special treatment, so they give 0xFD and 0xFF with the
  // id kept. The last four rows are the refusals: the target's id is 0x0A, its uses are 0xFF, or
  // its id is 0xFF.
  static const std::vector<RefillCase> cases = {
      {"three uses left", 0x030A, 0x0114, false, 0x020A, kFull},
      {"the last use", 0x010A, 0x0014, false, 0xFFFF, kFull},
      {"no count (0xFE drops to 0xFD)", 0xFE0A, 0xFE14, false, 0xFD0A, kFull},
      {"no uses (wraps to 0xFF)", 0x000A, 0x0214, false, 0xFF0A, kFull},
      {"the refill item itself", 0x030A, 0x010A, true, 0x030A, 0x010A},
      {"an erased slot", 0x030A, 0xFFFF, true, 0x030A, 0xFFFF},
      {"an empty slot", 0x030A, 0xFF14, true, 0x030A, 0xFF14},
      {"item id 0xFF with uses", 0x030A, 0x02FF, true, 0x030A, 0x02FF},
  };
  return cases;
}

void refill_setup(emu::Wsc& wsc, const RefillCase& c) {
  inventory::put_bag(wsc, {c.refill, 0x0707, c.target, 0x0909, 0, 0, 0, 0});
  // The two slots are named by two bytes: this one picks the refill item, the one at kWordAt picks
  // the target.
  wsc.ram[game::kRefillItemIndex] = 0;
  wsc.ram[kWordAt] = 2;
}

TEST(RefillInventoryItem, RefillsToTheTablesUsesOrRefuses) {
  for (const RefillCase& c : refill_cases()) {
    inventory::Rig r;
    refill_setup(r.wsc(), c);
    r.m.regs->si = kWordAt;
    // Carry starts as the opposite of the expected answer. If it started equal to it, a routine
    // that never wrote CF would pass.
    r.m.regs->flags = static_cast<std::uint16_t>(r.m.regs->flags & ~emu::V30MZ::kCF);
    if (!c.refused) r.m.regs->flags |= emu::V30MZ::kCF;
    game::refill_inventory_item_core(r.m);
    const Bag bag = inventory::bag_of(r.wsc());
    EXPECT_EQ(r.carry(), c.refused) << c.what << ": CF 1 when refused";
    EXPECT_EQ(bag[0], c.refill_after) << c.what << ": the refill item's word";
    EXPECT_EQ(bag[2], c.target_after) << c.what << ": the target's word";
    EXPECT_EQ(bag[1], 0x0707) << c.what << ": other slots untouched";
    // SI and DI end at the two slots, slot 2 being four bytes in, and this holds for refused
    // refills too.
    EXPECT_EQ(r.m.regs->si, game::kBagItems) << c.what;
    EXPECT_EQ(r.m.regs->di, game::kBagItems + 4) << c.what;
  }
}

TEST(RefillInventoryItem, ReadsAnEditedItemsTable) {
  inventory::Rig r;
  // The target is 0x0114, which the standard table would fill to 0x6714. With the edited row the
  // result must be 0x2A14, so a count taken from anywhere but the session's tables fails.
  const RefillCase c = refill_cases()[0];
  refill_setup(r.wsc(), c);
  // An edited row of item 0x14: its full uses (byte 3) are 42.
  std::vector<std::uint8_t> row(game::table_layout(game::Table::items).record_size, 0);
  row[3] = 42;
  r.rig.session().tables.set_row(game::Table::items, 0x14, row);
  r.m.regs->si = kWordAt;
  game::refill_inventory_item_core(r.m);
  EXPECT_EQ(inventory::bag_of(r.wsc())[2], 42 << 8 | 0x14);
}

TEST(DrawItemErrorTiles, CopiesThePictureAndKeepsSiAndDs) {
  inventory::Rig r;
  r.m.regs->si = 0x1234;
  r.m.regs->ds = 0x0000;
  game::draw_item_error_tiles_core(r.m);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 12; ++column) {
      // A cell is two bytes and a row 64, so row 14, column 9 is at 0x1392.
      const auto at = static_cast<std::uint16_t>(0x1000 + (14 + row) * 64 + (9 + column) * 2);
      EXPECT_EQ(r.rig.ram16(at), 0x2100 + 3 * (row * 12 + column))
          << "row " << 14 + row << ", column " << 9 + column;
    }
  }
  EXPECT_EQ(r.m.regs->si, 0x1234);
  EXPECT_EQ(r.m.regs->ds, 0);
}

TEST(ItemRecordsAgainstRom, StandInCases) {
  for (const ClassifyCase& k : classify_cases()) {
    DiffCase c = inventory::inventory_case(kClassify, {}, [k](emu::Wsc& wsc) {
      wsc.ram[kWordAt] = static_cast<std::uint8_t>(k.word);
      wsc.ram[kWordAt + 1] = static_cast<std::uint8_t>(k.word >> 8);
      wsc.cpu.bx = kWordAt;
    });
    SCOPED_TRACE("classify_item_entry " + std::to_string(k.word) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  for (const RefillCase& k : refill_cases()) {
    DiffCase c = inventory::inventory_case(kRefill, {}, [k](emu::Wsc& wsc) {
      refill_setup(wsc, k);
      wsc.cpu.si = kWordAt;
    });
    // CF is the routine's answer and has to stay out of this mask; the other arithmetic flags are
    // declared undefined.
    c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
    SCOPED_TRACE(std::string("refill_inventory_item: ") + k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  // Each number packs two indices, the low byte for AL and the high byte for BL: 0x0303 gives AX
  // 0x1103 and BX 0x2203.
  const std::pair<std::uint32_t, std::uint16_t> list_cases[] = {
      {kSwap, 0xAA06}, {kSwap, 0x0303}, {kErase, 0x0005}, {kErase, 0x3300}};
  for (const auto& [address, list_indices] : list_cases) {
    const std::uint16_t indices = list_indices;  // clang 14 cannot capture a structured binding
    DiffCase c = inventory::inventory_case(address, {}, [indices](emu::Wsc& wsc) {
      inventory::put_bag(wsc, {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808});
      wsc.cpu.ax = static_cast<std::uint16_t>(0x1100 | (indices & 0xFF));
      wsc.cpu.bx = static_cast<std::uint16_t>(0x2200 | indices >> 8);
      wsc.cpu.si = game::kBagItems;
    });
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(indices) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  DiffCase c = inventory::inventory_case(kErrorTiles, {menu::kDrawTilemap},
                                         [](emu::Wsc& wsc) { wsc.cpu.ds = 0x0000; });
  SCOPED_TRACE("draw_item_error_tiles (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

// Item words at random around every bound the routines test (ids 251 and 252, the counts 0xFE and
// 0xFF, the refill item 0x0A), bags with every slot filled or empty in varying patterns, the
// list routines' indices over all eight slots, the last one included.
TEST(ItemRecordsAgainstRom, RandomBagsAndWords) {
  // Half of the ids and half of the uses come from the bounds, the rest are any byte. Plain random
  // bytes would hit id 251 or 252 only twice in 256 draws.
  const auto item_word = [](Draw& d) {
    const std::uint8_t id =
        d.chance(1, 2) ? d.one_of<std::uint8_t>({0x0A, 250, 251, 252, 0xFE, 0xFF}) : d.byte();
    const std::uint8_t uses =
        d.chance(1, 2) ? d.one_of<std::uint8_t>({0, 1, 0xFD, 0xFE, 0xFF}) : d.byte();
    return static_cast<std::uint16_t>(uses << 8 | id);
  };
  const auto bag = [item_word](Draw& d, emu::Wsc& wsc) {
    Bag b{};
    // A third of the slots are forced to 0xFFFF; the others can still come out empty through
    // item_word.
    for (std::uint16_t& slot : b) slot = d.chance(1, 3) ? 0xFFFF : item_word(d);
    inventory::put_bag(wsc, b);
  };
  DiffCase classify = inventory::inventory_case(kClassify, {}, [](emu::Wsc&) {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(classify, 200, [item_word](Draw& d, emu::Wsc& wsc) {
    // The registers are drawn before BX is pointed at the word; in the other order the draw could
    // replace the pointer.
    d.registers(wsc);
    const std::uint16_t word = item_word(d);
    wsc.ram[kWordAt] = static_cast<std::uint8_t>(word);
    wsc.ram[kWordAt + 1] = static_cast<std::uint8_t>(word >> 8);
    wsc.cpu.bx = kWordAt;
  });
  for (const std::uint32_t address : {kSwap, kErase}) {
    DiffCase c = inventory::inventory_case(address, {}, [](emu::Wsc&) {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [bag](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      bag(d, wsc);
      // The low byte stays within 0 to 7, the bag's slots, while the high byte is free, since the
      // routines must ignore it.
      wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 | d.byte(0, 7));
      wsc.cpu.bx = static_cast<std::uint16_t>(d.byte() << 8 | d.byte(0, 7));
      wsc.cpu.si = game::kBagItems;
    });
  }
  DiffCase refill = inventory::inventory_case(kRefill, {}, [](emu::Wsc&) {});
  refill.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(refill, 200, [bag](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    bag(d, wsc);
    // The two indices are drawn separately, so they can name the same slot, and the refill slot
    // can hold a word other than 0x0A. The fixed cases, with slots 0 and 2, reach neither state.
    wsc.ram[game::kRefillItemIndex] = d.byte(0, 7);
    wsc.ram[kWordAt] = d.byte(0, 7);
    wsc.cpu.si = kWordAt;
  });
}

}  // namespace
}  // namespace tamrok::test
