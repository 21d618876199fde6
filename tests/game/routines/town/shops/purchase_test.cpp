// The buy menu: the stock list scrolled within its count (a list shorter than three bounds the
// cursor and never scrolls, a row past the list's end sells nothing), the 32-bit gold check, the
// first free inventory slot, a full inventory; and each routine against its stand-in.

#include <cstdint>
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
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr std::uint16_t kBuyMenuEntry = 0xD004;
constexpr std::uint16_t kPurchaseEntry = 0xD008;

std::uint32_t gold_of(const GameRig& rig) {
  return rig.ram16(0xD0A2) | std::uint32_t{rig.ram16(0xD0A4)} << 16;
}

// The buy menu's work RAM as the command menu leaves it: shop `number` with `count` entries,
// the cursor on `row` at `offset`, the purchase choice on the inventory, and the item under the
// cursor with its price `price`.
void buying(emu::Wsc& wsc, std::uint8_t number, std::uint8_t count, std::uint32_t gold,
            std::uint8_t row = 0, std::uint8_t offset = 0, std::uint32_t price = 0) {
  shops::shop(wsc, gold);
  wsc.ram[0xD852] = number;
  wsc.ram[0xD854] = count;
  wsc.ram[0xD842] = row;
  wsc.ram[0xD853] = offset;
  wsc.ram[0xD843] = 0;
  wsc.ram[0xD855] = 0x33;
  wsc.ram[0xD856] = 50;
  for (int k = 0; k < 4; ++k) wsc.ram[0xD84C + k] = static_cast<std::uint8_t>(price >> (8 * k));
}

struct Scroll {
  std::string what;
  std::uint8_t shop, count;
  std::vector<KeyStep> keys;
  std::uint8_t row, offset;
  bool question;  // A opened the purchase question
};

const Scroll kScrolls[] = {
    {"ten entries: twelve downs stop at offset 7", 0, 10, shops::presses(kDown, 12, kB), 2, 7,
     false},
    {"ten entries: down twice, up on row 0 scrolls back", 0, 10,
     [] {
       std::vector<KeyStep> k = shops::presses(kDown, 4);
       for (const KeyStep& s : shops::presses(kUp, 3, kB)) k.push_back({s.frame + 12, s.keys});
       return k;
     }(),
     0, 1, false},
    {"two entries: the cursor stops on row 1", 2, 2, shops::presses(kDown, 4, kB), 1, 0, false},
    {"no entries: down stays, A on row 0 sells nothing", 1, 0,
     [] {
       std::vector<KeyStep> k = shops::presses(kDown, 2, kA);
       k.push_back({14, kB});
       k.push_back({15, 0});
       return k;
     }(),
     0, 0, false},
    {"two entries: A on row 1 opens the question, B twice", 2, 2,
     [] {
       std::vector<KeyStep> k = shops::presses(kDown, 1, kA);
       k.push_back({14, kB});
       k.push_back({15, 0});
       k.push_back({17, kB});
       k.push_back({18, 0});
       return k;
     }(),
     1, 0, true},
};

TEST(ShopBuyMenu, TheCursorStaysWithinTheStock) {
  for (const Scroll& k : kScrolls) {
    town::World w{shops::standin_rom()};
    buying(w.rig.wsc(), k.shop, k.count, 5000);
    int questions = 0;
    const game::hooks::Subscription counter = w.rig.session().registry.subscribe(
        game::hooks::Event::service_menu, [&](game::Machine&, const game::hooks::Args& args) {
          if (args.a == 4 && args.b == 1) ++questions;
        });
    w.rig.script_keys(k.keys);
    ASSERT_TRUE(w.call(kBuyMenuEntry, 120)) << k.what;
    EXPECT_EQ(w.rig.ram8(0xD842), k.row) << k.what << ": row";
    EXPECT_EQ(w.rig.ram8(0xD853), k.offset) << k.what << ": offset";
    EXPECT_EQ(questions, k.question ? 1 : 0) << k.what << ": purchase questions";
    EXPECT_EQ(gold_of(w.rig), 5000u) << k.what << ": gold";
    EXPECT_EQ(w.rig.wsc().in8(0x06), 9) << k.what << ": the description row closed";
    const bool up_arrow = k.offset != 0;
    const bool down_arrow = k.count > 3 && k.offset < k.count - 3;
    EXPECT_EQ(w.cell(1, 13, 9), up_arrow ? 0x1FF5 : 0x1FD6) << k.what << ": up arrow";
    EXPECT_EQ(w.cell(1, 17, 9), down_arrow ? 0x1FF6 : 0x1FDC) << k.what << ": down arrow";
  }
}

