#include <gtest/gtest.h>

#include <cmath>

#include "ui/touch_layout.h"

namespace tamrok::ui {
namespace {

constexpr const char* kNames[] = {"options", "mode", "start", "Y pad", "X pad", "A", "B"};

struct Expected {
  TouchControl control;
  float x, y, w, h;
};

void expect_areas(const TouchLayout& layout, std::initializer_list<Expected> rows,
                  const char* where) {
  for (const Expected& e : rows) {
    const TouchArea& a = layout[e.control];
    const char* name = kNames[slot(e.control)];
    EXPECT_NEAR(a.x, e.x, 0.01) << where << ": " << name << " centre x";
    EXPECT_NEAR(a.y, e.y, 0.01) << where << ": " << name << " centre y";
    EXPECT_NEAR(a.w, e.w, 0.01) << where << ": " << name << " width";
    EXPECT_NEAR(a.h, e.h, 0.01) << where << ": " << name << " height";
  }
}

// A 2560×1080 output whose game picture is 1680 wide leaves margins of 440 on each side: the
// controls take their full sizes at the design height.
TEST(TouchLayout, WideOutputGivesTheDesignPlacement) {
  const TouchLayout layout =
      TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 1080}, 57.0f * 2560 / 2560 / 120);
  EXPECT_FLOAT_EQ(layout.scale, 1.0f);
  expect_areas(layout,
               {{TouchControl::options, 110, 130, 120, 120},
                {TouchControl::mode, 270, 130, 120, 120},
                {TouchControl::start, 2380, 130, 240, 120},
                {TouchControl::y_pad, 220, 415, 320, 320},
                {TouchControl::x_pad, 220, 800, 320, 320},
                {TouchControl::a, 2432, 700, 172, 172},
                {TouchControl::b, 2260, 870, 172, 172}},
               "2560x1080");
}

// Margins of 120 are too narrow for the left column: it keeps its size and reaches over the
// picture, held only by the window's edge.
TEST(TouchLayout, NarrowMarginsPushTheLeftColumnOverThePicture) {
  const TouchLayout layout = TouchLayout::make(1920, 1080, 1680, {0, 0, 1920, 1080}, 0.475f);
  EXPECT_NEAR(layout[TouchControl::options].x, 72, 0.01);
  EXPECT_NEAR(layout[TouchControl::mode].x, 232, 0.01);
  EXPECT_NEAR(layout[TouchControl::y_pad].x, 192, 0.01);
  EXPECT_NEAR(layout[TouchControl::x_pad].x, 192, 0.01);
  EXPECT_NEAR(layout[TouchControl::y_pad].w, 320, 0.01) << "the pads keep their full size";
}

// A short safe area clamps A and B to the same height. With room above, A rises to keep its
// spacing from B; without it, A moves left of Start and B further left.
TEST(TouchLayout, SqueezedFaceButtonsKeepTheirSpacing) {
  const TouchLayout lifted = TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 800}, 0.475f);
  expect_areas(
      lifted,
      {{TouchControl::a, 2432, 582.71f, 172, 172}, {TouchControl::b, 2260, 696.8f, 172, 172}},
      "safe height 800");

  const TouchLayout moved = TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 300}, 0.475f);
  expect_areas(moved,
               {{TouchControl::a, 2158.03f, 196.8f, 172, 172},
                {TouchControl::b, 1951.63f, 196.8f, 172, 172}},
               "safe height 300");
}

