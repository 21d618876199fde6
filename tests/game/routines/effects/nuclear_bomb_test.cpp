// The nuclear bomb as the host sees it, in the nuclear world: one whole run (its events, frames,
// sound and what it leaves), the core's pictures and colours, the line effects that the two
// line-compare handlers draw while the animation feeds them (per-line ports captured as the
// machine draws), and the converging particles and blast clouds of one frame set up by hand.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/effects/nuclear_world.h"
#include "game/routines/effects/routines.h"

namespace tamrok::test {
namespace {

using namespace nuclear_world;

// With kConvergingEvent 16 and kBlastEvent 249 these come to 217 for the first flashing frame, 431
// for the first ripple frame and 688 events in the whole run. The indices are tied together: a
// phase that changes length moves every later one.
constexpr int kFlashEvent = kConvergingEvent + 200 + 1;
constexpr int kRippleEvent = kBlastEvent + 150 + 32;
constexpr int kEvents = kRippleEvent + 256 + 1;

using LinePorts = std::array<std::array<std::uint8_t, 0x18>, 144>;

// The ports of each line of the frame drawn after event `event`, and the handlers' RAM then.
struct LineCapture {
  int event;
  std::array<std::uint8_t, 4> ram{};  // 0xD6B5-0xD6B8 at the event
  // Empty until the hook one event later has run, so a test must check it before reading the
  // lines.
  std::optional<LinePorts> ports;
};

// One whole run, shared by the tests that look at it.
class NuclearBombRun : public ::testing::Test {
 protected:
  static constexpr std::uint8_t kControl = 0x05;
  static constexpr std::uint8_t kBackdrop = 0x3C;

  // The order of the members matters. The hooks subscribe to the world's registry and hold
  // references into captures, so hooks comes last and is destroyed first.
  struct Run {
    NuclearWorld world{varied_table()};
    ::testing::AssertionResult done = ::testing::AssertionFailure();
    // The tests pick captures by position: index 0 is the flash, and those from 1 on are ripple
    // frames. Their order in time does not matter, since each hook counts events for itself.
    std::vector<LineCapture> captures = {{kFlashEvent + 5}, {kRippleEvent + 40}, {kRippleEvent + 9}};
    std::vector<AtEvent> hooks;
    std::array<std::uint8_t, 5> display_during{};  // ports 0x00 and 0x0C-0x0F while converging
  };

  // The factor 73 is odd, so the 256 entries are a permutation of the byte values and no two draws
  // from different entries agree.
  static std::vector<std::uint8_t> varied_table() {
    std::vector<std::uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 73 + 29);
    return table;
  }

  static void SetUpTestSuite() {
    // The run stays on the heap and captures never grows after this, because the hooks below keep
    // references to both.
    run_ = new Run;
    Run& r = *run_;
    for (LineCapture& c : r.captures) {
      // The capture is switched on at the event and read at the next one, so it covers the frame
      // drawn between them. The handlers' RAM is taken here, at the start, because the animation
      // may change it by the next event.
      r.hooks.emplace_back(r.world, c.event, [&c](emu::Wsc& wsc) {
        for (int k = 0; k < 4; ++k) c.ram[k] = wsc.ram[0xD6B5 + k];
        wsc.capture_layers(true, false);
      });
      r.hooks.emplace_back(r.world, c.event + 1, [&c](emu::Wsc& wsc) {
        c.ports = wsc.layers[0]->line_ports;
        wsc.capture_layers(false, false);
      });
    }
    r.hooks.emplace_back(r.world, kConvergingEvent, [&r](emu::Wsc& wsc) {
      r.display_during = {wsc.in8(0x00), wsc.in8(0x0C), wsc.in8(0x0D), wsc.in8(0x0E),
                          wsc.in8(0x0F)};
    });
    // The hooks are in place before this call because an AtEvent counts events from the moment it
    // subscribes. The window and scroll ports start at 0x77 and the vector bytes at 0x99, values
    // that differ from what the tests expect, so a match shows that the run wrote them.
    r.done = r.world.play_with(kNuclearBomb, battle(), [](emu::Wsc& wsc) {
      wsc.out8(0x00, kControl);
      wsc.out8(0x01, kBackdrop);
      for (std::uint8_t port = 0x0C; port <= 0x13; ++port) wsc.out8(port, 0x77);
      for (int at = 0x90; at < 0x94; ++at) wsc.ram[at] = 0x99;
    }, kEvents + 160);
  }
  // Deleting the run here, while the suite is torn down, also ends the hooks' subscriptions.
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static Battle battle() { return {.palette = 0x55, .item = 0x48, .ds = 0x0123}; }
  static const Recorder& recorder() { return run_->world.recorder; }
  // The recorder's frames are indexed by event, so frame n of this phase is entry 16 + n; at()
  // throws if the run ended too early to have it.
  static const Frame& converging(int n) { return recorder().frames.at(kConvergingEvent + n); }

