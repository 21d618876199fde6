#include "app/audio/audio_sink.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "core/debug_log.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

// SDL's audio on its "dummy" driver: a device that consumes at real-time pace and plays
// nothing, so the sink runs end to end without sound hardware.
class DummyAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << "SDL_Init(SDL_INIT_AUDIO): " << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};

// What the device was handed after mixing: SDL's final float samples, one channel kept.
struct Capture {
  std::mutex mutex;
  std::vector<float> left;
  int rate = 0;
  int channels = 0;

  static void postmix(void* self, const SDL_AudioSpec* spec, float* buffer, int bytes) {
    auto* c = static_cast<Capture*>(self);
    const std::lock_guard lock(c->mutex);
    c->rate = spec->freq;
    c->channels = spec->channels;
    const int samples = bytes / static_cast<int>(sizeof(float));
    for (int i = 0; i < samples; i += spec->channels) c->left.push_back(buffer[i]);
  }
};

TEST_F(DummyAudio, WithoutAStreamEverythingIsQuiet) {
  AudioOutput out;
  EXPECT_FALSE(out.is_open());
  std::vector<std::int16_t> block(636, 1000);
  out.submit(block, 0);
  out.clear();
  const AudioStats s = out.stats();
  EXPECT_EQ(s.queued, 0u);
  EXPECT_EQ(s.target, 2400u);
  EXPECT_EQ(s.underruns, 0u);
  EXPECT_EQ(s.dropped, 0u);
}

TEST_F(DummyAudio, DeviceThatWillNotOpenIsLoggedAndLeavesSilence) {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);  // no audio subsystem: the device cannot open
  test::TempDir logs;
  ASSERT_TRUE(debug_log::start(logs.path(), "test", {0x40000, 0}));
  const std::string log_file = debug_log::current_file();
  AudioOutput out;
  EXPECT_FALSE(out.open());
  EXPECT_FALSE(out.is_open());
  std::vector<std::int16_t> block(636, 1000);
  out.submit(block, 0);  // ignored
  EXPECT_EQ(out.stats().queued, 0u);
  debug_log::stop();
  const std::string log = test::read_text(log_file);
  EXPECT_NE(log.find("audio: cannot open the audio device"), std::string::npos) << log;
}

TEST_F(DummyAudio, OpensTheDefaultDeviceAndPadsTheFirstBlock) {
  AudioOutput out;
  ASSERT_TRUE(out.open()) << SDL_GetError();
  ASSERT_TRUE(out.is_open());
  std::vector<std::int16_t> block(2 * 318, 500);
  out.submit(block, SDL_GetTicksNS());
  const AudioStats s = out.stats();
  // 2,400 frames were queued; the device may already have taken its first buffer.
  EXPECT_LE(s.queued, 2400u);
  EXPECT_GE(s.queued, 2400u - 1200u);
  EXPECT_EQ(s.underruns, 0u) << "an empty device before the first block is no dropout";
  out.close();
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(out.stats().target, 2400u);
}

// TAMROK_AUDIO_SOURCE_LOG keeps the submitted sound, padding included, in the device's format.
TEST_F(DummyAudio, SourceLogHoldsWhatWasSubmitted) {
  test::TempDir dir;
  const std::string path = (dir / "source.raw").string();
  SDL_AudioSpec device{};
  {
    test::ScopedEnv log("TAMROK_AUDIO_SOURCE_LOG", path.c_str());
    AudioOutput out;
    ASSERT_TRUE(out.open()) << SDL_GetError();
    SDL_AudioDeviceID id = SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK;
    ASSERT_TRUE(SDL_GetAudioDeviceFormat(id, &device, nullptr)) << SDL_GetError();
    std::vector<std::int16_t> block(2 * 318, 3000);
    out.submit(block, SDL_GetTicksNS());
    out.submit(block, SDL_GetTicksNS());
  }  // close flushes the converter into the file
  const std::size_t frame_bytes = static_cast<std::size_t>(SDL_AUDIO_FRAMESIZE(device));
  ASSERT_GT(frame_bytes, 0u);
  const double frames =
      static_cast<double>(test::read_text(path).size()) / static_cast<double>(frame_bytes);
  // 2,082 frames of padding, then the two blocks: 2,718 frames at 24,000 Hz.
  EXPECT_NEAR(frames, 2718.0 * device.freq / kOutputRate, 4.0 * device.freq / kOutputRate + 2);
}

