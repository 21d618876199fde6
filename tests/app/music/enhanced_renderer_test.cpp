// The soundfont renderer against the recording FluidSynth stand-in: what a selection prepares,
// how frames built in code become notes, controls and rendered pieces, and the drum parts.

#include "app/music/enhanced_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "app/music/enhanced_renderer_impl.h"
#include "fake_fluid.h"
#include "temp_file.h"

namespace tamrok::test {
namespace {

using app::EnhancedFrame;
using app::EnhancedRenderer;
using Impl = EnhancedRenderer::Impl;

constexpr std::size_t kPairs = 318;
constexpr std::uint16_t kA440 = 1830;  // 96,000 / 218 Hz: key 69

EnhancedFrame frame_at(std::uint64_t index, int song, std::uint32_t ticks = 0) {
  EnhancedFrame f;
  f.frame_index = index;
  f.song = song;
  f.song_serial = 1;
  f.music_gain = 1.0f;
  f.samples.assign(2 * kPairs, 0);
  for (std::size_t i = 0; i < f.slots.size(); ++i) {
    f.slots[i].channel = static_cast<std::uint8_t>(i % 4);
    f.slots[i].ticks = ticks;
  }
  return f;
}

// Slot `o` starts a note of `instrument` this frame.
void note(EnhancedFrame& f, int o, int instrument, std::uint16_t frequency, char kind = 'N') {
  auto& s = f.slots[static_cast<std::size_t>(o)];
  s.kind = kind;
  s.step = 1;
  s.instrument = static_cast<std::uint8_t>(instrument);
  s.note_frequency = frequency;
  s.frequency = frequency;
  s.volume = 0xFF;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_fake_fluid(fluid, log);
    soundfont = unique_temp_file("tamrok-renderer", ".sf2");
    std::ofstream(soundfont) << "the fake never reads it";
    pool = std::make_shared<app::SynthPool>(soundfont, 4, fluid);
  }
  void TearDown() override {
    app::set_enhanced_music_voices(32);
    app::set_enhanced_music_low_spec(false);
    std::filesystem::remove(soundfont);
  }
  std::unique_ptr<EnhancedRenderer> renderer(bool primary = false) {
    auto r = std::make_unique<EnhancedRenderer>(pool, primary);
    r->set_event_sink([this](const EnhancedRenderer::NoteEvent& e) { notes.push_back(e); });
    r->set_control_sink([this](const EnhancedRenderer::ControlEvent& e) { controls.push_back(e); });
    r->set_drum_sink([this](const EnhancedRenderer::DrumEvent& e) { drums.push_back(e); });
    return r;
  }
  // Mixes `frames` in order, each with the ones after it as lookahead.
  void play(EnhancedRenderer& r, std::vector<EnhancedFrame>& frames, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      r.mix(frames[i], std::span<const EnhancedFrame>(frames).subspan(i + 1));
    }
  }
  std::vector<EnhancedRenderer::NoteEvent> note_ons() const {
    std::vector<EnhancedRenderer::NoteEvent> out;
    for (const auto& e : notes) {
      if (e.velocity != 0) out.push_back(e);
    }
    return out;
  }

  app::Fluid fluid;
  FakeFluidLog log;
  std::string soundfont;
  std::shared_ptr<app::SynthPool> pool;
  std::vector<EnhancedRenderer::NoteEvent> notes;
  std::vector<EnhancedRenderer::ControlEvent> controls;
  std::vector<EnhancedRenderer::DrumEvent> drums;
};

std::set<int> channels_of(const std::vector<FakeCall>& calls) {
  std::set<int> out;
  for (const FakeCall& c : calls) out.insert(c.channel);
  return out;
}

