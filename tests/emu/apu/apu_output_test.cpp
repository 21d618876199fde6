// The output side: sample timing, DC blocking, gains, the effects stream, the buffers and the
// snapshot state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "apu_test_rig.h"

namespace tamrok::test {
namespace {

using emu::Apu;

// Sets up channels through port writes on a fresh rig, runs the unit for a counted number of
// cycles and checks the sample buffers, filter memory or state against hand-worked values. Two
// helpers supply the signals: a constant one, whose samples can be worked out exactly, and a busy
// one for comparing streams, buffers and replays. Gains and masks are set before the run they
// affect, and samples are read before a take empties the buffers. A frame here is 40,704 cycles,
// 318 whole samples of 128 cycles, so it leaves no partial sample behind.
constexpr int kFrameCycles = 40704;

// Channel c plays a constant nibble at full volume on both sides; all four on when `control`
// says so.
void constant_channels(ApuRig& rig, int control, const int (&nibbles)[4]) {
  for (int c = 0; c < 4; ++c) {
    // With the same nibble all through the table, the output doesn't depend on the channel's
    // period or wave position. Nibble 15 at volume 15 adds 225 to each side.
    rig.fill_wave(c, nibbles[c]);
    rig.out(0x88 + c, 0xFF);
  }
  rig.out(0x90, control);
}

// Four channels with different waves, periods and panning: a busy signal for the stream tests.
void busy_channels(ApuRig& rig) {
  // The factor 73 is odd, so all 64 bytes differ and the four 16-byte wave tables hold different
  // shapes.
  for (int i = 0; i < 64; ++i) rig.ram[i] = static_cast<std::uint8_t>(i * 73 + 5);
  const int frequencies[] = {0x7D0, 0x790, 0x760, 0x7F0};
  // The high nibble is the left volume and the low one the right: 0xF3 leans left, 0x3F leans
  // right and 0x88 is centred.
  const int volumes[] = {0xF3, 0x3F, 0x88, 0x5A};
  for (int c = 0; c < 4; ++c) {
    rig.set_frequency(c, frequencies[c]);
    rig.out(0x88 + c, volumes[c]);
  }
  rig.out(0x8E, 0x10);
  // Bits 0-3 switch the four channels on; bit 7 makes channel 4 play noise instead of its wave.
  rig.out(0x90, 0x8F);
}

TEST(ApuOutput, OneStereoSampleEvery128Cycles) {
  struct Case {
    int chunk;
    int cycles;
    // Counts buffer entries, two for each stereo sample.
    std::size_t values;
  };
  const Case cases[] = {
      {kFrameCycles, kFrameCycles, 2 * 318},  // a frame holds exactly 318 samples
      {7, kFrameCycles, 2 * 318},
      {127, 127, 0},
      {128, 128, 2},
      {1000, 4376, 2 * 34},  // the short first frame after reset
      {300, 300 * 50, 2 * 117},
  };
  for (const Case& c : cases) {
    ApuRig rig;
    busy_channels(rig);
    for (int done = 0; done < c.cycles; done += c.chunk) {
      // The last run is cut to what remains: runs of 1,000 over 4,376 cycles end with one of 376,
      // so the total is exact.
      rig.apu.run(std::min(c.chunk, c.cycles - done));
    }
    EXPECT_EQ(rig.apu.main_samples.size(), c.values)
        << c.cycles << " cycles in runs of " << c.chunk;
    // Cycles short of a whole sample carry over to the next run: 4,376 is 34 × 128 + 24, which
    // leaves 24.
    EXPECT_EQ(rig.apu.sample_cycles, c.cycles % 128);
  }
}

TEST(ApuOutput, ZeroAndNegativeRunsDoNothing) {
  ApuRig rig;
  busy_channels(rig);
  // Stops inside a sample, with 104 cycles counted towards the eighth, so a negative run that
  // moved the count back would show in the state.
  rig.apu.run(1000);
  const Apu::State before = rig.apu.state();
  rig.apu.run(0);
  rig.apu.run(-5);
  rig.apu.run(-1000000);
  EXPECT_EQ(rig.apu.state(), before);
}

TEST(ApuOutput, ConstantInputDecaysFromThirtyTwoTimesTheSum) {
  ApuRig rig;
  constant_channels(rig, 0x0F, {15, 15, 15, 1});
  // Replaces the volume written by the helper. Channel 4's nibble is 1, so it adds 3 on the left
  // and 1 on the right, and swapped sides would show.
  rig.out(0x8B, 0x31);  // channel 4: left ×3, right ×1
  rig.apu.run(kFrameCycles);
  const auto& v = rig.apu.main_samples;
  ASSERT_EQ(v.size(), 636u);
  EXPECT_EQ(ApuRig::left(v, 0), 32 * (3 * 225 + 3));
  EXPECT_EQ(ApuRig::right(v, 0), 32 * (3 * 225 + 1));
  // y(n) = 0.999 y(n - 1) once the input stays put.
  double left = 32.0 * (3 * 225 + 3);
  for (std::size_t n = 1; n < 318; ++n) {
    left *= 0.999;
    // The filter must keep its fractional value between samples. Feeding the truncated output back
    // would drift away from this product, which is truncated only for the comparison.
    ASSERT_EQ(ApuRig::left(v, n), static_cast<int>(left)) << "sample " << n;
  }
  // After 317 steps 0.999^317 is about 0.73, just under three quarters of the first sample.
  EXPECT_LT(ApuRig::left(v, 317), ApuRig::left(v, 0) * 3 / 4);
  EXPECT_GT(ApuRig::left(v, 317), 0);
}

TEST(ApuOutput, OutputsClampAndTruncateTowardZero) {
  ApuRig rig;
  constant_channels(rig, 0x01, {15, 0, 0, 0});
  // Channel 1 alone gives 32 × 225 × 8 = 57,600, well beyond 16 bits.
  rig.apu.set_gains({8.0f, 1.0f, 1.0f, 1.0f});
  rig.apu.run(128);
  EXPECT_EQ(ApuRig::left(rig.apu.main_samples, 0), 32767);  // 57,600 before the clamp
  rig.apu.run(128 * 12000);  // settle: 57,600 × 0.999^12,000 is about 0.35
  EXPECT_EQ(rig.apu.main_samples.back(), 0);
  rig.out(0x90, 0x00);
  // Empties the buffer so that sample 0 below is the first one after the channel goes off.
  rig.apu.take();
  rig.apu.run(128);
  EXPECT_EQ(ApuRig::left(rig.apu.main_samples, 0), -32768);  // the step down, about -57,600

  ApuRig fractions;
  // The first two values are the last left and right outputs, the other two the last inputs. Both
  // signs are needed: rounding down would also give 999 on the right, but -1000 on the left.
  fractions.apu.main_filter = {-1000.9, 1000.9, 0.0, 0.0};
  fractions.apu.mix();  // silence: y = 0.999 × y', ±999.8991
  EXPECT_EQ(ApuRig::left(fractions.apu.main_samples, 0), -999);
  EXPECT_EQ(ApuRig::right(fractions.apu.main_samples, 0), 999);
}

TEST(ApuOutput, GainsScaleTheirOwnChannel) {
  struct Case {
    int channel;
    float gain;
    int first;  // first sample, either side
  };
  const Case cases[] = {
      {0, 1.0f, 7200},  {0, 0.5f, 3600},  {1, 0.0f, 0},
      {2, 2.0f, 14400}, {3, 0.25f, 1800}, {3, 1.5f, 10800},
  };
  for (const Case& c : cases) {
    ApuRig rig;
    int nibbles[4] = {};
    nibbles[c.channel] = 15;
    constant_channels(rig, 1 << c.channel, nibbles);
    rig.apu.set_gains({0.1f, 0.2f, 0.3f, 0.4f});  // the other gains must not matter
    // Must follow set_gains, which would overwrite it. The expected value is 7,200 times the gain,
    // and these gains are exact in binary, so nothing is lost to truncation.
    rig.apu.set_gain(c.channel, c.gain);
    rig.apu.run(128);
    EXPECT_EQ(ApuRig::left(rig.apu.main_samples, 0), c.first)
        << "channel " << c.channel + 1 << " with gain " << c.gain;
    EXPECT_EQ(ApuRig::right(rig.apu.main_samples, 0), c.first);
    EXPECT_EQ(rig.apu.out_left, 225) << "the sums the game reads are taken before the gains";
  }
}

// --- The effects stream ---

TEST(ApuEffects, NoMaskNoEffectsStream) {
  ApuRig rig;
  busy_channels(rig);
  rig.apu.run(kFrameCycles);
  EXPECT_EQ(rig.apu.main_samples.size(), 636u);
  EXPECT_TRUE(rig.apu.effect_samples.empty());
  EXPECT_TRUE(rig.apu.take_effects().empty());
}

TEST(ApuEffects, MaskSplitsTheChannelsBetweenTheStreams) {
  struct Case {
    std::uint8_t mask;
    const char* what;
  };
  const Case cases[] = {{0x0F, "all four"},
                        {0x01, "channel 1"},
                        {0x0A, "channels 2 and 4"},
                        {0xF0, "bits 4-7 only"},
                        {0xF4, "channel 3 and bits 4-7"}};
  for (const Case& c : cases) {
    ApuRig whole;  // the same channels without a mask
    busy_channels(whole);
    whole.apu.set_gains({0.9f, 1.0f, 0.7f, 1.2f});
    whole.apu.run(2 * kFrameCycles);

    ApuRig split;
    busy_channels(split);
    split.apu.set_gains(whole.apu.gains());
    int calls = 0;
    // The provider counts its own calls, so asking once per run or once per channel would fail the
    // check below.
    split.apu.set_effects_mask([&] {
      ++calls;
      return c.mask;
    });
    split.apu.run(2 * kFrameCycles);
    EXPECT_EQ(calls, 2 * 318) << "the mask is asked once per sample";

    // A split of each channel's mix into the streams done by hand, each stream filtered on its
    // own, matches within the truncation of the two outputs.
    const auto& main = split.apu.main_samples;
    const auto& effects = split.apu.effect_samples;
    ASSERT_EQ(main.size(), whole.apu.main_samples.size());
    ASSERT_EQ(effects.size(), main.size());
    int max_main = 0;
    int max_effects = 0;
    for (std::size_t i = 0; i < main.size(); ++i) {
      // The filter is linear, so the two streams add up to the unsplit one before truncation.
      // Cutting each separately can cost one: 10.6 + 5.7 gives 16 whole but 10 + 5 = 15 split.
      ASSERT_LE(std::abs(main[i] + effects[i] - whole.apu.main_samples[i]), 1)
          << c.what << ": value " << i << " main " << main[i] << " + effects " << effects[i]
          << " != unsplit " << whole.apu.main_samples[i];
      max_main = std::max(max_main, std::abs(int{main[i]}));
      max_effects = std::max(max_effects, std::abs(int{effects[i]}));
    }
    // Only bits 0-3 choose channels. Mask 0xF0 therefore selects none, yet still yields an effects
    // stream of full length, all zeros.
    const int channels = c.mask & 0x0F;
    if (channels == 0x0F) {
      EXPECT_EQ(max_main, 0) << c.what << ": the main stream should be silent";
      // Equality is exact here because a single filter carries all the channels, just as in the
      // unsplit unit.
      EXPECT_EQ(effects, whole.apu.main_samples) << c.what;
    } else if (channels == 0) {
      EXPECT_EQ(max_effects, 0) << c.what << ": the effects stream should be silent";
      EXPECT_EQ(main, whole.apu.main_samples) << c.what;
    } else {
      // Both streams must carry real signal; otherwise the sum check would also pass with
      // everything left in one of them.
      EXPECT_GT(max_main, 1000) << c.what;
      EXPECT_GT(max_effects, 1000) << c.what;
    }
  }
}

TEST(ApuEffects, PannedChannelsLandOnTheirSide) {
  // Channel 1 only on the left, channel 3 only on the right; channel 3 goes to the effects.
  ApuRig rig;
  constant_channels(rig, 0x05, {15, 0, 4, 0});
  // These come after the helper, which sets every volume to 0xFF. Channel 1 then gives 15 × 15 =
  // 225 on the left, and channel 3 gives 4 × 15 = 60 on the right.
  rig.out(0x88, 0xF0);
  rig.out(0x8A, 0x0F);
  rig.apu.set_effects_mask([] { return std::uint8_t{0x04}; });
  rig.apu.run(256);
  const auto& main = rig.apu.main_samples;
  const auto& effects = rig.apu.effect_samples;
  EXPECT_EQ(ApuRig::left(main, 0), 32 * 225);
  EXPECT_EQ(ApuRig::right(main, 0), 0);
  EXPECT_EQ(ApuRig::left(effects, 0), 0);
  EXPECT_EQ(ApuRig::right(effects, 0), 32 * 60);
  EXPECT_EQ(ApuRig::right(effects, 1), static_cast<int>(32 * 60 * 0.999));
  EXPECT_EQ(rig.apu.out_right, 60) << "the game still reads the whole sum";
}

// --- Buffers ---

TEST(ApuBuffers, MainBufferStopsAtItsCapForBothStreams) {
  ApuRig capped;
  ApuRig free_running;
  for (ApuRig* rig : {&capped, &free_running}) {
    busy_channels(*rig);
    rig->apu.set_effects_mask([] { return std::uint8_t{0x03}; });
  }
  // Leaves room for a single stereo sample, so the first of the five is stored and the other four
  // are dropped.
  capped.apu.main_samples.assign(Apu::kBufferCap - 2, 0);
  capped.apu.run(128 * 5);
  free_running.apu.run(128 * 5);
  EXPECT_EQ(capped.apu.main_samples.size(), Apu::kBufferCap);
  EXPECT_EQ(capped.apu.effect_samples.size(), 2u) << "effects must stop with the main stream";
  // Both units ran the same 640 cycles, so equal filter memory shows that dropped samples were
  // still mixed and filtered. Otherwise the sound would jump once the buffer is taken.
  EXPECT_EQ(capped.apu.main_filter, free_running.apu.main_filter)
      << "the filters move on while the buffer is full";
  EXPECT_EQ(capped.apu.effects_filter, free_running.apu.effects_filter);

  EXPECT_EQ(capped.apu.take().size(), Apu::kBufferCap);
  capped.apu.run(128 * 2);
  EXPECT_EQ(capped.apu.main_samples.size(), 4u) << "a take lets the stream flow again";
}

TEST(ApuBuffers, TakeMovesTheSamplesOut) {
  ApuRig rig;
  busy_channels(rig);
  rig.apu.set_effects_mask([] { return std::uint8_t{0x08}; });
  rig.apu.run(kFrameCycles);
  // Copied first, because a take leaves the unit's own buffers empty.
  const std::vector<std::int16_t> expected_main = rig.apu.main_samples;
  const std::vector<std::int16_t> expected_effects = rig.apu.effect_samples;
  EXPECT_EQ(rig.apu.take(), expected_main);
  EXPECT_EQ(rig.apu.take_effects(), expected_effects);
  EXPECT_TRUE(rig.apu.main_samples.empty());
  EXPECT_TRUE(rig.apu.effect_samples.empty());
  EXPECT_TRUE(rig.apu.take().empty()) << "a second take has nothing new";
}

TEST(ApuBuffers, AFrameNeverGrowsTheBuffer) {
  ApuRig rig;
  busy_channels(rig);
  rig.apu.set_effects_mask([] { return std::uint8_t{0x08}; });
  for (int frame = 0; frame < 4; ++frame) {
    rig.apu.run(128);  // the first sample of the frame sets up the buffer
    // The addresses are read anew each frame, since the take at the end of the previous one handed
    // the buffers away. They must then hold through the remaining 317 samples.
    const std::int16_t* main_data = rig.apu.main_samples.data();
    const std::int16_t* effects_data = rig.apu.effect_samples.data();
    rig.apu.run(kFrameCycles - 128);
    EXPECT_EQ(rig.apu.main_samples.data(), main_data) << "frame " << frame << " reallocated";
    EXPECT_EQ(rig.apu.effect_samples.data(), effects_data) << "frame " << frame;
    EXPECT_EQ(rig.apu.take().size(), 636u);
    EXPECT_EQ(rig.apu.take_effects().size(), 636u);
  }
}

TEST(ApuBuffers, TakingIntoTheSameVectorsRecyclesTwoBuffers) {
  ApuRig rig;
  busy_channels(rig);
  rig.apu.set_effects_mask([] { return std::uint8_t{0x01}; });
  std::vector<std::int16_t> main;
  std::vector<std::int16_t> effects;
  std::set<const std::int16_t*> buffers;
  for (int frame = 0; frame < 8; ++frame) {
    rig.apu.run(kFrameCycles);
    // The caller's vector starts out empty, so the first two frames may still allocate. From the
    // third on, the address is noted before the take swaps the buffers.
    if (frame >= 2) buffers.insert(rig.apu.main_samples.data());
    const std::vector<std::int16_t> expected = rig.apu.main_samples;
    rig.apu.take(main);
    rig.apu.take_effects(effects);
    EXPECT_EQ(main, expected) << "frame " << frame;
    EXPECT_EQ(effects.size(), 636u) << "frame " << frame;
    EXPECT_TRUE(rig.apu.main_samples.empty());
  }
  EXPECT_EQ(buffers.size(), 2u) << "the unit and the caller should swap the same two buffers";
}

// --- Reset and snapshots ---

TEST(ApuState, ResetClearsTheUnitButNotItsSettings) {
  ApuRig rig;
  busy_channels(rig);
  rig.apu.set_gains({0.5f, 0.25f, 2.0f, 0.0f});
  rig.apu.set_effects_mask([] { return std::uint8_t{0x02}; });
  // The extra 77 cycles leave a partial sample pending, so the reset has a nonzero cycle count to
  // clear as well.
  rig.apu.run(3 * kFrameCycles + 77);
  const std::size_t capacity = rig.apu.main_samples.capacity();
  rig.apu.reset();
  EXPECT_EQ(rig.apu.state(), Apu::State{});
  EXPECT_TRUE(rig.apu.main_samples.empty());
  EXPECT_TRUE(rig.apu.effect_samples.empty());
  // The buffers are emptied but keep their memory.
  EXPECT_EQ(rig.apu.main_samples.capacity(), capacity);
  EXPECT_EQ(rig.apu.gains()[2], 2.0f);
  EXPECT_TRUE(rig.apu.effects_mask());
  EXPECT_EQ(rig.ports[0x90], 0x8F) << "the ports belong to the machine";
}

TEST(ApuState, RestoreRewindsAndDropsLaterSamples) {
  ApuRig rig;
  busy_channels(rig);
  rig.out(0x8C, 0x02);
  rig.out(0x90, 0xCF);  // with the sweep, which writes ports the snapshot does not hold
  rig.apu.set_effects_mask([] { return std::uint8_t{0x04}; });
  rig.apu.run(10000);
  const Apu::State snapshot = rig.apu.state();
  // The sweep changes channel 3's frequency ports as it runs, so they are saved beside the state.
  // Without them the second pass would start from a later frequency.
  const auto ports = rig.ports;
  // The state records buffer lengths, here 2 × 78 = 156 values; restoring it cuts longer buffers
  // back to that.
  EXPECT_EQ(snapshot.main_length, 2u * (10000 / 128));
  EXPECT_EQ(snapshot.effect_length, snapshot.main_length);

  rig.apu.run(30000);
  const std::vector<std::int16_t> first_pass = rig.apu.main_samples;
  rig.apu.set_state(snapshot);
  rig.ports = ports;
  EXPECT_EQ(rig.apu.state(), snapshot);
  EXPECT_EQ(rig.apu.main_samples.size(), snapshot.main_length) << "later samples kept";
  rig.apu.run(30000);
  EXPECT_EQ(rig.apu.main_samples, first_pass) << "the rewound unit played something else";

  // Buffers taken after the snapshot are shorter than its lengths and stay as they are.
  rig.apu.take();
  rig.apu.take_effects();
  // The 40,000 cycles run so far left 64 pending, so 500 more make 564: four samples, or 8 values.
  // That is below the recorded 156, so the restore must neither cut nor pad.
  rig.apu.run(500);
  rig.apu.set_state(snapshot);
  EXPECT_EQ(rig.apu.main_samples.size(), 8u);
  EXPECT_EQ(rig.apu.effect_samples.size(), 8u);
}

}  // namespace
}  // namespace tamrok::test
