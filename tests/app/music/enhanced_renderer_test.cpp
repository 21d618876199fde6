// The soundfont renderer against the recording FluidSynth stand-in: what a selection prepares,
// how frames built in code become notes, controls and rendered stretches, and the drum parts.

#include "app/music/enhanced_renderer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/music/enhanced_renderer_impl.h"
#include "fake_fluid.h"
#include "temp_file.h"

namespace tamrok::test {
namespace {

using app::EnhancedFrame;
using app::EnhancedRenderer;
using Impl = EnhancedRenderer::Impl;

// Stereo pairs in one frame; sample buffers hold twice as many values. Drum events give their
// position in pairs, so frame n of a selection starts at n * 318.
constexpr std::size_t kPairs = 318;
// The handheld's frequency is 96,000 / (2048 - value), and 2048 - 1830 = 218 gives about 440.4 Hz.
constexpr std::uint16_t kA440 = 1830;  // 96,000 / 218 Hz: key 69

EnhancedFrame frame_at(std::uint64_t index, int song, std::uint32_t ticks = 0) {
  EnhancedFrame f;
  f.frame_index = index;
  f.song = song;
  // The serial stays at 1 in all these frames, so selections in this file change through the song
  // number or a break in the frame index.
  f.song_serial = 1;
  f.music_gain = 1.0f;
  f.samples.assign(2 * kPairs, 0);
  for (std::size_t i = 0; i < f.slots.size(); ++i) {
    // Slots 0 to 3 and 4 to 7 cover the same four channels, so effect slot 0 and music slot 4
    // share channel 0. The effect and cue cases depend on this.
    f.slots[i].channel = static_cast<std::uint8_t>(i % 4);
    f.slots[i].ticks = ticks;
  }
  return f;
}

// Slot `o` starts a note of `instrument` this frame.
void note(EnhancedFrame& f, int o, int instrument, std::uint16_t frequency, char kind = 'N') {
  auto& s = f.slots[static_cast<std::size_t>(o)];
  // Both frequencies are set alike, so there is no bend, and volume 0xFF is full on both sides.
  // Length and ticks keep what the frame had.
  s.kind = kind;
  s.step = 1;
  s.instrument = static_cast<std::uint8_t>(instrument);
  s.note_frequency = frequency;
  s.frequency = frequency;
  s.volume = 0xFF;
}

// The members are public because the check functions of the mixing table reach them through a
// RendererTest reference.
class RendererTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Fills `fluid` with functions that record each call in `log`. It has to run before the pool
    // is built from `fluid` below.
    install_fake_fluid(fluid, log);
    soundfont = unique_temp_file("tamrok-renderer", ".sf2");
    std::ofstream(soundfont) << "the fake never reads it";
    pool = std::make_shared<app::SynthPool>(soundfont, 4, fluid);
  }
  void TearDown() override {
    // These two settings outlive a test, so they go back to their normal values here; otherwise an
    // economy case would change the tests that run after it.
    app::set_enhanced_music_voices(32);
    app::set_enhanced_music_low_spec(false);
    std::filesystem::remove(soundfont);
  }
  std::unique_ptr<EnhancedRenderer> renderer(bool primary = false) {
    // The sinks are attached after construction and append to the fixture's vectors. A renderer
    // made inside a loop adds to the same vectors, so such tests clear what they read.
    auto r = std::make_unique<EnhancedRenderer>(pool, primary);
    r->set_event_sink([this](const EnhancedRenderer::NoteEvent& e) { notes.push_back(e); });
    r->set_control_sink([this](const EnhancedRenderer::ControlEvent& e) { controls.push_back(e); });
    r->set_drum_sink([this](const EnhancedRenderer::DrumEvent& e) { drums.push_back(e); });
    return r;
  }
  // Mixes `frames` in order, each with the ones after it as lookahead.
  void play(EnhancedRenderer& r, std::vector<EnhancedFrame>& frames, std::size_t count,
            std::size_t first = 0) {
    // `count` is the end index, not a number of frames: play(r, frames, 4, 1) mixes frames 1 to 3.
    // Frames from `count` on are seen only as lookahead.
    for (std::size_t i = first; i < count; ++i) {
      r.mix(frames[i], std::span<const EnhancedFrame>(frames).subspan(i + 1));
    }
  }
  std::vector<EnhancedRenderer::NoteEvent> note_ons() const {
    std::vector<EnhancedRenderer::NoteEvent> out;
    for (const auto& e : notes) {
      // Velocity 0 marks a note-off in these events.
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
    int voices;           // the voices setting
    std::set<int> lanes;  // voice indices with a lane synthesizer
    bool drums;
    bool main;  // a main synthesizer is held
    int polyphony;
    std::set<int> main_channels;  // channels set up on the main synthesizer
  };
  const std::set<int> all142 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  // With 32 voices a main synthesizer is held even when no channel is set up on it, as for key 0;
  // with 16 it exists only if the arrangement has voices for it. Song 142 puts all fourteen voices
  // on lanes of their own, and song 141 only voice 4, so the main one is left with the others.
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
    // Must precede renderer(), because the constructor already decides by this setting whether to
    // take a synthesizer.
    app::set_enhanced_music_voices(c.voices);
    auto r = renderer();
    Impl& impl = r->impl();
    app::fluid_synth_t* before = impl.handle;
    // Drops the calls made during construction, so the log holds only what select() does.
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
      for (int ch :
           channels_of(log.of("program", impl.lanes[static_cast<std::size_t>(i)]->handle))) {
        lane_channels.insert(ch);
      }
    }
    EXPECT_EQ(lanes, c.lanes);
    // Fourteen voices take channels 0 to 8 and 10 to 14. Channel 9 is left out because it is the
    // percussion channel in General MIDI, which the drum synthesizer uses below.
    if (c.key == 142) {
      EXPECT_EQ(lane_channels, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}));
    }
    if (c.key == 141) EXPECT_EQ(lane_channels, std::set<int>{4});
    if (c.main) {
      EXPECT_EQ(channels_of(log.of("program", impl.handle)), c.main_channels);
      // The polyphony may be set more than once, so the last call is the one that counts.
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
      // The drum synthesizer serves two kinds of sound: the kit on channel 9 and the timpani,
      // program 47, on channel 0.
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
  // An empty operation name selects every recorded call of this synthesizer, which keeps the order
  // among the different kinds of call.
  for (const FakeCall& c : log.of("", impl.handle)) {
    if (c.channel != 0 || c.op == "poly" || c.op == "off") continue;
    // Calls are coded as pairs so one comparison covers values and order: -1 is a program change,
    // -2 the bend range, -3 the bend itself, and a number from 0 up is a controller.
    if (c.op == "program") seen.push_back({-1, c.a});
    if (c.op == "cc") seen.push_back({c.a, c.b});
    if (c.op == "sens") seen.push_back({-2, c.a});
    if (c.op == "bend") seen.push_back({-3, c.a});
  }
  const std::vector<std::vector<int>> want = {{-1, 56}, {0, 0},    {7, 110},  {91, 50},
                                              {93, 0},  {11, 127}, {10, 64},  {73, 64},
                                              {72, 64}, {-2, 2},   {-3, 8192}};
  EXPECT_EQ(seen, want);
  // The send is the average of the voices' reverb amounts weighted by their channel volumes, which
  // add up to 463: 23525 / 127 / 463 is about 0.40. A loud voice therefore counts for more than a
  // quiet one.
  const double send = (110 * 50 + 88 * 60 + 95 * 35 + 78 * 50 + 92 * 60) / 127.0 / 463.0;
  EXPECT_FLOAT_EQ(impl.send_level, static_cast<float>(send));
}

