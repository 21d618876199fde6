/*
 * Checks the arithmetic that places the 224x144 picture and the menu in a window, sizes the
 * enhanced target and counts the backdrop's reduced levels, with plain numbers and no renderer.
 */
#include <gtest/gtest.h>

#include "present/game_rect.h"
#include "present/scalers.h"

namespace tamrok::app {
namespace {

TEST(GameRect, FitsThePictureAtTheLargestScaleCentredOnWholePixels) {
  struct Case {
    int w, h;
    float x, y, width, height, scale;
  };
  const Case cases[] = {
      {448, 288, 0, 0, 448, 288, 2},          {100, 100, 0, 18, 100, 64, 100.0f / 224},
      {40, 30, -8, -3, 56, 36, 0.25f},  // below the smallest scale the picture overflows
      {1920, 1080, 120, 0, 1680, 1080, 7.5f}, {1000, 1000, 0, 178, 1000, 643, 1000.0f / 224},
  };
  // For 1000x1000 the width decides: the scale is 1000/224 = 4.464, the height 642.9 rounds to
  // 643, and the top edge 178.5 drops to 178. The scale itself stays unrounded.
  for (const Case& c : cases) {
    const GameRect r(c.w, c.h);
    SCOPED_TRACE(testing::Message() << "window " << c.w << "x" << c.h);
    EXPECT_FLOAT_EQ(r.x, c.x);
    EXPECT_FLOAT_EQ(r.y, c.y);
    EXPECT_FLOAT_EQ(r.width, c.width);
    EXPECT_FLOAT_EQ(r.height, c.height);
    EXPECT_FLOAT_EQ(r.scale, c.scale);
  }
  const SDL_FRect as_sdl = GameRect(448, 288);
  EXPECT_FLOAT_EQ(as_sdl.w, 448);
}

TEST(MenuRect, CoversThePictureLessASixteenPixelBorderAtHalfScale) {
  // The picture is at 2x here, so the border is 16 * 2 = 32 on each side, the width 448 - 64 =
  // 384, and the menu's scale half of 2.
  const MenuRect m(448, 288);
  EXPECT_FLOAT_EQ(m.x, 32);
  EXPECT_FLOAT_EQ(m.y, 32);
  EXPECT_FLOAT_EQ(m.width, 384);
  EXPECT_FLOAT_EQ(m.height, 224);
  EXPECT_FLOAT_EQ(m.scale, 1);
  const MenuRect wide(1920, 1080);  // picture at 7.5 from x 120
  EXPECT_FLOAT_EQ(wide.x, 240);
  EXPECT_FLOAT_EQ(wide.width, 1440);
}

TEST(EnhancedTargetSize, KeepsTheRectangleUpToTheLimitElseAWholeMultiple) {
  EXPECT_EQ(enhanced_target_size(1120, 720, false), (TargetSize{1120, 720}));
  EXPECT_EQ(enhanced_target_size(1121, 720.6f, false), (TargetSize{1120, 720}));
  EXPECT_EQ(enhanced_target_size(1680, 1080, false), (TargetSize{1120, 720}));
  EXPECT_EQ(enhanced_target_size(1680, 1080, true), (TargetSize{672, 432}));
  EXPECT_EQ(enhanced_target_size(500.4f, 321.6f, false), (TargetSize{500, 322}));
  EXPECT_EQ(enhanced_target_size(700, 200, true), (TargetSize{224, 144}));  // clamped to 1
}

TEST(ZoomBackdrop, KeepsOneReducedLevelPerDoublingOfTheScaleUpToFour) {
  const std::pair<float, int> cases[] = {{0.5f, 1}, {1, 1}, {2, 1},  {3, 2},
                                         {5, 2},    {6, 3}, {16, 4}, {100, 4}};
  // The counts fit log2 of the scale rounded to the nearest whole number and held to 1-4: 5 gives
  // 2.32 and so 2, 6 gives 2.58 and so 3.
  for (const auto& [scale, levels] : cases) {
    EXPECT_EQ(ZoomBackdrop::level_count(scale), levels) << "scale " << scale;
  }
}

}  // namespace
}  // namespace tamrok::app
