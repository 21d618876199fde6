// The gold theft, the full self healing and the nonhuman-only damage in the battle world: the
// theft's two rolls and the gold it never moves, the healing's animation and the actor it names,
// and the kinds, the miss and the hit of the nonhuman-only damage.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/special_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace s = special_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using Played = a::Played;
using s::times_told;

// Four bytes, lowest first, that lie inside the record of actor 10; the theft reads them to see
// whether there is anything to take.
constexpr std::uint16_t kTheftGold = 0xD86B;
constexpr std::uint16_t kMoney = 0xD0A2;

// Returns a copy, so bytes taken before a call can be compared with RAM after it.
std::vector<std::uint8_t> ram_bytes(const emu::Wsc& wsc, std::uint16_t at, int n) {
  return {wsc.ram.begin() + at, wsc.ram.begin() + at + n};
}

// Enemy 5 steals from member 0. The first draw (0..100) must fall below agility (halved when
// blind) + power; the second (0..agility) is r, and r + 1 times 12 is taken.
TEST(GoldTheft, TwoRollsAndTheGoldLeftWhereItIs) {
  struct Case {
    const char* what;
    std::uint8_t agility, status, item, byte;
    std::uint32_t gold;
    // Tells the ways to fail or succeed apart: 1 when the theft ends after the first roll, 2 when
    // the amount was rolled too.
    int draws;
    // (r + 1) * 12, so r = 9 gives 120 and r = 30 gives 372. Blindness halves only the first
    // roll's agility: with byte 126 and agility 60, the blind and the sighted thief both get r =
    // 30. With no gold the first roll is still made, but not the second.
    int amount;  // 0: the theft-result message instead
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"agility 250 + 10 wraps to 4: draw 3 steals, r = 9", 250, 0, s::kPickpocket, 8, 1000, 2, 120},
      {"agility 250 + 10 wraps to 4: draw 4 fails", 250, 0, s::kPickpocket, 9, 1000, 1, 0},
      {"blind, 30 + 20: draw 49 steals, r = 30", 60, 0x08, s::kCutpurse, 126, 1000, 2, 372},
      {"blind, 30 + 20: draw 50 fails", 60, 0x08, s::kCutpurse, 127, 1000, 1, 0},
      {"r = 0 takes 12", 60, 0, s::kCutpurse, 1, 1000, 2, 12},
      {"more than there is is told whole", 60, 0, s::kCutpurse, 126, 100, 2, 372},
      {"nothing to steal", 60, 0, s::kCutpurse, 1, 0, 1, 0},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 5, 0, k.item, 0xFF, k.byte);
    // Seven enemies: record 10, whose slots hold the counter, is one of them.
    for (int e = 7; e <= 10; ++e) w::put_actor(wsc, e, {.hp = 300, .max_hp = 300, .monster = 51});
    // The unchanged-record check below covers the gold only while the counter lies within record
    // 10, so a moved layout must stop the test here.
    ASSERT_EQ(game::battle_actor_record(10) + 17, kTheftGold);
    // Lowest byte first: 1000 is stored as 0xE8, 0x03, 0, 0.
    for (int i = 0; i < 4; ++i)
      wsc.ram[kTheftGold + i] = static_cast<std::uint8_t>(k.gold >> (8 * i));
    // Four different nonzero bytes, 0x11 to 0x44, so that a change to the money shows in whichever
    // byte it falls.
    for (int i = 0; i < 4; ++i) wsc.ram[kMoney + i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    h::put_stats(wsc, 5, {.agility = k.agility});
    wsc.ram[game::battle_actor_record(5) + 2] = k.status;
    // Both copies are taken after the last setup write and before the call, so a difference can
    // only come from the handler.
    const auto record10 = ram_bytes(wsc, game::battle_actor_record(10), 32);
    const auto money = ram_bytes(wsc, kMoney, 4);
    ASSERT_TRUE(world.call(s::kGoldTheft, 2000));
    EXPECT_EQ(h::draws(wsc, k.byte), k.draws);
    // Holds for successful thefts too: the amount is told, but the counter is not lowered, nor is
    // the money below.
    EXPECT_EQ(ram_bytes(wsc, game::battle_actor_record(10), 32), record10);
    EXPECT_EQ(ram_bytes(wsc, kMoney, 4), money);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
    const auto told = w::messages(wsc);
    ASSERT_FALSE(told.empty());
    if (k.amount > 0) {
      // The amount is left here as 16 bits and is not capped by the gold there is: 372 is expected
      // even with only 100.
      EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.amount);
      Words stolen = w::number_words(static_cast<unsigned>(k.amount));
      stolen.push_back(w::key_word(keys::show_gold_stolen_message_1));
      EXPECT_EQ(told.back(), stolen);
      EXPECT_EQ(times_told(wsc, keys::show_gold_theft_result_message_1), 0);
    } else {
      EXPECT_EQ(times_told(wsc, keys::show_gold_theft_result_message_1), 1);
      EXPECT_EQ(times_told(wsc, keys::show_gold_stolen_message_1), 0);
    }
  }
}