struct Purchase {
  std::string what;
  std::uint32_t gold, price;
  int free_slot;  // the first free inventory slot, -1 for none
  bool bought;
  std::uint32_t gold_after;
};

const Purchase kPurchases[] = {
    {"all the gold", 1207, 1207, 4, true, 0},
    {"the high word borrows", 0x10000, 1, 4, true, 0xFFFF},
    {"one gold short", 1206, 1207, 4, false, 1206},
    {"the high word decides", 0x10000, 0xFFFF, 2, true, 1},
    {"a full inventory", 9000, 1207, -1, false, 9000},
};

void purchase(emu::Wsc& wsc, const Purchase& k) {
  buying(wsc, 0, 10, k.gold, 0, 0, k.price);
  for (int s = 0; s < 8; ++s) {
    const bool free = k.free_slot >= 0 && s >= k.free_slot && s != 5;
    wsc.ram[0xD07C + 2 * s] = free ? 0xFF : static_cast<std::uint8_t>(0x10 + s);
    wsc.ram[0xD07D + 2 * s] = free ? 0xFF : 7;
  }
}

TEST(ShopPurchase, PaysOnThirtyTwoBitsIntoTheFirstFreeSlot) {
  for (const Purchase& k : kPurchases) {
    town::World w{shops::standin_rom()};
    purchase(w.rig.wsc(), k);
    w.rig.script_keys({{4, kA}, {5, 0}, {7, kA}, {8, 0}, {10, kB}, {11, 0}, {13, kB}, {14, 0}});
    ASSERT_TRUE(w.call(kPurchaseEntry, 60)) << k.what;
    EXPECT_EQ(gold_of(w.rig), k.gold_after) << k.what << ": gold";
    for (int s = 0; s < 8; ++s) {
      const bool target = k.bought && s == k.free_slot;
      const std::uint16_t pair = w.rig.ram16(static_cast<std::uint16_t>(0xD07C + 2 * s));
      if (target) {
        EXPECT_EQ(pair, 0x3233) << k.what << ": the item with its full uses in slot " << s;
      } else if (k.free_slot >= 0 && s >= k.free_slot && s != 5) {
        EXPECT_EQ(pair, 0xFFFF) << k.what << ": slot " << s << " stays free";
      }
    }
    EXPECT_EQ(w.rig.cpu().flags & emu::V30MZ::kCF, 0) << k.what << ": CF";
  }
}

