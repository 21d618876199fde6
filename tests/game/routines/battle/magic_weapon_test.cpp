// The magic weapon and the multi-hit attack in the battle world: the magic weapon's slot byte in
// the evasion and the damage, its 99 of reach, the blow equal to the defence and the knock-out
// that stops the target's answer; the multi-hit's strike rolls, the wrapping count, the per-strike
// floor and the counterattack after nothing got through.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/attack_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace aw = attack_world;
namespace keys = game::text_keys;

using hw::byte_for;
using hw::count_told;
using hw::told_at;

// The two conditions are separate. The announcement depends on the count alone, while the
// animation also needs a member acting on an enemy and an item with an effect.
TEST(AttackOpenings, AnnounceOnceAndAnimateOnlyAPartyMembersBlowOnAnEnemy) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    int actor, target;
    std::uint8_t count;
    std::vector<hw::Played> played;
  };
  // Actors 0-3 are members and 4 upwards enemies, so 0 on 4 is animated while 4 on 0 and 0 on 1
  // are not. Each expected animation carries the item's id as its palette.
  const std::vector<Case> cases = {
      {"magic weapon", aw::kMagicWeapon, aw::kWand, 0, 4, 0, {{0x370360, 1, aw::kWand}}},
      {"multi-hit", aw::kMultiHit, aw::kFlail, 1, 5, 0, {{0x370360, 0, aw::kFlail}}},
      {"status attack: two effects", aw::kPhysicalStatus, aw::kStinger, 0, 4, 0,
       {{0x370570, 7, aw::kStinger}, {0x372C80, 1, aw::kStinger}}},
      {"stat reduction", aw::kStatReduction, aw::kTremble, 0, 4, 0, {{0x376350, 0, aw::kTremble}}},
      {"an enemy's blow is not animated", aw::kMagicWeapon, aw::kWand, 4, 0, 0, {}},
      {"a blow on a member is not animated", aw::kMultiHit, aw::kFlail, 0, 1, 0, {}},
      {"a later target: nothing", aw::kStatReduction, aw::kSandTrap, 0, 4, 1, {}},
      {"an item without an effect", aw::kStatReduction, aw::kSapper, 0, 4, 0, {}},
  };
  aw::AttackWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(k.actor, k.target, k.item, 0xFF, k.count);
    ASSERT_TRUE(world.run(k.handler));
    // Rows that animate nothing still expect the announcement when their count is 0; the sand
    // trap's count of 1 silences it.
    EXPECT_EQ(count_told(wsc, keys::announce_battle_action_1) > 0, k.count == 0);
    EXPECT_EQ(world.played, k.played);
    // With two effects the byte keeps the palette of the last one played. 0xEE stands for a byte
    // that no animation has written.
    EXPECT_EQ(wsc.ram[0xDC12], k.played.empty() ? 0xEE : k.played.back().palette);
  }
}

