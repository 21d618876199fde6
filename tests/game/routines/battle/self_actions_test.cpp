// The fixed damage, the consume, the no-effect action, the agility increase, the flee and the
// immunity-checked status in the battle world: their openings by side and call count, the
// defence and guard arithmetic, the survivor's answer, the wrapping agility sum and its veto, the
// flight with and without escape, and the protection, escape draw and inflicted bits.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/self_action_world.h"
#include "game/routines/registry.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace sw = self_action_world;
namespace keys = game::text_keys;

using hw::byte_for;
using hw::count_told;

// Looks up each handler address in the dispatch's table and compares what it finds there with the
// registered routine of the same address. A handler missing from either side, or listed under
// another name, shows up here before the tests that run the bodies.
TEST(SelfActions, TheDispatchReachesEachHandlersBody) {
  // Each handler is one entry of the dispatch's targets, naming its body under its registered
  // routine's name.
  for (const std::uint32_t address :
       {sw::kDefenseIncrease, sw::kStrengthReplacement, sw::kDefenseReplacement, sw::kFixedDamage,
        sw::kConsume, sw::kNoEffect, sw::kAgilityIncrease, sw::kFlee, sw::kImmunityStatus}) {
    SCOPED_TRACE(address);
    // The checks inside the loop run only on a match, so an absent address would pass them
    // unnoticed. The count closes that gap: a missing entry leaves 0, a duplicate gives 2, and
    // only exactly 1 passes.
    int seen = 0;
    for (const game::ComputedTarget& t : game::computed_targets()) {
      if (t.address != address) continue;
      ++seen;
      EXPECT_NE(t.core, nullptr);
      // Both names go through std::string so that their characters are compared, not two pointers.
      EXPECT_EQ(std::string(t.name), std::string(w::row_at(address).name));
    }
    EXPECT_EQ(seen, 1);
  }
}