TEST(ShopBuyAgainstRom, Routines) {
  using Kind = HookRecorder::Kind;
  struct Case {
    std::string what;
    std::uint32_t address;
    std::function<void(emu::Wsc&)> setup;
    std::vector<KeyStep> keys;
    std::vector<ExpectedHook> hooks;
  };
  const auto page = [](std::uint8_t shop, std::uint8_t count, std::uint8_t row,
                       std::uint8_t offset) {
    return [=](emu::Wsc& wsc) { buying(wsc, shop, count, 123456, row, offset); };
  };
  // Item 0x42's name drawn at row 14, column 5, its stand-in record changed by `rename`.
  const auto item_name = [](void (*rename)(emu::Wsc&)) {
    return [rename](emu::Wsc& wsc) {
      buying(wsc, 0, 10, 5);
      rename(wsc);
      wsc.cpu.ax = 1;
      wsc.cpu.dx = 0x0042;
      wsc.cpu.bx = 0x0E05;
    };
  };
  const std::vector<ExpectedHook> buy_scene = {{Kind::event, 30, {2, 1, 0}},
                                               {Kind::event, 30, {0, -1, 0}}};
  // The purchase question's hooks, then the buy menu's closing: `reads` key reads, and the
  // inventory handler's message when `bought`.
  const auto with_question = [](int reads, bool bought) {
    std::vector<ExpectedHook> hooks = {{Kind::event, 30, {2, 1, 0}}, {Kind::event, 30, {4, 1, 0}}};
    for (int i = 0; i < reads; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
    if (bought) {
      hooks.push_back({Kind::event, 30, {4, 1, 0}});
      hooks.push_back({Kind::event, 30, {13, 0, 206}});
      hooks.push_back({Kind::event, 30, {0, -1, 0}});
    }
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
    return hooks;
  };
  std::vector<Case> cases = {
      {"draw_shop_stock_page, ten entries, row 1", 0x34A67A, page(0, 10, 1, 0), {}, {}},
      {"draw_shop_stock_page, four entries, offset 1, row 2", 0x34A67A, page(3, 4, 2, 1), {}, {}},
      {"draw_shop_stock_page, two entries", 0x34A67A, page(2, 2, 1, 0), {}, {}},
      {"draw_shop_stock_page, the debug shop at offset 249",
       0x34A67A,
       page(22, 252, 2, 249),
       {},
       {}},
      {"draw_shop_stock_item, a counted item",
       0x34A7A3,
       [](emu::Wsc& wsc) {
         buying(wsc, 0, 10, 5);
         wsc.cpu.ax = 0x0023;
         wsc.cpu.bx = 0x0F05;
       },
       {},
       {}},
      {"draw_shop_stock_item, uses not counted",
       0x34A7A3,
       [](emu::Wsc& wsc) {
         buying(wsc, 0, 10, 5);
         wsc.cpu.ax = 0x0027;
         wsc.cpu.bx = 0x1005;
       },
       {},
       {}},
      {"draw_shop_item_name", 0x34A80E, item_name([](emu::Wsc&) {}), {}, {}},
      // Names end at their blank or at 0xFF, whichever comes first, and stop at 64 characters.
      {"draw_shop_item_name, ended by 0xFF before its blank",
       0x34A80E,
       item_name([](emu::Wsc& wsc) { wsc.rom[0x394BE0 + 8 * 0x42 + 2] = 0xFF; }),
       {},
       {}},
      {"draw_shop_item_name, 64 characters without an end",
       0x34A80E,
       item_name([](emu::Wsc& wsc) {
         for (int i = 0; i < 72; ++i) {
           wsc.rom[0x394BE0 + 8 * 0x42 + i] = static_cast<std::uint8_t>(0x30 + (i & 0x0F));
         }
       }),
       {},
       {}},
      {"draw_shop_purchase_confirmation", 0x34A520, page(0, 10, 0, 0), {}, {}},
      {"the buy menu: downs to the end, B", 0x34A057, page(0, 10, 0, 0),
       shops::presses(kDown, 10, kB), buy_scene},
      {"the buy menu: two entries, downs, A on row 1, B, B", 0x34A057, page(2, 2, 0, 0),
       kScrolls[4].keys, with_question(7, false)},
      {"the buy menu: no entries, A sells nothing", 0x34A057, page(1, 0, 0, 0), kScrolls[3].keys,
       buy_scene},
      {"the buy menu: up on row 0 at offset 2, A buys, B",
       0x34A057,
       page(0, 10, 0, 2),
       {{4, kUp}, {5, 0}, {7, kA}, {8, 0}, {10, kA}, {11, 0}, {13, kA}, {14, 0}, {16, kB}, {17, 0}},
       with_question(3, true)},
  };
  for (const Purchase& p : kPurchases) {
    std::vector<ExpectedHook> hooks = {{Kind::event, 30, {4, 1, 0}}};
    if (p.gold < p.price) {
      hooks.push_back({Kind::event, 30, {13, 0, 199}});
    } else {
      // A on the first frame with a key runs the inventory handler, whose message waits for
      // the next key; a full inventory then returns to the question until B.
      for (int i = 0; i < 4; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
      hooks.push_back({Kind::event, 30, {4, 1, 0}});
      hooks.push_back({Kind::event, 30, {13, 0, p.bought ? 206 : 205}});
      hooks.push_back({Kind::event, 30, {0, -1, 0}});
      if (!p.bought) {
        for (int i = 0; i < 3; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
      }
    }
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
    cases.push_back({"confirm_shop_purchase, " + p.what,
                     0x34A14E,
                     [p](emu::Wsc& wsc) { purchase(wsc, p); },
                     {{4, kA}, {5, 0}, {7, kA}, {8, 0}, {10, kB}, {11, 0}, {13, kB}, {14, 0}},
                     hooks});
    cases.push_back({"buy_shop_item_into_inventory, " + p.what,
                     0x34A473,
                     [p](emu::Wsc& wsc) { purchase(wsc, p); },
                     {{4, kA}, {5, 0}},
                     {{Kind::event, 30, {4, 1, 0}},
                      {Kind::event, 30, {13, 0, p.free_slot >= 0 ? 206 : 205}},
                      {Kind::event, 30, {0, -1, 0}}}});
  }
  // Down to the second answer, A opens the member screen, whose B returns to the question; up
  // wraps back to the first answer, then B.
  cases.push_back({"confirm_shop_purchase, down to onto a member, B there, up, B",
                   0x34A14E,
                   [](emu::Wsc& wsc) {
                     purchase(wsc, kPurchases[0]);
                     wsc.ram[0xD844] = 1;
                   },
                   {{4, kDown}, {5, 0}, {7, kA}, {8, 0}, {13, kB}, {14, 0}, {16, kUp}, {17, 0},
                    {19, kB}, {20, 0}},
                   [] {
                     // The question's key reads, the member screen's opening and its five
                     // frames before B, then the question's reads again until B.
                     std::vector<ExpectedHook> hooks = {{Kind::event, 30, {4, 1, 0}}};
                     for (int i = 0; i < 7; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
                     hooks.push_back({Kind::event, 30, {6, 1, 0}});
                     for (int i = 0; i < 5; ++i) hooks.push_back({Kind::event, 30, {6, 0, 0}});
                     hooks.push_back({Kind::event, 30, {0, -1, 0}});
                     for (int i = 0; i < 6; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
                     hooks.push_back({Kind::event, 30, {0, -1, 0}});
                     return hooks;
                   }()});
  for (const Case& k : cases) {
    const bool waits = k.address == 0x34A057 || k.address == 0x34A14E || k.address == 0x34A473;
    DiffCase c = shops::shop_case(k.address, waits, k.setup, k.hooks);
    // The buy menu's description gives CF alone at its exit.
    if (k.address == 0x34A057) c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
    c.keys = k.keys;
    c.frame_budget = 120;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Stock pages of drawn shops, counts, rows and offsets, and single entries and names of drawn
// items at drawn places, on drawn registers.
TEST(ShopBuyAgainstRom, DrawnPagesAndItems) {
  const auto page = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint8_t count = d.byte(0, 10);
    buying(wsc, d.byte(0, 3), count, d.word(), d.byte(0, 2), d.byte(0, count));
  };
  const auto item = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    buying(wsc, d.byte(0, 3), 10, d.word());
    wsc.cpu.ax = d.byte();
    wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(0x0E, 0x10) << 8 | 0x05);
    wsc.cpu.dx = d.byte();
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(shops::shop_case(0x34A67A, false, nullptr), 200, page);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(shops::shop_case(0x34A520, false, nullptr), 200, page);
  for (const std::uint32_t address : {0x34A7A3U, 0x34A80EU}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(shops::shop_case(address, false, nullptr), 200, item);
  }
}

// The buy menu scrolled over drawn stocks: every length from none to ten and the debug shop's,
// the cursor starting on any row and offset the stock allows, twelve downs past the end and
// twelve ups past the top, then B.
TEST(ShopBuyAgainstRom, DrawnScrolls) {
  using Kind = HookRecorder::Kind;
  DiffCase c = shops::shop_case(0x34A057, true, nullptr,
                                {{Kind::event, 30, {2, 1, 0}}, {Kind::event, 30, {0, -1, 0}}});
  c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
  c.frame_budget = 120;
  c.keys = shops::presses(kDown, 12);
  for (const KeyStep& s : shops::presses(kUp, 12, kB)) c.keys.push_back({s.frame + 36, s.keys});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint8_t shop = d.one_of<std::uint8_t>({0, 14, 15, 22, d.byte(0, 21)});
    const std::uint8_t count = shop == 22 ? 252 : d.one_of<std::uint8_t>({0, 1, 3, 9, 10, d.byte(0, 10)});
    const std::uint8_t rows = count < 3 ? count : 3;
    const std::uint8_t row = rows == 0 ? 0 : d.byte(0, static_cast<std::uint8_t>(rows - 1));
    const std::uint8_t offset = count <= 3 ? 0 : d.byte(0, static_cast<std::uint8_t>(count - 3));
    buying(wsc, shop, count, d.in(0, 0xFFFFFF), row, offset);
  });
}

}  // namespace
}  // namespace tamrok::test
