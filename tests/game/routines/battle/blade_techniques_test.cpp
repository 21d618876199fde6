// The strength technique, the shattering, revenge and decisive blades and the chainsaw in the
// battle world: their amounts to the last wrap and halving, the number of draws, the answers of
// the target's chosen item, and the chainsaw's miss and cut tests at their bounds.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/handler_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using game::hooks::VB;

using hw::byte_for;
using hw::count_told;

// The amount is 4 x (magic >> 2), plus a draw from 0 to half that product, plus the magic, less
// the target's defence as stored. Magic 255 gives 252 + 100 + 255 - 10 = 597, which a guarding
// item halves to 298. Magic 3 shifts down to 0, so product and spread vanish and only the 3 itself
// is left.
TEST(StrengthTechnique, MagicPowerAndSpreadLessRawDefence) {
  struct Case {
    const char* what;
    std::uint8_t magic, defense, target_status, chosen, byte;
    int amount;  // taken from the target's HP 300; 0 or below: nothing taken
    std::uint16_t actor_hp;
    int draws;
  };
  // Makes random(0..126) give 100. The rows with spread 0 use another byte, since their draw is 0
  // whatever the byte.
  const std::uint8_t b126 = byte_for(126, 100);
  const std::vector<Case> cases = {
      // 4 x (255 >> 2) = 252; random(0..126) + 255 - 10.
      {"magic 255", 255, 10, 0, 0xFF, b126, 252 + 100 + 255 - 10, 40, 1},
      {"a curse does not halve the defence", 255, 10, 0x04, 0xFF, b126, 597, 40, 1},
      {"guard halves", 255, 10, 0, h::kShield, b126, 597 / 2, 40, 1},
      {"magic 3: product and spread 0", 3, 0, 0, 0xFF, 0xC0, 3, 40, 1},
      {"below the defence, no item", 3, 9, 0, 0xFF, 0xC0, -6, 40, 1},
      // The target's strength 0 counterattacks for 0.
      {"below the defence, a countering item", 3, 9, 0, h::kBarbs, 0xC0, -6, 40, 1},
  };
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(0, 4, hw::kPlainTechnique, k.chosen);
    h::put_stats(wsc, 0, {.magic = k.magic});
    h::put_stats(wsc, 4, {.defense = k.defense});
    hw::set_status(wsc, 4, k.target_status);
    // Current and maximum HP both become 0x03E8, low byte first. A blow of 597 would empty the 300
    // HP the other tests start from, and the exact amount could not be read back.
    wsc.ram[game::battle_actor_record(4) + 5] = 0xE8;  // maximum HP 1000
    wsc.ram[game::battle_actor_record(4) + 6] = 0x03;
    wsc.ram[game::battle_actor_record(4) + 3] = 0xE8;
    wsc.ram[game::battle_actor_record(4) + 4] = 0x03;
    h::next_random_byte(wsc, k.byte);
    ASSERT_TRUE(world.run(hw::kTechnique));
    EXPECT_EQ(hw::hp(wsc, 4), k.amount > 0 ? 1000 - k.amount : 1000);
    // An amount below 1 leaves the HP alone and must be told as no damage exactly once.
    EXPECT_EQ(count_told(wsc, keys::show_no_damage_message_1), k.amount < 1 ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_target_item_message_1), k.chosen == h::kBarbs);
    // A draw is expected even at spread 0; a routine that skipped it would leave the random
    // sequence in another place.
    EXPECT_EQ(h::draws(wsc, k.byte), k.draws);
    EXPECT_EQ(hw::hp(wsc, 0), k.actor_hp);
    // A counterattack on the member moves the meter, which counts a member struck.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.chosen == h::kBarbs ? 2 : 1);
  }
}