// Runs one handler per row and reads back what its opening left behind: the animations played, the
// palette selector, the announcement and the call count. Only a first call (count 0) may announce
// or animate, and which side acts, or is the target, can suppress the animation while the
// announcement stays.
TEST(SelfActions, OpeningsBySideAndCallCount) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    int actor, target;
    std::uint8_t count;
    std::vector<int> animations;
    int palette;  // RAM 0xDC12 after (0xEE: untouched)
    // The silent rows name a message too, so that the zero in the next field is checked against
    // the very announcement a first call would have made.
    game::TextKey announcement;
    int announced;
  };
  // The animation depends on the handler as well as the item: 0xE9 plays the jet with selector 1
  // under the consume, but effect 5 with selector 4 under the immunity-checked status. 0xE4 under
  // the consume plays the same effect 5 with selector 3, so the address alone does not tell the
  // two apart.
  const std::vector<Case> cases = {
      {"fixed damage: announced, never animated", sw::kFixedDamage, sw::kDart, 0, 4, 0, {}, 0xEE,
       keys::announce_used_battle_item_1, 1},
      {"fixed damage, later target: silent", sw::kFixedDamage, sw::kDart, 0, 5, 1, {}, 0xEE,
       keys::announce_used_battle_item_1, 0},
      {"consume 0xE4: effect 5, selector 3", sw::kConsume, sw::kMaw, 0, 4, 0, {int(sw::kEffect5)}, 3,
       keys::announce_battle_action_1, 1},
      {"consume 0xE9: the jet, selector 1", sw::kConsume, sw::kSpray, 0, 4, 0,
       {int(sw::kLiquidJet)}, 1, keys::announce_battle_action_1, 1},
      {"consume, other item: none", sw::kConsume, sw::kTongue, 0, 4, 0, {}, 0xEE,
       keys::announce_battle_action_1, 1},
      {"consume by an enemy: none", sw::kConsume, sw::kMaw, 4, 0, 0, {}, 0xEE,
       keys::announce_battle_action_1, 1},
      {"agility by a member: its aura, selector 0", sw::kAgilityIncrease, sw::kHaste, 1, 5, 0,
       {int(hw::kProtectiveAura)}, 0, keys::announce_used_battle_item_1, 1},
      {"agility by an enemy: none", sw::kAgilityIncrease, sw::kHaste, 4, 0, 0, {}, 0xEE,
       keys::announce_used_battle_item_1, 1},
      {"riddle: three steps, selector 0", sw::kImmunityStatus, sw::kRiddle, 0, 4, 0,
       {int(sw::kRiddleOpening), int(sw::kRiddleFlash), int(sw::kRiddleFade)}, 0,
       keys::announce_used_battle_item_1, 1},
      {"song", sw::kImmunityStatus, sw::kSongItem, 0, 4, 0, {int(sw::kSong)}, 0,
       keys::announce_used_battle_item_1, 1},
      {"0xE9: effect 5, selector 4", sw::kImmunityStatus, sw::kSpray, 0, 4, 0,
       {int(sw::kEffect5)}, 4, keys::announce_used_battle_item_1, 1},
      {"status on a member: none", sw::kImmunityStatus, sw::kRiddle, 0, 2, 0, {}, 0xEE,
       keys::announce_used_battle_item_1, 1},
      {"defence increase by a member: its effect, selector 3", sw::kDefenseIncrease, sw::kBulwark,
       0, 1, 0, {int(sw::kDefenseIncreaseEffect)}, 3, keys::announce_used_battle_item_1, 1},
      {"defence increase by an enemy: none", sw::kDefenseIncrease, sw::kBulwark, 4, 5, 0, {},
       0xEE, keys::announce_used_battle_item_1, 1},
      {"status, later target: silent", sw::kImmunityStatus, sw::kRiddle, 0, 5, 1, {}, 0xEE,
       keys::announce_used_battle_item_1, 0},
  };
  // One world serves all the rows, so nothing may be read before set_up has prepared the row: the
  // animations and messages are compared as this row's own, not as a running total.
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(k.actor, k.target, k.item, 0xFF, k.count);
    // The status items carry element 0x20 as well, and a shared element rules the escape out. The
    // stats go in after set_up and before the run.
    h::put_stats(wsc, k.target, {.magic = 255, .elements = 0x20});  // the status never escapes
    ASSERT_TRUE(world.run(k.handler));
    EXPECT_EQ(world.animations(), k.animations);
    // animation_frames knows the four animations of these two items only and reports a failure for
    // another address, so the lengths are compared for them alone. The riddle at an enemy expects
    // 58, 46 and 100; on a member both lists are empty.
    if (k.item == sw::kRiddle || k.item == sw::kSongItem) {
      // Each animation plays to its end, its frames as its own tests count them.
      std::vector<int> frames;
      for (const int a : k.animations) frames.push_back(sw::animation_frames(a));
      EXPECT_EQ(world.lasted, frames);
    }
    EXPECT_EQ(wsc.ram[0xDC12], k.palette);
    EXPECT_EQ(count_told(wsc, k.announcement), k.announced);
    // The defence increase leaves the count to the dispatch; the meter counts a hit on a member.
    const int own = k.handler == sw::kDefenseIncrease ? 0 : 1;
    const int meter = k.handler == sw::kConsume && k.target < game::kPartyActors ? 1 : 0;
    // The enemy's consume on member 0 ends at 0 + 1 + 1 = 2, the later status call at 1 + 1 = 2,
    // and the defence increase stays at 0.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + own + meter);
  }
}