TEST(GoldTheft, LaterTargetsOnlyCount) {
  s::SpecialWorld world;
  emu::Wsc& wsc = world.wsc();
  a::setup(world, 5, 1, s::kCutpurse, 0xFF, 1);
  wsc.ram[game::kEntryActionCount] = 1;
  ASSERT_TRUE(world.call(s::kGoldTheft, 2000));
  // A nonzero count ends the handler before its first roll, so neither draw is made and nothing is
  // said.
  EXPECT_EQ(h::draws(wsc, 1), 0);
  EXPECT_TRUE(w::messages(wsc).empty());
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
}

TEST(FullSelfHealing, HpToMaximumWithTheAnimationForTheHealingItemOnly) {
  struct Case {
    const char* what;
    int actor;
    // The item under the cursor decides the animation, not the acting item, which is the same in
    // all cases: 0x83 plays it and 0x82 does not.
    std::uint8_t cursor, count;
    std::vector<Played> played;
    bool acts;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"a member with the healing item", 1, 0x83, 0, {{s::kFullHealing, 9, 0x77}}, true},
      {"a member with another item", 1, 0x82, 0, {}, true},
      {"an enemy", 5, 0x83, 0, {}, true},
      {"a later call only counts", 1, 0x83, 4, {}, false},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, k.actor, 6, a::kHealing, k.cursor);
    // HP starts at 7 of 500 (0x01F4), so a healed actor and an untouched one cannot be confused.
    a::set_hp(wsc, k.actor, 7, 0x01F4);
    // 0x55 is no actor's index, so it survives only if the handler never names an actor here.
    wsc.ram[0xDC00] = 0x55;
    wsc.ram[game::kEntryActionCount] = k.count;
    ASSERT_TRUE(world.call(s::kFullSelfHealing, 2000));
    EXPECT_EQ(world.played, k.played);
    EXPECT_EQ(a::hp(wsc, k.actor), k.acts ? 0x01F4 : 7);
    // The target moves from 6 to the actor whenever the healing acts, with or without the
    // animation; a later call leaves it at 6.
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.acts ? k.actor : 6);
    EXPECT_EQ(wsc.ram[0xDC00], k.acts ? k.actor : 0x55);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1);
    const auto told = w::messages(wsc);
    if (!k.acts) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_EQ(told.size(), 2u);
    const std::uint16_t name = k.actor < 4 ? w::member_word(k.actor) : w::monster_word(50);
    EXPECT_EQ(told[0][0], name);
    EXPECT_EQ(told[1], (Words{name, w::key_word(keys::show_actor_hp_restored_message_1),
                              w::key_word(keys::show_actor_hp_restored_message_2),
                              w::key_word(keys::show_actor_hp_restored_message_3)}));
  }
}

// The bombs: power 100, passive bits 20. Member 0 strikes enemy 4.
TEST(NonhumanOnlyDamage, SparedKindsMissesAndHits) {
  struct Case {
    const char* what;
    std::uint8_t kind, agility, byte;
    // A spared kind is settled before any roll and draws nothing; a miss takes one draw, and a hit
    // takes a second.
    int draws;
    game::TextKey told;  // 0: the damage popup
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"an esper or mecha", s::kEsper, 200, 0x80, 0, keys::show_no_effect_message_1},
      {"a monster row", s::kMonsterRow, 200, 0x80, 0, keys::show_no_effect_message_1},
      {"20 - 0: draw 0 misses", s::kBeast, 0, 1, 1, keys::show_attack_missed_message_1},
      {"20 - 0: draw 23 hits", s::kBeast, 0, 60, 2, 0},
      {"agility 20 never misses: draw 0 hits", s::kBeast, 20, 1, 2, 0},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 0, 4, a::kBombs, 0x12, k.byte);
    h::put_stats(wsc, 0, {.agility = k.agility});
    wsc.ram[game::battle_actor_record(4) + 31] = k.kind;
    // HP is far above the damage expected, so the loss can be checked as an exact subtraction
    // without a knock-out at 0.
    a::set_hp(wsc, 4, 2000, 2000);
    ASSERT_TRUE(world.call(s::kNonhumanOnly, 20000));
    EXPECT_EQ(h::draws(wsc, k.byte), k.draws);
    // Expected in every case: the ray is shown even when the target is spared or missed.
    EXPECT_EQ(world.played.size(), 1u);  // the destructive ray, told to the host
    if (k.told != 0) {
      EXPECT_EQ(times_told(wsc, k.told), 1);
      EXPECT_EQ(a::hp(wsc, 4), 2000);
    } else {
      EXPECT_GT(w::ram16(wsc, 0xDC0B), 0);
      EXPECT_EQ(a::hp(wsc, 4), 2000 - w::ram16(wsc, 0xDC0B));
    }
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

}  // namespace
}  // namespace tamrok::test
