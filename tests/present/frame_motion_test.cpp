/*
 * Drives the frame description through made-up game steps and checks how it turns them into smooth
 * motion between steps. The fixture moves a fake world's camera, writes the step into game RAM,
 * advances the frame counter and has the frame described; the motion state and history are built
 * up from one such step to the next. Samples between steps then place the world through
 * set_motion, and the tests compare what the world was told with where its camera stands. Steps
 * must come before samples, since a glide needs a history.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "present/frame_description.h"

namespace tamrok {
namespace {

using app::Point2;

constexpr int kMap = 12;

// Gives the same scene whatever the RAM holds, so a test steers the scene by changing the public
// member.
class FieldObserver final : public SceneObserver {
 public:
  std::optional<PresentationScene> describe(const HandheldView&, bool, bool, bool) override {
    return scene;
  }
  PresentationScene scene{kSceneField, kSceneNone, kMap, 0, false, true};
};

// With all flags false nothing covers or holds the field. Each flag can be raised alone to see
// what it stops.
class FieldPicture final : public HostPicture {
 public:
  void picture(int, std::vector<std::uint32_t>& out) override { out.assign(224 * 144, 0x204080); }
  bool held() const override { return hold; }
  bool host_owns() const override { return owns; }
  bool battle_screen_up() const override { return battle; }
  bool dialogue_open() const override { return dialogue; }
  bool hold = false;
  bool owns = false;
  bool battle = false;
  bool dialogue = false;
};

// A world whose camera the test moves, and which records what the motion placed.
class MovingWorld final : public WorldModel {
 public:
  // Has to agree with the observed scene's map; on 13 instead of 12 the step is no longer eligible
  // for native motion.
  int map() const override { return world_map; }
  float update(const HandheldView&, const PresentationScene&, const WorldInputs&) override {
    return amount;
  }
  Point2 offset() const override { return camera; }
  void sprites(std::map<std::uint32_t, Point2>& out) const override { out = placed_sprites; }
  // Keeps what it is told apart from camera and placed_sprites. offset() therefore goes on giving
  // the position of the game's step, and a test can compare that with the place chosen by the
  // motion.
  void set_motion(const std::map<std::uint32_t, Point2>& sprites, Point2 offset) override {
    set_sprites = sprites;
    set_offset = offset;
    ++set_calls;
  }
  int world_map = kMap;
  float amount = 1;
  Point2 camera = {8, 0};
  std::map<std::uint32_t, Point2> placed_sprites = {{app::kPartyLeaderSprite, {112, 79}}};
  std::map<std::uint32_t, Point2> set_sprites;
  Point2 set_offset{};
  int set_calls = 0;
};

class FrameMotionTest : public testing::Test {
 public:
  // in.handheld.ram is a view of the fixture's own bytes, so what a test or step() writes into ram
  // later is seen by the next describe_frame without setting the view again.
  FrameMotionTest() : ram(0x10000, 0) {
    in.enhanced_level = true;
    in.level = 2;
    in.level_weights = {0, 0, 1};
    in.handheld.ram = ram;
    in.handheld.session_generation = 1;
    in.handheld.frame_counter = 500;
    ram[app::kRamScrollSpeed] = 1;  // 2 pixels a unit
  }
  DescribeLinks links() { return {&observer, &host, &world}; }
  // One game step in which the camera moved by `moved` pixels along x while the game's step
  // was `units` (movement units along x).
  void step(float moved, int units) {
    // The camera and the RAM step are set separately, so a test can have the game report a step
    // while the camera stands still. The counter goes up before the description, which makes the
    // first step frame 501.
    world.camera[0] += moved;
    ram[app::kRamScrollStepX] = static_cast<std::uint8_t>(units);
    ++in.handheld.frame_counter;
    frame.describe_frame(in, links());
  }
  // A walk over `cells` cells at speed 2 (eight steps of 2 pixels, then the turn step).
  void walk(int cells) {
    // Each cell takes nine steps: eight that move 2 pixels, 16 in all, and one that does not move
    // the camera although RAM still reports a unit. Spread evenly, that is 16 / 9 = 1.78 pixels a
    // step.
    for (int i = 0; i < cells * 9; ++i) step(i % 9 < 8 ? 2.0f : 0.0f, 1);
  }

  std::vector<std::uint8_t> ram;
  FieldObserver observer;
  FieldPicture host;
  MovingWorld world;
  FrameDescription frame;
  DescribeInputs in;
};

TEST_F(FrameMotionTest, TheMotionStateComesFromTheStepAndTheWorld) {
  ram[0xD0DC] = kMap;
  ram[app::kRamPlayerState] = 5;
  in.continuity_events = 3;
  world.camera = {24, 32};
  step(0, 1);
  const app::MotionState& s = frame.motion_state;
  EXPECT_EQ(s.frame, 501u);
  EXPECT_EQ(s.generation, 1u);
  EXPECT_EQ(s.events, 3u);
  EXPECT_EQ(s.map, kMap);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.player_state, 5);
  EXPECT_EQ(s.offset, (Point2{24, 32}));
  EXPECT_EQ(s.sprites, world.placed_sprites);
  EXPECT_TRUE(s.eligible);
  EXPECT_TRUE(s.native);
  // The camera did not move in this step, so the 2 comes from RAM: one unit at 2 pixels a unit.
  EXPECT_EQ(s.step, (Point2{2, 0}));
  EXPECT_EQ(frame.motion_offset, (Point2{24, 32}));
  // The next step hands the world the positions it placed itself last time.
  world.set_calls = 0;
  step(0, 1);
  // At least once and not exactly once: the check is on the final placement, not on how often it
  // is set.
  EXPECT_GE(world.set_calls, 1);
  EXPECT_EQ(world.set_offset, (Point2{24, 32}));
}

TEST_F(FrameMotionTest, NativeMotionIsEligibleOnlyOnASettledUncoveredField) {
  struct Case {
    const char* what;
    void (*change)(FrameMotionTest&);
  };
  const Case cases[] = {
      {"another level", [](FrameMotionTest& t) { t.in.enhanced_level = false; }},
      {"a flat field", [](FrameMotionTest& t) { t.observer.scene.perspective = false; }},
      {"a battle scene", [](FrameMotionTest& t) { t.observer.scene.kind = kSceneBattle; }},
      {"the world on another map", [](FrameMotionTest& t) { t.world.world_map = 13; }},
      {"the world fading in", [](FrameMotionTest& t) { t.world.amount = 0.5f; }},
      {"a host screen owning", [](FrameMotionTest& t) { t.host.owns = true; }},
      {"the dialogue open", [](FrameMotionTest& t) { t.host.dialogue = true; }},
      {"the options menu open", [](FrameMotionTest& t) { t.in.options_open = true; }},
      {"the battle screen up", [](FrameMotionTest& t) { t.host.battle = true; }},
      {"the field fading", [](FrameMotionTest& t) { t.ram[0xD519] = 1; }},
      {"a field event moving the camera", [](FrameMotionTest& t) { t.ram[0xD52C] = 1; }},
      {"no game RAM", [](FrameMotionTest& t) { t.in.handheld.ram = {}; }},
  };
  // Every case below departs from this eligible step in one point. If the base were not eligible,
  // all of them would pass without proving anything.
  step(0, 0);
  ASSERT_TRUE(frame.motion_state.eligible) << "the base case";
  for (const Case& c : cases) {
    // The cases change different objects, so all that they can touch is copied first and put back
    // after the check.
    const FieldObserver observer_was = observer;
    const FieldPicture host_was = host;
    const DescribeInputs in_was = in;
    const int world_map_was = world.world_map;
    const float amount_was = world.amount;
    c.change(*this);
    step(0, 0);
    EXPECT_FALSE(frame.motion_state.eligible) << c.what;
    observer = observer_was;
    host = host_was;
    in = in_was;
    // The copy of in holds the counter from before the step. Left so, the next step would repeat a
    // frame number instead of following the last described one.
    in.handheld.frame_counter = frame.motion_state.frame;
    world.world_map = world_map_was;
    world.amount = amount_was;
    // The copy of in holds only a view of the RAM, not its bytes, so these two have to be cleared
    // by hand or they would make every later case ineligible.
    ram[0xD519] = 0;
    ram[0xD52C] = 0;
  }
}

TEST_F(FrameMotionTest, AWalkGlidesBetweenStepsAndSamplesPlaceTheWorld) {
  step(0, 0);
  walk(2);
  step(2, 1);
  ASSERT_FALSE(frame.motion_history.snap);
  ASSERT_TRUE(frame.motion_history.glide.active);

  const app::MotionHistory::Sample& half = frame.sample_motion(0.5, true, false, links());
  EXPECT_FALSE(half.snap);
  EXPECT_FLOAT_EQ(half.t, 0.5f);
  // A glide step is 16 / 9 pixels, and halfway through it the world is still 8 / 9 of a pixel
  // short of the glide's current position.
  EXPECT_NEAR(world.set_offset[0], frame.motion_history.glide.current[0] - 8.0f / 9.0f, 1e-4);
  EXPECT_TRUE(frame.sub_pixel) << "half a glide step lies between pixels";
  EXPECT_NE(world.set_sprites.at(app::kPartyLeaderSprite)[0], 112.0f) << "the party glides";

  // Exact pacing: the world stands where the step left it.
  frame.sample_motion(0.5, false, false, links());
  EXPECT_EQ(world.set_offset, world.camera);
  EXPECT_FALSE(frame.sub_pixel);

  // A held picture or the open options menu show the step itself, on whole pixels.
  for (const bool options : {false, true}) {
    // The first round has a held picture with the options closed, the second the options open with
    // the hold released, so each reason has to cause the snap alone.
    host.hold = !options;
    const app::MotionHistory::Sample& s = frame.sample_motion(0.5, true, options, links());
    EXPECT_TRUE(s.snap) << (options ? "options open" : "held picture");
    EXPECT_EQ(world.set_offset, world.camera);
    EXPECT_FALSE(frame.sub_pixel);
  }
}

TEST_F(FrameMotionTest, BreaksInTheStepSequenceAreJumps) {
  step(0, 0);
  walk(1);
  step(2, 1);
  ASSERT_FALSE(frame.motion_history.snap);
  // The camera goes on moving 2 pixels as before, so only the changed count can cause the snap.
  ++in.continuity_events;  // a battle starts
  step(2, 1);
  EXPECT_TRUE(frame.motion_history.snap);
  step(2, 1);
  step(2, 1);
  EXPECT_FALSE(frame.motion_history.snap) << "the walk glides again";
  ++in.handheld.session_generation;  // the game was reset
  step(2, 1);
  EXPECT_TRUE(frame.motion_history.snap);
  // A held picture leaves the motion as it was.
  const app::MotionState before = frame.motion_state;
  host.hold = true;
  // The frame counter still advances, yet the stored state must keep its old frame number.
  step(2, 1);
  EXPECT_EQ(frame.motion_state.frame, before.frame);
}

TEST_F(FrameMotionTest, TheMotionTraceHasALinePerStepAndPerSample) {
  std::FILE* trace = std::tmpfile();
  ASSERT_NE(trace, nullptr);
  frame.motion_trace = trace;
  ram[0xD0DC] = kMap;
  step(0, 0);
  step(2, 1);
  // The cell starts at 8, so the glide's target is 8 + 2 * 16 / 9 = 11.5556 and its start is one
  // glide step back, 9.7778. A quarter of the way adds 0.4444, which gives the 10.2222 in the last
  // line of the trace.
  frame.sample_motion(0.25, true, false, links());
  // A stream that was just written must be repositioned before it is read; this also goes back to
  // the first line.
  std::rewind(trace);
  char text[512] = {};
  const std::size_t size = std::fread(text, 1, sizeof text - 1, trace);
  std::fclose(trace);
  // The frame outlives the closed file, so it must not keep the pointer.
  frame.motion_trace = nullptr;
  // The glide of the first step starts a glide step behind its target, 16/9 * 2 px into the cell.
  EXPECT_EQ(std::string(text, size),
            "T,501,12,0,8.000,0.000,0,0,1,0,0,1,1\n"
            "T,502,12,0,10.000,0.000,1,0,1,0,0,1,0\n"
            "P,502,0.250000,10.2222,0.0000,0.2500,0,1\n");
}

}  // namespace
}  // namespace tamrok