  static Run* run_;
};
NuclearBombRun::Run* NuclearBombRun::run_ = nullptr;

TEST_F(NuclearBombRun, AnnouncesItsFramesAndLeavesTheDisplayAsDescribed) {
  // The suite's set-up only stores the outcome, so each test asserts it before indexing frames
  // that a failed run would not have.
  ASSERT_TRUE(run_->done);
  const Recorder& r = recorder();
  emu::Wsc& wsc = run_->world.wsc();
  const auto args = [](const game::hooks::Args& a) { return std::array<int, 3>{a.a, a.b, a.c}; };
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(args(r.starts[0]), (std::array<int, 3>{0x377A6E, 0x55, 0x48}));
  ASSERT_EQ(r.ends.size(), 1u);
  EXPECT_EQ(args(r.ends[0]), (std::array<int, 3>{0x377A6E, 0, 0}));
  EXPECT_EQ(r.frames.size(), 688u);
  // 120 VBlanks more than there are events: not every frame of the run announces an event 32.
  EXPECT_EQ(run_->world.vblanks, 808);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{kConvergingEvent, 0x25}}));

  EXPECT_EQ(run_->display_during, (std::array<std::uint8_t, 5>{kControl | 0x08, 0, 0, 0xDF, 0x4F}))
      << "the sprite window on over the scene's 80 lines";
  // Bit 3 is gone again: the caller's control byte and backdrop are back.
  EXPECT_EQ(wsc.in8(0x00), kControl);
  EXPECT_EQ(wsc.in8(0x01), kBackdrop);
  // Ports 0x0C to 0x13 in order: the sprite window as during the animation, then the two screens'
  // scroll pairs at rest, (8, 0) and (0, 4).
  const std::uint8_t window[] = {0, 0, 0xDF, 0x4F, 8, 0, 0, 4};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(wsc.in8(0x0C + k), window[k]) << "port " << 0x0C + k;
  EXPECT_EQ(wsc.in8(0x06), 0);
  EXPECT_EQ(wsc.in8(0xB2) & 0x10, 0) << "line compare left enabled";
  // An interrupt vector takes four bytes, offset first and then segment, so number 0x24 lies at 4
  // x 0x24 = 0x90.
  EXPECT_EQ(wsc.ram[0x90] | wsc.ram[0x91] << 8, 0x7F50) << "vector 0x24 on irq_nuclear_wave";
  EXPECT_EQ(wsc.ram[0x92] | wsc.ram[0x93] << 8, 0x7000);
  // 4 x 256 = 1024, whose low byte is 0.
  EXPECT_EQ(wsc.ram[0xD6B5], 0) << "phase raised by 4 in 256 frames";
  EXPECT_EQ(wsc.ram[0xD6B6], 1) << "amplitude of the last frame";
  expect_caller_registers(wsc, battle());
}

