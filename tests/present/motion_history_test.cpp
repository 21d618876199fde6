#include "present/motion_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tamrok::app {
namespace {

// A walk on a field: one game step after another, the camera's offset and the game's own
// scroll facts as native_field_motion would leave them.
class Walk {
 public:
  explicit Walk(float scale = 2) : scale_(scale) {}

  // One step that moved the camera by `moved` while the game's step was `step` (units of the
  // scale, as the game keeps them).
  const MotionHistory& step(Point2 moved, Point2 step_units) {
    MotionState state = base();
    offset_ = {offset_[0] + moved[0], offset_[1] + moved[1]};
    state.offset = offset_;
    state.step = {step_units[0] * scale_, step_units[1] * scale_};
    history.complete(state);
    return history;
  }

  // The next step is built from this one's facts; tests change them in between.
  MotionState base() {
    MotionState state;
    state.frame = ++frame_;
    state.generation = generation;
    state.map = map;
    state.events = events;
    state.player_state = player_state;
    state.level = 2;
    state.eligible = true;
    state.native = true;
    state.scale = scale_;
    state.sprites = sprites;
    return state;
  }

  MotionHistory history;
  std::uint64_t generation = 1;
  std::int32_t map = 12;
  std::uint64_t events = 0;
  std::int32_t player_state = 0;
  std::map<std::uint32_t, Point2> sprites;

  void skip_frame() { ++frame_; }
  void repeat_frame() { --frame_; }

 private:
  float scale_;
  std::uint64_t frame_ = 100;
  Point2 offset_ = {8, 0};  // the start of a cell
};

// How far the glide's point moved in the last step.
float glide_step(const MotionHistory& h) {
  return h.glide.current[0] - h.glide.previous[0];
}

constexpr float kGlide = 16.0f / 9.0f;  // one cell in nine steps at speed 2

// Walks `cells` cells to the right at speed 2: eight steps of 2 pixels, then the step in which
// the game turns into the next cell without scrolling.
void walk_cells(Walk& walk, int cells, std::vector<float>* glide_steps = nullptr) {
  for (int cell = 0; cell < cells; ++cell) {
    for (int i = 0; i < 9; ++i) {
      walk.step({i < 8 ? 2.0f : 0.0f, 0}, {1, 0});
      if (glide_steps != nullptr) glide_steps->push_back(glide_step(walk.history));
    }
  }
}

TEST(MotionHistory, CellScrollGlidesSixteenNinthsOfAPixelEachStep) {
  Walk walk;
  walk.step({0, 0}, {0, 0});
  std::vector<float> steps;
  walk_cells(walk, 3, &steps);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_NEAR(steps[i], kGlide, 1e-4) << "step " << i << " of the walk";
  }
  EXPECT_TRUE(walk.history.glide.active);
  EXPECT_FALSE(walk.history.snap) << "a steady walk is interpolated";
  // At the end of each cell the glide has caught up with the camera exactly.
  walk.step({2, 0}, {1, 0});
  for (int i = 0; i < 7; ++i) walk.step({2, 0}, {1, 0});
  EXPECT_FLOAT_EQ(walk.history.glide.current[0], walk.history.current.offset[0]);

  // Half way through the step the camera shows the glide's point half way along.
  const MotionHistory::Sample half = walk.history.sample(0.5, true);
  EXPECT_FALSE(half.snap);
  EXPECT_FLOAT_EQ(half.t, 0.5f);
  EXPECT_NEAR(half.offset[0], walk.history.glide.current[0] - kGlide / 2, 1e-4);
  EXPECT_FLOAT_EQ(half.offset[1], 0.0f);
}

TEST(MotionHistory, CellScrollAtOtherSpeedsAndAxes) {
  struct Case {
    float scale;
    Point2 units;  // the game's step in movement units
    float glide;
  };
  for (const Case c : {Case{1, {1, 0}, 16.0f / 17.0f}, Case{4, {1, 0}, 3.2f},
                       Case{2, {0, 1}, kGlide}, Case{2, {0, -1}, kGlide}, Case{4, {-1, 0}, 3.2f}}) {
    Walk walk(c.scale);
    walk.step({0, 0}, {0, 0});
    const int moving = static_cast<int>(16 / c.scale);
    const Point2 moved = {c.units[0] * c.scale, c.units[1] * c.scale};
    for (int cell = 0; cell < 2; ++cell) {
      for (int i = 0; i <= moving; ++i) {
        const MotionHistory& h = walk.step(i < moving ? moved : Point2{0, 0}, c.units);
        const float travelled = std::abs(h.glide.current[0] - h.glide.previous[0]) +
                                std::abs(h.glide.current[1] - h.glide.previous[1]);
        EXPECT_NEAR(travelled, c.glide, 1e-4)
            << "scale " << c.scale << " step (" << c.units[0] << ", " << c.units[1] << "), cell "
            << cell << " step " << i;
        EXPECT_FALSE(h.snap);
      }
    }
  }
}

