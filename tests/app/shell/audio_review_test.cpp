// The audio review on the translated sound driver with the live synthesizer and the tests' sine
// soundfont: the standard captures and the files they refuse to overwrite, a custom capture's
// length and cross-fade, each music source sounding on its own, the WAV header, and the failures
// that write nothing.

#include "app/shell/audio_review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/music/driver/enhanced_observer.h"
#include "app/music/fluid_api.h"
#include "app/music/gb/gb_music.h"
#include "app/music/sf2_writer.h"
#include "app/music/temp_file.h"
#include "app/shell/capture_levels.h"
#include "emu/gb/gb_driver_program.h"
#include "game/routines/story/sound_fixture.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

namespace fs = std::filesystem;
using test::sound::SoundImage;

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// The left channel of frames [first, first + count) of a WAV's samples.
std::vector<double> left(const std::vector<std::uint8_t>& wav, int first, int count) {
  std::vector<double> out;
  const std::size_t from = 44 + static_cast<std::size_t>(first) * 636 * 2;
  const std::size_t to = from + static_cast<std::size_t>(count) * 636 * 2;
  for (std::size_t i = from; i + 3 < to && i + 3 < wav.size(); i += 4) {
    out.push_back(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8));
  }
  return out;
}
// The frequency of a steady tone, from its rising zero crossings.
double frequency(const std::vector<double>& x) {
  int first = -1;
  int last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : 24000.0 * (crossings - 1) / (last - first);
}
// The amplitude of the `hz` component of `x`.
double amplitude_at(const std::vector<double>& x, double hz) {
  const double w = 2.0 * M_PI * hz / 24000.0;
  double re = 0;
  double im = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    re += x[i] * std::cos(w * static_cast<double>(i));
    im += x[i] * std::sin(w * static_cast<double>(i));
  }
  return x.empty() ? 0.0 : 2.0 * std::hypot(re, im) / static_cast<double>(x.size());
}

using test::rms;
using test::rms_difference;

class AudioReview : public test::sound::SoundFixture {
 protected:
  void SetUp() override {
    if (!fluid_api().loaded) GTEST_SKIP() << "libfluidsynth3 is not installed";
    soundfont = test::unique_temp_file("review", ".sf2");
    ASSERT_TRUE(test::write_sine_soundfont(soundfont, {0, 6, 32, 45, 56, 68, 71, 73, 74, 79}));
    dir = test::unique_temp_file("review", "");
    fs::remove_all(dir);
    build(1, false);
  }
  // Song 138: a loud square on channel 0 (record 4) that lasts the capture, in waveform `wave`,
  // which the arrangement's voices answer as their driver instrument (slot 4 answers 7 alone).
  // With `game_boy` the cartridge holds the Game Boy test driver, whose song 1 (pulses 1 and 2)
  // answers handheld song 138. `channel`: the sound unit's channel the square plays on.
  void build(std::uint8_t wave, bool game_boy, std::uint8_t channel = 0) {
    SoundImage s;
    for (int i = 0; i < 16; ++i) {
      s.image().put(0x3D0000 + 0xF0 + 16 * wave + i,
                    {static_cast<std::uint8_t>(i < 8 ? 0xFF : 0x00)});
    }
    s.track(0, 4, channel, 0x1000, {0x00, wave, 0x0F, 0x00},
            {0x40, 0xFF, 0x40, 0xFF, 0x40, 0xFF, 0x40, 0xFF, 0x40, 0xFF, 0x40, 0xFF, 0x40, 0xFF,
             0xFF, 0x00})
        .music(138, 0, 1);
    if (game_boy) {
      s.image().put(GbMusic::kProgramOffset, test::checksummed_driver_program());
    }
    start(s);
    observer.attach(rig_->session());
    if (game_boy) {
      ASSERT_TRUE(gb.load(rig_->wsc().rom));
      gb.attach(rig_->session());
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::remove(soundfont, ignored);
  }
  int review(const std::optional<AudioReviewOptions>& options, const std::string& font) {
    return audio_review(rig_->wsc(), gb, observer, font, dir, options);
  }

  std::string soundfont;
  std::string dir;
  GbMusic gb;
  EnhancedObserver observer;
};

TEST_F(AudioReview, StandardCapturesHold1518FramesAndAreNeverOverwritten) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(review(std::nullopt, soundfont), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("synth: "), std::string::npos) << out;
  EXPECT_NE(out.find("song138-wsc-to-enhanced.wav: 1510 frames, 965448 samples"), std::string::npos)
      << out;
  for (const char* name : {"song138-wsc-to-enhanced.wav", "song138-enhanced-to-wsc.wav"}) {
    const std::vector<std::uint8_t> wav = read_file(fs::path(dir) / name);
    ASSERT_EQ(wav.size(), 44u + 1518u * 636 * 2) << name;
    EXPECT_EQ(u32(wav, 40), 1518u * 636 * 2) << name;
  }
  EXPECT_FALSE(fs::exists(fs::path(dir) / "song138-wsc-to-enhanced.wav.part"));