TEST_F(NuclearBombRun, SpriteCountsOfEachPhase) {
  ASSERT_TRUE(run_->done);
  const auto& frames = recorder().frames;
  for (int e = 0; e < kEvents; ++e) {
    SCOPED_TRACE("event " + std::to_string(e));
    const int count = frames[e].port06;
    if (e >= kConvergingEvent && e < kConvergingEvent + 200) {
      // 16 sprites belong to the core and each particle adds 4, with at most 27 particles: 16 + 27
      // x 4 = 124.
      EXPECT_TRUE(count >= 16 && count <= 124 && count % 4 == 0) << count;
    } else if (e >= kBlastEvent && e < kBlastEvent + 150) {
      // A cloud is 16 sprites and at most 8 are drawn, hence 128 and steps of 16.
      EXPECT_TRUE(count <= 128 && count % 16 == 0) << count;
    } else {
      EXPECT_EQ(count, 0);
    }
  }
  // With the varied table some particles and clouds do show.
  EXPECT_GT(frames[kConvergingEvent + 150].port06, 16);
  EXPECT_GT(frames[kBlastEvent + 20].port06, 0);
}

TEST_F(NuclearBombRun, CorePictureByFrame) {
  ASSERT_TRUE(run_->done);
  // Pairs of frame and picture, placed on both sides of a change: 67 and 68, 163 and 164. The
  // picture number does not simply rise, as 14 comes before 13.
  const std::pair<int, int> pictures[] = {{0, 0},    {67, 0},   {68, 1},   {163, 12},
                                          {164, 14}, {168, 13}, {172, 14}, {199, 14}};
  for (const auto& [n, picture] : pictures) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const Frame& f = converging(n);
    for (const int sprite : {0, 5, 15}) {
      // A picture is 16 words, one per sprite, so pictures lie 32 bytes apart: picture 12 starts
      // at 0x3B60 + 0x180 = 0x3CE0. The sum is cut to 16 bits like the sprite word it is compared
      // with.
      EXPECT_EQ(f.sprite_word(sprite),
                static_cast<std::uint16_t>(
                    window_word(0xDD, static_cast<std::uint16_t>(0x3B60 + 32 * picture +
                                                                 2 * sprite)) +
                    0x2A44));
    }
    EXPECT_EQ(f.y(0), 0x14);
    EXPECT_EQ(f.x(0), 0x62);
    // The sprites form a 4 by 4 grid of 8-pixel tiles, so the last one lies 3 x 8 = 24 pixels
    // right of and below the first.
    EXPECT_EQ(f.y(15), 0x14 + 24);
    EXPECT_EQ(f.x(15), 0x62 + 24);
  }
}

TEST_F(NuclearBombRun, CoreColoursFromAMovingWindow) {
  ASSERT_TRUE(run_->done);
  // Frame and byte offset of the window. Frames 0 and 1 share an offset, as do 2 and 3.
  const std::pair<int, int> windows[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {32, 0}, {64, 0x40}};
  for (const auto& [n, start] : windows) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const Frame& f = converging(n);
    const auto colour = [&f](int index) {
      // Palettes take 32 bytes each, so this reads palette 13, low byte first.
      const int at = 32 * 13 + 2 * index;
      return static_cast<std::uint16_t>(f.palettes[at] | f.palettes[at + 1] << 8);
    };
    EXPECT_EQ(colour(0), window_word(0xDD, 0x2F40)) << "colour 0 from the core palette";
    // Colours 1 to 15 follow the window while colour 0 keeps its fixed source. At frame 64 the
    // offset is 0x40, so colour 1 comes from 0x2F82 and colour 15 from 0x2F9E.
    for (int c = 1; c <= 15; ++c) {
      EXPECT_EQ(colour(c), window_word(0xDD, static_cast<std::uint16_t>(0x2F42 + start +
                                                                         2 * (c - 1))))
          << "colour " << c;
    }
  }
}

