// The stances in the battle world: defend and barrier announce the defence in two popups joined
// into one sentence and play their effect on the acting member itself; the barrier ORs its power
// into the actor's protection bits on every call; the counter stance only says so.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/handler_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace hw = handler_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;

std::uint8_t protection(const emu::Wsc& wsc, int index) {
  return wsc.ram[game::battle_actor_record(index) + 11];
}

// The world's enemies 4 and 5 are monster 50, enemy 6 is monster 51.
Words defense_line(int actor) {
  const std::uint16_t name = actor < 4   ? w::member_word(actor)
                             : actor < 6 ? w::monster_word(50)
                                         : w::monster_word(51);
  // Both words sit in one vector because the two popups are read back as a single joined message.
  return {name, w::key_word(keys::announce_battle_defense_1)};
}

TEST(Stances, DefendAnnouncesAndShieldsTheActingMemberOnly) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, count;
    std::vector<hw::Played> played;
    // The target byte turns to the actor only when an effect plays: member 0's aura changes it
    // from 2 to 0, while the plain stance leaves 5 and the enemy's buckler leaves 1.
    int target_after;  // RAM 0xDBFF
  };
  const std::vector<Case> cases = {
      {"a member's buckler", 1, 5, hw::kBuckler, 0, {{hw::kShieldEffect, 1, hw::kBuckler}}, 1},
      {"a member's aura", 0, 2, hw::kAura, 0, {{hw::kProtectiveAura, 5, hw::kAura}}, 0},
      {"a member's plain stance", 2, 5, hw::kStance, 0, {}, 5},
      {"an enemy's buckler", 4, 1, hw::kBuckler, 0, {}, 1},
      {"a later call", 1, 5, hw::kBuckler, 1, {}, 5},
  };
  // One world serves the whole table, so set_up must leave no message or played effect from the
  // case before; the later call expects neither.
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(k.actor, k.target, k.item, 0xFF, k.count);
    ASSERT_TRUE(world.run(hw::kDefend));
    EXPECT_EQ(world.played, k.played);
    // 0xEE is what this byte holds while no effect has written its palette, so the cases without
    // an effect also check that it was left alone.
    EXPECT_EQ(wsc.ram[0xDC12], k.played.empty() ? 0xEE : k.played[0].palette);
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.target_after);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1);
    const auto told = w::messages(wsc);
    if (k.count == 0) {
      ASSERT_EQ(told.size(), 1u);  // one sentence over two popups
      EXPECT_EQ(told[0], defense_line(k.actor));
    } else {
      EXPECT_TRUE(told.empty());
    }
  }
}

TEST(Stances, BarrierOrsItsPowerOnEveryCallAndShieldsOnTheFirst) {
  struct Case {
    const char* what;
    int actor;
    std::uint8_t item, count, protection_before, protection_after;
    std::vector<hw::Played> played;
  };
  // The values after come from an OR: the holy ward's power is 0x44, so 0x04 becomes 0x44, where
  // an addition would give 0x48.
  const std::vector<Case> cases = {
      {"a member's ward", 0, hw::kWard, 0, 0x80, 0xA1, {{hw::kShieldEffect, 1, hw::kWard}}},
      {"a member's holy ward",
       3,
       hw::kHolyWard,
       0,
       0x04,
       0x44,
       {{hw::kShieldEffect, 9, hw::kHolyWard}}},
      {"any other item shows the shield in palette 1",
       1,
       hw::kSword,
       0,
       0x01,
       0x0B,
       {{hw::kShieldEffect, 1, hw::kSword}}},
      {"an enemy's ward", 6, hw::kWard, 0, 0x00, 0x21, {}},
      {"a later call still ORs", 0, hw::kWard, 2, 0x00, 0x21, {}},
  };
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(k.actor, 5, k.item, 0xFF, k.count);
    wsc.ram[game::battle_actor_record(k.actor) + 11] = k.protection_before;
    ASSERT_TRUE(world.run(hw::kBarrier));
    EXPECT_EQ(protection(wsc, k.actor), k.protection_after);
    // Actor 5 is the target in every case and the actor in none, so a zero here shows that the
    // power goes to the actor's record alone.
    EXPECT_EQ(protection(wsc, 5), 0);
    EXPECT_EQ(world.played, k.played);
    // The enemy's ward and the later call play nothing, so the target stays 5 even though both
    // still change the actor's bits.
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.played.empty() ? 5 : k.actor);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1);
    const auto told = w::messages(wsc);
    if (k.count == 0) {
      ASSERT_EQ(told.size(), 2u);
      EXPECT_EQ(told[0], defense_line(k.actor));
      EXPECT_EQ(told[1], Words{w::key_word(keys::show_barrier_formed_message_1)});
    } else {
      EXPECT_TRUE(told.empty());
    }
  }
}

TEST(Stances, BarrierOverThreeTargetsOrsThriceAndAnnouncesOnce) {
  hw::HandlerWorld world;
  emu::Wsc& wsc = world.wsc();
  // set_up runs once here, so the call count carries over from target to target and only the first
  // run finds it at 0.
  world.set_up(6, 0, hw::kHolyWard);
  wsc.ram[game::battle_actor_record(6) + 11] = 0x01;
  for (int target = 0; target < 3; ++target) {
    SCOPED_TRACE(target);
    wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(target);
    ASSERT_TRUE(world.run(hw::kBarrier));
    // 0x01 | 0x44 is 0x45 after the first run, and repeating the OR changes nothing, so the same
    // value holds on each pass.
    EXPECT_EQ(protection(wsc, 6), 0x45);
  }
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 3);
  EXPECT_EQ(w::messages(wsc).size(), 2u);
  EXPECT_TRUE(world.played.empty());
}

TEST(Stances, CounterStanceSpeaksOnTheFirstCallOnly) {
  hw::HandlerWorld world;
  // 255 is the edge: it is still a later call and stays silent, although the count wraps to 0
  // after it.
  for (const std::uint8_t count : {0, 1, 255}) {
    // Without the cast the byte would be printed as a character in the trace.
    SCOPED_TRACE(static_cast<int>(count));
    emu::Wsc& wsc = world.wsc();
    world.set_up(2, 5, hw::kStance, 0xFF, count);
    ASSERT_TRUE(world.run(hw::kCounterStance));
    // The sum is an int, so 255 + 1 would be 256, which no RAM byte can equal; the cast wraps it
    // to 0 as the counter does.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], static_cast<std::uint8_t>(count + 1));
    const auto told = w::messages(wsc);
    if (count == 0) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0],
                (Words{w::member_word(2), w::key_word(keys::show_counter_stance_message_1)}));
    } else {
      EXPECT_TRUE(told.empty());
    }
    EXPECT_TRUE(world.played.empty());
  }
}

}  // namespace
}  // namespace tamrok::test