// One case of the mixing edge table: frames built in code, then what the sinks and the stand-in
// saw.
struct MixCase {
  const char* name;
  int song;
  // A function rather than a ready list, so each case builds fresh frames just before they are
  // mixed, and mixing may overwrite them.
  std::function<std::vector<EnhancedFrame>()> frames;
  std::size_t mixed;  // how many of the frames are mixed (the rest are lookahead only)
  // Runs while the renderer is still alive, since several checks look up calls by its synthesizer
  // handles.
  std::function<void(RendererTest&, EnhancedRenderer&, std::vector<EnhancedFrame>&)> check;
};

std::vector<EnhancedFrame> frames_of(int song, int count) {
  std::vector<EnhancedFrame> out;
  for (int i = 0; i < count; ++i) out.push_back(frame_at(static_cast<std::uint64_t>(i), song));
  return out;
}

// Song 138's voice 0 plays slot 4's instrument 7; song 141's voice 0 slot 4's instrument 3.
TEST_F(RendererTest, MixingFollowsTheDriverSlots) {
  const std::vector<MixCase> cases = {
      {"a note starts with its key, and velocity and pan from the next frame's volume", 138,
       [] {
         auto f = frames_of(138, 2);
         note(f[0], 4, 7, kA440);
         // Frame 1 is not mixed and serves as lookahead only. The new volume is taken from there,
         // so the note already starts at velocity 93 instead of the 127 its own frame would give.
         f[1].slots[4].volume = 0x80;  // left 8, right 0
         return f;
       },
       1,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         const auto ons = t.note_ons();
         ASSERT_EQ(ons.size(), 1u);
         EXPECT_EQ(ons[0].key, 69);
         EXPECT_EQ(ons[0].voice, 0);
         EXPECT_EQ(ons[0].velocity, 93) << "round(sqrt(8 / 15) * 127)";
         EXPECT_EQ(r.stats().notes, 1u);
         // All left: pan 1, plus the voice's 15 % of 63.
         EXPECT_EQ(t.controls[0].controller, 10);
         EXPECT_EQ(t.controls[0].value, 10);
       }},
      {"a jump in the frame index restarts a held note", 138,
       [] {
         auto f = frames_of(138, 3);
         note(f[0], 4, 7, kA440);
         f[1].slots[4] = f[0].slots[4];
         f[1].slots[4].kind = '-';
         f[2] = f[1];
         // The index goes 0, 1, 9 while the slot merely holds. A held note cannot be trusted
         // across a gap, so it is ended and struck again: on, off, on.
         f[2].frame_index = 9;
         return f;
       },
       3,
       [](RendererTest& t, EnhancedRenderer&, auto&) {
         ASSERT_EQ(t.note_ons().size(), 2u);
         EXPECT_EQ(t.note_ons()[1].frame, 9u);
         EXPECT_EQ(t.notes.size(), 3u) << "the old note ends before the restart";
       }},
      {"a rest of 2 ticks is bridged on a voice with rest_bridge 2", 138,
       [] {
         auto f = frames_of(138, 3);
         note(f[0], 4, 7, kA440);
         f[1].slots[4] = f[0].slots[4];
         f[1].slots[4].kind = 'R';
         f[1].slots[4].operand = 2;
         // The rest starts at tick 10 and lasts 2, so it ends at tick 12, exactly where frame 2
         // has the next note. Frame 2 is only lookahead here, which is how the renderer can decide
         // to keep the note sounding.
         f[1].slots[4].ticks = 10;
         note(f[2], 4, 7, kA440);
         f[2].slots[4].ticks = 12;
         return f;
       },
       2,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         EXPECT_EQ(r.stats().bridged, 1u);
         EXPECT_EQ(t.notes.size(), 1u) << "no note-off";
       }},
      {"with rest_bridge 1 the note is released at the rest's tick + 1", 141,
       [] {
         auto f = frames_of(141, 4);
         note(f[0], 4, 3, kA440);
         f[1].slots[4] = f[0].slots[4];
         f[1].slots[4].kind = 'R';
         f[1].slots[4].operand = 2;
         // One tick after 10 the note must end. Frame 2 still shows tick 10 and keeps it; frame 3
         // shows 11 and releases it.
         f[1].slots[4].ticks = 10;
         f[2].slots[4] = f[1].slots[4];
         f[2].slots[4].kind = '-';
         note(f[3], 4, 3, kA440);
         f[3].slots[4].ticks = 11;
         // The call to note() only filled in the slot's fields. Setting the kind back to '-' means
         // no new note starts, so the two events are the note and its release.
         f[3].slots[4].kind = '-';
         return f;
       },
       4,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         EXPECT_EQ(r.stats().deferred, 1u);
         ASSERT_EQ(t.notes.size(), 2u);
         EXPECT_EQ(t.notes[1].velocity, 0);
         EXPECT_EQ(t.notes[1].frame, 3u) << "released when the ticks reach 11";
       }},
      {"a tie on the sounding key neither ends nor starts a note", 138,
       [] {
         auto f = frames_of(138, 2);
         note(f[0], 4, 7, kA440);
         // The tied frame names the key that is already sounding, so no event follows. A note-on
         // here would strike it a second time.
         note(f[1], 4, 7, kA440, 'T');
         return f;
       },
       2,
       [](RendererTest& t, EnhancedRenderer&, auto&) {
         EXPECT_EQ(t.notes.size(), 1u);
         EXPECT_EQ(t.log.of("noteoff").size(), 0u);
       }},
      {"a key past 127 after transposition is dropped and ends the lane's note", 142,
       [] {
         auto f = frames_of(142, 2);
         note(f[0], 4, 5, kA440);
         // 96,000 / 11 is about 8727 Hz, which rounds to key 121. MIDI keys end at 127, so voice 4
         // has nothing it could play.
         note(f[1], 4, 5, 2037);  // key 121: voice 4's +12 makes it 133
         return f;
       },
       2,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         EXPECT_EQ(r.stats().dropped, 1u);
         // Voices 0 to 4 all answer slot 4, so frame 0 starts five notes; in frame 1 only voice 4
         // goes past the range and the other four start again.
         EXPECT_EQ(r.stats().notes, 5u + 4u) << "voices 0-3 of the layered song still play";
         const auto ended = std::find_if(t.notes.begin(), t.notes.end(), [](auto& e) {
           return e.frame == 1 && e.voice == 4 && e.velocity == 0;
         });
         EXPECT_NE(ended, t.notes.end()) << "voice 4's old note ends";
       }},
      {"frequency value 0x800 has no key: dropped", 138,
       [] {
         auto f = frames_of(138, 2);
         note(f[0], 4, 7, kA440);
         // 2048 - 0x800 is 0, so the division that gives the frequency has no result.
         note(f[1], 4, 7, 0x800);
         return f;
       },
       2,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         EXPECT_EQ(r.stats().dropped, 1u);
         EXPECT_EQ(t.notes.size(), 2u) << "the old note ends, none starts";
       }},
      {"channel 1 in voice mode ends the note and starts none", 138,
       [] {
         auto f = frames_of(138, 2);
         note(f[0], 5, 3, kA440);
         note(f[1], 5, 3, kA440);
         f[1].slots[5].mode = 1;
         return f;
       },
       2,
       [](RendererTest& t, EnhancedRenderer&, auto&) {
         EXPECT_EQ(t.note_ons().size(), 1u);
         EXPECT_EQ(t.notes.size(), 2u);
         EXPECT_EQ(t.notes[0].voice, 1);
       }},
      {"hold 0.35 cuts a 10-frame note at tenth 5 of the third frame after", 143,
       [] {
         auto f = frames_of(143, 5);
         note(f[1], 4, 5, kA440);
         // 0.35 of 10 frames is 3.5. Counted from the start of frame 1, the cut falls at 4.5:
         // frame 4, tenth 5, which is pair 159 of 318.
         f[1].slots[4].length = 10;
         return f;
       },
       5,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         ASSERT_EQ(t.notes.size(), 2u);
         EXPECT_EQ(t.notes[1].frame, 4u);
         EXPECT_EQ(t.notes[1].offset, 5);
         // Frame 4 renders in two stretches of 159 pairs around the cut.
         const auto writes = t.log.of("write", r.impl().lanes[0]->handle);
         ASSERT_GE(writes.size(), 2u);
         EXPECT_EQ(writes[writes.size() - 2].a, 159);
         EXPECT_EQ(writes.back().a, 159);
       }},
      {"an effect holding the slot's channel silences the voice without ending it", 138,
       [] {
         auto f = frames_of(138, 2);
         note(f[0], 4, 7, kA440);
         f[1].slots[4] = f[0].slots[4];
         f[1].slots[4].kind = '-';
         f[1].effect_channels = 1;  // slot 4 plays handheld channel 0
         return f;
       },
       2,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         const auto ccs = t.log.of("cc", r.impl().handle);
         ASSERT_FALSE(ccs.empty());
         EXPECT_EQ(ccs.back().a, 11);
         // Controller 11 is the expression. Taking it to 0 mutes the voice while the note runs on,
         // so it can be heard again without a new attack once the effect ends.
         EXPECT_EQ(ccs.back().b, 0);
         EXPECT_EQ(t.notes.size(), 1u);
       }},
      {"a slow fade keeps a quiet music slot's expression", 138,
       [] {
         auto f = frames_of(138, 2);
         note(f[0], 4, 7, kA440);
         f[1].slots[4] = f[0].slots[4];
         f[1].slots[4].kind = '-';
         // A slot volume of 0 must not reach the expression here: during a slow fade the ramp is
         // applied to the rendered samples, as the next test shows, and lowering both would fade
         // the music twice.
         f[1].slots[4].slot_volume = 0;
         f[1].slow_fade = true;
         return f;
       },
       2,
       [](RendererTest& t, EnhancedRenderer& r, auto&) {
         const auto ccs = t.log.of("cc", r.impl().handle);
         EXPECT_EQ(ccs.back().b, 127);
       }},
      {"a frame without samples renders nothing", 138,
       [] {
         auto f = frames_of(138, 1);
         note(f[0], 4, 7, kA440);
         // How much to render follows from the size of the sample buffer, so an empty one means
         // the synthesizers are not asked for any sound.
         f[0].samples.clear();
         return f;
       },
       1,
       [](RendererTest& t, EnhancedRenderer& r, auto& f) {
         EXPECT_TRUE(r.impl().output.empty());
         EXPECT_TRUE(f[0].samples.empty());
         EXPECT_EQ(t.log.of("write").size(), 0u);
       }},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run in one test on one fixture, so the events and the log are emptied and a new
    // renderer is made for each.
    notes.clear();
    controls.clear();
    log.clear_calls();
    auto r = renderer();
    std::vector<EnhancedFrame> frames = c.frames();
    play(*r, frames, c.mixed);
    c.check(*this, *r, frames);
  }
}

