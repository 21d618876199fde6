// The sell menu: the sale price (half the list price, scaled by the uses left for counted items,
// the half lost before the division), the gold capped at 999,999, a price the divider cannot
// scale refused without its question and paying nothing, an empty slot refused; and each routine
// against its stand-in.

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shop_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr std::uint16_t kSellMenuEntry = 0xD00C;
constexpr std::uint16_t kSaleEntry = 0xD010;

// Joins two little-endian words, low word first. The high word is widened before the shift so its
// bits land in 16-31.
std::uint32_t u32_at(const GameRig& rig, std::uint16_t at) {
  return rig.ram16(at) | std::uint32_t{rig.ram16(static_cast<std::uint16_t>(at + 2))} << 16;
}

// Stand-in items: 0x40 costs 1,000 with 50 uses, 0x43 1,001 with uses not counted, 0x44 costs 3
// with 1 use, 0x45 has 0 full uses, 0x46 costs 0x7FFFFFFF with 50 uses.
struct Sale {
  std::string what;
  std::uint8_t item, uses;
  std::uint32_t gold;
  std::vector<KeyStep> keys;
  bool sold;  // false: kept (answered no) or refused
  // The value expected at 0xD84C after the call, which is not always paid: a kept item still
  // leaves its computed price there, and a refused one leaves 0.
  std::uint32_t price;
  std::uint32_t gold_after;
  int reads;  // the question's key reads; 0 when refused
};

// Each press is released on the next frame. These scripts must stay above the table, because it
// copies them during initialization, which runs in declaration order within a file.
const std::vector<KeyStep> kYes = {{4, kA}, {5, 0}};
const std::vector<KeyStep> kNo = {{4, kDown}, {5, 0}, {7, kA}, {8, 0}};
const std::vector<KeyStep> kLeave = {{4, kB}, {5, 0}};

// For 25 of 50 uses at 1,000, the half is 500 and 500 * 25 / 50 = 250, so 100 gold becomes 350. At
// price 3 the half is already cut to 1 before scaling. 999,990 + 500 would be 1,000,490, hence the
// cap. The read count matches the frame of the answering key: 4 for an immediate A or B, 7 when a
// down comes first.
const Sale kSales[] = {
    {"uses not counted: half of 1,001", 0x43, 0xFE, 100, kYes, true, 500, 600, 4},
    {"25 of 50 uses of 1,000", 0x40, 25, 100, kYes, true, 250, 350, 4},
    {"50 of 50 uses of 1,000", 0x40, 50, 0, kYes, true, 500, 500, 4},
    {"1 of 50 uses of 1,000", 0x40, 1, 0x10000, kYes, true, 10, 0x1000A, 4},
    {"price 3, 1 of 1 use: the half is lost first", 0x44, 1, 0, kYes, true, 1, 1, 4},
    {"999,990 gold and 500 cap at 999,999", 0x43, 0xFE, 999990, kYes, true, 500, 999999, 4},
    {"0 uses count as 65,536", 0x40, 0, 0, kYes, true, 40960, 40960, 4},
    {"answered no", 0x40, 25, 100, kNo, false, 250, 100, 7},
    {"B", 0x40, 25, 100, kLeave, false, 250, 100, 4},
    {"full uses 0: refused, nothing paid", 0x45, 5, 100, kYes, false, 0, 100, 0},
    {"a quotient past 16 bits: refused", 0x46, 50, 100, kYes, false, 0, 100, 0},
};

// Puts the item in slot 2, the pair at 0xD080, and points the cursor at 0xD845 to it. This must
// follow the shared shop set-up, which fills the same slot with its own item.
void selling(emu::Wsc& wsc, const Sale& k) {
  shops::shop(wsc, k.gold);
  wsc.ram[0xD845] = 2;
  wsc.ram[0xD846] = 0;
  wsc.ram[0xD07C + 4] = k.item;
  wsc.ram[0xD07D + 4] = k.uses;
  // A stale price of 777, which no row expects, shows that the routine writes the field itself,
  // including the 0 of a refusal.
  for (int b = 0; b < 4; ++b) wsc.ram[0xD84C + b] = static_cast<std::uint8_t>(777 >> (8 * b));
}

TEST(ShopSale, PricesPaysAndCapsTheGold) {
  for (const Sale& k : kSales) {
    town::World w{shops::standin_rom()};
    selling(w.rig.wsc(), k);
    w.rig.script_keys(k.keys);
    ASSERT_TRUE(w.call(kSaleEntry, 60)) << k.what;
    EXPECT_EQ(u32_at(w.rig, 0xD84C), k.price) << k.what << ": sale price at RAM 0xD84C";
    EXPECT_EQ(u32_at(w.rig, 0xD0A2), k.gold_after) << k.what << ": gold";
    // The slot reads as one word with uses in the high byte: 25 uses of item 0x40 is 0x1940. A
    // sale empties both bytes to 0xFF.
    EXPECT_EQ(w.rig.ram16(0xD080), k.sold ? 0xFFFF : (k.uses << 8 | k.item))
        << k.what << ": the slot";
    EXPECT_EQ(w.rig.cpu().flags & emu::V30MZ::kCF, 0) << k.what << ": CF";
  }
}

