// The shared rig itself: scripted keys reach the game frame by frame, the frame budget turns a
// hang into a failure that says where the machine is, and RAM diffs name what changed.

#include "game/rig/game_rig.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/runtime/computed.h"
#include "game/runtime/install.h"

namespace tamrok::test {
namespace {

// Global because read_keys is a plain function with no captures to reach a test's locals. A test
// has to clear it before running.
std::vector<std::uint16_t> g_keys_seen;

void read_keys(game::Machine& m) {
  g_keys_seen.push_back(m.wsc->keys);
  // Does the far return itself: IP is on top of the stack because a far call pushes CS first, so
  // swapping these two pops would resume at the wrong address.
  m.regs->ip = game::computed::pop(m);
  m.regs->cs = game::computed::pop(m);
}

TEST(GameRig, ScriptedKeysAreHeldFromTheirFrameOn) {
  g_keys_seen.clear();
  GameRig rig(game_rig_rom());
  // The row leaves near_return at 0, which has to agree with read_keys popping both IP and CS.
  rig.install({{"read_keypad", game::kReadKeypadAddress, 0, read_keys, 1, 0, 0, 0, 0}});
  rig.start_at(rig::kCodeSegment, rig::kStart);
  // Each pair is a frame number and the keys held from it until the next pair: none for frames 0
  // and 1, A for 2 and 3, B with X1 for 4 and 5, which makes the six reads expected below.
  rig.script_keys({{0, 0}, {2, emu::Wsc::kKeyA}, {4, emu::Wsc::kKeyB | emu::Wsc::kKeyX1}});
  rig.run_frames(6);
  const std::vector<std::uint16_t> expected = {0,
                                               0,
                                               emu::Wsc::kKeyA,
                                               emu::Wsc::kKeyA,
                                               emu::Wsc::kKeyB | emu::Wsc::kKeyX1,
                                               emu::Wsc::kKeyB | emu::Wsc::kKeyX1};
  EXPECT_EQ(g_keys_seen, expected) << "keys read by the keypad routine, one read per frame";
}

TEST(GameRig, TheFrameBudgetTurnsAHangIntoAFailure) {
  GameRig rig(game_rig_rom());
  rig.start_at(rig::kCodeSegment, rig::kStart);
  // The condition can never hold, so the run ends by using up its three frames.
  const ::testing::AssertionResult result =
      rig.run_until([] { return false; }, 3, "a flag that never comes");
  EXPECT_FALSE(result);
  // The match stops after "line " so that the test does not depend on the exact line where the
  // machine stood.
  EXPECT_NE(std::string(result.message())
                .find("still waiting for a flag that never comes after 3 "
                      "frames: frame 3, line "),
            std::string::npos)
      << result.message();
  EXPECT_EQ(rig.wsc().frame_counter, 3u);
}

// Stepping and whole frames share the machine's frame bookkeeping: a frame begun tick by tick and
// finished by `run_frame` is counted once, and keys scripted for it are latched when it begins.
TEST(GameRig, StepsAndFramesCountTheSameFrames) {
  GameRig stepped(game_rig_rom());
  GameRig framed(game_rig_rom());
  for (GameRig* rig : {&stepped, &framed}) {
    rig->start_at(rig::kCodeSegment, rig::kStart);
    rig->script_keys({{1, emu::Wsc::kKeyA}});
  }
  framed.run_frames(3);
  framed.run_frames(1);
  ASSERT_TRUE(stepped.run_ticks_until([&] { return stepped.wsc().frame_counter == 3; }, 100000,
                                      "three frames"));
  ASSERT_TRUE(stepped.run_ticks_until([&] { return stepped.wsc().line == 40; }, 100000,
                                      "line 40 of frame 3"));
  EXPECT_TRUE(stepped.wsc().frame_in_progress);
  // Has to finish the open frame, not run a further one, so the counter goes from 3 to 4, the same
  // as the 3 + 1 frames of the other rig.
  stepped.run_frames(1);
  EXPECT_EQ(stepped.wsc().frame_counter, 4u) << "the frame begun by steps was counted twice";
  EXPECT_EQ(stepped.wsc().frame_counter, framed.wsc().frame_counter);
  EXPECT_EQ(stepped.wsc().prev_keys, emu::Wsc::kKeyA) << "keys latched at the frame start";
  // Equal cycles and loop counts show that mixing ticks and frames neither skips nor repeats CPU
  // work.
  EXPECT_EQ(stepped.cpu().cycles, framed.cpu().cycles);
  EXPECT_EQ(stepped.ram16(rig::kLoopCount), framed.ram16(rig::kLoopCount));
}

TEST(GameRig, RamDiffsNameWhatChanged) {
  GameRig rig(game_rig_rom());
  const RamSnapshot before = rig.snapshot();
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  ASSERT_TRUE(rig.run_until([&] { return rig.ram8(rig::kDone) == 1; }, 4, "the scenario"));
  const RamSnapshot after = rig.snapshot();
  // Limiting the diff to the result keeps out other RAM the scenario writes, such as its done
  // flag.
  const std::vector<RamChange> results =
      diff_ram(before, after, rig::kResultAx, rig::kResultAx + 1);
  const std::vector<RamChange> expected = {{rig::kResultAx, 0x00, 0x06}};
  EXPECT_EQ(results, expected);
  EXPECT_EQ(describe(results), "RAM 0x0200: 0x00 -> 0x06");
  EXPECT_EQ(describe({}), "no RAM changes");
}

}  // namespace
}  // namespace tamrok::test
