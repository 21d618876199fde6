// The turn order in the battle world: the shuffle's 100 draws and its number of passes, the
// pass carrying a slow actor back while a knocked-out one stays put and ties exchange, and the
// priority comparison's results and flags.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/battle_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
using emu::V30MZ;

constexpr std::uint32_t kShuffle = 0x36110F;
constexpr std::uint32_t kPass = 0x36115C;
constexpr std::uint32_t kLessThan = 0x36403B;
constexpr std::uint16_t kPassPairs = 0xDC05;

std::vector<int> order_actors(const emu::Wsc& wsc, int entries) {
  std::vector<int> actors;
  for (int k = 0; k < entries; ++k) actors.push_back(wsc.ram[0xDB76 + 4 * k + 3]);
  return actors;
}

// `c` enemies; actor n has agility `agility[n]` and status `status[n]` (0 unless given); the
// order list holds entry n for actor n.
void order_battle(emu::Wsc& wsc, int c, const std::vector<std::uint8_t>& agility,
                  const std::vector<std::uint8_t>& status = {}) {
  w::empty_battle(wsc, 0, 0);
  wsc.ram[0xD6D1] = static_cast<std::uint8_t>(c);
  for (int n = 0; n < 4 + c; ++n) {
    w::put_actor(wsc, n,
                 {.status = n < static_cast<int>(status.size()) ? status[n] : std::uint8_t{0}});
    wsc.ram[game::battle_actor_record(n) + 9] = agility[n];
    w::put_order_entry(wsc, n, static_cast<std::uint8_t>(0x10 + n), 0, 1,
                       static_cast<std::uint8_t>(n));
  }
}

TEST(TurnOrder, ShuffleDrawsAHundredTimesAndPassesByTheEnemyCount) {
  // A random table of zeros: every exchange is of entry 0 with itself, so what moves is the
  // passes' doing. Ascending agility: each pass carries the slowest actor not yet placed to the
  // back, so the tail shows how many passes ran.
  struct Case {
    int enemies;
    std::vector<int> expected;
  };
  std::vector<int> after_seven;
  for (int n = 7; n <= 30; ++n) after_seven.push_back(n);
  for (int n = 6; n >= 0; --n) after_seven.push_back(n);
  for (const Case& k : std::vector<Case>{{0, {1, 2, 3, 0}}, {27, after_seven}}) {
    SCOPED_TRACE("enemies " + std::to_string(k.enemies));
    w::Cartridge cartridge;
    cartridge.random_table(std::vector<std::uint8_t>(256, 0));
    w::World world(cartridge, {w::row_at(kShuffle)});
    emu::Wsc& wsc = world.wsc();
    std::vector<std::uint8_t> agility;
    for (int n = 0; n < 31; ++n) agility.push_back(static_cast<std::uint8_t>(10 + n));
    order_battle(wsc, k.enemies, agility);
    wsc.cpu.cx = 0x7777;
    ASSERT_TRUE(world.call(kShuffle));
    EXPECT_EQ(w::ram16(wsc, 0xC80A), 100) << "two draws per exchange, fifty exchanges";
    EXPECT_EQ(order_actors(wsc, 4 + k.enemies), k.expected);
    EXPECT_EQ(wsc.cpu.cx, 0x7700) << "CL cleared, CH kept";
    EXPECT_EQ(wsc.ram[kPassPairs], 0);
  }
}