TEST_F(RendererTest, ASlowFadeRampsTheOutputAcrossTheFrame) {
  log.write_value = 0.01f;
  auto r = renderer();
  auto frames = frames_of(138, 1);
  frames[0].slow_fade = true;
  frames[0].fade_start = 1.0f;
  frames[0].fade_end = 0.5f;
  play(*r, frames, 1);
  const double song = app::enhanced_song(138)->gain;
  // The reverb's shortest delay is longer than a frame: the first frame is dry.
  const auto at = [&](std::size_t pair) {
    // The ramp counts from pair + 1: pair 0 is already one step down and pair 317 lands exactly on
    // 0.5, so the next frame can start at 0.5 without repeating a value.
    const double ramp = 1.0 + (0.5 - 1.0) * static_cast<double>(pair + 1) / kPairs;
    // The gain is rounded to float and the product cut toward zero, as in the 16-bit output. The
    // tolerance of 1 below leaves room for the last bit.
    return std::trunc(0.01 * static_cast<double>(static_cast<float>(song * 32768.0)) * ramp);
  };
  EXPECT_NEAR(frames[0].samples[0], at(0), 1.0);
  EXPECT_NEAR(frames[0].samples[2 * kPairs - 1], at(kPairs - 1), 1.0);
  EXPECT_LT(frames[0].samples[2 * kPairs - 1], frames[0].samples[0]);
}