TEST(MotionHistory, DiscontinuitiesSnapAndStopTheGlide) {
  struct Case {
    const char* what;
    void (*change)(Walk&);
  };
  const Case cases[] = {
      {"a new session", [](Walk& w) { ++w.generation; }},
      {"a new map", [](Walk& w) { w.map = 13; }},
      {"a counted hook event", [](Walk& w) { ++w.events; }},
      {"a new player state", [](Walk& w) { w.player_state = 3; }},
      {"a skipped frame", [](Walk& w) { w.skip_frame(); }},
  };
  for (const Case& c : cases) {
    Walk walk;
    walk.step({0, 0}, {0, 0});
    walk_cells(walk, 1);
    walk.step({2, 0}, {1, 0});
    ASSERT_TRUE(walk.history.glide.active) << c.what;
    c.change(walk);
    walk.step({2, 0}, {1, 0});
    EXPECT_TRUE(walk.history.snap) << c.what << " must show the next step as a jump";
    EXPECT_FALSE(walk.history.glide.active) << c.what << " must stop the glide";
    const MotionHistory::Sample s = walk.history.sample(0.25, true);
    EXPECT_TRUE(s.snap) << c.what;
    EXPECT_EQ(s.offset, walk.history.current.offset) << c.what;
  }
}

TEST(MotionHistory, AJumpOfTheCameraSnaps) {
  Walk walk;
  walk.step({0, 0}, {0, 0});
  walk_cells(walk, 1);
  walk.step({32, 0}, {1, 0});  // a warp: two cells in one step
  EXPECT_TRUE(walk.history.snap);
  EXPECT_FALSE(walk.history.glide.active);
  const MotionHistory::Sample s = walk.history.sample(0.5, true);
  EXPECT_FLOAT_EQ(s.t, 1.0f);
  EXPECT_EQ(s.offset, walk.history.current.offset);
}

TEST(MotionHistory, ATurnBackSnaps) {
  Walk walk;
  walk.step({0, 0}, {0, 0});
  walk.step({2, 0}, {1, 0});
  walk.step({2, 0}, {1, 0});
  ASSERT_FALSE(walk.history.snap);
  walk.step({-2, 0}, {-1, 0});
  EXPECT_TRUE(walk.history.snap) << "walking back against the last step is shown as a jump";

  // Without continuity the turn back is not tested: the movement itself is smooth.
  Walk cleared;
  cleared.step({0, 0}, {0, 0});
  cleared.step({2, 0}, {1, 0});
  cleared.step({2, 0}, {1, 0});
  cleared.history.clear_continuity();
  cleared.step({-2, 0}, {-1, 0});
  EXPECT_TRUE(cleared.history.valid);
  EXPECT_TRUE(cleared.history.snap) << "an eligible step without continuity is not interpolated";
  EXPECT_FALSE(cleared.history.glide.active);
}

TEST(MotionHistory, ARepeatedFrameIsIgnoredOnlyWhileContinuous) {
  Walk walk;
  walk.step({0, 0}, {0, 0});
  walk.step({2, 0}, {1, 0});
  const MotionState before = walk.history.current;
  walk.repeat_frame();
  walk.step({5, 0}, {1, 0});
  EXPECT_EQ(walk.history.current.offset, before.offset) << "the same frame counts once";

  walk.history.clear_continuity();
  walk.repeat_frame();
  walk.step({0, 0}, {1, 0});
  EXPECT_NE(walk.history.current.offset, before.offset) << "after a cleared continuity it counts";
  EXPECT_TRUE(walk.history.valid);
}

TEST(MotionHistory, SpritesMoveByTheirSpeedOrStay) {
  Walk walk(1);
  walk.sprites = {{kPartyLeaderSprite, {112, 79}}, {0xD5AE, {40, 40}}, {0xD5BE, {60, 60}}};
  MotionState first = walk.base();
  walk.history.complete(first);
  MotionState second = walk.base();
  second.native = false;  // no glide: everything moves by t
  second.sprites = {{kPartyLeaderSprite, {113, 79}},
                    {0xD5AE, {41.5f, 40}},  // within its known speed of 1.5
                    {0xD5BE, {64, 60}},     // four pixels: more than the default 2
                    {0xD5CE, {10, 10}}};    // new in this step
  second.speeds = {{0xD5AE, 1.5f}};
  walk.history.complete(second);
  ASSERT_FALSE(walk.history.snap);

  const MotionHistory::Sample s = walk.history.sample(0.5, true);
  EXPECT_EQ(s.sprites.at(kPartyLeaderSprite), (Point2{112.5f, 79}));
  EXPECT_EQ(s.sprites.at(0xD5AE), (Point2{40.75f, 40}));
  EXPECT_EQ(s.sprites.at(0xD5BE), (Point2{64, 60})) << "a jump beyond the speed is not tweened";
  EXPECT_EQ(s.sprites.at(0xD5CE), (Point2{10, 10}));

  // Without interpolation every sprite is where the step left it.
  const MotionHistory::Sample plain = walk.history.sample(0.5, false);
  EXPECT_TRUE(plain.snap);
  EXPECT_EQ(plain.sprites, second.sprites);
}