// Adds the item's power of 10 to the target's defence byte and listens on the write hook at the
// same time. The sum is kept to eight bits, and the hook must stay unasked whether or not the
// subscriber would refuse.
TEST(DefenseIncrease, WrappingSumWrittenStraightPastAnyVetoFromTheRawDefence) {
  struct Case {
    const char* what;
    std::uint8_t defense, status;
    bool veto;
    std::uint8_t after;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"40 + 10", 40, 0, false, 50, false},
      {"cursed: the raw defence", 40, 0x04, false, 50, false},
      {"250 + 10 wraps to 4", 250, 0, false, 4, false},
      {"a wrap is written straight, past a veto", 250, 0, true, 4, false},
  };
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    std::vector<game::hooks::Args> asked;
    const game::hooks::Subscription veto = world.rig.session().registry.subscribe(
        game::hooks::VB::battle_actor_write,
        [&asked, &k](game::Machine&, bool value, const game::hooks::Args& a) {
          asked.push_back(a);
          // Refuses in the veto row and otherwise passes the incoming answer on unchanged, so the
          // other rows are only observed.
          return !k.veto && value;
        });
    world.set_up(0, 4, sw::kBulwark, 0xFF, 0);
    h::put_stats(wsc, 4, {.defense = k.defense});
    // The curse halves the defence when damage is worked out, but not here: 40 becomes 50, where a
    // halved 20 would have given 30.
    hw::set_status(wsc, 4, k.status);
    // Set to non-zero first, so that the 0 expected afterwards must have been written by the run.
    wsc.ram[0xDCD3] = 1;
    ASSERT_TRUE(world.run(sw::kDefenseIncrease));
    // Offset 8 of the actor's record is the defence byte: 250 + 10 = 260, less 256, leaves 4.
    EXPECT_EQ(wsc.ram[game::battle_actor_record(4) + 8], k.after);
    // The amount for the message is the item's power, not the new defence, so it is 10 in the
    // wrapping rows too.
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), 10);
    EXPECT_EQ(wsc.ram[0xDCD3], 0);
    ASSERT_EQ(asked.size(), k.asked ? 1u : 0u);
    if (k.asked) {
      EXPECT_EQ(asked[0].a, 4);
      EXPECT_EQ(asked[0].b, 8);
      EXPECT_EQ(asked[0].c, 4);
    }
    EXPECT_EQ(count_told(wsc, keys::show_target_status_defense_increased_message_1), 1);
  }
}

// Calls the handler twice without a new set_up, as for a group of two, so the messages and
// animations add up over both calls.
TEST(DefenseIncrease, AGroupRisesMemberByMemberAfterOneOpening) {
  sw::SelfActionWorld world;
  emu::Wsc& wsc = world.wsc();
  world.set_up(0, 4, sw::kBulwark, 0xFF, 0);
  h::put_stats(wsc, 4, {.defense = 5});
  h::put_stats(wsc, 5, {.defense = 7});
  ASSERT_TRUE(world.run(sw::kDefenseIncrease));
  // This handler does not raise the count itself. Left at 0, the second call would count as a
  // first one and play the opening again.
  wsc.ram[game::kEntryActionCount] = 1;  // the dispatch counts the call
  wsc.ram[game::kActionTarget] = 5;
  ASSERT_TRUE(world.run(sw::kDefenseIncrease));
  EXPECT_EQ(wsc.ram[game::battle_actor_record(4) + 8], 15);
  EXPECT_EQ(wsc.ram[game::battle_actor_record(5) + 8], 17);
  EXPECT_EQ(count_told(wsc, keys::announce_used_battle_item_1), 1);
  EXPECT_EQ(world.animations().size(), 1u);
  // The opening is shared, but the result is told per target: one announcement and one animation
  // against two of these.
  EXPECT_EQ(count_told(wsc, keys::show_target_status_defense_increased_message_1), 2);
}

