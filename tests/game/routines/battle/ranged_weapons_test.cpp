// The ranged weapons in the battle world: the firearm's, bow's and beam weapon's miss thresholds,
// the whip's wrapping threshold and its mark on the target's order entry, the heavy ordnance's
// damage against defence, and the animations each plays for the item under the cursor.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/action_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using Played = a::Played;

// Cartridge addresses of the five handlers under test; world.call takes one of them to choose the
// routine to run.
constexpr std::uint32_t kFirearm = 0x367C0D;
constexpr std::uint32_t kBow = 0x367CDC;
constexpr std::uint32_t kWhip = 0x367D84;
constexpr std::uint32_t kHeavyOrdnance = 0x367E3B;
constexpr std::uint32_t kBeam = 0x367EEB;

// Bits of the status byte, which is the third byte of a battle record (record + 2).
constexpr std::uint8_t kCursed = 0x04;
constexpr std::uint8_t kBlinded = 0x08;

// Here a draw below the threshold misses. The firearm takes accuracy less strength as a byte and
// looks at bit 7: 20 - 200 wraps to 76, bit 7 clear, so draws 0 to 75 miss, while 150 - 10 = 140
// has it set and can't miss. Bow and beam use accuracy less agility, 50 - 30 = 20, and a borrow
// means a sure hit.
TEST(RangedWeapons, MissThresholds) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    // The status belongs to the attacker. Blindness halves the bowman's agility: 60 would borrow
    // and hit, but 30 gives a threshold of 20 and a draw of 19 misses. The curse leaves strength
    // whole: halved to 100 it would give 176, bit 7 set, and hit.
    std::uint8_t item, strength, agility, status;
    int draw;
    bool hit;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // Accuracy 20 less strength 25 is 251, bit 7 set: never a miss.
      {"firearm 20 against 25", kFirearm, a::kGun, 25, 0, 0, 0, true},
      {"firearm 20 against 200 below 76", kFirearm, a::kGun, 200, 0, 0, 75, false},
      {"firearm 20 against 200 at 76", kFirearm, a::kGun, 200, 0, 0, 76, true},
      {"firearm 150 against 10", kFirearm, a::kLongGun, 10, 0, 0, 0, true},
      {"a cursed firearm user", kFirearm, a::kGun, 200, 0, kCursed, 75, false},
      {"bow 50 against 30 below 20", kBow, a::kAimed, 0, 30, 0, 19, false},
      {"bow 50 against 30 at 20", kBow, a::kAimed, 0, 30, 0, 20, true},
      {"bow 50 against 60 borrows", kBow, a::kAimed, 0, 60, 0, 0, true},
      {"a blind bowman's 60 is 30", kBow, a::kAimed, 0, 60, kBlinded, 19, false},
      {"beam 50 against 30 below 20", kBeam, a::kAimed, 0, 30, 0, 19, false},
      {"beam 50 against 30 at 20", kBeam, a::kAimed, 0, 30, 0, 20, true},
      {"beam 50 against 60 borrows", kBeam, a::kAimed, 0, 60, 0, 0, true},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    // Turns the wanted draw out of 100 into the random table byte that produces it.
    const std::uint8_t byte = a::byte_for(100, k.draw);
    a::setup(world, 0, 4, k.item, 0xFF, byte);
    h::put_stats(wsc, 0, {.strength = k.strength, .agility = k.agility});
    wsc.ram[game::battle_actor_record(0) + 2] = k.status;
    ASSERT_TRUE(world.call(k.handler, 1000));
    // A miss ends after its own draw; a hit draws once more for the damage.
    EXPECT_EQ(h::draws(wsc, byte), k.hit ? 2 : 1);
    // Power 30 + random(0..15), no defence.
    if (k.hit) {
      // A range and not an exact figure, since the table byte was picked for the miss roll and not
      // for the damage roll.
      EXPECT_GE(300 - a::hp(wsc, 4), 30);
      EXPECT_LE(300 - a::hp(wsc, 4), 45);
    } else {
      EXPECT_EQ(a::hp(wsc, 4), 300);
      const auto told = w::messages(wsc);
      // The announcement, then the miss. The beam words its miss as no damage, unlike the firearm
      // and the bow.
      ASSERT_EQ(told.size(), 2u);
      const game::TextKey miss =
          k.handler == kBeam ? keys::show_no_damage_message_1 : keys::show_attack_missed_message_1;
      EXPECT_EQ(told[1].back(), w::key_word(miss));
    }
    // Goes up by one on a miss as well as on a hit.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