// Magic 3 deals 3. A target at 41 stands at 38 and its leech takes 6 from the attacker, 1000 to
// 994. A target at 3 drops to 0, and the attacker keeps its 1000.
TEST(StrengthTechnique, AKnockOutStopsTheChosenItemsDrain) {
  struct Case {
    const char* what;
    std::uint16_t target_hp;
    std::uint16_t attacker_hp;
  };
  // 3 damage: the leech drains twice that from the enemy attacker unless its holder fell.
  const std::vector<Case> cases = {{"the target stands", 41, 994}, {"the target falls", 3, 1000}};
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(5, 1, hw::kPlainTechnique, h::kLeech, 1);
    h::put_stats(wsc, 5, {.magic = 3});
    // Only the low byte of the HP is written, so the values in the table must stay below 256.
    wsc.ram[game::battle_actor_record(1) + 3] = static_cast<std::uint8_t>(k.target_hp);
    // The attacker starts at 1000 of 1000, from which the expected 994 is reckoned.
    wsc.ram[game::battle_actor_record(5) + 3] = 0xE8;
    wsc.ram[game::battle_actor_record(5) + 4] = 0x03;
    wsc.ram[game::battle_actor_record(5) + 5] = 0xE8;
    wsc.ram[game::battle_actor_record(5) + 6] = 0x03;
    ASSERT_TRUE(world.run(hw::kTechnique, 1200));
    EXPECT_EQ(hw::hp(wsc, 5), k.attacker_hp);
    EXPECT_EQ(hw::hp(wsc, 1), k.target_hp - 3);
  }
}

// One set_up serves three runs, so the entry's state carries over from target to target. Each
// target takes its own draw and its own message, while the blade is played only for the first.
TEST(SpecialBlades, ShatteringStrikesAndShattersForEveryTarget) {
  hw::HandlerWorld world;
  emu::Wsc& wsc = world.wsc();
  world.set_up(0, 4, hw::kGlassBlade);
  h::put_stats(wsc, 0, {.strength = 30});
  const std::uint8_t byte = 0x40;
  h::next_random_byte(wsc, byte);
  // Each draw moves the random byte on by one, so the targets 4, 5 and 6 are struck with 0x40,
  // 0x41 and 0x42.
  for (const int target : {4, 5, 6}) {
    wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(target);
    // Full defence and the halving bit 0x40 are set so that either one, if it were applied, would
    // change the HP expected below.
    h::put_stats(wsc, target, {.defense = 255, .protection = 0x40});
    ASSERT_TRUE(world.run(hw::kShattering));
    // 20 + random(0..10) + 30: no defence, no guard.
    const int draw = h::draw_of(10, static_cast<std::uint8_t>(byte + (target - 4)));
    EXPECT_EQ(hw::hp(wsc, target), 300 - (50 + draw)) << target;
  }
  EXPECT_EQ(world.played, (std::vector<hw::Played>{{hw::kGlassSword, 0, hw::kGlassBlade}}));
  EXPECT_EQ(count_told(wsc, keys::show_weapon_shattered_message_1), 3);
  EXPECT_EQ(h::draws(wsc, byte), 3);
  // The count rises by one for each of the three runs, unlike the single played record.
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 3);
}

// The first run works out the amount and the second reuses it. Actor 2 gives 10 + 6 + 4 - 2 = 18,
// so both targets end at 282; actor 3 against a cursed target gives 5 + 6 + 4 - 3 = 12, so both
// end at 288.
TEST(SpecialBlades, RevengeRollsOnceForTheWholeEntry) {
  struct Case {
    const char* what;
    int actor;
    std::uint8_t target_status;
    int first_amount;  // before the reduction by the actor's index
  };
  const std::uint8_t byte = byte_for(6, 4);
  // The target's strength 10 (5 when cursed) + power 6 + random(0..6) = 4, less the actor index.
  const std::vector<Case> cases = {{"actor 2", 2, 0, 20 - 2}, {"a cursed target", 3, 0x04, 15 - 3}};
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(k.actor, 4, hw::kRevengeBlade);
    h::put_stats(wsc, 4, {.strength = 10});
    // The second target's strength is far from the first's, so an amount worked out afresh for it
    // would show in its HP.
    h::put_stats(wsc, 5, {.strength = 90});
    hw::set_status(wsc, 4, k.target_status);
    h::next_random_byte(wsc, byte);
    ASSERT_TRUE(world.run(hw::kRevenge));
    // Only the target changes here. Another set_up would begin a new entry, and the kept amount
    // could not be tested.
    wsc.ram[game::kActionTarget] = 5;
    ASSERT_TRUE(world.run(hw::kRevenge));
    EXPECT_EQ(hw::hp(wsc, 4), 300 - k.first_amount);
    EXPECT_EQ(hw::hp(wsc, 5), 300 - k.first_amount);
    EXPECT_EQ(h::draws(wsc, byte), 1);
    EXPECT_EQ(world.played.size(), 1u);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
  }
}