// Feeds a steady tone for a while, then stops: the device receives the padding silence, a
// 120-frame fade-in, every submitted frame at full level, and one fade-out when it runs dry.
TEST_F(DummyAudio, DeliversTheStreamAndFadesOutOnADropout) {
  constexpr std::int16_t kLevel = 16384;  // 0.5 as a float sample
  constexpr std::size_t kBlock = 1200;    // 50 ms
  const SDL_AudioSpec spec = {SDL_AUDIO_S16LE, kOutputChannels, kOutputRate};
  SDL_AudioStream* stream =
      SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
  ASSERT_NE(stream, nullptr) << SDL_GetError();
  Capture capture;
  ASSERT_TRUE(
      SDL_SetAudioPostmixCallback(SDL_GetAudioStreamDevice(stream), &Capture::postmix, &capture))
      << SDL_GetError();

  AudioOutput out(stream);  // takes the stream over
  ASSERT_TRUE(out.is_open());
  std::uint64_t submitted = 0;
  const std::uint64_t start = SDL_GetTicksNS();
  while (SDL_GetTicksNS() - start < 400'000'000) {
    // Keep 100 ms or more queued so the feeding loop's own hiccups cannot starve the device.
    if (out.stats().queued < 2400) {
      std::vector<std::int16_t> block(2 * kBlock, kLevel);
      out.submit(block, SDL_GetTicksNS());
      submitted += kBlock;
    }
    SDL_Delay(2);
  }
  ASSERT_EQ(out.stats().underruns, 0u) << "the device ran dry while being fed";
  // Stop feeding: the queue empties and the device takes its one fade-out.
  const std::uint64_t stop = SDL_GetTicksNS();
  while (out.stats().underruns == 0 && SDL_GetTicksNS() - stop < 2'000'000'000) SDL_Delay(5);
  SDL_Delay(60);  // let the fade itself play
  const AudioStats s = out.stats();
  EXPECT_EQ(s.underruns, 1u);
  EXPECT_EQ(s.target, 2880u) << "a dropout raises the target by 20 ms";
  EXPECT_EQ(s.dropped, 0u);
  out.close();  // stops the device thread before the capture is read

  const std::lock_guard lock(capture.mutex);
  ASSERT_GT(capture.rate, 0);
  const double scale = static_cast<double>(capture.rate) / kOutputRate;
  const std::vector<float>& got = capture.left;
  const auto audible = [](float x) { return std::fabs(x) > 2e-3f; };
  const auto full = [](float x) { return std::fabs(x - 0.5f) < 2e-3f; };
  std::size_t first = 0;
  while (first < got.size() && !audible(got[first])) ++first;
  std::size_t first_full = first;
  while (first_full < got.size() && !full(got[first_full])) ++first_full;
  ASSERT_LT(first_full, got.size()) << "the tone never reached the device at full level";
  std::size_t last_full = got.size() - 1;
  while (!full(got[last_full])) --last_full;
  std::size_t last = last_full;
  while (last + 1 < got.size() && audible(got[last + 1])) ++last;

  // From the end of the fade-in to the start of the fade-out: the tone, unbroken.
  for (std::size_t i = first_full; i <= last_full; ++i) {
    ASSERT_TRUE(full(got[i])) << "device frame " << i << " is " << got[i] << " inside "
                              << first_full << "-" << last_full << " at " << capture.rate << " Hz";
  }
  // Every submitted frame but the 120 of the fade-in played at full level; at a device rate
  // other than 24,000 Hz the counts scale, give or take the resampler's edges.
  const double expected_full = static_cast<double>(submitted - 120) * scale;
  EXPECT_NEAR(static_cast<double>(last_full - first_full + 1), expected_full, 8 * scale + 2);
  EXPECT_NEAR(static_cast<double>(first_full - first), 120 * scale, 8 * scale + 2) << "fade-in";
  EXPECT_NEAR(static_cast<double>(last - last_full), 120 * scale, 8 * scale + 2) << "fade-out";
  for (std::size_t i = last + 1; i < got.size(); ++i) {
    ASSERT_FALSE(audible(got[i])) << "sound after the fade-out at device frame " << i;
  }
}

}  // namespace
}  // namespace tamrok::app