TEST_F(RendererTest, SelectionPreparesEachArrangement) {
  struct Case {
    int key;
    int voices;            // the voices setting
    std::set<int> lanes;   // voice indices with a lane synthesizer
    bool drums;
    bool main;             // a main synthesizer is held
    int polyphony;
    std::set<int> main_channels;  // channels set up on the main synthesizer
  };
  const std::set<int> all142 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const Case cases[] = {
      {142, 32, all142, true, true, 8, {}},
      {138, 32, {}, false, true, 12, {0, 1, 2, 3, 4}},
      {141, 32, {4}, false, true, 10, {0, 1, 2, 3, 4, 5}},
      {0, 32, {}, false, true, 8, {}},
      {155, 32, {}, false, true, 8, {}},
      {138, 16, {}, false, true, 16, {0, 1, 2, 3, 4}},
      {142, 16, all142, true, false, 16, {}},
      {0, 16, {}, false, false, 16, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " voices " << c.voices);
    app::set_enhanced_music_voices(c.voices);
    auto r = renderer();
    Impl& impl = r->impl();
    app::fluid_synth_t* before = impl.handle;
    log.clear_calls();
    impl.select(c.key, 7);

    EXPECT_EQ(impl.polyphony, c.polyphony);
    EXPECT_EQ(impl.handle != nullptr, c.main);
    EXPECT_EQ(impl.drums != nullptr, c.drums);
    EXPECT_NE(impl.reverb, nullptr) << "made and reset even without a song";
    EXPECT_EQ(impl.arrangement != nullptr, app::enhanced_song(c.key) != nullptr);
    std::set<int> lanes;
    std::set<int> lane_channels;
    for (int i = 0; i < Impl::kLanes; ++i) {
      if (impl.lanes[static_cast<std::size_t>(i)] == nullptr) continue;
      lanes.insert(i);
      for (int ch : channels_of(log.of("program", impl.lanes[static_cast<std::size_t>(i)]->handle))) {
        lane_channels.insert(ch);
      }
    }
    EXPECT_EQ(lanes, c.lanes);
    if (c.key == 142) {
      EXPECT_EQ(lane_channels, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}));
    }
    if (c.key == 141) EXPECT_EQ(lane_channels, std::set<int>{4});
    if (c.main) {
      EXPECT_EQ(channels_of(log.of("program", impl.handle)), c.main_channels);
      const auto poly = log.of("poly", impl.handle);
      ASSERT_FALSE(poly.empty());
      EXPECT_EQ(poly.back().a, c.polyphony);
    }
    if (c.voices < 32) {
      // Economy: the main synthesizer went back to the pool and, when needed, a new one came.
      EXPECT_EQ(before, nullptr) << "an economy renderer takes none when it is made";
    } else {
      EXPECT_EQ(impl.handle, before) << "the main synthesizer stays from one selection to the next";
    }
    if (c.drums) {
      const auto programs = log.of("program", impl.drums->handle);
      ASSERT_EQ(programs.size(), 2u);
      EXPECT_EQ(programs[0].channel, 9);
      EXPECT_EQ(programs[1].channel, 0);
      EXPECT_EQ(programs[1].a, 47);
    }
  }
}

TEST_F(RendererTest, SelectionSetsUpAChannelInOrderAndWeighsTheReverbSend) {
  auto r = renderer();
  Impl& impl = r->impl();
  log.clear_calls();
  impl.select(138, 1);
  std::vector<std::vector<int>> seen;
  for (const FakeCall& c : log.of("", impl.handle)) {
    if (c.channel != 0 || c.op == "poly" || c.op == "off") continue;
    if (c.op == "program") seen.push_back({-1, c.a});
    if (c.op == "cc") seen.push_back({c.a, c.b});
    if (c.op == "sens") seen.push_back({-2, c.a});
    if (c.op == "bend") seen.push_back({-3, c.a});
  }
  const std::vector<std::vector<int>> want = {{-1, 56}, {0, 0},   {7, 110},  {91, 50},
                                              {93, 0},  {11, 127}, {10, 64},  {73, 64},
                                              {72, 64}, {-2, 2},   {-3, 8192}};
  EXPECT_EQ(seen, want);
  const double send = (110 * 50 + 88 * 60 + 95 * 35 + 78 * 50 + 92 * 60) / 127.0 / 463.0;
  EXPECT_FLOAT_EQ(impl.send_level, static_cast<float>(send));
}

}  // namespace
}  // namespace tamrok::test