// Strength 5 gives 5 + 6 - 3 = 8, halved to 4 and then to 2. Strength 0 gives 6 - 3 = 3, halved to
// 1 and then to 0. Halving before the subtraction would give other results.
TEST(SpecialBlades, RevengeOnAMemberSubtractsItsIndexBeforeTheGuards) {
  struct Case {
    const char* what;
    std::uint8_t strength;
    int amount;
  };
  // Strength + power 6 + draw 0, less the member target's index 3, halved by its guarding item
  // and by its protection bit 0x40.
  const std::vector<Case> cases = {{"11 less 3, quartered", 5, 2},
                                   {"6 less 3, quartered: nothing shown", 0, 0}};
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(5, 3, hw::kRevengeBlade, h::kShield);
    h::put_stats(wsc, 3, {.strength = k.strength, .protection = 0x40});
    h::next_random_byte(wsc, 0x00);
    ASSERT_TRUE(world.run(hw::kRevenge));
    // The damage word must hold the amount after both halvings, also when that is 0.
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.amount);
    EXPECT_EQ(hw::hp(wsc, 3), 43 - k.amount);
    // The announcement, and the damage popup only for an amount.
    EXPECT_EQ(w::messages(wsc).size(), k.amount == 0 ? 1u : 2u);
  }
}

// Power 250 and the draw are added in one byte: 250 + 10 = 260 becomes 4. The strength is then
// added in a wider sum, since 255 + 40 = 295 must come out whole and leave 5 of 300 HP.
TEST(SpecialBlades, DecisiveBlowWrapsPowerAndSpreadThenAddsStrength) {
  struct Case {
    const char* what;
    std::uint8_t actor_status, target_status;
    int draw, amount;
  };
  const std::vector<Case> cases = {{"250 + 10 wraps to 4", 0, 0, 10, 4 + 40},
                                   {"250 + 5 does not wrap", 0, 0, 5, 255 + 40},
                                   {"a cursed actor's strength is halved", 0x04, 0, 10, 4 + 20},
                                   {"the target's curse plays no part", 0, 0x04, 10, 4 + 40}};
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(1, 6, hw::kDecisiveBlade, h::kShield, 1);
    h::put_stats(wsc, 1, {.strength = 40});
    // Defence 100, the halving bit and the guarding item chosen in set_up are all present, and
    // none of them may lower the amount.
    h::put_stats(wsc, 6, {.defense = 100, .protection = 0x40});
    hw::set_status(wsc, 1, k.actor_status);
    hw::set_status(wsc, 6, k.target_status);
    const std::uint8_t byte = byte_for(20, k.draw);
    h::next_random_byte(wsc, byte);
    ASSERT_TRUE(world.run(hw::kDecisive));
    EXPECT_EQ(hw::hp(wsc, 6), 300 - k.amount);
    EXPECT_EQ(h::draws(wsc, byte), 1);
  }
}

// The miss threshold is the item's passive bits less the strength, here 50 - 20 = 30, and a draw
// below it misses. A blow that hits cuts only if the strength, after its halvings, is below the
// defence; 48 goes to 24 by paralysis and to 12 by the guard, which is below 13.
TEST(Chainsaw, MissesByTheThresholdAndCutsBelowTheDefence) {
  struct Case {
    const char* what;
    std::uint8_t item, strength, defense, target_status, chosen;
    int draw;
    bool missed, cut;
  };
  const std::vector<Case> cases = {
      {"strength at the passive bits never misses", hw::kPlainChainsaw, 50, 60, 0, 0xFF, 0, false,
       true},
      {"a draw below the threshold misses", hw::kPlainChainsaw, 20, 60, 0, 0xFF, 29, true, false},
      {"a draw at the threshold hits", hw::kPlainChainsaw, 20, 60, 0, 0xFF, 30, false, true},
      {"strength equal to the defence does not cut", hw::kPlainChainsaw, 50, 50, 0, 0xFF, 100,
       false, false},
      {"one below cuts", hw::kPlainChainsaw, 50, 51, 0, 0xFF, 100, false, true},
      // 48 paralysed and guarded: 12 against 13.
      {"paralysis and guard quarter the strength", hw::kPlainChainsaw, 48, 13, 0x40, h::kShield,
       100, false, true},
      {"paralysis alone halves it", hw::kPlainChainsaw, 48, 13, 0x40, 0xFF, 100, false, false},
      // 60 halved to 30 by the curse: 50 is not below.
      {"a cursed target's defence is halved", hw::kPlainChainsaw, 50, 60, 0x04, 0xFF, 100, false,
       false},
  };
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(2, 5, k.item, k.chosen, 1);
    h::put_stats(wsc, 2, {.strength = k.strength});
    h::put_stats(wsc, 5, {.defense = k.defense});
    hw::set_status(wsc, 5, k.target_status);
    const std::uint8_t byte = byte_for(100, k.draw);
    h::next_random_byte(wsc, byte);
    // Puts 0x1234 into the damage word, low byte first, to show afterwards that the chainsaw
    // leaves it alone.
    wsc.ram[0xDC0B] = 0x34;
    wsc.ram[0xDC0C] = 0x12;
    ASSERT_TRUE(world.run(hw::kChainsaw));
    EXPECT_EQ(count_told(wsc, keys::show_attack_missed_message_1), k.missed);
    EXPECT_EQ(count_told(wsc, keys::show_target_dismembered_message_1), k.cut);
    // Missing, cutting and doing no damage exclude one another, so each row tells exactly one of
    // the three messages.
    EXPECT_EQ(count_told(wsc, keys::show_no_damage_message_1), !k.missed && !k.cut);
    EXPECT_EQ(hw::hp(wsc, 5), k.cut ? 0 : 300);
    // A cut takes all the HP and sets status bit 0x01; a miss or an uncut blow leaves both as they
    // were.
    EXPECT_EQ(hw::status(wsc, 5) & 0x01, k.cut ? 1 : 0);
    EXPECT_EQ(h::draws(wsc, byte), 1);
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), 0x1234);  // never the meter
    // The count is 2 in every row, whether the blow missed, cut or did nothing.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
  }
}

