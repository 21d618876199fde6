// The Game Boy sound unit's output: sample counts, levels through the DAC, master volume and
// routing, the high-pass filter, gains, mutes, the fade, the two streams and their limits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "emu/gb/gb_apu.h"

namespace tamrok::test {
namespace {

using emu::GbApu;

constexpr std::int64_t kGbFrame = 70224;

// A unit at 24,000 Hz whose channels have their DACs on but are not sounding: each holds the
// DAC's +1 level, a constant the high-pass filter lets through at first and then removes.
GbApu holding_unit(std::uint8_t nr51) {
  GbApu apu;
  apu.set_sample_rate(24000);
  apu.write(0xFF24, 0x77);
  apu.write(0xFF25, nr51);
  apu.write(0xFF12, 0x08);
  apu.write(0xFF17, 0x08);
  apu.write(0xFF1A, 0x80);
  apu.write(0xFF21, 0x08);
  return apu;
}

TEST(GbApuMix, OneFrameYields401Or402SamplesAndNoneAreLost) {
  GbApu apu;
  ASSERT_TRUE(apu.set_sample_rate(24000));
  EXPECT_NEAR(apu.cycles_per_sample(), 174.7627, 1e-4);
  EXPECT_NEAR(apu.filter_factor(), 0.99268669, 1e-8);
  std::size_t total = 0;
  for (int frame = 0; frame < 300; ++frame) {
    apu.run(kGbFrame);
    const std::size_t samples = apu.take().size() / 2;
    EXPECT_TRUE(samples == 401 || samples == 402) << "frame " << frame << ": " << samples;
    total += samples;
  }
  EXPECT_EQ(total,
            static_cast<std::size_t>(std::floor(300.0 * kGbFrame / apu.cycles_per_sample())));
}

TEST(GbApuMix, FullScaleIsHalfTheSampleRangeAndTheFilterDecaysIt) {
  GbApu apu = holding_unit(0xFF);
  apu.run(kGbFrame);
  const std::vector<std::int16_t> samples = apu.take();
  ASSERT_GE(samples.size(), 4u);
  // Four channels at +1, master volume 8: 32 × 32767 / 64 = 16383.5, truncated.
  EXPECT_EQ(samples[0], 16383);
  EXPECT_EQ(samples[1], 16383);
  // The next sample has passed the capacitor once: 32 × factor.
  EXPECT_EQ(samples[2], static_cast<std::int16_t>(32 * apu.filter_factor() * 32767.0 / 64.0));
  // Sample k of a held level is the level × factor^k: a constant decays away.
  const std::size_t last = samples.size() / 2 - 1;
  const double decayed =
      32 * std::pow(apu.filter_factor(), static_cast<double>(last)) * 32767.0 / 64.0;
  EXPECT_NEAR(samples[2 * last], decayed, 2.0) << "sample " << last;
  EXPECT_LT(samples[2 * last], 1000);
}

struct LevelCase {
  const char* name;
  std::uint8_t nr50;
  std::uint8_t nr51;
  float gain0;
  bool mute0;
  std::int16_t left;
  std::int16_t right;
};

TEST(GbApuMix, FirstSampleFollowsRoutingVolumeGainAndMute) {
  // Channel 0 alone at +1; the first sample is the level before filtering, × 32767 / 64.
  const std::vector<LevelCase> cases = {
      {"both sides, volume 8", 0x77, 0x11, 1.0f, false, 4095, 4095},
      {"left only", 0x77, 0x10, 1.0f, false, 4095, 0},
      {"right only, volume 1", 0x70, 0x01, 1.0f, false, 0, 511},
      {"bits 7 and 3 of NR50 ignored", 0xFF, 0x11, 1.0f, false, 4095, 4095},
      {"gain one half", 0x77, 0x11, 0.5f, false, 2047, 2047},
      {"muted", 0x77, 0x11, 1.0f, true, 0, 0},
  };
  for (const LevelCase& c : cases) {
    GbApu apu;
    apu.set_sample_rate(24000);
    apu.channel_gain[0] = c.gain0;
    apu.channel_mute[0] = c.mute0;
    apu.write(0xFF24, c.nr50);
    apu.write(0xFF25, c.nr51);
    apu.write(0xFF12, 0x08);
    apu.run(200);
    const std::vector<std::int16_t> samples = apu.take();
    ASSERT_EQ(samples.size(), 2u) << c.name;
    EXPECT_EQ(samples[0], c.left) << c.name << ": left";
    EXPECT_EQ(samples[1], c.right) << c.name << ": right";
  }
}

TEST(GbApuMix, SoundingPulseSwingsBelowTheHoldLevel) {
  // Duty 2 at volume 15: digital 15 gives the DAC's -1, so the level swings between +1 and -1.
  GbApu apu;
  apu.set_sample_rate(24000);
  apu.write(0xFF24, 0x77);
  apu.write(0xFF25, 0x11);
  apu.write(0xFF11, 0x80);
  apu.write(0xFF12, 0xF0);
  apu.write(0xFF13, 0x00);
  apu.write(0xFF14, 0x84);  // frequency 0x400: 4096 cycles a duty step, many samples each
  apu.run(kGbFrame);
  const std::vector<std::int16_t> samples = apu.take();
  // Position 0 of duty 2 is high (digital 15): the first sample is -8 × 511.98.
  EXPECT_EQ(samples[0], -4095);
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_LT(*low, -3000);
  EXPECT_GT(*high, 3000);
}

TEST(GbApuMix, FadeHalvesTheMusicOverItsMiddleAndSparesEffects) {
  struct Case {
    bool split;
    std::int16_t main_left;
    std::int16_t effect_left;  // -1: no effect samples
  };
  // Channel 0 is music, channel 1 a sound effect; both hold +1 on the left at volume 8.
  const std::vector<Case> cases = {
      {false, 6143, -1},  // 8 × 0.5 + 8 × 1 = 12 on the main stream
      {true, 2047, 4095},
  };
  for (const Case& c : cases) {
    GbApu apu;
    apu.set_sample_rate(24000);
    apu.split_effects = c.split;
    apu.effect_mask = 0x02;
    apu.write(0xFF24, 0x77);
    apu.write(0xFF25, 0x30);
    apu.write(0xFF12, 0x08);
    apu.write(0xFF17, 0x08);
    apu.fade_from = 1.0f;
    apu.fade_to = 0.0f;
    apu.fade_cycles = kGbFrame;
    apu.fade_elapsed = 0.0;
    apu.mix_span(static_cast<double>(kGbFrame));  // the gain at the span's middle: 0.5
    EXPECT_DOUBLE_EQ(apu.fade_elapsed, static_cast<double>(kGbFrame));
    const std::vector<std::int16_t> main = apu.take();
    const std::vector<std::int16_t> effects = apu.take_effects();
    ASSERT_FALSE(main.empty());
    EXPECT_EQ(main[0], c.main_left) << "split " << c.split;
    if (c.effect_left < 0) {
      EXPECT_TRUE(effects.empty()) << "no effects stream without split_effects";
    } else {
      ASSERT_EQ(effects.size(), main.size());
      EXPECT_EQ(effects[0], c.effect_left);
    }
  }
}

TEST(GbApuMix, FadeEndsAtItsTargetGain) {
  GbApu apu = holding_unit(0x10);
  apu.fade_from = 1.0f;
  apu.fade_to = 0.0f;
  apu.fade_cycles = 1000.0;
  apu.run(2000);
  apu.take();
  apu.run(kGbFrame);
  for (std::int16_t s : apu.take()) ASSERT_LE(std::abs(s), 1) << "music faded to 0 stays silent";
}

TEST(GbApuMix, RunInChunksMatchesOneRun) {
  auto programmed = [] {
    GbApu apu;
    apu.set_sample_rate(24000);
    apu.write(0xFF24, 0x77);
    apu.write(0xFF25, 0xFF);
    apu.write(0xFF12, 0xF3);
    apu.write(0xFF14, 0x85);
    apu.write(0xFF1A, 0x80);
    apu.write(0xFF1C, 0x20);
    apu.write(0xFF1E, 0x86);
    apu.write(0xFF21, 0xA2);
    apu.write(0xFF22, 0x21);
    apu.write(0xFF23, 0x80);
    return apu;
  };
  GbApu whole = programmed();
  GbApu chunked = programmed();
  GbApu copy = chunked;  // a copy runs on identically
  whole.run(3 * kGbFrame);
  for (std::int64_t done = 0, chunk = 1; done < 3 * kGbFrame; chunk = chunk * 7 % 1013 + 1) {
    const std::int64_t n = std::min(chunk, 3 * kGbFrame - done);
    chunked.run(n);
    done += n;
  }
  copy.run(3 * kGbFrame);
  const std::vector<std::int16_t> a = whole.take();
  const std::vector<std::int16_t> b = chunked.take();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_NEAR(a[i], b[i], 1) << "sample value " << i;
  }
  EXPECT_EQ(copy.take(), a);
}

TEST(GbApuMix, SampleRateOfZeroOrLessIsRefused) {
  for (std::int32_t rate : {0, -1, -48000}) {
    GbApu apu;
    EXPECT_FALSE(apu.set_sample_rate(rate)) << rate;
    EXPECT_EQ(apu.sample_rate(), 48000);
    apu.run(1000);
    EXPECT_EQ(apu.take().size() / 2, 11u) << "1000 cycles at 48,000 Hz";
  }
}

TEST(GbApuMix, UntakenStreamsStopGrowingAtTheirCap) {
  GbApu apu;
  apu.split_effects = true;
  apu.run(std::int64_t{50'000'000});  // about 572,000 stereo samples at 48,000 Hz
  EXPECT_EQ(apu.pending_samples(), GbApu::kSampleCap);
  EXPECT_EQ(apu.take_effects().size(), GbApu::kSampleCap);
  EXPECT_EQ(apu.take().size(), GbApu::kSampleCap);
  EXPECT_EQ(apu.pending_samples(), 0u);
}

TEST(GbApuMix, UnpoweredUnitIsSilent) {
  GbApu apu = holding_unit(0xFF);
  apu.write(0xFF26, 0x00);
  apu.run(kGbFrame);
  for (std::int16_t s : apu.take()) ASSERT_EQ(s, 0);
}

}  // namespace
}  // namespace tamrok::test