// A blow misses when the draw is below target agility + kept slot byte - actor agility - 99. For
// 200 against 50 that is 51, so a draw of 50 misses and 51 hits; for 149 it is 0 and no draw can
// miss.
TEST(MagicWeapon, SlotByteEvasionReachAndTripledDamage) {
  struct Case {
    const char* what;
    std::uint8_t slot_item, slot_byte, target_agility, actor_agility, defense, chosen;
    int draw;
    bool missed;
    int amount;  // off the target's 300 HP
    // A byte of 0xFE or 0x80, or a weapon missing from the slots, is kept as 0, which leaves the
    // evasion alone and triples the damage. A byte of 30 is kept as it is, raising the evasion and
    // lowering the damage by 30.
    std::uint8_t kept_slot_byte;
    bool no_damage, answered;
    int draws;
  };
  const std::vector<Case> cases = {
      // (10 + 50 + 99) x 3 = 477, less the defence 200.
      {"unlimited slot triples", aw::kWand, 0xFE, 10, 50, 200, 0xFF, 0, false, 277, 0, false, false,
       2},
      {"0x80 triples", aw::kWand, 0x80, 10, 50, 200, 0xFF, 0, false, 277, 0, false, false, 2},
      {"weapon not carried triples", hw::kSword, 5, 10, 50, 200, 0xFF, 0, false, 277, 0, false,
       false, 2},
      // 159 - 30 = 129 less 100; the target's agility 10 + 30 stays below 50.
      {"slot byte 30", aw::kWand, 30, 10, 50, 100, 0xFF, 0, false, 29, 30, false, false, 2},
      {"target 200, actor 50: draw 50 misses", aw::kWand, 0xFE, 200, 50, 0, 0xFF, 50, true, 0, 0,
       false, false, 1},
      {"target 200, actor 50: draw 51 hits", aw::kWand, 0xFE, 200, 50, 200, 0xFF, 51, false, 277, 0,
       false, false, 2},
      {"99 slower never misses", aw::kWand, 0xFE, 149, 50, 200, 0xFF, 0, false, 277, 0, false,
       false, 2},
      {"100 slower misses on 0", aw::kWand, 0xFE, 150, 50, 200, 0xFF, 0, true, 0, 0, false, false,
       1},
      {"slot byte 30 raises the evasion", aw::kWand, 30, 120, 50, 200, 0xFF, 0, true, 0, 30, false,
       false, 1},
      {"equal to the defence: 0 and the answer", aw::kWand, 30, 10, 50, 129, h::kThorns, 0,
       false, 0, 30, false, true, 2},
      {"below the defence: no answer", aw::kWand, 30, 10, 50, 130, h::kThorns, 0, false, 0, 30,
       true, false, 2},
      {"knocked out: no answer", aw::kWand, 0xFE, 10, 50, 0, h::kThorns, 0, false, 300, 0,
       false, false, 2},
  };
  aw::AttackWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    // The count of 1 makes this a later target, so no announcement comes before the blow. The
    // struck target brings the count to 2, and a member struck by the answer brings it to 3.
    world.set_up(0, 4, aw::kWand, k.chosen, 1);
    const std::uint16_t r = game::battle_actor_record(0);
    // The first slot is a pair, item then byte. Putting the sword here leaves the acting member
    // without the wand it strikes with, which is the case of a weapon not carried.
    wsc.ram[r + game::kActorSlots] = k.slot_item;
    wsc.ram[r + game::kActorSlots + 1] = k.slot_byte;
    h::put_stats(wsc, 0, {.agility = k.actor_agility});
    h::put_stats(wsc, 4, {.defense = k.defense, .agility = k.target_agility});
    // The random table is started at a byte whose draw out of 100 gives the row's value, so the
    // evasion roll is fixed in advance.
    const std::uint8_t byte = byte_for(100, k.draw);
    h::next_random_byte(wsc, byte);
    ASSERT_TRUE(world.run(aw::kMagicWeapon));
    EXPECT_EQ(count_told(wsc, keys::show_attack_missed_message_1), k.missed ? 1 : 0);
    // HP stops at 0: the undefended blow of 477 is entered in the table as 300, all that the
    // target has.
    EXPECT_EQ(hw::hp(wsc, 4), k.amount >= 300 ? 0 : 300 - k.amount);
    EXPECT_EQ(wsc.ram[0xDC0A], k.kept_slot_byte);
    EXPECT_EQ(count_told(wsc, keys::show_no_damage_message_1), k.no_damage ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_target_item_message_1), k.answered ? 1 : 0);
    // A miss ends after the evasion draw and a hit takes one more. The evasion draw is made even
    // when the threshold is 0, so that row also expects 2.
    EXPECT_EQ(h::draws(wsc, byte), k.draws);
    // The answer's meter on the member counts a member struck.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.answered ? 3 : 2);
  }
}

// The multi-hit's amount for `hits` strikes whose spread draws start at table byte `byte`.
int strikes_total(int per_strike, int defense, int hits, std::uint8_t byte) {
  int total = 0;
  for (int k = 0; k < hits; ++k) {
    // The spread's range is half the low byte of the strike, 65 for 130, and each strike takes the
    // next table byte. The defence comes off each strike, not off the sum.
    const int x = per_strike + h::draw_of((per_strike & 0xFF) >> 1, byte + k) - defense;
    // The floor applies before summing: five strikes of 1 give 0, not 5. A total is therefore
    // either 0 or at least 2.
    total += x <= 1 ? 0 : x;
  }
  return total;
}