TEST_F(RendererTest, TheCueLayerPlaysTheCueFromTheEffectSlotsOnly) {
  auto r = renderer(true);
  ASSERT_TRUE(r->has_cue_layer()) << "made at construction outside economy mode";
  auto frames = frames_of(138, 1);
  frames[0].cue = 152;
  frames[0].cue_serial = 4;
  // A mask of slots. Bit 0 gives slot 0 to the cue; slot 1 holds the same instrument and note, so
  // a layer that ignored the mask would start a second one.
  frames[0].cue_slots = 0x01;
  frames[0].cue_gain = 1.0f;
  note(frames[0], 0, 5, kA440);  // cue voice 0
  note(frames[0], 1, 5, kA440);  // not the cue's slot: left out of the cue frame
  note(frames[0], 4, 7, kA440);  // the song
  play(*r, frames, 1);
  std::vector<std::pair<int, int>> started;
  for (const auto& e : note_ons()) started.emplace_back(e.song, e.voice);
  // The song is mixed before its cue, and the cue's note is reported under its own song number,
  // 152.
  EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{138, 0}, {152, 0}}));
  EXPECT_EQ(r->cue_stats().notes, 1u);
  // No sound effect holds a channel in the cue's own frame: the cue's note is heard.
  std::vector<int> cue_expressions;
  // Any synthesizer other than the song's main one belongs to the cue layer in this frame.
  for (const FakeCall& c : log.of("cc")) {
    if (c.synth != r->impl().handle && c.a == 11) cue_expressions.push_back(c.b);
  }
  ASSERT_FALSE(cue_expressions.empty());
  EXPECT_GT(cue_expressions.back(), 0);
}