  // Again into the same folder: refused before anything is touched.
  const auto written = fs::last_write_time(fs::path(dir) / "song138-enhanced-to-wsc.wav");
  testing::internal::CaptureStderr();
  EXPECT_EQ(review(std::nullopt, soundfont), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: choose an unused audio review directory; keeping old capture\n");
  EXPECT_EQ(fs::last_write_time(fs::path(dir) / "song138-enhanced-to-wsc.wav"), written);
}

TEST_F(AudioReview, ACustomCaptureHoldsItsFramesAndAStepAtFrameZeroFadesOverHalfASecond) {
  AudioReviewOptions options;
  options.frames = 100;
  options.start = 2;
  options.steps = {{0, -1}};  // enhanced to the handheld's music
  options.output = "x.wav";
  testing::internal::CaptureStdout();
  ASSERT_EQ(review(options, soundfont), 0);
  testing::internal::GetCapturedStdout();
  const std::vector<std::uint8_t> wav = read_file(fs::path(dir) / "x.wav");
  ASSERT_EQ(wav.size(), 44u + 127'200u);
  EXPECT_EQ(u32(wav, 40), 127'200u);
  EXPECT_EQ(u32(wav, 4), 127'200u + 36);
  // The handheld's square fades in from silence over 0.5 s (38 frames) as the arrangement
  // fades out: its fundamental, measured where it plays alone, grows with the handheld weight.
  const double square = frequency(left(wav, 60, 40));
  ASSERT_GT(square, 50.0);
  const double full = amplitude_at(left(wav, 60, 40), square);
  ASSERT_GT(full, 1000.0);
  EXPECT_LT(amplitude_at(left(wav, 0, 4), square) / full, 0.12) << square << " Hz";
  EXPECT_NEAR(amplitude_at(left(wav, 17, 4), square) / full, 0.5, 0.12) << square << " Hz";
  EXPECT_NEAR(amplitude_at(left(wav, 40, 10), square) / full, 1.0, 0.05) << square << " Hz";
}

// Each music source alone, from a song whose arrangement voice answers its instrument: the
// handheld's square, the Game Boy driver's pulses and the soundfont's voice each sound, and no
// two captures are the same music (a silent synthesizer or a source that stands in for another
// shows here).
TEST_F(AudioReview, EachSourceSoundsAndTheThreeDiffer) {
  build(7, true);
  constexpr int kFrames = 40;
  const char* const kStarts[] = {"gb", "wsc", "enhanced"};
  std::vector<std::vector<double>> sound;
  for (std::uint8_t start = 0; start < 3; ++start) {
    AudioReviewOptions options;
    options.frames = kFrames;
    options.start = start;
    options.output = std::string(kStarts[start]) + ".wav";
    testing::internal::CaptureStdout();
    ASSERT_EQ(review(options, soundfont), 0) << kStarts[start];
    testing::internal::GetCapturedStdout();
    sound.push_back(left(read_file(fs::path(dir) / options.output), 10, kFrames - 10));
    EXPECT_GT(rms(sound.back()), 500.0) << kStarts[start] << " music is silent";
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      EXPECT_GT(rms_difference(sound[a], sound[b]), 0.3 * std::max(rms(sound[a]), rms(sound[b])))
          << kStarts[a] << " and " << kStarts[b] << " music are the same";
    }
  }
}

// The program reviews on a machine fresh from reset, whose DS is not the driver's 0: the
// driver is started as the game starts it, and a song on the second channel (which the driver's
// voice flag, read through a wrong DS from the cartridge, would turn to samples) sounds as it
// does after the game's own start-up.
TEST_F(AudioReview, ASongSoundsOnAMachineFreshFromReset) {
  build(1, false, 1);
  AudioReviewOptions options;
  options.frames = 40;
  options.output = "game.wav";
  testing::internal::CaptureStdout();
  ASSERT_EQ(review(options, soundfont), 0);
  regs().ds = 0xFE00;  // the reset value
  options.output = "fresh.wav";
  ASSERT_EQ(review(options, soundfont), 0);
  testing::internal::GetCapturedStdout();
  const std::vector<double> game = left(read_file(fs::path(dir) / "game.wav"), 10, 30);
  const std::vector<double> fresh = left(read_file(fs::path(dir) / "fresh.wav"), 10, 30);
  ASSERT_GT(rms(game), 500.0) << "the song is silent after the game's start-up";
  EXPECT_LT(rms_difference(game, fresh), 0.05 * rms(game))
      << "the song on a fresh machine (RMS " << rms(fresh) << ") differs from the game's (RMS "
      << rms(game) << ")";
}

TEST_F(AudioReview, FailuresWriteNothing) {
  AudioReviewOptions outside;
  outside.frames = 10;
  outside.steps = {{10, +1}};
  outside.output = "x.wav";
  AudioReviewOptions unnamed;
  unnamed.frames = 10;
  struct Case {
    const char* what;
    std::optional<AudioReviewOptions> options;
    std::string font;
    const char* message;
  };
  const Case cases[] = {
      {"no soundfont", std::nullopt, dir + "-none.sf2",
       "tamrok: audio review requires the live Enhanced music synthesizer\n"},
      {"a step past the end", outside, soundfont,
       "tamrok: audio review step 10 is outside the capture\n"},
      {"no output name", unnamed, soundfont,
       "tamrok: custom audio review requires --audio-review-output NAME.wav\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(review(c.options, c.font), 1) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.ends_with(c.message)) << c.what << ": " << said;
    EXPECT_TRUE(!fs::exists(dir) || fs::is_empty(dir)) << c.what;
  }
}

TEST(AudioReviewWav, HeaderFields) {
  const std::array<std::uint8_t, 44> h = wav_header(1001);
  const std::vector<std::uint8_t> b(h.begin(), h.end());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(b, 4), 1000u + 36) << "the data count rounded down to even";
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(b, 16), 16u);
  EXPECT_EQ(u32(b, 20), 0x00020001u) << "PCM, two channels";
  EXPECT_EQ(u32(b, 24), 24000u);
  EXPECT_EQ(u32(b, 28), 96000u);
  EXPECT_EQ(u32(b, 32), 0x00100004u) << "4-byte frames of 16 bits";
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32(b, 40), 1000u);
}

// The capture a fixture run writes keeps every block the engine delivers, in order, also when
// the game steps outrun the engine's queue of 32 frames; an unwritable place is said before any
// frame is taken.
TEST(AudioCaptureWav, EveryDeliveredBlockInOrderAndNothingDropped) {
  const test::TempDir scratch;
  const fs::path wav_path = scratch / "capture.wav";
  constexpr int kFrames = 100;
  {
    // No renderer: the engine delivers each frame's own samples at once, as it does without a
    // soundfont.
    EnhancedAudio engine("", [](const std::string&) { return std::unique_ptr<FrameRenderer>(); });
    AudioCapture capture(engine, wav_path);
    ASSERT_TRUE(capture.is_open());
    for (int f = 0; f < kFrames; ++f) {
      EnhancedFrame frame;
      frame.samples.assign(636, static_cast<std::int16_t>(f * 10));
      capture.submit(std::move(frame));
    }
    capture.drain();
    EXPECT_EQ(engine.dropped(), 0u);
    ASSERT_TRUE(capture.commit());
  }
  const std::vector<std::uint8_t> wav = read_file(wav_path);
  ASSERT_EQ(wav.size(), 44u + kFrames * 636 * 2);
  EXPECT_EQ(u32(wav, 40), kFrames * 636u * 2);
  for (int f = 0; f < kFrames; ++f) {
    const std::vector<double> x = left(wav, f, 1);
    EXPECT_EQ(x.front(), f * 10) << "frame " << f << " first";
    EXPECT_EQ(x.back(), f * 10) << "frame " << f << " last";
  }
  EnhancedAudio engine("", [](const std::string&) { return std::unique_ptr<FrameRenderer>(); });
  EXPECT_FALSE(AudioCapture(engine, scratch / "no" / "folder.wav").is_open());
}

}  // namespace
}  // namespace tamrok::app
