#include <gtest/gtest.h>

#include <vector>

#include "app/shell/frame_loop_steps.h"
#include "app/shell/replay_host.h"

namespace tamrok::app {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

// A game clock driven by a scripted wall clock; records every step and whether it asked for
// audio.
struct Steps {
  std::uint64_t now = 0;
  std::vector<bool> steps;
  int run(GameClock& clock, std::uint64_t target, Speed speed, bool live = false) {
    return clock.run_rounds(
        target, speed, live, [this] { return now; },
        [this](bool audio) { steps.push_back(audio); });
  }
};

TEST(GameSpeed, FollowsTheOverlayFastForwardAndBattleSpeed) {
  struct Case {
    SpeedInputs in;
    int steps;
    bool fast_forward;
  };
  const Case cases[] = {
      {{}, 1, false},
      {{.fast_forward_held = true, .fast_forward = 0}, 2, true},
      {{.fast_forward_held = true, .fast_forward = 2, .battle = true}, 4, true},
      {{.overlay_open = true, .fast_forward_held = true}, 1, false},
      {{.battle = true, .battle_speed = 0}, 1, false},
      {{.battle = true, .battle_speed = 1}, 2, false},
      {{.battle = true, .battle_speed = 2}, 4, false},
      {{.battle = true, .battle_speed = -1}, 1, false},  // out of range: the nearest speed
      {{.battle = true, .battle_speed = 3}, 4, false},
      {{.battle = false, .battle_speed = 2}, 1, false},
  };
  for (const Case& c : cases) {
    const Speed s = game_speed(c.in);
    EXPECT_EQ(s.steps, c.steps) << "case " << &c - cases;
    EXPECT_EQ(s.fast_forward, c.fast_forward) << "case " << &c - cases;
  }
}

TEST(GameClock, AStallIsDroppedNotReplayed) {
  GameClock clock(1000 * kMs);
  Steps run;
  run.now = 1200 * kMs;  // 200 ms stall
  const std::uint64_t target = run.now;
  EXPECT_TRUE(clock.drop_backlog(target)) << "a backlog over 106 ms is dropped";
  EXPECT_EQ(clock.backlog_limit(), 1106 * kMs);
  EXPECT_EQ(clock.clock(), target);
  EXPECT_EQ(run.run(clock, target, {1, false}), 1);
  EXPECT_EQ(run.steps, std::vector<bool>{true}) << "one step, with its sound";
  EXPECT_EQ(clock.clock(), target + kStepNs);

  GameClock near(1000 * kMs);
  EXPECT_FALSE(near.drop_backlog(1106 * kMs)) << "exactly 106 ms behind is caught up";
  EXPECT_EQ(near.clock(), 1000 * kMs);
}

TEST(GameClock, LateRoundsFallBackToOneStepUnderBattleSpeed) {
  GameClock clock(0);
  Steps run;
  run.now = 30 * kMs;
  EXPECT_EQ(run.run(clock, run.now, {4, false}), 3);
  // Round 1 is more than two steps behind: one step. Rounds 2 and 3 run four, the last with
  // sound.
  const std::vector<bool> expected = {true, false, false, false, true, false, false, false, true};
  EXPECT_EQ(run.steps, expected);
  EXPECT_EQ(clock.clock(), 39'750'000u);
}

TEST(GameClock, FastForwardKeepsAllItsStepsAndTheirSound) {
  GameClock clock(0);
  Steps run;
  run.now = 40 * kMs;
  EXPECT_EQ(run.run(clock, run.now, {4, true}), 4);
  EXPECT_EQ(run.steps, std::vector<bool>(16, true));
  EXPECT_EQ(clock.clock(), 53 * kMs) << "four rounds at most, however far behind";
}

TEST(GameClock, RunsNothingAheadOfTheTargetAndNoSoundUnderTheLiveCheck) {
  GameClock clock(100 * kMs);
  Steps run;
  EXPECT_EQ(run.run(clock, 99 * kMs, {1, false}), 0);
  EXPECT_TRUE(run.steps.empty());
  run.now = 1000 * kMs;  // far behind, but the live check is never late
  EXPECT_EQ(run.run(clock, 100 * kMs, {2, false}, true), 1);
  EXPECT_EQ(run.steps, (std::vector<bool>{false, false}));
}

// The battle-entry replay shows the world view on the snapshot's map as the Enhanced level would:
// field zoom on every field map whatever the Mode 7 setting says, the tilted world on the world
// maps (aliases included) and map 74 only while the setting is on, nothing off the field maps.
TEST(ReplayWorld, FieldZoomAlwaysAndTheTiltedWorldOnlyWithMode7) {
  struct Case {
    int map;
    int mode7;
    bool world;
  };
  const Case cases[] = {
      {88, 1, true}, {88, 0, false},  {136, 1, true},  {24, 1, true}, {24, 0, false},
      {74, 1, true}, {74, 0, false},  {1, 1, true},    {5, 0, true},  {210, 0, true},
      {0, 1, false}, {211, 1, false}, {211, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replay_world_possible(c.map, c.mode7), c.world)
        << "map " << c.map << ", Mode 7 " << c.mode7;
  }
}

// The drawing's host answers with the loop's callbacks, and answers no where the loop gave none.
TEST(ReplayWorld, TheHostAnswersWithItsCallbacks) {
  ShellFrameHost host;
  int pointed = -1;
  host.possible = [](int map) { return map == 88; };
  host.holds = [](int map) { return map == 122; };
  host.camera = [&pointed](int map) { pointed = map; };
  EXPECT_TRUE(host.world_possible(88));
  EXPECT_FALSE(host.world_possible(122));
  EXPECT_TRUE(host.world_holds(122));
  EXPECT_FALSE(host.world_holds(88));
  host.replay_camera(74);
  EXPECT_EQ(pointed, 74);

  const ShellFrameHost bare;
  EXPECT_FALSE(bare.world_possible(88)) << "no callback";
  EXPECT_FALSE(bare.world_holds(88)) << "no callback";
}

}  // namespace
}  // namespace tamrok::app