// Drums: frames whose music tick (slot 4) is given, each seeing the rest as lookahead.
std::vector<EnhancedFrame> ticking(int song, const std::vector<std::uint32_t>& ticks) {
  // The index is the place in the list and all slots get the same tick, so the drums and the
  // voices agree on the time.
  std::vector<EnhancedFrame> out;
  for (std::size_t i = 0; i < ticks.size(); ++i) out.push_back(frame_at(i, song, ticks[i]));
  return out;
}

TEST_F(RendererTest, DrumHitsLandAtTheirSampleInTheFrame) {
  auto r = renderer();
  // Song 145 from its start: tick 1 in frame 1; then ticks 16 -> 18 in one frame.
  auto frames = ticking(145, {0, 1, 2, 16, 18});
  // Four frames are mixed and the fifth only gives the tick at which frame 3 ends. Without it
  // there would be nothing to place tick 17 against.
  play(*r, frames, 4);
  ASSERT_GE(drums.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drums[static_cast<std::size_t>(i)].sample, kPairs) << "offset 0 of frame 1";
    EXPECT_EQ(drums[static_cast<std::size_t>(i)].position, 1.0);
  }
  EXPECT_EQ(drums[0].key, 57);
  EXPECT_EQ(drums[1].key, 42);
  EXPECT_EQ(drums[2].key, 36);
  std::vector<std::uint64_t> at17;
  for (const auto& e : drums) {
    if (e.position == 17.0 && e.velocity != 0) at17.push_back(e.sample);
  }
  ASSERT_FALSE(at17.empty());
  // Frame 3 runs from tick 16 to 18, so tick 17 lies 1/2 * 318 = 159 pairs into it, at 954 + 159 =
  // 1113.
  EXPECT_EQ(at17[0], 3 * kPairs + 159) << "tick 17 half way from 16 to 18";
}