// The power replaces the stat instead of being added to it, so a 50 can fall to 30. The rows
// settle whose stat it is: plain strength goes to the target, 0xF4 to a member's own record but to
// the target when an enemy uses it, and both defence items to the actor.
TEST(StatReplacement, WhoseStatAndWhatIsTold) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    int actor, target;
    std::uint8_t count;
    bool veto;
    int changed;  // whose stat is now the power (-1: nobody's)
    // The stat's offset in the actor's record: 7 for strength, 8 for defence.
    std::uint16_t field;
    std::uint8_t power;
    std::vector<int> animations;
    game::TextKey told;
  };
  const std::vector<Case> cases = {
      {"strength 50 set to 30 on the target", sw::kStrengthReplacement, sw::kPlainMight, 0, 4, 0,
       false, 4, 7, 30, {}, keys::show_target_strength_increased_message_1},
      {"a vetoed lowering keeps 50, tells 30", sw::kStrengthReplacement, sw::kPlainMight, 0, 4, 0,
       true, -1, 7, 30, {}, keys::show_target_strength_increased_message_1},
      {"0xF4 under the cursor: the actor's own, aura 3", sw::kStrengthReplacement, sw::kMight, 1, 4,
       0, false, 1, 7, 30, {int(hw::kProtectiveAura)},
       keys::show_target_strength_increased_message_1},
      {"0xF4 used by an enemy: the target's", sw::kStrengthReplacement, sw::kMight, 5, 2, 0, false,
       2, 7, 30, {}, keys::show_target_strength_increased_message_1},
      {"a later call: nothing", sw::kStrengthReplacement, sw::kPlainMight, 0, 4, 1, false, -1, 7,
       30, {}, keys::show_target_strength_increased_message_1},
      {"defence at an enemy: the actor's own", sw::kDefenseReplacement, sw::kPlainHarden, 0, 4, 0,
       false, 0, 8, 60, {}, keys::show_target_defense_increased_message_1},
      {"0xF5: the actor's own with aura 2", sw::kDefenseReplacement, sw::kHarden, 2, 5, 0, false, 2,
       8, 60, {int(hw::kProtectiveAura)}, keys::show_target_defense_increased_message_1},
  };
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    const game::hooks::Subscription veto = world.veto_writes(k.veto);
    world.set_up(k.actor, k.target, k.item, 0xFF, k.count);
    // Both sides start from 50, which is neither power used here (30 and 60), so a write to either
    // record is visible.
    for (const int n : {k.actor, k.target}) {
      wsc.ram[game::battle_actor_record(n) + k.field] = 50;
    }
    ASSERT_TRUE(world.run(k.handler));
    // Both records are checked, so a change to the wrong side fails as well. With changed at -1 no
    // actor matches and both must still hold 50.
    for (const int n : {k.actor, k.target}) {
      EXPECT_EQ(wsc.ram[game::battle_actor_record(n) + k.field], n == k.changed ? k.power : 50)
          << "actor " << n;
    }
    EXPECT_EQ(world.animations(), k.animations);
    // Of the two animated items, 0xF4 plays the aura with palette 3 and 0xF5 with palette 2.
    if (!k.animations.empty()) EXPECT_EQ(world.played[0].palette, k.item == sw::kMight ? 3 : 2);
    const bool first = k.count == 0;
    EXPECT_EQ(count_told(wsc, k.told), first ? 1 : 0);
    // The amount is stored even when the write was refused: the vetoed row keeps 50 in the record
    // and still tells 30. A later call tells nothing, so the amount is not read for it.
    if (first) EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.power);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1);
  }
}

// Damage is the power less the defence, never below zero. The curse (status 0x04) halves the
// defence first, 20 - 15 = 5, while a guarding choice halves the damage afterwards, 20 to 10.
TEST(FixedDamage, DefenceCurseAndGuard) {
  struct Case {
    const char* what;
    std::uint8_t defense, status, chosen;
    int power_draw;  // the item's spread draw (passive bits 0: always 0)
    std::uint16_t damage;
  };
  const std::vector<Case> cases = {
      {"20 against 30: nothing", 30, 0, 0xFF, 0, 0},
      {"20 against 30 halved to 15: 5", 30, 0x04, 0xFF, 0, 5},
      {"20 against 0: 20", 0, 0, 0xFF, 0, 20},
      {"a guarding choice halves 20 to 10", 0, 0, h::kShield, 0, 10},
  };
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(0, 4, sw::kDart, k.chosen, 0);
    h::put_stats(wsc, 4, {.defense = k.defense});
    hw::set_status(wsc, 4, k.status);
    ASSERT_TRUE(world.run(sw::kFixedDamage));
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.damage);
    // The target starts with 300 HP, so the row with no damage must leave all 300.
    EXPECT_EQ(hw::hp(wsc, 4), 300 - k.damage);
  }
}