TEST(MultiHit, StrikeRollsCountAndSummedDamage) {
  struct Case {
    const char* what;
    std::uint8_t item, target_agility, actor_agility, strength, defense, chosen;
    // With strength 40 and power 10, 40 >> 2 is 10, so the strike is 10 x 10 plus the target's
    // agility. The light flail's rows have strength 0, which leaves the agility alone.
    int per_strike;  // power x (strength >> 2) + the target's agility; -1: no strike lands
    int strikes;     // draws of the strike rolls
    bool counted;
  };
  // The threshold is the target's agility less the actor's, 150 - 40 = 110 in the row where
  // nothing lands. In the 256-strike row every roll lands, but the count wraps to 0 and is told as
  // a miss.
  const std::vector<Case> cases = {
      // 10 x 10 + 30 = 130: each strike 130-195 less the defence.
      {"strength 40, power 10, bonus 30", aw::kFlail, 30, 30, 40, 20, 0xFF, 130, 5, true},
      {"threshold 0: every strike lands", aw::kFlail, 0, 50, 40, 0, 0xFF, 100, 5, true},
      {"threshold 110: none lands", aw::kFlail, 150, 40, 40, 0, 0xFF, -1, 5, false},
      {"256 strikes wrap to 0 landed", aw::kEndlessFlail, 0, 50, 40, 0, 0xFF, -1, 256, false},
      {"a strike of 1 counts 0", aw::kLightFlail, 1, 1, 0, 0, 0xFF, 1, 5, true},
      {"a strike of 2 counts", aw::kLightFlail, 2, 2, 0, 0, 0xFF, 2, 5, true},
      {"nothing through: the counterattack", aw::kFlail, 0, 50, 40, 255, h::kBarbs, 100, 5,
       true},
  };
  aw::AttackWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(0, 4, k.item, k.chosen, 1);
    h::put_stats(wsc, 0, {.strength = k.strength, .agility = k.actor_agility});
    h::put_stats(wsc, 4, {.defense = k.defense, .agility = k.target_agility});
    // The HP words are stored low byte first, 0x03E8 being 1000. The strongest row can take 5 x
    // (195 - 20) = 875, so no row knocks the target out and the HP lost shows the whole sum.
    wsc.ram[game::battle_actor_record(4) + 3] = 0xE8;  // HP 1000 of 1000
    wsc.ram[game::battle_actor_record(4) + 4] = 0x03;
    wsc.ram[game::battle_actor_record(4) + 5] = 0xE8;
    wsc.ram[game::battle_actor_record(4) + 6] = 0x03;
    const std::uint8_t byte = 0x01;
    h::next_random_byte(wsc, byte);
    ASSERT_TRUE(world.run(aw::kMultiHit));
    const bool landed = k.per_strike >= 0;
    EXPECT_EQ(count_told(wsc, keys::show_attack_missed_message_1), landed ? 0 : 1);
    EXPECT_EQ(count_told(wsc, keys::show_multi_hit_count_message_1), k.counted ? 1 : 0);
    const int hits = landed ? k.strikes : 0;
    // All the strike rolls come first, then one spread draw for each strike landed: 5 + 5 = 10, or
    // just the rolls when none counts as landed.
    EXPECT_EQ(h::draws(wsc, byte), k.strikes + hits);
    if (!landed) continue;
    // The spread draws begin where the strike rolls stopped, at table byte 1 + 5 = 6. Changing the
    // order of the draws would change the expected total.
    const int total =
        strikes_total(k.per_strike, k.defense, hits, static_cast<std::uint8_t>(byte + k.strikes));
    EXPECT_EQ(hw::hp(wsc, 4), total > 1 ? 1000 - total : 1000);
    const int no_damage = total > 1 ? -1 : told_at(wsc, keys::show_no_damage_message_1);
    if (total <= 1) {
      EXPECT_EQ(w::ram16(wsc, 0xDC0B), 0);
      // The count is told before the amount comes to nothing.
      EXPECT_LT(told_at(wsc, keys::show_multi_hit_count_message_1), no_damage);
    }
    // The barbs are chosen only in the row where defence 255 stops strikes of at most 150, so the
    // answer is expected there although the target lost no HP.
    EXPECT_EQ(count_told(wsc, keys::show_target_item_message_1), k.chosen == h::kBarbs);
  }
}

}  // namespace
}  // namespace tamrok::test
