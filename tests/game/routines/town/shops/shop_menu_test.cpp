// The shop's command menu: the stock counted from the shops table (ten without an end, none,
// the debug shop's 252 with its 999,999 gold), the commands reached through the cartridge's
// handler table, B before A; and the menu, its screen, cursors and description row against their
// stand-ins, from hand-picked and from drawn states.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shop_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr std::uint16_t kLeaveCalls = 0xDF94;  // the stand-in leave command's calls

void set_al(emu::Wsc& wsc, std::uint8_t al) {
  wsc.cpu.ax = static_cast<std::uint16_t>((wsc.cpu.ax & 0xFF00) | al);
}

std::uint32_t gold_of(const GameRig& rig) {
  return rig.ram16(0xD0A2) | std::uint32_t{rig.ram16(0xD0A4)} << 16;
}

TEST(ShopRoutinesAgainstRom, CursorsScreenAndDescriptionRow) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t al;
    std::function<void(emu::Wsc&)> more;
  };
  const auto cursors = [](emu::Wsc& wsc) {
    const std::uint8_t rows[] = {2, 1, 1, 3, 7, 1};
    for (int i = 0; i < 6; ++i) wsc.ram[0xD841 + i] = rows[i];
  };
  const Case cases[] = {
      {"draw_shop_command_cursor", 0x34A8C5, 0, cursors},
      {"draw_shop_stock_cursor", 0x34A8EC, 0, cursors},
      {"draw_shop_purchase_cursor", 0x34A913, 0, cursors},
      {"draw_shop_equipment_member_cursor", 0x34A938, 0, cursors},
      {"draw_shop_sell_item_cursor", 0x34A961, 0, cursors},
      {"draw_shop_secondary_choice_cursor", 0x34A992, 0, cursors},
      {"show_shop_submenu_cursor, AL 0x41, x 0xFF wraps to 1", 0x34A83E, 0x41,
       [](emu::Wsc& wsc) { wsc.ram[0x014A] = 0xFF; }},
      {"hide_shop_submenu_cursor, group 2", 0x34A854, 2, {}},
      {"blink_shop_submenu_cursors, no groups", 0x34A865, 0, {}},
      {"blink_shop_submenu_cursors, two groups shown", 0x34A865, 2,
       [](emu::Wsc& wsc) { wsc.ram[0xD85D] = 0x10; }},
      {"blink_shop_submenu_cursors, one group blank, the counter wraps", 0x34A865, 1,
       [](emu::Wsc& wsc) { wsc.ram[0xD85D] = 0xFF; }},
      {"draw_shop_main_screen, an even shop", 0x34A9B7, 0,
       [](emu::Wsc& wsc) { wsc.ram[0xD852] = 4; }},
      {"draw_shop_main_screen, an odd shop, 1,234,567 gold", 0x34A9B7, 0,
       [](emu::Wsc& wsc) {
         wsc.ram[0xD852] = 5;
         for (int k = 0; k < 4; ++k)
           wsc.ram[0xD0A2 + k] = static_cast<std::uint8_t>(1234567 >> (8 * k));
       }},
      {"draw_shop_description_sprites, item 0x11", 0x34AC88, 0,
       [](emu::Wsc& wsc) { wsc.cpu.si = 0xD07E; }},
      {"draw_shop_description_sprites, an empty pair", 0x34AC88, 0,
       [](emu::Wsc& wsc) { wsc.cpu.si = 0xD086; }},
      {"draw_empty_shop_description_sprites", 0x34AC44, 0, {}},
      {"open_shop_description_row", 0x34ACD6, 0, {}},
      {"close_shop_description_row", 0x34ACED, 0, [](emu::Wsc& wsc) { wsc.out8(0x06, 47); }},
  };
  for (const Case& k : cases) {
    DiffCase c = shops::shop_case(k.address, false, [&k](emu::Wsc& wsc) {
      shops::shop(wsc, 4321);
      wsc.cpu.ax = static_cast<std::uint16_t>(0x3300 | k.al);
      if (k.more) k.more(wsc);
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

struct Visit {
  std::string what;
  std::uint8_t shop;
  std::vector<KeyStep> keys;
  std::uint8_t stock;
  int buys, sells, leaves;
};

const Visit kVisits[] = {
    {"shop 0 (ten, no end), B", 0, {{4, kB}, {5, 0}}, 10, 0, 0, 0},
    {"shop 1 (none), A and B together act as B", 1, {{4, kA | kB}, {5, 0}}, 0, 0, 0, 0},
    {"shop 2 (two), A opens the buy menu, B, down to sell, A, B, B",
     2,
     {{4, kA},
      {5, 0},
      {7, kB},
      {8, 0},
      {10, kDown},
      {11, 0},
      {13, kA},
      {14, 0},
      {16, kB},
      {17, 0},
      {19, kB},
      {20, 0}},
     2,
     1,
     1,
     0},
    {"shop 3 (four), up wraps to leave, A leaves",
     3,
     {{4, kUp}, {5, 0}, {7, kA}, {8, 0}},
     4,
     0,
     0,
     1},
    {"shop 4, down three times wraps to buy, A, B, B",
     4,
     {{4, kDown},
      {5, 0},
      {7, kDown},
      {8, 0},
      {10, kDown},
      {11, 0},
      {13, kA},
      {14, 0},
      {16, kB},
      {17, 0},
      {19, kB},
      {20, 0}},
     3,
     1,
     0,
     0},
    {"shop 22 (debug), B", 22, {{4, kB}, {5, 0}}, 252, 0, 0, 0},
};

TEST(ShopMenu, CountsTheStockAndRunsTheCommands) {
  for (const Visit& k : kVisits) {
    town::World w{shops::standin_rom()};
    shops::shop(w.rig.wsc(), 70000);
    int buy_menus = 0;
    int sell_menus = 0;
    const game::hooks::Subscription counter = w.rig.session().registry.subscribe(
        game::hooks::Event::service_menu, [&](game::Machine&, const game::hooks::Args& args) {
          if (args.a == 2 && args.b == 1) ++buy_menus;
          if (args.a == 3 && args.b == 1) ++sell_menus;
        });
    w.rig.script_keys(k.keys);
    w.rig.cpu().ax = k.shop;
    w.rig.cpu().bp = 0x1357;
    ASSERT_TRUE(w.call(0x9C62, 100)) << k.what;
    EXPECT_EQ(w.rig.ram8(0xD852), k.shop) << k.what << ": shop number";
    EXPECT_EQ(w.rig.ram8(0xD854), k.stock) << k.what << ": stock count";
    EXPECT_EQ(w.rig.ram8(0xD843), 1) << k.what << ": the purchase choice starts on 1";
    EXPECT_EQ(buy_menus, k.buys) << k.what << ": buy menus opened";
    EXPECT_EQ(sell_menus, k.sells) << k.what << ": sell menus opened";
    EXPECT_EQ(w.rig.ram16(kLeaveCalls), k.leaves) << k.what << ": leave command";
    EXPECT_EQ(gold_of(w.rig), k.shop == 22 ? 999999u : 70000u) << k.what << ": gold";
    EXPECT_EQ(w.rig.cpu().bp, 0x1357) << k.what << ": registers kept";
    EXPECT_EQ(w.rig.wsc().in8(0x06), 9) << k.what << ": the field's sprite count back";
  }
}

TEST(ShopMenuAgainstRom, Visits) {
  using Kind = HookRecorder::Kind;
  const std::vector<ExpectedHook> shop_hooks = {{Kind::event, 30, {1, 1, 0}},
                                                {Kind::event, 30, {0, -1, 0}}};
  const std::vector<ExpectedHook> shop_hooks_with_both = {
      {Kind::event, 30, {1, 1, 0}}, {Kind::event, 30, {2, 1, 0}},  {Kind::event, 30, {0, -1, 0}},
      {Kind::event, 30, {3, 1, 0}}, {Kind::event, 30, {0, -1, 0}}, {Kind::event, 30, {0, -1, 0}}};
  const std::vector<ExpectedHook> shop_hooks_with_buy_menu = {{Kind::event, 30, {1, 1, 0}},
                                                              {Kind::event, 30, {2, 1, 0}},
                                                              {Kind::event, 30, {0, -1, 0}},
                                                              {Kind::event, 30, {0, -1, 0}}};
  for (const Visit& k : kVisits) {
    DiffCase c = shops::shop_case(
        0x349C62, true,
        [&k](emu::Wsc& wsc) {
          shops::shop(wsc, 70000);
          wsc.cpu.ax = k.shop;
        },
        k.sells != 0  ? shop_hooks_with_both
        : k.buys == 0 ? shop_hooks
                      : shop_hooks_with_buy_menu);
    c.keys = k.keys;
    c.frame_budget = 100;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The cursors, the sub-menu cursor groups, the main screen and the description row from drawn
// states: each cursor byte at 0, its last row, one past it or anything; the group number with
// the bits above the mask; the blink counter about to wrap; odd and even shops; gold at the
// edges of what the purse shows; pairs empty, full or anything.
TEST(ShopRoutinesAgainstRom, DrawnCursorsScreensAndRows) {
  const auto state = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    shops::shop(wsc, d.one_of<std::uint32_t>({0, 999999, 1000000, 0xFFFFFFFF, d.in(0, 0xFFFFFF)}));
    const std::uint8_t last[] = {2, 2, 1, 3, 7, 1};
    for (int i = 0; i < 6; ++i) {
      wsc.ram[0xD841 + i] = d.one_of<std::uint8_t>(
          {0, last[i], static_cast<std::uint8_t>(last[i] + 1), d.byte(0, last[i])});
    }
    wsc.ram[0xD852] = d.byte(0, 22);
    wsc.ram[0xD85D] = d.one_of<std::uint8_t>({0, 0xFE, 0xFF, d.byte()});
    wsc.ram[0x014A] = d.one_of<std::uint8_t>({0, 0xFD, 0xFE, 0xFF, d.byte()});
    for (int s = 0; s < 8; ++s) {
      wsc.ram[0xD07C + 2 * s] = d.byte();
      wsc.ram[0xD07D + 2 * s] = d.one_of<std::uint8_t>({0, 0xFE, 0xFF, d.byte()});
    }
    set_al(wsc, d.one_of<std::uint8_t>({0, 1, 2, 3, 0x40, 0x83, d.byte()}));
    wsc.cpu.si = static_cast<std::uint16_t>(0xD07C + 2 * d.in(0, 7));
  };
  for (const std::uint32_t address : {0x34A8C5U, 0x34A8ECU, 0x34A913U, 0x34A938U, 0x34A961U,
                                      0x34A992U, 0x34A83EU, 0x34A854U, 0x34AC88U, 0x34AC44U}) {
    SCOPED_TRACE(registered_row(address).name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(shops::shop_case(address, false, nullptr), 200, state);
  }
  // The blink writes four sprites a group: no more groups than the sprite table holds.
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(shops::shop_case(0x34A865, false, nullptr), 200,
                                     [&state](Draw& d, emu::Wsc& wsc) {
                                       state(d, wsc);
                                       set_al(wsc, d.byte(0, 3));
                                     });
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(shops::shop_case(0x34A9B7, false, nullptr), 200, state);
}

// The command menu of drawn shops (each stock length from none to ten and the debug shop), drawn
// gold and inventory, the cursor moved up and down a drawn number of times, then B.
TEST(ShopMenuAgainstRom, DrawnShopsAndMoves) {
  using Kind = HookRecorder::Kind;
  DiffCase c = shops::shop_case(0x349C62, true, nullptr,
                                {{Kind::event, 30, {1, 1, 0}}, {Kind::event, 30, {0, -1, 0}}});
  c.frame_budget = 100;
  // The keys are the case's, one script for all states: up and down in a pattern that passes
  // each end of the three commands, then B.
  c.keys = {{4, kDown}, {5, 0},  {7, kDown}, {8, 0},  {10, kDown}, {11, 0},
            {13, kUp},  {14, 0}, {16, kUp},  {17, 0}, {19, kB},    {20, 0}};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    shops::shop(wsc, d.one_of<std::uint32_t>({0, 999999, d.in(0, 0xFFFFFF)}));
    for (int s = 0; s < 8; ++s) {
      wsc.ram[0xD07C + 2 * s] = d.one_of<std::uint8_t>({0xFF, d.byte()});
      wsc.ram[0xD07D + 2 * s] = d.byte();
    }
    set_al(wsc, d.one_of<std::uint8_t>({0, 14, 15, 21, 22, d.byte(0, 21)}));
  });
}

}  // namespace
}  // namespace tamrok::test