TEST(FixedDamage, GuardDropsTheOddBitAndEveryTargetDrawsOnce) {
  // Power 41 against no defence and a guarding choice: 20; a group draws once per target.
  sw::SelfActionWorld world;
  emu::Wsc& wsc = world.wsc();
  world.set_up(0, 4, sw::kHeavyDart, h::kShield, 0);
  // The second target is given its own 300 HP, from which the 280 below follows.
  w::put_actor(wsc, 5, {.hp = 300, .max_hp = 300, .monster = 50});
  const std::uint8_t byte = 0x40;
  h::next_random_byte(wsc, byte);
  ASSERT_TRUE(world.run(sw::kFixedDamage));
  // Half of 41 is 20.5; the odd bit is dropped, leaving 20.
  EXPECT_EQ(w::ram16(wsc, 0xDC0B), 20);
  // Only the target moves on. This handler counted its own first call, so the second run is
  // already a later one and stays silent without the count being set by hand.
  wsc.ram[game::kActionTarget] = 5;
  ASSERT_TRUE(world.run(sw::kFixedDamage));
  EXPECT_EQ(hw::hp(wsc, 5), 280);
  // The draw is made even though the item's spread is 0 and the result cannot change the damage.
  // Dropping it would shift the random bytes for whatever draws next.
  EXPECT_EQ(h::draws(wsc, byte), 2) << "one draw per target";
  EXPECT_EQ(count_told(wsc, keys::announce_used_battle_item_1), 1);
}

// The target may answer a consume with its chosen item, but only if it is still standing and has
// chosen one. The answer is recognised by its item message.
TEST(Consume, TheSurvivorsAnswer) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint16_t hp;
    std::uint8_t chosen;
    bool knocked_out, answered;
  };
  const std::vector<Case> cases = {
      {"survivor with bits 0x02 and 0x04: the drain hit only", 0, 4, 300, h::kLeech, false, true},
      {"survivor choosing nothing: no answer", 0, 4, 300, 0xFF, false, false},
      {"knocked out: no answer", 0, 4, 1, h::kLeech, true, false},
  };
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(k.actor, k.target, sw::kTongue, k.chosen, 0);
    // Replaces the target's HP after set_up: with 1 HP the hit knocks it out, with 300 it survives
    // to answer.
    w::put_actor(wsc, k.target, {.hp = k.hp, .max_hp = 300, .monster = 50});
    h::put_stats(wsc, k.actor, {.magic = 40});
    h::put_stats(wsc, k.target, {.magic = 10});
    ASSERT_TRUE(world.run(sw::kConsume));
    // Told in all three rows, the knock-out included.
    EXPECT_EQ(count_told(wsc, keys::show_target_consumed_message_1), 1);
    EXPECT_EQ(hw::status(wsc, k.target) & 0x01, k.knocked_out ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_target_item_message_1), k.answered ? 1 : 0);
    // The drain hit alone: the actor gets no status bit from the leech's status hit.
    EXPECT_EQ(hw::status(wsc, k.actor) & 0x80, 0);
  }
}

TEST(NoEffect, SoundWaitAndMessageOnTheFirstCallOnly) {
  sw::SelfActionWorld world;
  emu::Wsc& wsc = world.wsc();
  world.set_up(4, 0, sw::kShrug, 0xFF, 0);
  ASSERT_TRUE(world.run(sw::kNoEffect));
  EXPECT_EQ(count_told(wsc, keys::announce_battle_action_1), 1);
  EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), 1);
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  // The message log runs on over both calls, so its length after the first is kept and must not
  // grow.
  const std::size_t told = w::messages(wsc).size();
  ASSERT_TRUE(world.run(sw::kNoEffect));
  EXPECT_EQ(w::messages(wsc).size(), told) << "a second call is silent";
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
}

// The sum goes to the actor's own agility, whatever target was chosen, and wraps in its byte: 250
// + 10 leaves 4. A veto changes neither the plain raise nor the wrapped one.
TEST(AgilityIncrease, WrappingSumWrittenStraightPastAnyVetoOnTheActor) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t agility;
    bool veto;
    std::uint8_t after;
  };
  const std::vector<Case> cases = {
      {"40 + 10", 0, 4, 40, false, 50},
      {"250 + 10 wraps to 4", 0, 4, 250, false, 4},
      {"a wrap is written straight, past a veto", 0, 4, 250, true, 4},
      {"a raise never asks", 0, 4, 40, true, 50},
      {"an enemy raises its own", 5, 1, 40, false, 50},
  };
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    const game::hooks::Subscription veto = world.veto_writes(k.veto);
    world.set_up(k.actor, k.target, sw::kHaste, 0xFF, 0);
    h::put_stats(wsc, k.actor, {.agility = k.agility});
    // 77 matches none of the expected sums, so a raise that landed on the chosen target would be
    // noticed.
    h::put_stats(wsc, k.target, {.agility = 77});
    ASSERT_TRUE(world.run(sw::kAgilityIncrease));
    EXPECT_EQ(wsc.ram[game::battle_actor_record(k.actor) + 9], k.after);
    EXPECT_EQ(wsc.ram[game::battle_actor_record(k.target) + 9], 77);
    // The handler also points the action's target at the actor, and that remains after the call.
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.actor);
    EXPECT_EQ(count_told(wsc, keys::show_actor_duplicated_message_1), 1);
  }
}