TEST(ShopSaleAgainstRom, Routines) {
  using Kind = HookRecorder::Kind;
  for (const Sale& k : kSales) {
    std::vector<ExpectedHook> hooks = {{Kind::event, 30, {5, 1, 0}}};
    // A refused price has no reads, so its opening event is followed directly by the closing one.
    for (int i = 0; i < k.reads; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
    DiffCase c = shops::shop_case(
        0x349F4A, true, [&k](emu::Wsc& wsc) { selling(wsc, k); }, hooks);
    c.keys = k.keys;
    c.frame_budget = 60;
    SCOPED_TRACE("confirm_shop_sale, " + k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  // One row with a valid price and one whose full uses are 0.
  for (const Sale* k : {&kSales[1], &kSales[9]}) {
    DiffCase c = shops::shop_case(0x34A57F, false, [k](emu::Wsc& wsc) { selling(wsc, *k); });
    SCOPED_TRACE("draw_shop_sale_confirmation, " + k->what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  {
    DiffCase c = shops::shop_case(0x34AB69, false, [](emu::Wsc& wsc) { selling(wsc, kSales[0]); });
    SCOPED_TRACE("draw_shop_sale_inventory (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

struct Visit {
  std::string what;
  std::vector<KeyStep> keys;
  std::vector<ExpectedHook> hooks;
  std::uint32_t gold_after;
};

TEST(ShopSellMenu, SellsFromTheInventoryAndRefusesAnEmptySlot) {
  using Kind = HookRecorder::Kind;
  // The last hook of a visit closes the menu itself; a sale adds its own opening, reads and
  // closing in between. The empty slot expects no sale opening at all, unlike a refused price,
  // which opens and closes.
  const ExpectedHook open{Kind::event, 30, {3, 1, 0}};
  const ExpectedHook close{Kind::event, 30, {0, -1, 0}};
  const ExpectedHook sale_open{Kind::event, 30, {5, 1, 0}};
  const ExpectedHook read{Kind::value, 11, {0, 0, 0}};
  const Visit visits[] = {
      {"B", {{4, kB}, {5, 0}}, {open, close}, 100},
      {"down twice to slot 2, A sells, B",
       {{4, kDown},
        {5, 0},
        {7, kDown},
        {8, 0},
        {10, kA},
        {11, 0},
        {13, kA},
        {14, 0},
        {16, kB},
        {17, 0}},
       {open, sale_open, read, read, read, close, close},
       350},
      {"up wraps to slot 7 (empty): A refused, B",
       {{4, emu::Wsc::kKeyX1}, {5, 0}, {7, kA}, {8, 0}, {10, kB}, {11, 0}, {13, kB}, {14, 0}},
       {open, close},
       100},
  };
  for (const Visit& k : visits) {
    town::World w{shops::standin_rom()};
    selling(w.rig.wsc(), kSales[1]);
    // Overrides the slot 2 cursor from the set-up, so two downs reach the item and one up wraps to
    // slot 7.
    w.rig.wsc().ram[0xD845] = 0;
    w.rig.script_keys(k.keys);
    ASSERT_TRUE(w.call(kSellMenuEntry, 80)) << k.what;
    EXPECT_EQ(u32_at(w.rig, 0xD0A2), k.gold_after) << k.what << ": gold";
    EXPECT_EQ(w.rig.wsc().in8(0x06), 9) << k.what << ": the description row closed";

    DiffCase c = shops::shop_case(
        0x349DF5, true,
        [](emu::Wsc& wsc) {
          selling(wsc, kSales[1]);
          wsc.ram[0xD845] = 0;
        },
        k.hooks);
    c.keys = k.keys;
    c.frame_budget = 80;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The sell menu over drawn inventories, slots occupied in varying patterns (the last one
// included), the cursor starting on any slot: nine downs past the last slot and nine ups past the
// first, then B.
TEST(ShopSaleAgainstRom, DrawnInventories) {
  using Kind = HookRecorder::Kind;
  DiffCase c = shops::shop_case(0x349DF5, true, nullptr,
                                {{Kind::event, 30, {3, 1, 0}}, {Kind::event, 30, {0, -1, 0}}});
  c.frame_budget = 100;
  c.keys = shops::presses(kDown, 9);
  // Nine downs take 27 frames from frame 4, so the shifted ups start at 31, just after the last
  // release at 29. B then falls on frame 58, within the budget of 100. With no A pressed, only the
  // menu's opening and closing hooks are expected.
  for (const KeyStep& s : shops::presses(emu::Wsc::kKeyX1, 9, kB)) {
    c.keys.push_back({s.frame + 27, s.keys});
  }
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // The drawn row serves to vary the gold; its item in slot 2 is overwritten below.
    selling(wsc, kSales[d.in(0, std::size(kSales) - 1)]);
    for (int slot = 0; slot < 8; ++slot) {
      const bool held = d.chance(1, 2);
      // A held item stops at 0xFE because 0xFF marks an empty slot; its uses may be any byte.
      wsc.ram[0xD07C + 2 * slot] = held ? d.byte(0, 0xFE) : 0xFF;
      wsc.ram[0xD07D + 2 * slot] = held ? d.byte() : 0xFF;
    }
    wsc.ram[0xD845] = d.byte(0, 7);
  });
}

}  // namespace
}  // namespace tamrok::test