TEST_F(NuclearBombRun, FlashShakesTheUpperLinesOfScreenTwo) {
  ASSERT_TRUE(run_->done);
  const LineCapture& c = run_->captures[0];
  ASSERT_TRUE(c.ports.has_value());
  const LinePorts& lines = *c.ports;
  // The bytes at 0xD6B7 and 0xD6B8 are screen two's X and Y offsets for this frame. They are
  // signed: 0xFC means -4.
  const std::uint8_t x = c.ram[2], y = c.ram[3];
  EXPECT_TRUE(static_cast<std::int8_t>(x) >= -4 && static_cast<std::int8_t>(x) <= 3) << int{x};
  EXPECT_TRUE(static_cast<std::int8_t>(y) >= -4 && static_cast<std::int8_t>(y) <= 3) << int{y};
  for (int line = 0; line < 144; ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    const auto& p = lines[line];
    EXPECT_EQ(p[0x10], 8);
    EXPECT_EQ(p[0x11], 0);
    if (line < 78) {
      EXPECT_EQ(p[0x12], x);
      EXPECT_EQ(p[0x13], y);
      EXPECT_EQ(p[0x03], 78);
    } else {
      EXPECT_EQ(p[0x12], 0);
      EXPECT_EQ(p[0x13], 4);
      EXPECT_EQ(p[0x03], 0);
    }
  }
}

// The offsets that the ripple handler computes on line `g` for the line after it.
std::pair<std::uint8_t, std::uint8_t> ripple_offsets(int g, std::uint8_t phase,
                                                     std::uint8_t amplitude) {
  // The angle wraps at 256 and grows by 16 a line, so the wave repeats every 16 lines.
  const auto s = static_cast<std::int8_t>(
      static_cast<std::uint16_t>(sine(static_cast<std::uint8_t>(g * 16 + phase))));
  // The shift keeps the sign, which gives offsets from -8 to 7. With g 0, phase 40 and amplitude
  // 247 the sine is 106, 106 x 123 = 13038, and 13038 >> 11 = 6.
  const auto r = static_cast<std::uint8_t>(static_cast<std::int16_t>(s * (amplitude >> 1)) >> 11);
  // The sum is compared as a byte, so a line moved above the top is caught too: g 0 with r -1
  // gives 255, which is not below 70, and Y stays 0.
  const std::uint8_t y = static_cast<std::uint8_t>(g + r) < 70 ? r : 0;
  return {r, y};
}

TEST_F(NuclearBombRun, RippleMovesLinesByTheWave) {
  ASSERT_TRUE(run_->done);
  for (std::size_t k = 1; k < run_->captures.size(); ++k) {
    const LineCapture& c = run_->captures[k];
    SCOPED_TRACE("ripple frame after event " + std::to_string(c.event));
    ASSERT_TRUE(c.ports.has_value());
    const LinePorts& lines = *c.ports;
    const std::uint8_t phase = c.ram[0], amplitude = c.ram[1];
    // The phase has already been raised when the event is seen, while the amplitude starts from
    // 256, a byte of 0. 40 frames in they are 4 x 41 = 164 and 256 - 40 = 216.
    EXPECT_EQ(phase, static_cast<std::uint8_t>(4 * (c.event - kRippleEvent + 1)));
    EXPECT_EQ(amplitude, static_cast<std::uint8_t>(256 - (c.event - kRippleEvent)));
    int moved = 0;
    for (int line = 1; line <= 78; ++line) {
      SCOPED_TRACE("line " + std::to_string(line));
      const auto [r, y] = ripple_offsets(line - 1, phase, amplitude);
      const auto& p = lines[line];
      EXPECT_EQ(p[0x10], static_cast<std::uint8_t>(r + 8));
      EXPECT_EQ(p[0x11], y);
      EXPECT_EQ(p[0x12], r);
      EXPECT_EQ(p[0x13], static_cast<std::uint8_t>(y + 4));
      // The compare is always set one line ahead, which makes the handler run again on the next
      // line.
      EXPECT_EQ(p[0x03], line + 1);
      moved += r != 0;
    }
    // Without this a flat wave, with every offset 0, would pass the comparisons above.
    EXPECT_GT(moved, 20) << "the wave moves most lines";
    for (int line = 80; line < 144; ++line) {
      SCOPED_TRACE("line " + std::to_string(line));
      const auto& p = lines[line];
      EXPECT_EQ((std::array<int, 5>{p[0x10], p[0x11], p[0x12], p[0x13], p[0x03]}),
                (std::array<int, 5>{8, 0, 0, 4, 0}));
    }
  }
}

// --- One frame set up by hand ---