TEST(AgilityIncrease, ASecondCallOnlyCounts) {
  sw::SelfActionWorld world;
  emu::Wsc& wsc = world.wsc();
  // The last argument starts the entry at count 1, so the handler takes this for a later call: no
  // raise and no message, yet the count still goes to 2.
  world.set_up(0, 4, sw::kHaste, 0xFF, 1);
  h::put_stats(wsc, 0, {.agility = 40});
  ASSERT_TRUE(world.run(sw::kAgilityIncrease));
  EXPECT_EQ(wsc.ram[game::battle_actor_record(0) + 9], 40);
  EXPECT_TRUE(w::messages(wsc).empty());
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
}

// Fleeing takes the actor out as a fall does, with status 0x01 and no HP. What differs is the
// telling: without escape the knock-out message appears, the acting actor reads 0 and the entry
// flags 1; with escape only the fled message appears and both keep their values.
TEST(Flee, WithAndWithoutEscape) {
  struct Case {
    const char* what;
    int actor;
    bool no_escape;
    std::uint8_t status_before;
    std::uint8_t actor_after, entry_flags;
    bool fled_told, knock_out_told, group_removed;
  };
  const std::vector<Case> cases = {
      {"no escape: the fall told at once", 6, true, 0, 0, 1, false, true, true},
      {"escape: the fled message only", 6, false, 0, 6, 0, true, false, true},
      {"escape, one of two: the group stays", 4, false, 0, 4, 0, true, false, false},
      {"asleep and poisoned: exactly 0x01", 6, false, 0x30, 6, 0, true, false, true},
  };
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(k.actor, 1, sw::kRetreat, 0xFF, 0);
    // Bit 0x01 of this byte marks a battle without escape.
    wsc.ram[0xD70E] = k.no_escape ? 0x01 : 0x00;
    wsc.ram[game::kTargetGroup] = 3;
    hw::set_status(wsc, k.actor, k.status_before);
    // Cleared so that a non-zero value afterwards can only come from the group's removal in this
    // run.
    wsc.ram[w::kDissolveSteps] = 0;
    ASSERT_TRUE(world.run(sw::kFlee));
    // The status is replaced, not added to: 0x30 before must give 0x01, not 0x31.
    EXPECT_EQ(hw::status(wsc, k.actor), 0x01);
    EXPECT_EQ(hw::hp(wsc, k.actor), 0);
    EXPECT_EQ(wsc.ram[game::kActionActor], k.actor_after);
    // set_up aimed at actor 1; the handler has turned the target to the one fleeing.
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.actor);
    EXPECT_EQ(wsc.ram[game::kEntryFlags], k.entry_flags);
    EXPECT_EQ(count_told(wsc, keys::show_actor_fled_message_1), k.fled_told ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_target_knocked_out_message_1), k.knock_out_told ? 1 : 0);
    EXPECT_EQ(wsc.ram[w::kDissolveSteps] != 0, k.group_removed);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

