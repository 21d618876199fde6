// The enhanced-audio thread: delaying the music behind the renderer's lookahead while effects
// play at once, dropping and draining packets, the rings' limits, and fast-forwarded sound.

#include "app/music/enhanced_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <vector>

#include "app/music/fast_forward_audio.h"

namespace tamrok::app {
namespace {

constexpr std::size_t kBlock = 636;  // one game step of stereo samples
// Far from the 100 + k of unmixed blocks and from the 0 of silence, so one sample value tells
// which kind of block was heard and from which frame.
constexpr std::int16_t kMixedBase = 5000;

std::vector<std::int16_t> filled(std::size_t n, int value) {
  return std::vector<std::int16_t>(n, static_cast<std::int16_t>(value));
}

// The frame carries no effects unless they are passed in, and its delay of 8 matters only when the
// thread has a renderer.
EnhancedFrame frame_of(int main_value, int delay = 8, std::vector<std::int16_t> effects = {}) {
  EnhancedFrame f;
  f.samples = filled(kBlock, main_value);
  f.effect_samples = std::move(effects);
  f.delay_frames = delay;
  return f;
}

// A renderer that "mixes" frame k into a block of kMixedBase + k and records how much
// lookahead each mix saw.
class ScriptedRenderer final : public FrameRenderer {
 public:
  explicit ScriptedRenderer(std::vector<std::size_t>* lookahead) : lookahead_(lookahead) {}
  bool available() const override { return true; }
  void mix(EnhancedFrame& frame, std::span<const EnhancedFrame> following) override {
    // The whole block is overwritten at its old size, so a block that still shows its main value
    // was never mixed.
    frame.samples = filled(frame.samples.size(), kMixedBase + static_cast<int>(frame.frame_index));
    lookahead_->push_back(following.size());
  }

 private:
  // Not owned. It points at the fixture's vector, which outlives the audio objects because they
  // are locals of the tests.
  std::vector<std::size_t>* lookahead_;
};

class EnhancedAudioTest : public testing::Test {
 protected:
  // The thread with the scripted renderer.
  std::unique_ptr<EnhancedAudio> scripted() {
    // The lambda takes the place of the real renderer's construction and also checks that the path
    // reaches it unchanged.
    auto audio = std::make_unique<EnhancedAudio>("font.sf2", [this](const std::string& path) {
      EXPECT_EQ(path, "font.sf2");
      return std::make_unique<ScriptedRenderer>(&lookahead);
    });
    // The factory runs on the audio thread, so without this wait a test could ask available()
    // before the renderer exists.
    audio->wait_initialized();
    return audio;
  }
  // Submits frames k = first ... first + count - 1 (main block value 100 + k, frame_index k).
  void submit(EnhancedAudio& audio, int first, int count, int delay) {
    for (int k = first; k < first + count; ++k) {
      EnhancedFrame f = frame_of(100 + k, delay);
      f.frame_index = static_cast<std::uint64_t>(k);
      ASSERT_TRUE(audio.submit(std::move(f)));
    }
    // wait_processed counts from the thread's creation, not from this call. The sum is right only
    // if exactly `first` frames were submitted before, as when submit(audio, 10, 1, 0) waits for
    // 11.
    audio.wait_processed(static_cast<std::uint64_t>(first + count));
  }
  // The value of each block in `samples`, which must be uniform blocks of kBlock samples.
  static std::vector<int> block_values(const std::vector<std::int16_t>& samples) {
    // The size check does not stop the test; the loop condition skips a partial block at the end,
    // so nothing is read out of range.
    EXPECT_EQ(samples.size() % kBlock, 0u);
    std::vector<int> values;
    for (std::size_t i = 0; i + kBlock <= samples.size(); i += kBlock) {
      EXPECT_TRUE(std::all_of(samples.begin() + i, samples.begin() + i + kBlock,
                              [&](std::int16_t v) { return v == samples[i]; }))
          << "block " << i / kBlock << " is not uniform";
      values.push_back(samples[i]);
    }
    return values;
  }