// Wherever the pads end up, at whatever size, they stay in the safe area and clear of every
// other control; when they cannot fit at all they shrink to a point.
TEST(TouchLayout, PadsNeverOverlapTheOtherControls) {
  struct Case {
    float w, h, game_w;
    SDL_FRect safe;
    bool shrinks;
  };
  const Case cases[] = {
      {2560, 1080, 1680, {0, 0, 2560, 1080}, false}, {448, 288, 448, {0, 0, 448, 288}, false},
      {1280, 800, 1244, {0, 0, 1280, 800}, false},   {2560, 1080, 1680, {60, 40, 2440, 700}, true},
      {800, 200, 300, {0, 0, 800, 200}, false},      {2560, 1080, 1680, {0, 0, 2560, 150}, true},
  };
  for (const Case& c : cases) {
    const TouchLayout layout = TouchLayout::make(c.w, c.h, c.game_w, c.safe, 0);
    const float full = std::max(57.0f, 320 * c.h / 1080);
    for (const TouchControl pad : {TouchControl::y_pad, TouchControl::x_pad}) {
      const TouchArea& p = layout[pad];
      const std::string where = std::to_string(static_cast<int>(c.w)) + "x" +
                                std::to_string(static_cast<int>(c.h)) + " " + kNames[slot(pad)];
      EXPECT_EQ(p.w, p.h) << where;
      EXPECT_LE(p.w, full) << where;
      if (c.shrinks) {
        EXPECT_LT(p.w, full) << where << ": the pads had to shrink";
      } else {
        EXPECT_FLOAT_EQ(p.w, full) << where;
      }
      if (p.w == 0) continue;
      EXPECT_GE(p.y - 0.6f * p.h, c.safe.y - 0.01f) << where << ": above the safe area";
      EXPECT_LE(p.y + 0.6f * p.h, c.safe.y + c.safe.h + 0.01f) << where << ": below it";
      for (const TouchControl other : {TouchControl::options, TouchControl::mode,
                                       TouchControl::start, TouchControl::a, TouchControl::b}) {
        const TouchArea& o = layout[other];
        EXPECT_GE(o.distance(p.x, p.y), p.hit_radius() + o.hit_radius() - 0.01f)
            << where << " overlaps " << kNames[slot(other)];
      }
    }
    EXPECT_LE(layout[TouchControl::y_pad].y + 1.2f * layout[TouchControl::y_pad].h / 2,
              layout[TouchControl::x_pad].y - 1.2f * layout[TouchControl::x_pad].h / 2 + 0.01f)
        << c.w << "x" << c.h << ": the Y pad lies above the X pad without overlapping it";
  }
}

TEST(TouchLayout, PadsThatFitAtNoSizeBecomePoints) {
  // A safe area 100 pixels high: even a vanishing pad centred in the margin would sit below
  // the mode button's rim (123.8) and so below the bottom of the safe area.
  const TouchLayout layout = TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 100}, 0);
  const TouchArea& pad = layout[TouchControl::x_pad];
  EXPECT_EQ(pad.w, 0.0f);
  EXPECT_TRUE(pad.contains(pad.x, pad.y)) << "only the exact centre counts";
  EXPECT_FALSE(pad.contains(pad.x + 0.01f, pad.y));
}

TEST(TouchLayout, HintRaisesSizesToAFingerWidth) {
  // A display scale of 3 asks for fingers of 171 output pixels: the small buttons grow past
  // their design size of 120; the pads (320) are large enough already.
  const TouchLayout layout =
      TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 1080}, 3 * 57.0f / 120);
  EXPECT_NEAR(layout[TouchControl::options].w, 48 * 171.0f / 57, 0.01);
  EXPECT_NEAR(layout[TouchControl::y_pad].w, 320, 0.01);
  const TouchLayout small = TouchLayout::make(448, 288, 448, {0, 0, 448, 288}, 0);
  EXPECT_NEAR(small[TouchControl::a].w, 57, 0.01) << "never smaller than the default finger";
}

// The hit shape is a stadium around the box's horizontal centre line.
TEST(TouchArea, ContainsAStadium) {
  const TouchArea start{2380, 130, 240, 120, 0};  // radius 0: 0.6 × 120 = 72
  struct Probe {
    float x, y;
    bool inside;
  };
  const Probe probes[] = {
      {2380, 130, true},
      {2380 + 60 + 72, 130, true},
      {2380 + 60 + 73, 130, false},
      {2380 - 60 - 72, 130, true},
      {2380 + 60, 130 + 72, true},
      {2380 + 60, 130 + 73, false},
      {2380 - 60, 130 - 72, true},
      {2380 + 60 + 50, 130 + 50, true},
      {2380 + 60 + 51, 130 + 51, false},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(start.contains(p.x, p.y), p.inside) << "(" << p.x << ", " << p.y << ")";
  }
  const TouchArea circle{100, 100, 50, 50, 40};
  EXPECT_TRUE(circle.contains(140, 100)) << "an explicit radius wins over 0.6 × h";
  EXPECT_NEAR(circle.distance(130, 140), 50, 1e-4);
}

}  // namespace
}  // namespace tamrok::ui