// Follows the status through its gates in order: shared protection resists it outright, then a
// draw is made, then the target may escape, and only after that are the item's bits added.
TEST(ImmunityStatus, ProtectionEscapeAndBits) {
  struct Case {
    const char* what;
    std::uint8_t item;
    int target;
    std::uint8_t target_magic, actor_magic, protection, elements;
    int draw;  // of 0..100
    std::uint8_t status_after;
    bool resisted, no_effect;
    int draws, knock_outs;
    bool shaken;
  };
  // The rows fit one rule: the target escapes when the draw is below its magic plus 32, kept to a
  // byte, less the actor's magic. 30 against 30 gives 62 - 30 = 32, so 31 escapes and 32 holds.
  // 240 + 32 wraps to 16, less 10 is 6, so 5 escapes and 6 holds. 20 + 32 = 52 is under 200, so
  // even 0 holds.
  const std::vector<Case> cases = {
      {"30 against 30: draw 31 escapes", sw::kRiddle, 4, 30, 30, 0, 0, 31, 0, false, true, 1, 0,
       false},
      {"30 against 30: draw 32 holds", sw::kRiddle, 4, 30, 30, 0, 0, 32, 0x10, false, false, 1, 0,
       false},
      {"240 wraps to 16 against 10: draw 5 escapes", sw::kRiddle, 4, 240, 10, 0, 0, 5, 0, false,
       true, 1, 0, false},
      {"240 wraps to 16 against 10: draw 6 holds", sw::kRiddle, 4, 240, 10, 0, 0, 6, 0x10, false,
       false, 1, 0, false},
      {"200 against 20: draw 0 still holds", sw::kRiddle, 4, 20, 200, 0, 0, 0, 0x10, false, false,
       1, 0, false},
      {"protection shared: resisted, no draw", sw::kRiddle, 4, 255, 0, 0x20, 0, 0, 0, true, false,
       0, 0, false},
      {"elements shared: no escape, one draw", sw::kRiddle, 4, 255, 0, 0, 0x20, 0, 0x10, false,
       false, 1, 0, false},
      {"bit 0x01: HP 0, counted", sw::kDoom, 4, 0, 100, 0, 0, 0, 0x01, false, false, 1, 1, false},
      {"bit 0x02 alone: neither", sw::kDaze, 4, 0, 100, 0, 0, 0, 0x02, false, false, 1, 0, false},
      {"a party target: the screen shakes", sw::kRiddle, 2, 0, 100, 0, 0, 0, 0x10, false, false, 1,
       0, true},
  };
  sw::SelfActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(0, k.target, k.item, 0xFF, 0);
    h::put_stats(wsc, 0, {.magic = k.actor_magic});
    h::put_stats(wsc, k.target,
                 {.magic = k.target_magic, .protection = k.protection, .elements = k.elements});
    // Turns the wanted draw of 0..100 into the random byte that produces it; the same byte is
    // needed again below to count the draws.
    const std::uint8_t byte = byte_for(100, k.draw);
    h::next_random_byte(wsc, byte);
    const std::uint16_t hp_before = hw::hp(wsc, k.target);
    wsc.ram[game::kGroupStanding] = 9;  // stale: only a recount rewrites it
    // Must exist before the run to notice its shakes, and is made anew for each row so that its
    // list starts empty.
    const w::PartyHitShakes shakes(world.rig.session());
    ASSERT_TRUE(world.run(sw::kImmunityStatus));
    EXPECT_EQ(hw::status(wsc, k.target), k.status_after);
    // Only the bit 0x01 takes the HP away; the other statuses must leave it as it was before the
    // run.
    EXPECT_EQ(hw::hp(wsc, k.target), k.knock_outs != 0 ? 0 : hp_before);
    EXPECT_EQ(wsc.ram[game::kEntryKnockOuts], k.knock_outs);
    EXPECT_EQ(count_told(wsc, keys::show_element_resistance_message_1) > 0, k.resisted);
    EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), k.no_effect ? 1 : 0);
    // Protection is tested before the draw and uses none, whereas a shared element still uses one
    // although its result no longer matters.
    EXPECT_EQ(h::draws(wsc, byte), k.draws);
    EXPECT_EQ(shakes.targets, k.shaken ? std::vector<int>{k.target} : std::vector<int>{});
    const bool inflicted = !k.resisted && !k.no_effect;
    // The stale 9 must survive a resisted or escaped status, and also one inflicted on a member,
    // since the recount belongs to the enemy groups (actors from 4 up).
    EXPECT_EQ(wsc.ram[game::kGroupStanding] != 9, inflicted && k.target >= 4)
        << "recounted by the group removal";
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

}  // namespace
}  // namespace tamrok::test