  // One entry for each mix, in mixing order. The audio thread appends to it, so tests read it only
  // after wait_processed or finish.
  std::vector<std::size_t> lookahead;
};

TEST_F(EnhancedAudioTest, WithoutARendererEachFrameIsHeardAtOnceWithItsEffectsSaturated) {
  EnhancedAudio audio("missing.sf2");
  audio.wait_initialized();
  EXPECT_TRUE(audio.initialized());
  EXPECT_FALSE(audio.available()) << "no renderer: the handheld's own music";
  // Effects are added to the main block and the sum is clamped to 16 bits: 30000 + 10000 = 40000
  // is heard as 32767. Wrapping around instead would turn a loud passage into noise.
  const struct {
    int main;
    int effects;
    int heard;
  } cases[] = {{30000, 10000, 32767}, {-30000, -10000, -32768}, {1200, -200, 1000}};
  std::uint64_t submitted = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(audio.submit(frame_of(c.main, 8, filled(kBlock, c.effects))));
    // One frame in gives one block out, even with a delay of 8. With no renderer there is no
    // lookahead to wait for, and a delay would only add latency.
    audio.wait_processed(++submitted);
    EXPECT_EQ(block_values(audio.take()), std::vector<int>{c.heard})
        << c.main << " + " << c.effects << ", delay 8 ignored";
  }
  EXPECT_EQ(audio.playback().played, submitted);
  EXPECT_EQ(audio.playback().pending, 0u);
  EXPECT_EQ(audio.cost().mixes, 0u);
}

TEST_F(EnhancedAudioTest, DelayEightPlaysSilenceThenTheFirstFramesMixWithEffectsUndelayed) {
  // Declared before the audio object and therefore destroyed after it, since the sink writes here
  // from the audio thread.
  std::vector<EnhancedAudio::PlaybackEvent> events;
  auto audio = scripted();
  audio->set_playback_sink([&](const EnhancedAudio::PlaybackEvent& e) { events.push_back(e); });
  EXPECT_TRUE(audio->available());
  // Frame 0 is built by hand because it alone carries effects; the helper continues at index 1 and
  // then waits for all ten frames.
  EnhancedFrame first = frame_of(100, 8, filled(kBlock, 7));
  ASSERT_TRUE(audio->submit(std::move(first)));
  submit(*audio, 1, 9, 8);
  // Ten frames in give ten blocks out: eight of silence while the delay fills, then the mixes of
  // frames 0 and 1. Frames 2 to 9 are the eight still pending.
  std::vector<int> expected(8, 0);
  expected[0] = 7;  // frame 0's effects come at once, over silence
  expected.push_back(kMixedBase + 0);
  expected.push_back(kMixedBase + 1);
  EXPECT_EQ(block_values(audio->take()), expected);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].mixed);
  EXPECT_EQ(events[0].frame_index, 0u);
  EXPECT_EQ(events[0].mixed_index, 0u);
  // Playback events count stereo pairs, so 636 samples are 318 frames.
  EXPECT_EQ(events[0].frames, kBlock / 2);
  EXPECT_EQ(events[1].mixed_index, 1u);
  // Frame 0 is mixed when frame 8 arrives, with frames 1 to 8 behind it; frame 1 sees 2 to 9 in
  // the same way.
  EXPECT_EQ(lookahead, (std::vector<std::size_t>{8, 8})) << "eight frames of lookahead";
  EXPECT_EQ(audio->playback().pending, 8u);
  EXPECT_EQ(audio->cost().mixes, 2u);
}

TEST_F(EnhancedAudioTest, ADelayDroppingToZeroDiscardsTheWaitingPackets) {
  auto audio = scripted();
  submit(*audio, 0, 10, 8);
  EXPECT_EQ(audio->playback().pending, 8u);
  // Empties the block ring, so the next take() shows only what the change of delay produced.
  audio->take();
  submit(*audio, 10, 1, 0);
  EXPECT_EQ(block_values(audio->take()), std::vector<int>{110})
      << "the current frame's own main block, not yet mixed";
  EXPECT_EQ(audio->playback().pending, 0u);
  // Frames 0 and 1 were played before the change and frame 10 after it. The eight discarded
  // packets are not counted as played.
  EXPECT_EQ(audio->playback().played, 3u);
  // Frames 11 and 12 now wait behind a delay of 2, so each step puts out silence until the line is
  // full again.
  submit(*audio, 11, 2, 2);
  EXPECT_EQ(block_values(audio->take()), (std::vector<int>{0, 0}))
      << "a growing delay fills the gap with silence";
}

TEST_F(EnhancedAudioTest, FinishDeliversEverythingSubmitted) {
  auto audio = scripted();
  for (int k = 0; k < 5; ++k) {
    EnhancedFrame f = frame_of(100 + k, 8);
    f.frame_index = static_cast<std::uint64_t>(k);
    ASSERT_TRUE(audio->submit(std::move(f)));
  }
  // Five frames never fill a delay of 8, so each arrival yields silence and no mix. finish() first
  // works through the submitted frames and then drains the waiting ones, each mixed with whatever
  // is still behind it.
  audio->finish();
  std::vector<int> expected(5, 0);
  for (int k = 0; k < 5; ++k) expected.push_back(kMixedBase + k);
  EXPECT_EQ(block_values(audio->take()), expected);
  EXPECT_EQ(audio->playback().processed, 5u);
  EXPECT_EQ(audio->playback().played, 5u);
  EXPECT_EQ(audio->playback().pending, 0u);
  EXPECT_EQ(lookahead, (std::vector<std::size_t>{4, 3, 2, 1, 0}))
      << "the last frames see fewer lookahead frames";
}

