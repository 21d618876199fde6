/*
 * Checks how a Fidelity turns settings, steps and cycles into graphics and music levels, and how
 * it blends from one level to the next. Each test passes its own times, so no real clock is
 * involved. A change sets the level at once and stamps changed_at, while the weights read later at
 * a given time show how far the blend has got. Levels 0, 1 and 2 index the weights as GB, WSC and
 * Enhanced.
 */
#include "app/shell/fidelity.h"

#include <gtest/gtest.h>

namespace tamrok {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr FidelityMode kGb = FidelityMode::kGb;
constexpr FidelityMode kWsc = FidelityMode::kWsc;
constexpr FidelityMode kEnhanced = FidelityMode::kEnhanced;
constexpr FidelityMode kFree = FidelityMode::kFree;

void expect_weights(const Fidelity::Weights& w, float gb, float wsc, float enhanced,
                    const char* what) {
  EXPECT_NEAR(w[0], gb, 1e-6) << what << ": GB weight";
  EXPECT_NEAR(w[1], wsc, 1e-6) << what << ": WSC weight";
  EXPECT_NEAR(w[2], enhanced, 1e-6) << what << ": Enhanced weight";
}

TEST(Fidelity, StartsSettledOnTheConfiguredLevels) {
  const Fidelity f(kGb, kFree);
  EXPECT_EQ(f.graphics_level, 0);
  EXPECT_EQ(f.music_level, 2);  // the free level starts at Enhanced
  // Time 0 equals the initial changed_at, so no time has elapsed, yet the weights must already be
  // fully settled.
  expect_weights(f.graphics_weights(0), 1, 0, 0, "graphics at start");
  expect_weights(f.music_weights(0), 0, 0, 1, "music at start");
  // A default Fidelity is the missing-setting case: WSC for both.
  const Fidelity d;
  EXPECT_EQ(d.graphics_level, 1);
  expect_weights(d.graphics_weights(123), 0, 1, 0, "default");
}

TEST(Fidelity, SettingChangesBlendOverHalfASecond) {
  Fidelity f(kWsc, kWsc);
  const std::uint64_t t0 = 10'000 * kMs;
  f.settings(kEnhanced, kWsc, t0);
  EXPECT_EQ(f.graphics_level, 2);
  EXPECT_EQ(f.changed_at, t0);
  expect_weights(f.graphics_weights(t0), 0, 1, 0, "at the change");
  // The blend is linear over 500 ms: 125 / 500 gives 0.25 to the new level and leaves 0.75 with
  // the old.
  expect_weights(f.graphics_weights(t0 + 125 * kMs), 0, 0.75f, 0.25f, "a quarter in");
  expect_weights(f.graphics_weights(t0 + 500 * kMs), 0, 0, 1, "at the end");
  expect_weights(f.graphics_weights(t0 + 9000 * kMs), 0, 0, 1, "long after");
  // The times are unsigned, so a plain subtraction would wrap to a huge elapsed time and show the
  // finished blend; the old mix is expected instead.
  expect_weights(f.graphics_weights(t0 - kMs), 0, 1, 0, "a clock before the change");
  // The same settings again start nothing.
  f.settings(kEnhanced, kWsc, t0 + 600 * kMs);
  EXPECT_EQ(f.changed_at, t0);
}

TEST(Fidelity, SecondStepContinuesFromTheHalfWayMix) {
  Fidelity f(kFree, kFree);  // both at Enhanced
  f.step(-1, 1000 * kMs);    // towards WSC
  f.step(-1, 1250 * kMs);    // half way there: towards GB
  EXPECT_EQ(f.graphics_level, 0);
  EXPECT_EQ(f.music_level, 0);
  expect_weights(f.graphics_weights(1250 * kMs), 0, 0.5f, 0.5f, "right after the second step");
  // The second blend starts from the mix at 1250 ms, not from a pure level: half of (0, 0.5, 0.5)
  // plus half of (1, 0, 0) gives (0.5, 0.25, 0.25).
  expect_weights(f.graphics_weights(1500 * kMs), 0.5f, 0.25f, 0.25f, "half way into it");
  expect_weights(f.music_weights(1750 * kMs), 1, 0, 0, "music at the end");
}

TEST(Fidelity, StepsAndCyclesMoveOnlyFreeLevels) {
  Fidelity f(kFree, kFree);
  // An unchanged level must leave changed_at at 0, or a blend would start with nothing to blend
  // to.
  f.step(+5, 100 * kMs);  // Mode Up at Enhanced: held there, no blend
  EXPECT_EQ(f.graphics_level, 2);
  EXPECT_EQ(f.changed_at, 0u);
  f.step(0, 200 * kMs);
  EXPECT_EQ(f.changed_at, 0u);

  Fidelity mixed(kWsc, kFree);
  // Unlike a step, which stops at the top level, a cycle wraps from 2 to 0.
  mixed.cycle(100 * kMs);  // music Enhanced -> GB; graphics fixed at WSC
  EXPECT_EQ(mixed.graphics_level, 1);
  EXPECT_EQ(mixed.music_level, 0);
  mixed.cycle(200 * kMs);
  EXPECT_EQ(mixed.music_level, 1);
  mixed.cycle(300 * kMs);
  EXPECT_EQ(mixed.music_level, 2);
  EXPECT_EQ(mixed.graphics_level, 1);

  Fidelity fixed(kGb, kEnhanced);
  fixed.step(-1, 100 * kMs);
  fixed.step(+1, 200 * kMs);
  fixed.cycle(300 * kMs);
  EXPECT_EQ(fixed.graphics_level, 0);
  EXPECT_EQ(fixed.music_level, 2);
  EXPECT_EQ(fixed.changed_at, 0u);
}

TEST(Fidelity, FreeLevelSurvivesAFixedSetting) {
  Fidelity f(kFree, kWsc);
  f.step(-1, 100 * kMs);
  f.step(-1, 200 * kMs);
  EXPECT_EQ(f.graphics_level, 0);
  // The fixed setting overrides the level in use but must not overwrite the free choice of 0.
  f.settings(kWsc, kWsc, 300 * kMs);
  EXPECT_EQ(f.graphics_level, 1);
  f.settings(kFree, kWsc, 400 * kMs);
  EXPECT_EQ(f.graphics_level, 0);  // the level chosen before, not Enhanced again
}

TEST(Fidelity, LevelNames) {
  EXPECT_STREQ(level_name(0), "GB");
  EXPECT_STREQ(level_name(1), "WSC");
  EXPECT_STREQ(level_name(2), "Enhanced");
}

}  // namespace
}  // namespace tamrok