struct Expected {
  int record;
  Particle after;
};
// The index is into the whole sprite table: in the converging phase 0 to 15 are the core, so the
// first particle drawn starts at 16.
struct Drawn {
  int sprite;
  std::uint8_t x, y;
  std::uint16_t word;
};

// One frame's case: `records` written at an event (the others as the animation left them),
// and the frame shown at the next event: its sprite count, sprites and records.
struct FrameCase {
  const char* what;
  std::vector<std::pair<int, Particle>> records;
  // The full count in port 0x06, the core's 16 included.
  int count;
  std::vector<Drawn> drawn;
  std::vector<Expected> after;
};

// Each case gets a world of its own, so nothing carries over. Records written at `event` are what
// the animation works on next, and the result is visible at event + 1. Both hooks must exist
// before the run starts, since they count events from their subscription.
void expect_frame(const std::vector<std::uint8_t>& random, int event, const FrameCase& k) {
  SCOPED_TRACE(k.what);
  NuclearWorld world(random);
  std::vector<Particle> seen;
  AtEvent set(world, event, [&k](emu::Wsc& wsc) {
    for (const auto& [n, p] : k.records) write_particle(wsc, n, p);
  });
  AtEvent look(world, event + 1, [&seen](emu::Wsc& wsc) {
    for (int n = 0; n < 50; ++n) seen.push_back(read_particle(wsc, n));
  });
  ASSERT_TRUE(world.run_to_event({}, event + 1));
  const Frame& f = world.recorder.frames.at(event + 1);
  EXPECT_EQ(f.port06, k.count);
  for (const Drawn& d : k.drawn) {
    SCOPED_TRACE("sprite " + std::to_string(d.sprite));
    EXPECT_EQ(f.x(d.sprite), d.x);
    EXPECT_EQ(f.y(d.sprite), d.y);
    EXPECT_EQ(f.sprite_word(d.sprite), d.word);
  }
  // Confirms that the second hook ran, and ran once, before the records are indexed.
  ASSERT_EQ(seen.size(), 50u);
  for (const Expected& e : k.after) {
    SCOPED_TRACE("record " + std::to_string(e.record));
    const Particle& p = seen[e.record];
    EXPECT_EQ((std::array<int, 5>{p.x, p.y, p.vx, p.vy, p.life}),
              (std::array<int, 5>{e.after.x, e.after.y, e.after.vx, e.after.vy, e.after.life}));
  }
}

// Angle 64 (straight below) and life 96 for every particle the draws set up; a cloud at X 0x40,
// Y 16 with life 1.
const std::vector<std::uint8_t> kSixtyFour = {0x40};

// A particle's screen position is the high byte of X plus 0x68 and of Y plus 0x1C, taken modulo
// 256: X 0xA000 gives 0xA0 + 0x68 = 0x108, shown at 8. In the last case the renewed life 96 ages
// to 95, still above 63, so the particle neither moves nor is drawn and the count stays at the
// core's 16.
TEST(NuclearBombFrames, ConvergingParticles) {
  std::vector<std::pair<int, Particle>> all;
  for (int n = 0; n < 50; ++n) all.push_back({n, {0, 0, 0x0100, 0, 10}});
  const std::vector<FrameCase> cases = {
      {"all 50 on screen: 27 drawn, the rest neither aged nor moved",
       all,
       124,
       {{16, 0x69, 0x1C, 0x2834}, {122, 0x69, 0x24, 0x2836}, {123, 0x71, 0x24, 0x2837}},
       {{0, {0x0100, 0, 0x0100, 0, 9}},
        {26, {0x0100, 0, 0x0100, 0, 9}},
        {27, {0, 0, 0x0100, 0, 10}},
        {49, {0, 0, 0x0100, 0, 10}}}},
      {"screen Y 57 drawn, 58 moved but not drawn",
       {{0, {0, 0x1D00, 0, 0, 40}}, {1, {0x0500, 0x1E00, 0x0100, 0, 40}}},
       20,
       {{16, 0x68, 57, 0x283C}},
       {{1, {0x0600, 0x1E00, 0x0100, 0, 39}}}},
      {"sums wrapping through 255: X 8, Y 0 drawn; Y 255 not",
       {{0, {0xA000, 0xE400, 0, 0, 63}}, {1, {0, 0xE300, 0, 0, 20}}},
       20,
       {{16, 0x08, 0x00, 0x2840}, {19, 0x10, 0x08, 0x2843}},
       {{1, {0, 0xE300, 0, 0, 19}}}},
      {"life 64 waits, 63 moves",
       {{0, {0, 0, 0x0100, 0x0200, 64}}, {1, {0, 0, 0x0100, 0x0200, 63}}},
       20,
       {{16, 0x69, 0x1E, 0x2840}},
       {{0, {0, 0, 0x0100, 0x0200, 63}}, {1, {0x0100, 0x0200, 0x0100, 0x0200, 62}}}},
      {"life 0 renewed at angle 64 before it ages",
       {{0, {0x1111, 0x2222, 0x3333, 0x4444, 0}}},
       16,
       {},
       {{0, {0, 0x3EC1, 0, 0xFF04, 95}}}},
  };
  for (const FrameCase& k : cases) expect_frame(kSixtyFour, kConvergingEvent, k);
}