TEST_F(EnhancedAudioTest, AFullFrameRingRefusesAndCountsAndAFullBlockRingToo) {
  std::atomic<bool> release{false};
  EnhancedAudio audio("font.sf2", [&release](const std::string&) {
    // atomic::wait blocks while the value is still false. Holding the thread inside the factory
    // makes the ring's limit exact, since nothing is taken out while the test fills it.
    release.wait(false);  // the thread reads nothing until released
    return std::unique_ptr<FrameRenderer>();
  });
  // The ring accepts 31 frames. The 32nd is refused, submit returns false, and the refusal adds
  // one to dropped().
  for (int k = 0; k < 31; ++k) ASSERT_TRUE(audio.submit(frame_of(k, 0))) << k;
  EXPECT_FALSE(audio.submit(frame_of(31, 0)));
  EXPECT_EQ(audio.dropped(), 1u);
  release.store(true);
  release.notify_all();
  audio.wait_processed(31);
  // Waiting after every 31 frames keeps the frame ring from refusing, so new drops can come only
  // from the block ring, which nobody empties here. Five rounds make 155 blocks; 127 fit and 28
  // are lost.
  for (int round = 2; round <= 5; ++round) {
    for (int k = 0; k < 31; ++k) ASSERT_TRUE(audio.submit(frame_of(k, 0))) << k;
    audio.wait_processed(31u * round);
  }
  EXPECT_EQ(audio.dropped(), 1u + (155 - 127)) << "the block ring holds 127 blocks";
  EXPECT_EQ(audio.take().size(), 127 * kBlock);
}

TEST_F(EnhancedAudioTest, TheOutputSinkTakesOverFromTheRingAndTheMasterGainSaturates) {
  EnhancedAudio audio("font.sf2");
  std::vector<std::int16_t> heard;
  // The sink runs on the audio thread. The test touches `heard` only when no frame is under way,
  // after wait_processed or before the next submit.
  audio.set_output_sink([&heard](std::vector<std::int16_t> block) {
    heard.insert(heard.end(), block.begin(), block.end());
  });
  // The gain is applied before the clamp, and fractions are cut toward zero: 3 * 0.5 = 1.5 becomes
  // 1, and -1.5 becomes -1.
  const struct {
    int sample;
    float gain;
    int heard;
  } cases[] = {{20000, 2.0f, 32767}, {-20000, 2.0f, -32768}, {3, 0.5f, 1},
               {-3, 0.5f, -1},       {1234, 1.0f, 1234},     {1234, 0.0f, 0}};
  std::uint64_t n = 0;
  for (const auto& c : cases) {
    heard.clear();
    EnhancedFrame f = frame_of(c.sample, 0);
    f.master_gain = c.gain;
    ASSERT_TRUE(audio.submit(std::move(f)));
    audio.wait_processed(++n);
    ASSERT_EQ(heard.size(), kBlock);
    EXPECT_EQ(heard[0], c.heard) << c.sample << " x " << c.gain;
  }
  // An empty function removes the sink, and blocks go to the ring again.
  audio.set_output_sink({});
  ASSERT_TRUE(audio.submit(frame_of(9, 0)));
  audio.wait_processed(++n);
  EXPECT_EQ(block_values(audio.take()), std::vector<int>{9}) << "without a sink, the ring";
}

TEST_F(EnhancedAudioTest, SinksReplacedWhileTheThreadRunsLoseNoBlock) {
  EnhancedAudio audio("font.sf2");
  std::size_t to_first = 0;  // each sink's count is touched only under the sink's lock
  std::size_t to_second = 0;
  std::size_t ring = 0;
  constexpr int kFrames = 300;
  for (int k = 0; k < kFrames; ++k) {
    // At least k - 30 frames are done before frame k goes in, so at most 30 are waiting and the
    // new one is the 31st, just what the frame ring holds.
    if (k >= 30) audio.wait_processed(static_cast<std::uint64_t>(k - 30));  // room in the ring
    ASSERT_TRUE(audio.submit(frame_of(k, 0)));
    // The sink changes while earlier blocks may still be under way, so which receiver gets a given
    // block depends on timing. Only the sum of the three counts is certain.
    switch (k % 3) {
      case 0:
        audio.set_output_sink([&to_first](std::vector<std::int16_t>) { ++to_first; });
        break;
      case 1:
        audio.set_output_sink([&to_second](std::vector<std::int16_t>) { ++to_second; });
        break;
      default:
        audio.set_output_sink({});
        ring += audio.take().size() / kBlock;
    }
  }
  audio.wait_processed(kFrames);
  // Frame 299 ends on the default branch (299 % 3 = 2), so the blocks still under way after the
  // loop land in the ring and are collected here.
  ring += audio.take().size() / kBlock;
  EXPECT_EQ(to_first + to_second + ring, static_cast<std::size_t>(kFrames));
  EXPECT_EQ(audio.dropped(), 0u);
}