TEST_F(RendererTest, DrumNotesEndAfterTheirLengthAndPendingOnesAreReportedAtANewSelection) {
  auto r = renderer();
  // The tick stands still at 1, so no further hit comes while time passes. The note-off falls 9600
  // pairs after the start of frame 1, in frame 31, which 40 frames reach.
  std::vector<std::uint32_t> ticks(40, 1);
  ticks[0] = 0;
  auto frames = ticking(142, ticks);  // a timpani note at tick 1
  play(*r, frames, 40);
  const auto on = std::find_if(drums.begin(), drums.end(), [](auto& e) { return e.velocity != 0; });
  ASSERT_NE(on, drums.end());
  EXPECT_EQ(on->channel, 0);
  EXPECT_EQ(on->program, 47);
  const auto off =
      std::find_if(drums.begin(), drums.end(), [](auto& e) { return e.velocity == 0; });
  ASSERT_NE(off, drums.end());
  EXPECT_EQ(off->sample - on->sample, 9600u) << "timpani";

  // Empties the events so that the searches below cannot find those of the timpani part.
  drums.clear();
  auto kit = ticking(145, std::vector<std::uint32_t>(12, 1));
  kit[0].slots[4].ticks = 0;
  for (auto& f : kit) f.frame_index += 100;
  play(*r, kit, 12);
  const auto kit_off = std::find_if(drums.begin(), drums.end(), [](auto& e) {
    return e.velocity == 0 && e.key == 57 && e.song == 145;
  });
  ASSERT_NE(kit_off, drums.end());
  // The sample position starts again from 0 with the new selection, although the frame index is
  // now above 100. The hit is in that selection's frame 1, at 318, and its end 2880 pairs later.
  EXPECT_EQ(kit_off->sample, kPairs + 2880u) << "a kit hit";

  // A new selection reports what still waits, as note-offs.
  drums.clear();
  auto again = ticking(142, {0, 1});
  for (auto& f : again) f.frame_index += 200;
  // Two frames are far fewer than the 9600 pairs a timpani note lasts, so its note-off is still
  // waiting when song 138 replaces the part.
  play(*r, again, 2);
  auto pending = ticking(138, {0});
  pending[0].frame_index = 202;
  play(*r, pending, 1);
  // The song number picks out the events that belong to the part just left. Without them a
  // listener to the sink would keep the note sounding.
  const auto reported = std::find_if(drums.begin(), drums.end(),
                                     [](auto& e) { return e.velocity == 0 && e.song == 142; });
  ASSERT_NE(reported, drums.end());
  EXPECT_EQ(reported->program, 47);
  EXPECT_EQ(reported->key, 42);
}