TEST(NuclearBombFrames, BlastClouds) {
  // Picture words lie 32 bytes apart from 0x4360. The expected pictures are half the life after
  // ageing: 1 gives 0, 4 gives 2, 7 gives 3.
  const auto cloud = [](int picture, int k) {
    return static_cast<std::uint16_t>(
        window_word(0xDD, static_cast<std::uint16_t>(0x4360 + 32 * picture + 2 * k)) + 0x2CA1);
  };
  // With life 100 a cloud ages unseen, so `waiting` isolates the records a case changes. In
  // `young` every cloud could be drawn, which brings out the limit of 8.
  std::vector<std::pair<int, Particle>> waiting, young;
  for (int n = 0; n < 32; ++n) {
    waiting.push_back({n, {0, 0, 0, 0, 100}});
    young.push_back({n, {static_cast<std::uint16_t>(8 * n), 0x0030, 0, 0, 5}});
  }
  auto renewed = waiting;
  // Life 1 runs out in this frame. The draws of 0x40 then give X 0x40, Y 16 and life 1, which is
  // drawn at once and not aged again.
  renewed[3].second.life = 1;
  auto edges = waiting;
  // The two sides of the limit: 9 ages to 8 and stays hidden, 8 ages to 7 and is drawn.
  edges[0].second = {0x10, 0x20, 0, 0, 9};
  edges[1].second = {0x30, 0x28, 0, 0, 8};
  const std::vector<FrameCase> cases = {
      {"a renewal below 8 drawn in the same frame",
       renewed,
       16,
       {{0, 0x40, 16, cloud(0, 0)}, {15, 0x58, 16 + 24, cloud(0, 15)}},
       {{3, {0x40, 16, 0, 0, 1}}, {4, {0, 0, 0, 0, 99}}}},
      {"at most 8 clouds; the later records keep their life",
       young,
       128,
       {{0, 0, 0x30, cloud(2, 0)}, {127, 56 + 24, 0x30 + 24, cloud(2, 15)}},
       {{7, {56, 0x30, 0, 0, 4}}, {8, {64, 0x30, 0, 0, 5}}, {31, {248, 0x30, 0, 0, 5}}}},
      {"life 9 to 8 unseen, 8 to 7 drawn as picture 3",
       edges,
       16,
       {{0, 0x30, 0x28, cloud(3, 0)}},
       {{0, {0x10, 0x20, 0, 0, 8}}, {1, {0x30, 0x28, 0, 0, 7}}}},
  };
  for (const FrameCase& k : cases) expect_frame(kSixtyFour, kBlastEvent, k);
}

