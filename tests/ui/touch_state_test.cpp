#include <gtest/gtest.h>

#include "ui/touch_state.h"

namespace tamrok::ui {
namespace {

// The design layout of a 2560×1080 output: options (110, 130), mode (270, 130), Start (2380,
// 130), Y pad (220, 415) and X pad (220, 800) of 320, A (2432, 700) and B (2260, 870) of 172.
class TouchStateTest : public ::testing::Test {
 protected:
  TouchStateTest() {
    state.layout = TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 1080}, 0.475f);
  }
  TouchState state;
};

TEST_F(TouchStateTest, PressBindsTheFingerToTheControlUnderIt) {
  state.down(1, 2432, 700, false);
  state.down(2, 1280, 540, false);  // on the game picture: no control
  ASSERT_TRUE(state.knows(1));
  EXPECT_FALSE(state.knows(2)) << "a finger on no control is ignored";
  EXPECT_EQ(state.fingers.at(1).control, TouchControl::a);
  EXPECT_TRUE(state.held(TouchControl::a));
  EXPECT_FALSE(state.held(TouchControl::b));

  // A finger already down is ignored when it "lands" again elsewhere.
  state.down(1, 2260, 870, false);
  EXPECT_EQ(state.fingers.at(1).control, TouchControl::a);
  EXPECT_FALSE(state.held(TouchControl::b));

  state.up(1);
  EXPECT_FALSE(state.held(TouchControl::a)) << "lifting releases A";
  EXPECT_TRUE(state.fingers.empty());
}

TEST_F(TouchStateTest, TapsRaiseFlagsAndHoldNothingElse) {
  state.down(1, 110, 130, false);
  EXPECT_TRUE(state.options_tapped);
  EXPECT_FALSE(state.mode_tapped);
  state.down(2, 270 + 60, 130, false);  // inside the mode button's 72-pixel hit radius
  EXPECT_TRUE(state.mode_tapped);
  state.clear();
  EXPECT_FALSE(state.options_tapped || state.mode_tapped || !state.fingers.empty());
}

// Buttons are held only while the finger is on them; pads keep steering wherever the finger
// that landed on them goes.
TEST_F(TouchStateTest, SlidingOffAButtonReleasesItButNotAPad) {
  state.down(1, 2432, 700, false);
  state.move(1, 2432 + 104, 700);  // 0.6 × 172 = 103.2 from the centre: off A
  EXPECT_FALSE(state.held(TouchControl::a)) << "slid off A";
  state.move(1, 2432 + 100, 700);
  EXPECT_TRUE(state.held(TouchControl::a)) << "slid back onto A";

  state.down(2, 220, 800, false);
  EXPECT_TRUE(state.held(TouchControl::x_pad, TouchState::kNoDirection)) << "dead centre";
  state.move(2, 1400, 780);  // far to the right, over the game picture
  EXPECT_TRUE(state.held(TouchControl::x_pad, TouchState::kRight));
  EXPECT_FALSE(state.held(TouchControl::x_pad, TouchState::kNoDirection));
  EXPECT_FALSE(state.held(TouchControl::y_pad, TouchState::kRight)) << "bound to the X pad only";
  state.move(2, 220, 100);
  EXPECT_TRUE(state.held(TouchControl::x_pad, TouchState::kUp)) << "up, even over the Y pad";
}

TEST_F(TouchStateTest, TwoFingersOnOnePadHoldBothDirections) {
  state.down(1, 220 - 100, 415, false);
  state.down(2, 220 + 100, 415, false);
  EXPECT_TRUE(state.held(TouchControl::y_pad, TouchState::kLeft));
  EXPECT_TRUE(state.held(TouchControl::y_pad, TouchState::kRight));
  state.up(1);
  EXPECT_FALSE(state.held(TouchControl::y_pad, TouchState::kLeft));
  EXPECT_TRUE(state.held(TouchControl::y_pad, TouchState::kRight));
}

TEST_F(TouchStateTest, MenuStyleOffersOnlyOptionsXPadAAndB) {
  struct Probe {
    float x, y;
    const char* name;
    bool active;
  };
  const Probe probes[] = {
      {110, 130, "options", true}, {270, 130, "mode", false}, {2380, 130, "Start", false},
      {220, 415, "Y pad", false},  {220, 800, "X pad", true}, {2432, 700, "A", true},
      {2260, 870, "B", true},
  };
  std::uint64_t finger = 1;
  for (const Probe& p : probes) {
    state.down(finger, p.x, p.y, true);
    EXPECT_EQ(state.knows(finger), p.active) << p.name << " in the options menu";
    ++finger;
  }
  EXPECT_FALSE(state.mode_tapped);
}

TEST(TouchDirection, SectorsOfSeventyDegreesAndADeadCentre) {
  struct Case {
    float dx, dy;
    int dir;
  };
  const Case cases[] = {
      {0, -50, TouchState::kUp},           {0, 50, TouchState::kDown},
      {-50, 0, TouchState::kLeft},         {50, 0, TouchState::kRight},
      {17, 0, TouchState::kNoDirection},                                        // inside 18% of 100
      {19, 0, TouchState::kRight},         {50, 50, TouchState::kNoDirection},  // diagonal
      {50, -34, TouchState::kRight},        // 34.2 degrees off the axis
      {50, -36, TouchState::kNoDirection},  // 35.8 degrees
      {-34, 50, TouchState::kDown},        {-36, -50, TouchState::kNoDirection},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TouchState::direction(c.dx, c.dy, 100), c.dir)
        << "offset (" << c.dx << ", " << c.dy << ")";
  }
  EXPECT_EQ(TouchState::direction(0, 0, 0), TouchState::kNoDirection);
}

}  // namespace
}  // namespace tamrok::ui
