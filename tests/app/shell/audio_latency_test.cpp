// The music levels' cross-fade of the game step and the output delay the enhanced music asks.

#include "app/shell/audio_latency.h"

#include <gtest/gtest.h>

namespace tamrok::app {
namespace {

constexpr std::uint64_t kHalf = 250'000'000;  // half of the 0.5 s blend

TEST(AudioLatency, TheEnhancedLevelFadesInOverHalfASecondOnceTheSoundfontIsLoaded) {
  AudioLatency latency;
  AudioLatency::Result r = latency.frame(1, false, 0, false, 0);
  EXPECT_EQ(r.weights, (Fidelity::Weights{0, 1, 0}));
  r = latency.frame(2, false, 1000, true, 0);
  EXPECT_EQ(r.weights, (Fidelity::Weights{0, 1, 0})) << "not loaded: Enhanced counts as WSC";
  EXPECT_EQ(r.latency, 0) << "no delay without the renderer";
  r = latency.frame(2, true, 2000, true, 0);
  EXPECT_EQ(r.weights, (Fidelity::Weights{0, 1, 0})) << "the blend starts now";
  EXPECT_EQ(r.latency, 8);
  r = latency.frame(2, true, 2000 + kHalf, true, 0);
  EXPECT_FLOAT_EQ(r.weights[1], 0.5f);
  EXPECT_FLOAT_EQ(r.weights[2], 0.5f);
  r = latency.frame(2, true, 2000 + 4 * kHalf, true, 0);
  EXPECT_EQ(r.weights, (Fidelity::Weights{0, 0, 1}));
}

TEST(AudioLatency, TheDelayIsGivenUpOnlyAtANewSongWithNothingEnhancedHeard) {
  AudioLatency latency;
  EXPECT_EQ(latency.frame(3, true, 0, true, 5).latency, 8) << "the free level counts as Enhanced";
  EXPECT_EQ(latency.fidelity.music_level, 2);
  // Mode WSC chosen: the level fades to WSC, the delay stays until the next song.
  EXPECT_EQ(latency.frame(1, true, 10, false, 5).latency, 8);
  EXPECT_EQ(latency.frame(1, true, 10 + kHalf, false, 6).latency, 8)
      << "a new song while the Enhanced share is still heard";
  EXPECT_EQ(latency.frame(1, true, 10 + 4 * kHalf, false, 6).latency, 8) << "the same song";
  EXPECT_EQ(latency.frame(1, true, 10 + 4 * kHalf, false, 7).latency, 0);
  EXPECT_EQ(latency.frame(1, true, 10 + 4 * kHalf, true, 7).latency, 8);
  EXPECT_EQ(latency.frame(1, false, 10 + 4 * kHalf, true, 7).latency, 0)
      << "reported only while available";
}

}  // namespace
}  // namespace tamrok::app