// The set-ups' values, computed here from the descriptions (the comparisons against the
// stand-ins cannot see a fault both share).
TEST(NuclearBombSetUps, ValuesFromTheDraws) {
  // Two bytes repeated, so odd entries read 0xC0 and even ones 0x40.
  GameRig rig(image({0x40, 0xC0}));
  game::Machine m = rig.machine();
  emu::Wsc& wsc = rig.wsc();
  wsc.out8(0x60, 0x80);  // colour mode: RAM past 0x4000
  wsc.cpu.ss = 0;
  wsc.cpu.cs = 0x7000;
  // Counter 0 and VBlank count 0: the draws read entries 1, 2, ... (0xC0, 0x40, 0xC0, ...).
  rig.set_ram16(0xC80A, 0);
  rig.set_ram16(0xC80C, 0);
  // Record 1, ten bytes past the table's start at 0xC200.
  wsc.cpu.si = 0xC20A;
  wsc.cpu.cx = 0x1234;
  wsc.cpu.dx = 0x5678;
  // The second draw, 0x40, gives life 64 + 0x20 = 96. The speed 255 is 16320 / 64, so 64 moves
  // would bring Y back to 0.
  game::initialize_nuclear_particle_field_core(m);
  // Angle 0xC0: cosine (word 0) 0, sine (word 0xC0) -127: Y = 255 x -64 = -16320.
  EXPECT_EQ(read_particle(wsc, 1),
            (Particle{0, static_cast<std::uint16_t>(-16320), 0, 255, 64 + 0x20}));
  EXPECT_EQ(wsc.cpu.cx, 0x1234);
  EXPECT_EQ(wsc.cpu.dx, 0x5678);
  EXPECT_EQ(rig.ram16(0xC80A), 2) << "two draws";

  // SI still points at record 1 and the counter goes on from 2, so entries 3, 4 and 5 are read. Y
  // is 0x40 / 4 = 16, and 0xC0 gives the shortest life, 1.
  game::initialize_nuclear_particle_core(m);  // draws 0xC0, 0x40, 0xC0
  EXPECT_EQ(read_particle(wsc, 1).x, 0xC0);
  EXPECT_EQ(read_particle(wsc, 1).y, 16);
  EXPECT_EQ(read_particle(wsc, 1).life, 1);
  EXPECT_EQ(rig.ram16(0xC80A), 5);
}

TEST(NuclearBombSetUps, RotationsLeaveColourZero) {
  GameRig rig(image({0}));
  game::Machine m = rig.machine();
  emu::Wsc& wsc = rig.wsc();
  wsc.out8(0x60, 0x80);
  wsc.cpu.ss = 0;
  // Every word holds its own address, so after a rotation a value tells where it came from.
  for (int at = 0xC400; at < 0xC480; at += 2) rig.set_ram16(static_cast<std::uint16_t>(at), at);
  game::rotate_nuclear_blast_palette_core(m);
  EXPECT_EQ(rig.ram16(0xC400), 0xC400);
  // Colours 1 to 15 move up one place and the last, at 0xC41E, comes round to colour 1.
  EXPECT_EQ(rig.ram16(0xC402), 0xC41E);
  EXPECT_EQ(rig.ram16(0xC404), 0xC402);
  EXPECT_EQ(rig.ram16(0xC41E), 0xC41C);
  EXPECT_EQ(rig.ram16(0xC420), 0xC420) << "palette 1 untouched";
  // The direction flag stays set on return, so a caller that needs ascending string operations
  // must clear it.
  EXPECT_NE(wsc.cpu.flags & emu::V30MZ::kDF, 0);

  // This rotation covers 63 words, 0xC402 to 0xC47E, and works on the result of the first: 0xC404
  // receives 0xC41E, the value the blast rotation left at 0xC402.
  game::update_nuclear_flash_palette_core(m);
  EXPECT_EQ(rig.ram16(0xC400), 0xC400);
  EXPECT_EQ(rig.ram16(0xC402), 0xC47E);
  EXPECT_EQ(rig.ram16(0xC404), 0xC41E);
  EXPECT_EQ(rig.ram16(0xC47E), 0xC47C);
  EXPECT_EQ(wsc.cpu.ax, 0);
  EXPECT_EQ(wsc.cpu.ds, 0);
}

}  // namespace
}  // namespace tamrok::test
