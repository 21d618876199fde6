// The gameplay modifiers: hook arguments in, the answers the game gets out, and when the
// registry is touched at all.

#include "app/game_options/cheats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/settings.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using hooks::Args;
using hooks::Value;
using hooks::VB;

// Each test gets a machine built from the test cartridge and one Cheats object. set() subscribes
// the modifiers in that machine's session registry, and filter() and should() then ask the hooks
// for the resulting answer, so the tests see the modifiers only through what the hooks return.
class CheatsTest : public ::testing::Test {
 protected:
  CheatsTest() : wsc_(test::CartridgeImage().bytes(), 0) {}

  Session& session() { return Session::of(wsc_); }
  // The value passed in is what the game computed, and the result is what is left after the
  // subscribed filters. The Machine lives for one call, so whatever carries over between calls
  // sits in wsc_ or in the Cheats object.
  int filter(Value value, int input, Args args = {}) {
    Machine m = Machine::of(wsc_);
    return hooks::filter(value, m, input, args);
  }
  // The input is the decision so far: true lets the action happen, and a false result means it was
  // refused.
  bool should(VB veto, bool input, Args args = {}) {
    Machine m = Machine::of(wsc_);
    return hooks::should(veto, m, input, args);
  }

  // Members are destroyed in reverse order, so cheats_ drops its subscriptions while the machine
  // they were made on still exists. Keep wsc_ declared first.
  emu::Wsc wsc_;
  Cheats cheats_;
};

TEST_F(CheatsTest, AtTheDefaultsOnlyTheWarpFiltersAreSubscribedAndTheGameRunsAsItWould) {
  cheats_.set(session(), CheatFlags{});
  // Both stay subscribed with every modifier off, because a warp is requested by writing
  // warp_floor alone, with no further call to set().
  EXPECT_EQ(session().registry.size(), 2) << "the field action and field menu key filters";
  // The target has 100 HP and the hit is 700: damage is not trimmed to the HP left.
  EXPECT_EQ(filter(Value::battle_damage, 700, {5, 100, 0}), 700);
  EXPECT_EQ(filter(Value::battle_gold, 37), 37);
  EXPECT_EQ(filter(Value::party_menu_keys, 0x24), 0x24);
  EXPECT_EQ(filter(Value::field_action_override, 0), 0);
  EXPECT_TRUE(should(VB::random_encounter, true));
  EXPECT_TRUE(should(VB::play_opening, true));
}

struct DamageCase {
  const char* what;
  CheatFlags flags;
  int amount;
  // Actors 0 to 3 are the party, and numbers from 4 up are enemies.
  Args args;  // target actor, target HP, acting actor
  int expected;
};

// Each helper starts from the defaults and changes one flag, so a case shows the effect of that
// modifier alone.
CheatFlags multiplied(int factor) {
  CheatFlags flags;
  flags.damage_multiplier = factor;
  return flags;
}
CheatFlags god() {
  CheatFlags flags;
  flags.god_mode = true;
  return flags;
}
CheatFlags one_hit() {
  CheatFlags flags;
  flags.one_hit_kills = true;
  return flags;
}

TEST_F(CheatsTest, BattleDamageFollowsTheDamageRule) {
  // The multiplier needs a party attacker and an enemy target. 3000 x 4 is 12000 and stops at
  // 9999. 0xFFF6 is -10 as a signed 16-bit number; scaled as a plain 65526 it would reach the cap
  // and turn a heal into a hit of 9999.
  const DamageCase cases[] = {
      {"party hits enemy, x4", multiplied(4), 700, {5, 900, 1}, 2800},
      {"party hits enemy, x4 capped", multiplied(4), 3000, {5, 9000, 0}, 9999},
      {"party hits enemy, x2", multiplied(2), 15, {4, 900, 3}, 30},
      {"enemy hits enemy, x4", multiplied(4), 700, {5, 900, 6}, 700},
      {"enemy hits party, x4", multiplied(4), 700, {2, 900, 6}, 700},
      {"god mode: enemy hits party", god(), 120, {0, 300, 5}, 0},
      {"god mode: party hits enemy", god(), 120, {6, 300, 1}, 120},
      {"one-hit kill raises to the HP", one_hit(), 12, {5, 480, 1}, 480},
      {"one-hit kill keeps a larger hit", one_hit(), 600, {5, 480, 1}, 600},
      {"one-hit kill: a miss stays a miss", one_hit(), 0, {5, 480, 1}, 0},
      {"one-hit kill on the party does nothing", one_hit(), 12, {1, 480, 5}, 12},
      {"a negative amount (a heal) passes", multiplied(4), 0xFFF6, {5, 100, 0}, 0xFFF6},
  };
  for (const DamageCase& c : cases) {
    // A fresh object per case drops its subscriptions at the end of the pass. With them left in
    // place, the factors of earlier cases would stack on later ones.
    Cheats cheats;
    cheats.set(session(), c.flags);
    EXPECT_EQ(filter(Value::battle_damage, c.amount, c.args), c.expected) << c.what;
  }
}