TEST_F(RendererTest, Song142RepeatsItsLoopAndBoostsTheDrumsInsideTheWindow) {
  auto r = renderer();
  // The loop is 3072 ticks long and starts at 577, so tick 3649 = 577 + 3072 is its first repeat.
  // Positions in the events keep counting up and are not folded back.
  auto frames = ticking(142, {3648, 3649, 3650});
  play(*r, frames, 2);
  const app::Song& song = *app::enhanced_song(142);
  std::vector<int> want, got;
  for (std::uint64_t h = 0; h < song.hit_count; ++h) {
    // The expected keys come from the song's own table, in its order, so the test holds if the
    // drum part is edited.
    if (song.hits[h].tick == 577.0) want.push_back(static_cast<int>(song.hits[h].key));
  }
  for (const auto& e : drums) {
    if (e.position == 3649.0 && e.velocity != 0) got.push_back(e.key);
  }
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(got, want) << "tick 577's hits again one loop later";

  // Three decibels up, a factor of about 1.4125, which holds throughout a frame well inside the
  // window.
  const double boost = std::pow(10.0, 3.0 / 20.0);
  auto inside = ticking(142, {700, 701});
  for (auto& f : inside) f.frame_index += 10;
  play(*r, inside, 1);
  EXPECT_DOUBLE_EQ(r->impl().drum_level.front(), boost);

  // The window ends at tick 2113, which the next frame shows: a 480-sample ramp ending there.
  auto edge = ticking(142, {2110, 2113});
  for (auto& f : edge) f.frame_index += 20;
  play(*r, edge, 1);
  const auto& level = r->impl().drum_level;
  // The last 318 of the ramp's 480 samples fall in this frame, so it opens 162 / 480 of the way
  // down, at about 1.273, and its last pair is at 479 / 480. The plain level of 1 is first reached
  // by the following frame.
  EXPECT_DOUBLE_EQ(level[0], boost + (1.0 - boost) * (480.0 - 318.0) / 480.0);
  EXPECT_DOUBLE_EQ(level[317], boost + (1.0 - boost) * 479.0 / 480.0);
}

