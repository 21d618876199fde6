// The soundfont renderer on Debian's FluidSynth with a sine soundfont the test writes: pitch,
// pitch following, levels, a note's end and the reverb's tail. Skipped where the library is
// absent. Also the renderer without a soundfont, which needs no library.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/music/enhanced_renderer.h"
#include "app/music/enhanced_renderer_impl.h"
#include "sf2_writer.h"
#include "temp_file.h"

namespace tamrok::test {
namespace {

using app::EnhancedFrame;
using app::EnhancedRenderer;

constexpr std::size_t kPairs = 318;
constexpr double kRate = 24000.0;

class RendererOnFluidSynth : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!app::fluid_api().loaded) GTEST_SKIP() << "libfluidsynth3 is not installed";
    soundfont = unique_temp_file("tamrok-sine", ".sf2");
    // Every program the songs below use plays the sine.
    ASSERT_TRUE(write_sine_soundfont(soundfont, {0, 6, 32, 45, 56, 68, 71, 73, 74, 79}));
    pool = std::make_shared<app::SynthPool>(soundfont, 2);
    ASSERT_TRUE(pool->available());
  }
  void TearDown() override {
    pool.reset();
    if (!soundfont.empty()) std::filesystem::remove(soundfont);
  }

  // `count` frames of song `song` in which slot `o` holds instrument `instrument` at
  // `note_frequency`, sounding `frequency`, at channel volume `volume`; rendered in order.
  std::vector<EnhancedFrame> hold(int song, int o, int instrument, std::uint16_t note_frequency,
                                  std::uint16_t frequency, std::uint8_t volume, int count) {
    std::vector<EnhancedFrame> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      EnhancedFrame& f = frames[static_cast<std::size_t>(i)];
      f.frame_index = static_cast<std::uint64_t>(i);
      f.song = song;
      f.song_serial = 1;
      f.music_gain = 1.0f;
      f.samples.assign(2 * kPairs, 0);
      auto& s = f.slots[static_cast<std::size_t>(o)];
      s.kind = i == 0 ? 'N' : '-';
      s.step = 1;
      s.channel = static_cast<std::uint8_t>(o % 4);
      s.instrument = static_cast<std::uint8_t>(instrument);
      s.note_frequency = note_frequency;
      s.frequency = frequency;
      s.volume = volume;
      s.length = 200;
    }
    return frames;
  }
  static void render(EnhancedRenderer& r, std::vector<EnhancedFrame>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      r.mix(frames[i], std::span<const EnhancedFrame>(frames).subspan(i + 1));
    }
  }
  // The left channel of frames [first, end).
  static std::vector<double> left(const std::vector<EnhancedFrame>& frames, std::size_t first,
                                  std::size_t end) {
    std::vector<double> out;
    for (std::size_t i = first; i < end; ++i) {
      for (std::size_t x = 0; x < kPairs; ++x) out.push_back(frames[i].samples[2 * x]);
    }
    return out;
  }
  // Frequency from the rising zero crossings, placed between samples.
  static double pitch(const std::vector<double>& v) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
      if (v[i - 1] < 0.0 && v[i] >= 0.0) {
        const double at = static_cast<double>(i - 1) + -v[i - 1] / (v[i] - v[i - 1]);
        if (first < 0.0) first = at;
        last = at;
        ++crossings;
      }
    }
    return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0.0;
  }
  static double rms(const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x * x;
    return std::sqrt(sum / static_cast<double>(v.size()));
  }
  static double key_hz(std::uint16_t f) {
    const double key = std::nearbyint(69.0 + 12.0 * std::log2(96000.0 / (2048.0 - f) / 440.0));
    return 440.0 * std::pow(2.0, (key - 69.0) / 12.0);
  }

  std::string soundfont;
  std::shared_ptr<app::SynthPool> pool;
};

TEST_F(RendererOnFluidSynth, NotesSoundAtTheirKeyAndFollowingVoicesBendToTheHandheldsTone) {
  constexpr std::uint16_t kF = 1750;  // 322.1 Hz on the handheld; key 64 is 329.6 Hz
  const double handheld = 96000.0 / (2048.0 - kF);
  {
    EnhancedRenderer r(pool, false);
    auto frames = hold(138, 6, 5, kF, kF, 0xFF, 20);  // voice 2: does not follow
    render(r, frames);
    EXPECT_NEAR(pitch(left(frames, 5, 20)), key_hz(kF), key_hz(kF) * 0.01);
  }
  {
    EnhancedRenderer r(pool, false);
    auto frames = hold(138, 4, 7, kF, kF, 0xFF, 20);  // voice 0 follows the channel
    render(r, frames);
    EXPECT_NEAR(pitch(left(frames, 5, 20)), handheld, handheld * 0.01);
  }
}

TEST_F(RendererOnFluidSynth, VelocityAndChannelVolumeSetTheLevel) {
  auto level = [&](int o, int instrument, std::uint8_t volume) {
    EnhancedRenderer r(pool, false);
    auto frames = hold(138, o, instrument, 1830, 1830, volume, 12);
    render(r, frames);
    return rms(left(frames, 4, 12));
  };
  const double loud = level(4, 7, 0xFF);  // voice 0: controller 7 = 110
  EXPECT_GT(loud, 100.0);
  EXPECT_LT(level(4, 7, 0x22), loud * 0.8) << "velocity 46 against 127";
  EXPECT_LT(level(7, 5, 0xFF), loud * 0.8) << "voice 3: controller 7 = 78";
}

TEST_F(RendererOnFluidSynth, ARestWithoutReleaseTicksIsSilentAtOnceButForTheDecayingTail) {
  EnhancedRenderer r(pool, false);
  auto frames = hold(148, 4, 5, 1830, 1830, 0xFF, 60);  // voice 0: release_ticks 0
  for (std::size_t i = 10; i < frames.size(); ++i) {
    auto& s = frames[i].slots[4];
    s.kind = i == 10 ? 'R' : '-';
    s.operand = 1;
  }
  // The rest is in frame 10; 50 ms later (four frames) the synthesizer has no voice left.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    r.mix(frames[i], std::span<const EnhancedFrame>(frames).subspan(i + 1));
    if (i == 9) EXPECT_TRUE(r.impl().sounding());
    if (i == 14) EXPECT_FALSE(r.impl().sounding());
  }
  EXPECT_GT(rms(left(frames, 5, 10)), 100.0);
  const double tail = rms(left(frames, 14, 20));
  EXPECT_GT(tail, 0.0) << "the reverb still rings";
  EXPECT_LT(rms(left(frames, 50, 60)), tail * 0.5) << "and decays";
}

TEST(RendererWithoutSoundfont, PrintsOnceAndLeavesTheBlocksAlone) {
  testing::internal::CaptureStderr();
  EnhancedRenderer r(std::string("/nonexistent/tamrok/none.sf2"));
  EnhancedFrame f;
  f.song = 138;
  f.music_gain = 1.0f;
  f.samples.assign(2 * kPairs, 123);
  r.mix(f, {});
  r.mix(f, {});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(r.available());
  EXPECT_EQ(f.samples, std::vector<std::int16_t>(2 * kPairs, 123));
  const std::string line = "tamrok: Enhanced music uses WSC (";
  ASSERT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(err.find(line), err.rfind(line)) << "printed once";
}

}  // namespace
}  // namespace tamrok::test