TEST_F(CheatsTest, EachModifierBendsItsOwnHook) {
  CheatFlags flags;
  flags.god_mode = true;
  flags.unbreakable_gear = true;
  flags.unlimited_revives = true;
  flags.stat_boost = 150;
  flags.gold_percent = 200;
  flags.skip_intro = true;
  cheats_.set(session(), flags);

  EXPECT_EQ(filter(Value::battle_gold, 37), 74) << "37 gold at 200 %";
  // 3 x 150 / 100 is 4.5, so the fraction is rounded up here and not cut off.
  EXPECT_EQ(filter(Value::stat_gain, 3), 5) << "a gain of 3 at 150 %";
  EXPECT_EQ(filter(Value::stat_gain, 0), 0) << "no gain stays no gain";
  EXPECT_EQ(filter(Value::stat_gain, -2), -2) << "a loss is not boosted";
  EXPECT_EQ(filter(Value::field_damage, 3, {1, 2, 0}), 0) << "damage floors do nothing";
  // The first argument is the actor being written: 2 is in the party, 4 is an enemy, and the rest
  // of the call is the same.
  EXPECT_FALSE(should(VB::battle_actor_write, true, {2, 3, 0})) << "party HP never falls";
  EXPECT_TRUE(should(VB::battle_actor_write, true, {4, 3, 0})) << "enemy HP still falls";
  EXPECT_FALSE(should(VB::inflict_status, true, {0, 1, 0})) << "no status on the party";
  EXPECT_TRUE(should(VB::inflict_status, true, {7, 1, 0}));
  // Here the second argument names the user: 5 is an enemy, 2 a party member, and -1 means nobody
  // in battle.
  EXPECT_TRUE(should(VB::consume_item_use, true, {0, 5, 0})) << "an enemy's use is consumed";
  EXPECT_FALSE(should(VB::consume_item_use, true, {0, 2, 0})) << "a party member's is free";
  EXPECT_FALSE(should(VB::consume_item_use, true, {1, -1, 0})) << "uses outside battle are free";
  EXPECT_FALSE(should(VB::revive_member, true));
  EXPECT_FALSE(should(VB::play_opening, true));
}