TEST_F(RendererTest, TheNoteAuditReportsANoteTheSynthesizerDoesNotList) {
  // The stand-in lists no voices, so every note it is given counts as lost.
  ::setenv("TAMROK_AUDIO_NOTE_AUDIT", "1", 1);
  // The variable is read while the renderer is constructed, so it is set for this one line and
  // removed at once, before it can affect other tests.
  auto r = renderer();
  ::unsetenv("TAMROK_AUDIO_NOTE_AUDIT");
  auto frames = frames_of(138, 1);
  note(frames[0], 4, 7, kA440);
  testing::internal::CaptureStderr();
  play(*r, frames, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  // The voice is number 0 of song 138, but the report and `playing` both use 4 here, the number of
  // the driver slot it follows.
  EXPECT_EQ(err, "note audit: song 138 frame 0 lane 4 key 69 missing\n");
  EXPECT_EQ(r->stats().audit_misses, 1u);
  EXPECT_TRUE(r->impl().playing[4].reported) << "reported once";
}

TEST_F(RendererTest, EconomyModeReleasesAnIdleArrangementAndTheEndedCue) {
  // Has to be set before the renderer is made, since in this mode the constructor leaves out the
  // cue layer that the earlier cue test finds ready.
  app::set_enhanced_music_low_spec(true);
  auto r = renderer(true);
  EXPECT_FALSE(r->has_cue_layer()) << "no cue layer is made ahead in economy mode";
  auto frames = frames_of(138, 4);
  note(frames[0], 4, 7, kA440);
  frames[0].cue = 152;
  frames[0].cue_serial = 2;
  frames[0].cue_slots = 0x01;
  note(frames[0], 0, 5, kA440);
  // Frame 1: the song's slots fall idle and the cue has ended.
  for (int f = 1; f < 4; ++f) {
    // Frames 1 to 3 name no cue, and their slots only hold. The frames are changed further below,
    // after frame 0 has been mixed.
    for (auto& s : frames[static_cast<std::size_t>(f)].slots) s.kind = '-';
  }
  frames[0].slots[4].length = 1;
  play(*r, frames, 1);
  EXPECT_TRUE(r->has_cue_layer()) << "made when the cue became active";
  EXPECT_EQ(r->active_notes(), 2) << "the song's note and the cue's, sounding on its layer";
  EXPECT_NE(r->impl().arrangement, nullptr);
  // A rest, released when the ticks reach 2 (frame 2); frame 3 finds the song silent.
  frames[1].slots[4].kind = 'R';
  frames[1].slots[4].ticks = 1;
  // Ends the cue's note on slot 0. The layer can go only when the cue is over and nothing on it
  // sounds any more.
  frames[1].slots[0].kind = 'E';
  for (int f = 2; f < 4; ++f) frames[static_cast<std::size_t>(f)].slots[4].ticks = 2;
  // Continues with frames 1 to 3 on the same renderer; the layer's disappearance and the song's
  // release are checked after the last of them.
  play(*r, frames, 4, 1);
  EXPECT_FALSE(r->has_cue_layer()) << "discarded once the cue ended and fell silent";
  EXPECT_EQ(r->cue_stats().notes, 1u) << "the discarded layer's counters are kept";
  EXPECT_EQ(r->impl().arrangement, nullptr) << "the idle song was released";
  // The main synthesizer goes back to the pool with the arrangement, so a silent song occupies
  // none.
  EXPECT_EQ(r->impl().handle, nullptr);
}

TEST_F(RendererTest, LaneGainsFollowTheVoiceGainItsAmplitudesAndItsEnvelopes) {
  // Voice 3 of song 145 has the gain `own` until the step at tick 513 and `amp` from there on.
  const double amp = 1.396368361, own = 2.462987074;
  const struct {
    const char* name;
    int song;
    std::uint32_t tick;       // of the frame
    // The tick at which the frame ends. It lets the renderer start a ramp before the step that the
    // ramp must reach.
    std::uint32_t next_tick;  // of the one lookahead frame
    int voice;
    double first, last;  // lane gain at the frame's first and last pair
  } cases[] = {
      {"a voice's own gain", 141, 0, 1, 4, 2.0, 2.0},
      {"song 142's opening dip, reached at tick 457", 142, 457, 458, 0, 0.7079457844, 0.7079457844},
      {"an amplitude step ramping over the two frames before tick 513", 145, 512, 513, 3,
       own + (amp - own) / 2, own + (amp - own) / 2 + (amp - own) / 2 * 317.0 / 318.0},
      {"an amplitude step reached", 145, 513, 514, 3, amp, amp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = renderer();
    std::vector<EnhancedFrame> frames = {frame_at(0, c.song, c.tick),
                                         frame_at(1, c.song, c.next_tick)};
    play(*r, frames, 1);
    // Lane gains are indexed by voice and hold one value for each stereo pair.
    const std::vector<double>& gains = r->impl().lane_gain[static_cast<std::size_t>(c.voice)];
    ASSERT_EQ(gains.size(), kPairs);
    EXPECT_NEAR(gains.front(), c.first, 1e-9);
    EXPECT_NEAR(gains.back(), c.last, 1e-9);
  }
}

// Song 142's voices 0-4 layer slot 4's instrument 5, and voices 7 and 8 both answer slot 5's;
// their casts change with the tick, folded into the loop of 3072 ticks from 577, where the lead
// (voice 0) turns to the strings and the layered leads fall silent.
TEST_F(RendererTest, CastsChangeAVoiceFromTheirTickOnInEveryLoop) {
  struct Played {
    int voice;
    int program;  // its last program change, -1: none
    int key;      // its note, -1: silent
  };
  // Ticks from 577 + 3072 = 3649 on are folded back by 3072: 5401 is looked up as 2329, and 3749
  // as 677. The pairs 576 / 577 and 2329 / 5401 check the first tick of the loop and a second pass
  // through it, while 3648 is the last tick before folding begins.
  const struct {
    std::uint32_t tick;
    int slot;
    std::vector<Played> voices;
  } cases[] = {
      {100, 5, {{7, 56, 57}, {8, -1, -1}}},
      {385, 5, {{7, 56, 69}, {8, -1, -1}}},
      {2329, 5, {{7, 52, 57}, {8, 19, 57}}},
      {2329 + 3072, 5, {{7, 52, 57}, {8, 19, 57}}},
      {3649 + 100, 5, {{7, 56, 69}, {8, -1, -1}}},  // folds to 677
      {576, 4, {{0, 52, 69}, {1, 52, 57}, {2, 19, 69}, {3, 19, 57}, {4, 52, 81}}},
      {577, 4, {{0, 48, 69}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}, {4, -1, -1}}},
      {577 + 3072 - 1, 4, {{0, 48, 69}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}, {4, -1, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tick " << c.tick << ", slot " << c.slot);
    notes.clear();
    controls.clear();
    // A new renderer for each tick, so a program chosen by an earlier case cannot pass for this
    // one's.
    auto r = renderer();
    auto frames = frames_of(142, 1);
    // Only the played slot gets the tick and the others stay at 0, so a voice has to look up its
    // cast by the tick of the slot it follows.
    frames[0].slots[static_cast<std::size_t>(c.slot)].ticks = c.tick;
    note(frames[0], c.slot, 5, kA440);
    play(*r, frames, 1);
    for (const Played& v : c.voices) {
      int program = -1, key = -1;
      for (const auto& e : controls) {
        // Control events use 128, one past the last MIDI controller number, to report a program
        // change. The loop keeps the last one, which is the program in force when the note starts.
        if (e.voice == v.voice && e.controller == 128) program = e.value;
      }
      for (const auto& e : note_ons()) {
        if (e.voice == v.voice) key = e.key;
      }
      EXPECT_EQ(program, v.program) << "voice " << v.voice;
      EXPECT_EQ(key, v.key) << "voice " << v.voice;
    }
  }
}

}  // namespace
}  // namespace tamrok::test