// The whip's roll runs the other way from the firearm's and bow's: a draw below the threshold
// hits. 0 - 200 wraps to 56, so 55 hits and 56 misses. A hit must then find the target's entry
// among the 31 of the order, or it is told as a miss.
TEST(Whip, WrappingThresholdAndTheMarkOnTheTargetsEntry) {
  struct Case {
    const char* what;
    std::uint8_t actor_agility, target_agility;
    int draw;
    int target_entry;  // -1: none among the 31
    bool hit;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // 0 + 0 - 10 wraps to 246: every draw hits.
      {"a gap of 10 wraps to 246", 0, 10, 100, 1, true},
      {"a gap of 200 is 56: 55 hits", 0, 200, 55, 1, true},
      {"a draw equal to the threshold misses", 0, 200, 56, 1, false},
      {"an entry that already ran is marked too", 0, 10, 100, 0, true},
      {"no entry among the 31", 0, 10, 100, -1, false},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    const std::uint8_t byte = a::byte_for(100, k.draw);
    a::setup(world, 0, 4, a::kWhip, 0xFF, byte);
    h::put_stats(wsc, 0, {.agility = k.actor_agility});
    h::put_stats(wsc, 4, {.agility = k.target_agility});
    // Fills the whole order with entries for 0x1F, which is not the target 4, and gives them 0x10
    // as first byte so that a mark stands out.
    for (int n = 0; n < 31; ++n) w::put_order_entry(wsc, n, 0x10, 0, 0, 0x1F);
    if (k.target_entry >= 0) w::put_order_entry(wsc, k.target_entry, 0x10, 0, 0, 4);
    ASSERT_TRUE(world.call(kWhip, 1000));
    // A good roll alone is not enough: with no entry to mark, the whip draws no damage, costs no
    // HP and tells a miss.
    const bool found = k.hit && k.target_entry >= 0;
    EXPECT_EQ(h::draws(wsc, byte), found ? 2 : 1);
    const auto told = w::messages(wsc);
    ASSERT_GE(told.size(), 2u);
    if (found) {
      // Entries are four bytes long and the mark goes over the first: for entry 1 that is RAM
      // 0xDB7A, turned from 0x10 to 0xFF.
      EXPECT_EQ(wsc.ram[0xDB76 + 4 * k.target_entry], 0xFF);
      EXPECT_EQ(told[1], (Words{w::member_word(0), w::key_word(keys::show_whip_entangled_message_1),
                                w::key_word(keys::show_whip_entangled_message_2)}));
      EXPECT_LT(a::hp(wsc, 4), 300);
    } else {
      EXPECT_EQ(told.back(), Words{w::key_word(keys::show_attack_missed_message_1)});
      EXPECT_EQ(a::hp(wsc, 4), 300);
    }
    // No other entry changed.
    for (int n = 0; n < 31; ++n) {
      // Skips the target's entry only when it was marked, so after a missed roll that entry too
      // must still hold 0x10.
      if (n == k.target_entry && found) continue;
      EXPECT_EQ(wsc.ram[0xDB76 + 4 * n], 0x10) << "entry " << n;
    }
  }
}