TEST(Chainsaw, AlwaysMissesWhenThePassiveBitsExceedTheStrengthBy101) {
  constexpr std::uint8_t kHeavySaw = 0x7D;
  w::Cartridge c = hw::cartridge();
  // Passive bits 111 less strength 10 make the threshold 101. The highest draw is 100, so even
  // that one is below it and no draw can hit.
  c.item(kHeavySaw, {.passive_bits = 111});
  hw::HandlerWorld world(c);
  emu::Wsc& wsc = world.wsc();
  world.set_up(2, 5, kHeavySaw, 0xFF, 1);
  h::put_stats(wsc, 2, {.strength = 10});
  h::next_random_byte(wsc, 0xFF);  // random(0..100) = 100
  ASSERT_TRUE(world.run(hw::kChainsaw));
  EXPECT_EQ(count_told(wsc, keys::show_attack_missed_message_1), 1);
}

// Both parts use strength 50, equal to the plain chainsaw's passive bits. The threshold is then 0
// and the blow cannot miss, so no random byte needs to be set.
TEST(Chainsaw, AnUncutBlowLetsTheChosenItemAnswerAndAVetoedCutIsNoEffect) {
  hw::HandlerWorld world;
  emu::Wsc& wsc = world.wsc();
  {
    SCOPED_TRACE("a countering item counterattacks");
    world.set_up(2, 5, hw::kPlainChainsaw, h::kBarbs, 1);
    h::put_stats(wsc, 2, {.strength = 50});
    // Strength 50 is not below defence 10, so nothing is cut. The counterattack then deals the
    // target's own strength, 7, to the member's 42 HP.
    h::put_stats(wsc, 5, {.strength = 7, .defense = 10});
    ASSERT_TRUE(world.run(hw::kChainsaw));
    EXPECT_EQ(hw::hp(wsc, 2), 42 - 7);
    EXPECT_EQ(hw::hp(wsc, 5), 300);
  }
  {
    SCOPED_TRACE("the host refuses the knock-out");
    // The subscriber refuses each actor write it is asked about. The subscription is held in a
    // local so that it lasts through the run below.
    const game::hooks::Subscription veto = world.rig.session().registry.subscribe(
        VB::battle_actor_write,
        [](game::Machine&, bool, const game::hooks::Args&) { return false; });
    world.set_up(2, 5, hw::kPlainChainsaw, 0xFF, 1);
    h::put_stats(wsc, 2, {.strength = 50});
    h::put_stats(wsc, 5, {.defense = 60});
    ASSERT_TRUE(world.run(hw::kChainsaw));
    // Strength 50 is below defence 60, so the cut is due. With the write refused, the only one of
    // these messages told is no effect, and HP and status stay unchanged.
    EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), 1);
    EXPECT_EQ(count_told(wsc, keys::show_target_dismembered_message_1), 0);
    EXPECT_EQ(count_told(wsc, keys::show_target_knocked_out_message_1), 0);
    EXPECT_EQ(hw::hp(wsc, 5), 300);
    EXPECT_EQ(hw::status(wsc, 5), 0);
  }
}

}  // namespace
}  // namespace tamrok::test