TEST_F(CheatsTest, GoldIsScaledIn64BitsAndLeftUnclamped) {
  CheatFlags flags;
  flags.gold_percent = 400;
  cheats_.set(session(), flags);
  // The product before the division by 100 is 160,000,000,000, far past a 32-bit int, although the
  // result fits in one.
  EXPECT_EQ(filter(Value::battle_gold, 400'000'000), 1'600'000'000);
  EXPECT_EQ(filter(Value::battle_gold, 65535), 262140) << "the game's own limit applies later";
}

TEST_F(CheatsTest, HalfEncountersRefuseEveryOtherRollAndKeepThePhaseAcrossChanges) {
  CheatFlags flags;
  flags.encounters = 1;
  cheats_.set(session(), flags);
  // The third roll was already refused by the game: the toggle flips anyway.
  const bool incoming[] = {true, true, false, true, true};
  // The turns alternate refuse, allow, refuse, allow. Roll 3 uses up a refusing turn although it
  // came in as false; without that flip, roll 4 would be refused.
  const bool expected[] = {false, true, false, true, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(should(VB::random_encounter, incoming[i]), expected[i]) << "roll " << i + 1;
  }
  flags.gold_percent = 200;  // a change re-subscribes
  cheats_.set(session(), flags);
  // The phase has to outlive the subscriptions. If it restarted with them, this roll would count
  // as a first one and be refused.
  EXPECT_TRUE(should(VB::random_encounter, true)) << "the sixth roll keeps the phase";

  flags.encounters = 2;
  cheats_.set(session(), flags);
  // Two refusals in a row tell this mode from the half mode, which would let one of them through.
  EXPECT_FALSE(should(VB::random_encounter, true));
  EXPECT_FALSE(should(VB::random_encounter, true));
}

TEST_F(CheatsTest, SetResubscribesOnlyWhenTheFlagsChange) {
  CheatFlags flags;
  flags.god_mode = true;
  cheats_.set(session(), flags);
  // The ids are compared because a count alone would also match if the subscriptions had been
  // dropped and made again.
  std::vector<int> ids;
  for (const hooks::Subscription& s : cheats_.subscriptions) ids.push_back(s.id());
  const int before = session().registry.size();
  cheats_.set(session(), flags);
  ASSERT_EQ(cheats_.subscriptions.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(cheats_.subscriptions[i].id(), ids[i]) << "subscription " << i << " was replaced";
  }
  flags.god_mode = false;
  cheats_.set(session(), flags);
  EXPECT_EQ(session().registry.size(), 2) << "was " << before << " with god mode";
  EXPECT_TRUE(should(VB::inflict_status, true, {0, 1, 0}));
}

TEST_F(CheatsTest, AFloorWarpHoldsBInTheFieldMenuAndIsTakenOnce) {
  cheats_.set(session(), CheatFlags{});
  cheats_.warp_floor = 7;
  // The key that was held, 0x04, is dropped and not combined with B.
  EXPECT_EQ(filter(Value::party_menu_keys, 0x04), Cheats::kButtonB) << "the menu sees B alone";
  EXPECT_EQ(filter(Value::party_menu_keys, 0x00), Cheats::kButtonB);
  EXPECT_EQ(filter(Value::field_action_override, 0, {3, 0, 0}), 7);
  EXPECT_EQ(filter(Value::field_action_override, 0, {3, 0, 0}), 0) << "the request is consumed";
  EXPECT_EQ(filter(Value::party_menu_keys, 0x04), 0x04) << "the menu has its keys back";
}

TEST_F(CheatsTest, DestroyingTheCheatsUnsubscribesThem) {
  {
    Cheats cheats;
    cheats.set(session(), god());
    // The fixture's own cheats_ is never set in this test, so everything in the registry belongs
    // to the local object.
    EXPECT_GT(session().registry.size(), 2);
  }
  EXPECT_EQ(session().registry.size(), 0);
}

TEST(CheatFlags, ComeFromTheSettingsTheirSessionValuesFirst) {
  Config config;
  Settings settings;
  settings.register_all(config, false);
  EXPECT_EQ(app::cheat_flags(settings), CheatFlags{}) << "the settings' defaults";

  // Gold and damage are stored as choices, not as factors: choice 2 becomes 400 percent and choice
  // 1 becomes x2. The stat boost and the encounter mode are passed on as they are.
  config.set(*settings.gold, 2);
  config.set(*settings.damage, 1);
  config.set(*settings.stat_boost, 200);
  config.set(*settings.encounters, 2);
  config.set(*settings.one_hit_kills, 1);
  config.set(*settings.skip_intro, 1);
  // Only the session value is set here, so a true flag below can come from nowhere else.
  config.override_session(*settings.god_mode, 1);
  const CheatFlags flags = app::cheat_flags(settings);
  EXPECT_EQ(flags.gold_percent, 400);
  EXPECT_EQ(flags.damage_multiplier, 2);
  EXPECT_EQ(flags.stat_boost, 200);
  EXPECT_EQ(flags.encounters, 2);
  EXPECT_TRUE(flags.one_hit_kills);
  EXPECT_TRUE(flags.skip_intro);
  EXPECT_TRUE(flags.god_mode) << "the session value of this run";
  EXPECT_FALSE(flags.unbreakable_gear);
  EXPECT_FALSE(flags.unlimited_revives);
}

}  // namespace
}  // namespace tamrok::game