// A single draw in each case shows that there is no miss roll. 30 + 10 against 50 stops at 0 and
// does not wrap; cursed, 30 - 25 is 5 and 40 - 25 is 15.
TEST(HeavyOrdnance, NeverMissesAndMeetsDefence) {
  struct Case {
    const char* what;
    std::uint8_t status;
    std::uint8_t byte;
    std::uint16_t damage;
  };
  // Power 30 + random(0..10) against defence 50, halved to 25 by the curse.
  // clang-format off
  const std::vector<Case> cases = {{"defence 50: no damage", 0, 0xFF, 0},
                                   {"cursed, the lowest draw", kCursed, 0x00, 5},
                                   {"cursed, the highest draw", kCursed, 0xFF, 15}};
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 0, 4, a::kOrdnance, 0xFF, k.byte);
    h::put_stats(wsc, 4, {.defense = 50});
    // Set on the target, whose defence it halves, and not on the attacker as in MissThresholds.
    wsc.ram[game::battle_actor_record(4) + 2] = k.status;
    ASSERT_TRUE(world.call(kHeavyOrdnance, 1000));
    EXPECT_EQ(h::draws(wsc, k.byte), 1);
    EXPECT_EQ(a::hp(wsc, 4), 300 - k.damage);
    const auto told = w::messages(wsc);
    ASSERT_EQ(told.size(), 2u);
    // The ordnance that does nothing is told as no damage, never as a missed attack.
    if (k.damage == 0) EXPECT_EQ(told[1].back(), w::key_word(keys::show_no_damage_message_1));
  }
}

// Four things must hold for an animation: the actor is a member, the target an enemy, the call the
// entry's first, and the cursor item one the handler knows. Each of the last four cases breaks one
// of them.
TEST(RangedWeapons, AnimationsByTheItemUnderTheCursor) {
  struct Case {
    std::uint32_t handler;
    std::uint8_t cursor;
    int actor, target;
    // In the order played: the animation's address, then the values of RAM 0xDC12 and RAM 0xDD73.
    // The heavy ordnance has 0 as its third value where the others leave 0x77.
    std::vector<Played> played;
    std::uint8_t count = 0;
  };
  // clang-format on
  // RAM 0xDC12 starts at 0x55 and RAM 0xDD73 at 0x77.
  // clang-format off
  const std::vector<Case> cases = {
      {kFirearm, 0x3E, 0, 4, {{0x3709A0, 3, 0x77}}},
      {kFirearm, 0x1B, 0, 4, {{0x372690, 0, 0x77}, {0x372870, 0, 0x77}}},
      {kBow, 0x3A, 0, 4, {{0x370770, 1, 0x77}}},
      {kBeam, 0x49, 0, 4, {{a::kBeamRifle, 3, 0x77}}},
      {kWhip, 0x41, 0, 4, {{0x370BC0, 1, 0x77}, {0x372C80, 1, 0x77}}},
      {kHeavyOrdnance, 0x44, 0, 4, {{0x371060, 1, 0}}},
      {kHeavyOrdnance, 0x45, 0, 4,
       {{0x370DC0, 3, 0}, {0x371270, 3, 0}, {0x371060, 3, 0}, {0x371060, 3, 0}}},
      {kFirearm, 0x40, 0, 4, {}},  // another handler's item
      {kFirearm, 0x3E, 0, 1, {}},  // a party target
      {kBow, 0x3A, 5, 1, {}},      // an enemy archer
      {kBow, 0x3A, 0, 4, {}, 1},   // a later target of the entry
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "handler 0x" << k.handler << " item 0x"
                                    << int{k.cursor} << std::dec << " actor " << k.actor);
    emu::Wsc& wsc = world.wsc();
    // The item used is the ordnance for all handlers, so the differences between cases come from
    // the handler and the cursor.
    a::setup(world, k.actor, k.target, a::kOrdnance, k.cursor);
    wsc.ram[game::kEntryActionCount] = k.count;
    ASSERT_TRUE(world.call(k.handler, 3000));
    EXPECT_EQ(world.played, k.played);
    if (k.played.empty()) EXPECT_EQ(wsc.ram[0xDC12], 0x55);
    // Every case hits; the meter counts a hit on a party member as well.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1 + (k.target < 4 ? 1 : 0));
    // The announcement comes first on the entry's first call only.
    const auto told = w::messages(wsc);
    ASSERT_FALSE(told.empty());
    const std::uint16_t actor_name = k.actor < 4 ? w::member_word(k.actor) : w::monster_word(50);
    // Compares two truths, so it also fails if an entry's later call opens with the actor's name.
    EXPECT_EQ(told[0].front() == actor_name, k.count == 0);
  }
}

}  // namespace
}  // namespace tamrok::test