TEST(MotionHistory, ThePartyRidesTheGlide) {
  Walk walk;
  walk.sprites = {{kPartyLeaderSprite, {112, 79}}, {kPartySecondSprite, {112, 95}}};
  walk.step({0, 0}, {0, 0});
  walk_cells(walk, 1);
  walk.step({2, 0}, {1, 0});
  ASSERT_TRUE(walk.history.glide.active);
  const MotionHistory::Sample s = walk.history.sample(0.5, true);
  const float shift = s.offset[0] - walk.history.current.offset[0];
  EXPECT_NE(shift, 0.0f);
  EXPECT_FLOAT_EQ(s.sprites.at(kPartyLeaderSprite)[0], 112 + shift);
  EXPECT_FLOAT_EQ(s.sprites.at(kPartySecondSprite)[0], 112 + shift);
}

TEST(MotionHistory, ANewHistorySnaps) {
  const MotionHistory fresh;
  EXPECT_FALSE(fresh.valid);
  EXPECT_TRUE(fresh.sample(0.5, true).snap);
}

TEST(MotionHistory, GlideAdvanceWalksBothLegs) {
  MotionHistory::Glide glide;
  glide.current = {0, 0};
  struct Case {
    float distance;
    Point2 point;
    float left;
  };
  for (const Case c :
       {Case{1, {1, 0}, 0}, Case{3, {3, 0}, 0}, Case{5, {3, 2}, 0}, Case{9, {3, 4}, 2}}) {
    const MotionHistory::Glide::Advance a = glide.advance({3, 0}, {3, 4}, c.distance);
    EXPECT_EQ(a.point, c.point) << "distance " << c.distance;
    EXPECT_FLOAT_EQ(a.left, c.left) << "distance " << c.distance;
    EXPECT_FLOAT_EQ(a.first_leg, 3.0f);
  }
}

// Game RAM with the movement bytes set.
std::vector<std::uint8_t> ram_with(std::uint8_t speed, std::int8_t x, std::int8_t y) {
  std::vector<std::uint8_t> ram(0x10000, 0);
  ram[kRamScrollSpeed] = speed;
  ram[kRamScrollStepX] = static_cast<std::uint8_t>(x);
  ram[kRamScrollStepY] = static_cast<std::uint8_t>(y);
  return ram;
}

void put_word(std::vector<std::uint8_t>& ram, std::uint32_t at, int value) {
  ram[at] = static_cast<std::uint8_t>(value & 0xFF);
  ram[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

TEST(NativeFieldMotion, ScaleAndStepFromTheGamesScrollBytes) {
  struct Case {
    std::uint8_t speed;
    std::int8_t x, y;
    float scale;
    Point2 step;
  };
  for (const Case c : {Case{0, 1, 0, 1, {1, 0}}, Case{1, 0, -1, 2, {0, -2}},
                       Case{2, -1, 0, 4, {-4, 0}}, Case{9, 1, 1, 4, {4, 4}}}) {
    MotionState state;
    native_field_motion(ram_with(c.speed, c.x, c.y), state);
    EXPECT_TRUE(state.native);
    EXPECT_EQ(state.scale, c.scale) << "speed byte " << int{c.speed};
    EXPECT_EQ(state.step, c.step) << "speed byte " << int{c.speed};
    EXPECT_TRUE(state.speeds.empty()) << "an ineligible step reads no NPC";
  }
  MotionState short_ram;
  native_field_motion(std::vector<std::uint8_t>(0x100, 0), short_ram);
  EXPECT_FALSE(short_ram.native);
}

TEST(NativeFieldMotion, NpcHalfPixelsAndSpeeds) {
  std::vector<std::uint8_t> ram = ram_with(1, 0, 0);
  const std::uint32_t walking = kRamNpcRecords + 16;
  ram[walking] = 0x80;
  put_word(ram, walking + 6, 2 * 40 + 1);  // x 40.5 in half pixels: shown at 48
  put_word(ram, walking + 8, 2 * 30);      // y 30: shown at 45
  put_word(ram, walking + 10, -3);
  put_word(ram, walking + 12, 2);
  const std::uint32_t idle = kRamNpcRecords + 32;  // bit 7 clear
  put_word(ram, idle + 6, 2 * 10 + 1);
  MotionState state;
  state.eligible = true;
  state.sprites = {{walking, {48, 45}}, {idle, {18, 15}}, {kPartyLeaderSprite, {112, 79}}};
  native_field_motion(ram, state);
  EXPECT_EQ(state.sprites.at(walking), (Point2{48.5f, 45}));
  EXPECT_FLOAT_EQ(state.speeds.at(walking), 1.5f);
  EXPECT_EQ(state.sprites.at(idle), (Point2{18, 15}));
  EXPECT_EQ(state.speeds.count(idle), 0u);
  EXPECT_EQ(state.speeds.count(kPartyLeaderSprite), 0u) << "the party is no NPC record";
}

}  // namespace
}  // namespace tamrok::app