TEST_F(EnhancedAudioTest, FastForwardedFramesAreShortenedByTheirSpeed) {
  EnhancedAudio audio("font.sf2");
  std::uint64_t n = 0;
  for (int i = 0; i < 4; ++i) {
    EnhancedFrame f = frame_of(50, 0);
    // At speed 3 a cycle is 3 * 1440 = 4320 stereo frames, of which 1440 are kept. Four blocks of
    // 2160 are exactly two cycles, so precisely a third comes out; a total that ended inside a
    // cycle would not divide so evenly.
    f.samples = filled(2 * 2160, 50);
    f.speed = 3;
    ASSERT_TRUE(audio.submit(std::move(f)));
  }
  audio.wait_processed(n += 4);
  EXPECT_EQ(audio.take().size(), 4 * 2 * 2160 / 3);
}

TEST(FastForwardAudio, SpeedThreeKeepsOneGrainAndCrossFadesTheNextFromWhatFollowedIt) {
  FastForwardAudio ff;
  std::vector<std::int16_t> first(2 * 2160);
  for (std::size_t i = 0; i < first.size(); ++i) {
    // The grain's 1440 frames are constant and each later frame carries its own number, so the
    // saved tail shows where it was cut: it begins with 2000 + 1440 = 3440.
    first[i] = static_cast<std::int16_t>(i / 2 < 1440 ? 1000 : 2000 + static_cast<int>(i / 2));
  }
  const std::vector<std::int16_t> kept = ff.process(first, 3);
  ASSERT_EQ(kept.size(), 2u * 1440);
  EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](std::int16_t v) { return v == 1000; }));
  EXPECT_EQ(ff.tail.size(), 2u * 240);
  EXPECT_EQ(ff.tail.front(), 2000 + 1440) << "the frames right after the grain";
  EXPECT_EQ(ff.phase, 2160u);

  // The rest of the cycle (frames 2160-4319) is dropped; the next grain opens with the ramp.
  EXPECT_TRUE(ff.process(std::vector<std::int16_t>(2 * 2160, 7), 3).empty());
  // The two blocks of 2160 completed the cycle, so the phase is back at 0 and this input is a
  // whole grain.
  const std::vector<std::int16_t> next = ff.process(std::vector<std::int16_t>(2 * 1440, -3000), 3);
  ASSERT_EQ(next.size(), 2u * 1440);
  // The ramp lasts 240 frames in integer weights of 256. Frame 0 is all old tail (3440), and frame
  // 120 has weight 128: (-3000 * 128 + 3560 * 128) / 256 = 280. From frame 240 on only the new
  // sound is left. Starting from what followed the last grain avoids a jump where two grains meet.
  for (const int p : {0, 1, 120, 239, 240}) {
    const int w = 256 * p / 240;
    const int old = p < 240 ? 2000 + 1440 + p : 0;
    const int expected = p < 240 ? (-3000 * w + old * (256 - w)) / 256 : -3000;
    EXPECT_EQ(next[2 * p], expected) << "left of frame " << p;
    EXPECT_EQ(next[2 * p + 1], expected) << "right of frame " << p;
  }
  EXPECT_TRUE(ff.tail.empty()) << "emptied after the grain's last frame";
}

TEST(FastForwardAudio, SpeedOneChangesNothingAndANewSpeedStartsOver) {
  FastForwardAudio ff;
  const std::vector<std::int16_t> block = {1, 2, 3, 4, 5};
  // At speeds 1 and 0 the block comes back untouched, with its odd fifth sample.
  EXPECT_EQ(ff.process(block, 1), block);
  EXPECT_EQ(ff.process(block, 0), block);
  // The grain length is 1440 at speed 2 as well, so 60 of the 1500 frames are cut and the phase
  // stops inside the cycle.
  EXPECT_EQ(ff.process(std::vector<std::int16_t>(2 * 1500, 1), 2).size(), 2u * 1440);
  EXPECT_EQ(ff.phase, 1500u);
  // Had phase 1500 survived the change of speed, this block would lie past the grain and nothing
  // would come out.
  EXPECT_EQ(ff.process(block, 4), (std::vector<std::int16_t>{1, 2, 3, 4}))
      << "a new speed: phase 0, no tail; the odd sample is ignored";
  EXPECT_EQ(ff.speed, 4);
  EXPECT_EQ(ff.phase, 2u);
}

}  // namespace
}  // namespace tamrok::app
