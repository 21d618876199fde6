// The gold after a victory in the battle world: who pays, the host's answer and its clamp, the
// 999,999 caps, the total's digit words, the message and the wait for A (none when the total's
// low word is 0), and the sound that ends it.

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/round_end_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace keys = game::text_keys;
using game::hooks::Event;
using game::hooks::Value;
using Words = std::vector<std::uint16_t>;

// Entry addresses: the first pays out the whole reward, the second only turns the total into digit
// words.
constexpr std::uint32_t kAward = 0x363963;
constexpr std::uint32_t kFormat = 0x3638A6;
constexpr std::uint16_t kMoney = 0xD0A2;
constexpr std::uint16_t kTotal = 0xDD6F;
constexpr std::uint16_t kTotalWords = 0xDC9B;
constexpr int kPressA = 6;  // the frame from which A is held

// Joins two little-endian words, the high one at at + 2; w::ram16 reads only 16 bits at a time.
std::uint32_t ram32(const emu::Wsc& wsc, std::uint16_t at) {
  return std::uint32_t{w::ram16(wsc, static_cast<std::uint16_t>(at + 2))} << 16 | w::ram16(wsc, at);
}

// Stores the low byte first, the order ram32 reads back.
void set_ram32(emu::Wsc& wsc, std::uint16_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) wsc.ram[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct Enemy {
  std::uint8_t status;
  std::uint16_t gold;
};

// With no answer nothing subscribes to the gold value, so the amounts in the monster records
// count.
struct GoldCase {
  const char* what;
  std::uint32_t money;
  std::vector<Enemy> enemies;  // enemy records 4 on, each of its own monster
  std::optional<int> answer;   // the host's answer for every enemy
  std::uint32_t money_after;
  std::uint32_t total;
  Words words;  // digit words of the total
};

// Takes the digits most significant first, without leading zeros; a total of 0 is the single digit
// 0.
Words digits(std::initializer_list<int> ds) {
  Words out;
  for (const int d : ds) out.push_back(w::digit_word(d));
  return out;
}

TEST(GoldRewards, AwardsTheGoldOfEveryEnemyThatTookPart) {
  // The money and the total are capped separately: 999,990 + 20 stops at 999,999 while the total
  // stays 20. Sixteen enemies at 65,535 make 1,048,560, which cuts the total itself to 999,999.
  // Two answers clamped to 65,535 add up to 131,070, so the clamp applies to each enemy and not to
  // the sum.
  const std::vector<GoldCase> cases = {
      {"money capped", 999'990, {{0, 20}}, {}, 999'999, 20, digits({2, 0})},
      {"a total of 123", 1000, {{0, 100}, {0, 23}}, {}, 1123, 123, digits({1, 2, 3})},
      {"knocked out enemies pay, unused records do not",
       0,
       {{0x01, 7}, {0xFF, 900}, {0x03, 5}},
       {},
       12,
       12,
       digits({1, 2})},
      {"the host's -5 counts as 0", 10, {{0, 50}, {0, 60}}, -5, 10, 0, digits({0})},
      {"the host's 100,000 counts as 65,535",
       0,
       {{0, 1}, {0, 2}},
       100'000,
       131'070,
       131'070,
       digits({1, 3, 1, 0, 7, 0})},
      {"a total whose low word is 0",
       5,
       {{0, 65'535}, {0, 1}},
       {},
       65'541,
       65'536,
       digits({6, 5, 5, 3, 6})},
      {"all enemies give nothing", 77, {{0, 0}, {0, 0}}, {}, 77, 0, digits({0})},
      {"the total capped",
       0,
       std::vector<Enemy>(16, {0, 65'535}),
       {},
       999'999,
       999'999,
       digits({9, 9, 9, 9, 9, 9})},
  };
  w::Cartridge cartridge;
  cartridge.sound_effect(147);
  round_end::SharedWorld shared(cartridge);
  for (const GoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next();
    for (std::size_t i = 0; i < c.enemies.size(); ++i) {
      const std::uint16_t gold = c.enemies[i].gold;
      // The gold is a little-endian word at bytes 9 and 10 of a 16-byte monster record. It is
      // written straight into the ROM because the one cartridge is built before the loop, while
      // the amounts change with each case.
      const std::size_t record = w::kMonsterRecords + 16 * (60 + i);
      world.wsc().rom[record + 9] = static_cast<std::uint8_t>(gold);
      world.wsc().rom[record + 10] = static_cast<std::uint8_t>(gold >> 8);
    }
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, 0, 0);
    for (std::size_t i = 0; i < c.enemies.size(); ++i) {
      const int n = 4 + static_cast<int>(i);
      w::put_actor(wsc, n,
                   {.status = c.enemies[i].status, .monster = static_cast<std::uint8_t>(60 + i)});
    }
    set_ram32(wsc, kMoney, c.money);
    set_ram32(wsc, 0xDD6B, 0xFFFFFFFF);
    // A junk total: a routine that added to it without clearing it first would fail the check on
    // the total.
    set_ram32(wsc, kTotal, 0x12345678);
    game::Session& session = world.rig.session();
    std::vector<game::hooks::Args> asked;
    // Held outside the if, so that the subscription lasts through the call below.
    std::optional<game::hooks::Subscription> filter;
    if (c.answer) {
      filter = session.registry.subscribe(Value::battle_gold,
                                          [&](game::Machine&, int, const game::hooks::Args& a) {
                                            asked.push_back(a);
                                            return *c.answer;
                                          });
    }
    std::vector<int> sounds;
    auto sound = session.registry.subscribe(
        Event::sound_dispatch,
        [&](game::Machine&, const game::hooks::Args& a) { sounds.push_back(a.a); });
    const std::uint64_t now = wsc.frame_counter;
    // The key script goes by absolute frame numbers, so the press is set relative to the current
    // counter. No key is down before it, which makes a wait measurable.
    world.rig.script_keys({{0, 0}, {now + kPressA, emu::Wsc::kKeyA}});
    wsc.cpu.ax = 0x1234;
    wsc.cpu.di = 0x5678;

    ASSERT_TRUE(world.call(kAward));
    EXPECT_EQ(ram32(wsc, kMoney), c.money_after);
    EXPECT_EQ(ram32(wsc, kTotal), c.total);
    EXPECT_EQ(w::words_at(wsc, kTotalWords), c.words);
    // Only the low word decides: 65,536 is 0x10000, so its gold is paid and its digits are
    // written, yet no message appears. 999,999 is 0xF423F and is told.
    const bool told = (c.total & 0xFFFF) != 0;
    const auto shown = w::messages(wsc);
    if (told) {
      Words expected = c.words;
      expected.push_back(w::key_word(keys::show_gold_reward_message_1));
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], expected);
      EXPECT_GE(w::ram16(wsc, w::kFrames), kPressA - 1) << "waited for A";
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(w::ram16(wsc, w::kFrames), 0) << "no wait for A";
    }
    // The sound is due in every case, with or without a message, and exactly once.
    EXPECT_EQ(sounds, std::vector<int>{147});
    EXPECT_EQ(wsc.cpu.ax, 0x1234) << "every register kept";
    EXPECT_EQ(wsc.cpu.di, 0x5678);
    if (c.answer) {
      std::vector<int> asked_for;
      // The host is asked once per enemy, in record order from actor 4.
      for (const auto& a : asked) asked_for.push_back(a.a);
      std::vector<int> expected;
      for (std::size_t i = 0; i < c.enemies.size(); ++i)
        expected.push_back(4 + static_cast<int>(i));
      EXPECT_EQ(asked_for, expected);
    }
  }
}

// Runs the formatter alone on a total set by hand. 0x00FFFFFF is 16,777,215, eight digits, so the
// formatter itself does not apply the 999,999 cap. AX, CX and DX end at fixed values whatever the
// total; BX, SI and DI must survive.
TEST(GoldRewards, FormatLeavesItsRegisters) {
  round_end::SharedWorld shared{w::Cartridge()};
  for (const std::uint32_t total : {0u, 7u, 999'999u, 0x00FFFFFFu}) {
    SCOPED_TRACE(total);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, 0, 0);
    set_ram32(wsc, kTotal, total);
    wsc.cpu.ax = 0x1111;
    wsc.cpu.bx = 0x2222;
    wsc.cpu.cx = 0x3333;
    wsc.cpu.dx = 0x4444;
    wsc.cpu.si = 0x5555;
    wsc.cpu.di = 0x6666;
    ASSERT_TRUE(world.call(kFormat));
    EXPECT_EQ(wsc.cpu.ax, 0xFFFF);
    EXPECT_EQ(wsc.cpu.cx, 0);
    EXPECT_EQ(wsc.cpu.dx, 0);
    EXPECT_EQ(wsc.cpu.bx, 0x2222);
    EXPECT_EQ(wsc.cpu.si, 0x5555);
    EXPECT_EQ(wsc.cpu.di, 0x6666);
    Words expected;
    for (const char d : std::to_string(total)) expected.push_back(w::digit_word(d - '0'));
    EXPECT_EQ(w::words_at(wsc, kTotalWords), expected);
  }
}

}  // namespace
}  // namespace tamrok::test