TEST(TurnOrder, ShuffleExchangesTheDrawnEntries) {
  // Draws 0-3 from table bytes 1, 2: (L + (3b + 128) >> 8) gives entries 3 and 1 for 255 and 100,
  // then entry 0 with itself for the rest. Equal agility: the single pass then exchanges every
  // pair it reaches (ties move), carrying entry 0's actor to the back.
  std::vector<std::uint8_t> table(256, 0);
  table[1] = 255;
  table[2] = 100;
  w::Cartridge cartridge;
  cartridge.random_table(table);
  w::World world(cartridge, {w::row_at(kShuffle)});
  emu::Wsc& wsc = world.wsc();
  order_battle(wsc, 0, {5, 5, 5, 5});
  ASSERT_TRUE(world.call(kShuffle));
  // After the exchange: 0, 3, 2, 1; the pass carries actor 0 to the back.
  EXPECT_EQ(order_actors(wsc, 4), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(wsc.ram[0xDB76 + 4 * 3], 0x10) << "entries move whole";
}

TEST(TurnOrder, PassLeavesKnockedOutActorsWhereTheyAre) {
  w::World world(w::Cartridge{}, {w::row_at(kPass)});
  emu::Wsc& wsc = world.wsc();
  // Actor 2 is knocked out between a tie (0, 1) and a slow-fast pair (3, 4).
  order_battle(wsc, 1, {5, 5, 200, 1, 9}, {0, 0, 0x01, 0, 0});
  wsc.cpu.cx = 0x4321;
  ASSERT_TRUE(world.call(kPass));
  EXPECT_EQ(order_actors(wsc, 5), (std::vector<int>{1, 0, 2, 4, 3}));
  EXPECT_EQ(wsc.ram[kPassPairs], 0);
  EXPECT_EQ(wsc.cpu.cx, 0x4321);
  EXPECT_EQ(w::ram16(wsc, 0xC80A), 0) << "no draws";
}

TEST(TurnOrder, PriorityLessThan) {
  struct Case {
    std::uint8_t a, b;
    bool cf, zf, sf, pf;
    std::uint8_t al, ah, dl;
  };
  const std::vector<Case> cases = {
      {0xFF, 0xFF, true, true, false, true, 0xFF, 0xFF, 0xFF},  // equal: reversed
      {0x12, 0x12, true, true, false, true, 0x48, 0x48, 0x48},
      {0xFF, 0x01, true, true, false, true, 0xFF, 0xFF, 0x80},  // empty first sorts last
      {0x01, 0xFF, false, false, true, false, 0x80, 0x80, 0xFF},
      {0x00, 0xFF, false, true, false, true, 0x00, 0x00, 0xFF},
      {0x01, 0x02, true, true, false, true, 0x01, 0x01, 0x02},  // 8 is not below 4
      {0x02, 0x01, false, false, false, false, 0x02, 0x02, 0x01},
      {0x30, 0x10, true, true, false, true, 0x00, 0x00, 0x00},  // equal low nibbles
      {0x13, 0x23, true, true, false, true, 0x03, 0x03, 0x03},
      {0x0C, 0x03, false, false, false, true, 0x0C, 0x0C, 0x03},
  };
  w::World world(w::Cartridge{}, {w::row_at(kLessThan)});
  emu::Wsc& wsc = world.wsc();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "a 0x" << int{k.a} << ", b 0x" << int{k.b});
    w::empty_battle(wsc, 0, 0);
    wsc.cpu.ax = 0x3300 | k.a;
    wsc.cpu.dx = 0x5A00 | k.b;
    wsc.cpu.bx = 0x1357;
    ASSERT_TRUE(world.call(kLessThan));
    EXPECT_EQ((wsc.cpu.flags & V30MZ::kCF) != 0, k.cf);
    EXPECT_EQ((wsc.cpu.flags & V30MZ::kZF) != 0, k.zf);
    EXPECT_EQ((wsc.cpu.flags & V30MZ::kSF) != 0, k.sf);
    EXPECT_EQ((wsc.cpu.flags & V30MZ::kPF) != 0, k.pf);
    EXPECT_EQ(wsc.cpu.ax, k.ah << 8 | k.al);
    EXPECT_EQ(wsc.cpu.dx, 0x5A00 | k.dl) << "DH kept";
    EXPECT_EQ(wsc.cpu.bx, 0x1357);
  }
}

}  // namespace
}  // namespace tamrok::test
