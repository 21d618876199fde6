/*
 * Drives the presentation timing with made-up nanosecond clock values, so each expected deadline
 * and sleep can be checked exactly without waiting. The low-spec cadence and the smooth fallback
 * are tested alone first, then Pacing, where both show up again through its own calls. In a frame,
 * target() turns the current time into a deadline, decide() answers whether to present or how long
 * to sleep, and presented() feeds the measured frame time back. These objects keep state between
 * calls, so the order of the calls and the advancing time matter within a test.
 */
#include <gtest/gtest.h>

#include "app/shell/pacing.h"

namespace tamrok::app {
namespace {

constexpr std::uint64_t kS = 1'000'000'000;
// A second divided by 60 and truncated, so two of these are 33'333'332, one less than the
// 33'333'333 of the low-spec period.
constexpr std::uint64_t k60 = 16'666'666;  // period of a 60 Hz display

// At 60 Hz every second refresh gives 30 frames a second; at 240 Hz every fourth gives 60. A rate
// of 0 falls back to 30 a second.
TEST(LoSpecCadence, PresentsEveryNthRefreshAtThirtyToSixtyFramesPerSecond) {
  EXPECT_EQ(LoSpecCadence::period_for(60), 33'333'333u);
  EXPECT_EQ(LoSpecCadence::period_for(120), 16'666'666u);
  EXPECT_EQ(LoSpecCadence::period_for(144), 20'833'333u) << "every third refresh: 48/s";
  EXPECT_EQ(LoSpecCadence::period_for(240), 16'666'666u);
  EXPECT_EQ(LoSpecCadence::period_for(0), 33'333'333u) << "no vertical sync";

  LoSpecCadence cadence;
  EXPECT_TRUE(cadence.due(kS, 60));
  EXPECT_EQ(cadence.next, kS + 33'333'333);
  EXPECT_FALSE(cadence.due(kS + 20'000'000, 60));
  EXPECT_TRUE(cadence.due(kS + 40'000'000, 60));
  // The next time is counted from the missed due time, not from the late call: 33.3 ms plus 33.3
  // ms, not 40 ms plus 33.3 ms.
  EXPECT_EQ(cadence.next, kS + 66'666'666) << "stays on its grid";
  // More than four periods behind: restart at now instead of a burst of late frames.
  EXPECT_TRUE(cadence.due(kS + 500'000'000, 60));
  EXPECT_EQ(cadence.next, kS + 533'333'333);
  EXPECT_FALSE(cadence.due(kS + 510'000'000, 60));
}

TEST(SmoothFallback, EighteenSlowFramesSwitchToEverySecondRefresh) {
  SmoothFallback f;
  std::uint64_t now = kS;
  for (int i = 0; i < 17; ++i) ASSERT_FALSE(f.record(2 * k60, k60, now += 2 * k60));
  // Fast frames do not wipe out the slow ones before them: after 17 slow and 20 fast, one more
  // slow frame is the 38th in all, still inside the window of 60.
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(f.record(k60, k60, now += k60)) << "fast frames";
  EXPECT_TRUE(f.record(2 * k60, k60, now)) << "the 18th slow frame among the last 60";
  EXPECT_TRUE(f.active);
  EXPECT_EQ(f.retry_at, now + 10 * kS);
  EXPECT_FALSE(f.record(k60, k60, now + 9 * kS));
  // record() returns true when the active state flips, in either direction, which is why lifting
  // the fallback reports true as well.
  EXPECT_TRUE(f.record(k60, k60, now + 10 * kS)) << "lifted for a retry";
  EXPECT_FALSE(f.active);
  EXPECT_TRUE(f.retried);
  // A display that no longer has a period ends the fallback and forgets its back-off at once.
  now += 10 * kS;
  while (!f.active) f.record(3 * k60, k60, now += k60);
  EXPECT_EQ(f.back_off, 20 * kS) << "a relapse right after the retry";
  EXPECT_TRUE(f.record(0, 0, now)) << "a reset reports the state it left";
  EXPECT_FALSE(f.active);
  EXPECT_FALSE(f.retried);
  EXPECT_EQ(f.back_off, SmoothFallback::kFirstBackOff);
}

TEST(SmoothFallback, ARelapseRightAfterARetryDoublesTheWaitUpToEightySeconds) {
  SmoothFallback f;
  std::uint64_t now = kS;
  // Waits in seconds: each relapse doubles the one before, and the fifth stays at 80 instead of
  // going to 160.
  const std::uint64_t expected[] = {10, 20, 40, 80, 80};
  for (std::uint64_t wait : expected) {
    while (!f.active) f.record(3 * k60, k60, now += k60);
    EXPECT_EQ(f.back_off, wait * kS);
    now = f.retry_at;
    ASSERT_TRUE(f.record(k60, k60, now)) << "retry";
  }
  // A full clean window after a retry forgets the relapse.
  for (int i = 0; i < 60; ++i) f.record(k60, k60, now += k60);
  EXPECT_FALSE(f.retried);
  EXPECT_TRUE(f.record(0, 0, now) == false) << "a reset reports the state it left";
}

// The baseline in which smooth pacing follows the display; other tests change single fields of it
// to leave that mode.
PacingInputs smooth_enhanced() {
  PacingInputs in;
  in.pacing = kPacingSmooth;
  in.enhanced = true;
  in.display = {true, true, 60.0};
  return in;
}

TEST(Pacing, SmoothAtEnhancedLocksTheTargetToTheRefreshGrid) {
  Pacing p;
  const PacingInputs in = smooth_enhanced();
  EXPECT_EQ(p.target(in, kS), kS);
  EXPECT_EQ(p.display_period(), k60);
  // Next refresh: deadline + period, moved by a sixteenth of the error.
  EXPECT_EQ(p.target(in, kS + k60 + 1'600'000), kS + k60 + 100'000);
  // A drift beyond four periods resynchronises.
  EXPECT_EQ(p.target(in, 10 * kS), 10 * kS);
  // Presenting is allowed without a game step (the picture is interpolated).
  EXPECT_TRUE(p.decide(in, false, 10 * kS, 10 * kS + 5'000'000).present);
  EXPECT_TRUE(p.interpolates(in, 10 * kS, 10 * kS + 106'000'000));
  // The fraction runs from 0 with a whole 13.25 ms step still to go towards 1 at the deadline, so
  // half a step left gives 0.5.
  EXPECT_DOUBLE_EQ(Pacing::fraction(10 * kS, 10 * kS + 13'250'000), 0.0);
  EXPECT_DOUBLE_EQ(Pacing::fraction(10 * kS, 10 * kS + 6'625'000), 0.5);
}

TEST(Pacing, OtherLevelsSpeedsAndDisplaysPresentLikeExact) {
  struct Case {
    const char* what;
    PacingInputs in;
  };
  PacingInputs wsc = smooth_enhanced();
  wsc.enhanced = false;
  PacingInputs fast = smooth_enhanced();
  fast.speed = 2;
  PacingInputs no_vsync = smooth_enhanced();
  no_vsync.display.vsync = false;
  PacingInputs exact = smooth_enhanced();
  exact.pacing = kPacingExact;
  for (const Case& c : {Case{"WSC level", wsc}, Case{"battle speed", fast},
                        Case{"no vertical sync", no_vsync}, Case{"exact", exact}}) {
    // A new Pacing for each case, so no deadline carries over from the one before.
    Pacing p;
    EXPECT_EQ(p.target(c.in, kS), kS) << c.what;
    EXPECT_EQ(p.display_period(), 0u) << c.what;
    // Without a game step there is nothing new to show. The deadline is 40 ms away, yet the sleep
    // is capped at one step; the 2 ms wait below is under the cap and is returned whole.
    const PresentDecision idle = p.decide(c.in, false, kS, kS + 40'000'000);
    EXPECT_FALSE(idle.present) << c.what;
    EXPECT_EQ(idle.sleep_ns, kStepNs) << c.what << ": never more than one step";
    EXPECT_EQ(p.decide(c.in, false, kS, kS + 2'000'000).sleep_ns, 2'000'000u) << c.what;
    EXPECT_TRUE(p.decide(c.in, true, kS, kS).present) << c.what;
  }
  Pacing p;
  p.target(smooth_enhanced(), kS);
  p.target(no_vsync, kS + k60);
  EXPECT_TRUE(p.deadline_valid()) << "losing only the display keeps the deadline";
  p.target(wsc, kS + 2 * k60);
  EXPECT_FALSE(p.deadline_valid());
}

TEST(Pacing, FallenBackSmoothPresentsEverySecondRefresh) {
  Pacing p;
  PacingInputs in = smooth_enhanced();
  std::uint64_t now = kS;
  // presented() takes no refresh period, so target() has to run first to set the one that frames
  // are judged against.
  p.target(in, now);
  for (int i = 0; i < 18; ++i) {
    const auto change = p.presented(2 * k60, now += 2 * k60);
    ASSERT_EQ(change.has_value(), i == 17) << "slow frame " << i + 1;
    if (change) {
      EXPECT_STREQ(*change, "falling behind, presenting every second refresh");
    }
  }
  {
    const auto change = p.presented(0, now);
    EXPECT_FALSE(change.has_value()) << "fallen back: nothing changes before the retry";
  }
  EXPECT_EQ(p.target(in, now), now) << "every second refresh targets now";
  EXPECT_TRUE(p.every_second_refresh());
  EXPECT_TRUE(p.decide(in, true, now, now).present) << "first frame of the mode";
  // Only 10 ms after the last present, the two-refresh interval has over 23 ms to run, but the
  // game clock is due in 3 ms and the shorter wait wins.
  const PresentDecision early = p.decide(in, true, now + 10'000'000, now + 13'000'000);
  EXPECT_FALSE(early.present);
  EXPECT_EQ(early.sleep_ns, 3'000'000u) << "never past the game clock";
  EXPECT_TRUE(p.decide(in, true, now + 2 * k60, now + 2 * k60).present);
}

TEST(Pacing, LowSpecPresentsOnItsCadence) {
  Pacing p;
  PacingInputs in = smooth_enhanced();
  in.pacing = kPacingLowSpec;
  p.target(in, kS);
  EXPECT_TRUE(p.decide(in, false, kS, kS + kStepNs).present);
  // The cadence is next due 33.3 ms after the first present, 17.3 ms from here, while the game
  // clock is 14 ms away.
  const PresentDecision wait = p.decide(in, true, kS + 16'000'000, kS + 30'000'000);
  EXPECT_FALSE(wait.present);
  EXPECT_EQ(wait.sleep_ns, 14'000'000u) << "until the game clock, the earlier";
  // With the live check on, its 144 Hz replaces the display's 60: three refreshes make 20.8 ms,
  // where 60 Hz would give 33.3 ms.
  in.live_check = true;
  in.live_hz = 144;
  p.reset_cadence();
  EXPECT_TRUE(p.decide(in, true, 2 * kS, 2 * kS).present);
  EXPECT_EQ(p.cadence().period, 20'833'333u) << "the live check's display rate";
}

}  // namespace
}  // namespace tamrok::app
