/*
 * Draws the touch control sheet once and checks its pixels by their alpha. One test looks at whole
 * cells, for colour, emptiness and mean alpha, and the other samples single points that tell the
 * shapes apart. Both read the same shared pixels and must leave them unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/touch_art.h"

namespace tamrok::ui {
namespace {

using namespace touch_art;

// GoogleTest builds a new fixture object for each test, so the sheet is held in a static pointer,
// made before the first test and freed after the last.
class TouchArtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { art_ = new std::vector<std::uint32_t>(draw_touch_art()); }
  static void TearDownTestSuite() {
    delete art_;
    art_ = nullptr;
  }

  // Alpha at a point of a cell, u and v from 0 to 1 across it.
  static int alpha(TouchArtCell cell, float u, float v) {
    // Scaling by kCell - 1 keeps u = 1 on the cell's last pixel instead of the first one of its
    // neighbour. Fractions are cut off, and v grows downwards.
    const int x = cell.column * kCell + static_cast<int>(u * (kCell - 1));
    const int y = cell.row * kCell + static_cast<int>(v * (kCell - 1));
    return static_cast<int>((*art_)[static_cast<std::size_t>(y) * kWidth + x] >> 24);
  }
  static int cell_coverage(TouchArtCell cell) {
    long sum = 0;
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        // Pixels lie row by row across the whole sheet, so a step down is kWidth, not kCell. The
        // shift leaves the alpha, which is the top byte.
        sum += (*art_)[static_cast<std::size_t>(cell.row * kCell + y) * kWidth +
                       cell.column * kCell + x] >>
               24;
      }
    }
    // Integer division rounds down, so 0 means an average below 1.
    return static_cast<int>(sum / (kCell * kCell));  // mean alpha
  }

  static std::vector<std::uint32_t>* art_;
};
std::vector<std::uint32_t>* TouchArtTest::art_ = nullptr;

TEST_F(TouchArtTest, WhiteShapesOnTransparency) {
  // This has to stop the test on failure, as the cell sums below index the sheet by kWidth and
  // kHeight.
  ASSERT_EQ(art_->size(), static_cast<std::size_t>(kWidth) * kHeight);
  std::size_t coloured = 0;
  // Transparent pixels must be white too: 0x00FFFFFF passes, while 0x00000000 counts as coloured.
  for (const std::uint32_t pixel : *art_) coloured += (pixel & 0x00FFFFFFu) != 0x00FFFFFFu;
  EXPECT_EQ(coloured, 0u) << "drawing modulates only the alpha, so every pixel is white";
  EXPECT_EQ(cell_coverage({2, 2}), 0) << "the last two cells of the third row stay empty";
  EXPECT_EQ(cell_coverage({3, 2}), 0);
  for (const TouchArtCell cell : {kCrossPad, kCircle, kRoundedRect, kThreeBars, kLetterA, kLetterB,
                                  kDoubleChevron, kStartLettering, kLetterY, kLetterX}) {
    const int mean = cell_coverage(cell);
    EXPECT_GT(mean, 8) << "cell (" << cell.column << ", " << cell.row << ") is drawn";
    EXPECT_LT(mean, 200) << "cell (" << cell.column << ", " << cell.row << ") is not a block";
  }
}

// Probes that tell the shapes apart: an outline is solid at its rim and faint inside, so a
// white label on top still reads; letters are solid on their strokes and clear between them.
TEST_F(TouchArtTest, ShapesAreWhereTheirCellsSayTheyAre) {
  struct Probe {
    TouchArtCell cell;
    float u, v;
    int min, max;
    const char* what;
  };
  // Both limits are inclusive, so 0, 0 demands full transparency, while 50 to 110 accepts a faint
  // fill but neither a solid nor an empty one.
  const Probe probes[] = {
      {kCircle, 0.5f, 0.5f, 50, 110, "circle: faint fill"},
      {kCircle, 0.5f, 0.05f, 250, 255, "circle: rim at the top"},
      {kCircle, 0.02f, 0.02f, 0, 0, "circle: corner"},
      {kCrossPad, 0.05f, 0.05f, 0, 0, "cross pad: corner"},
      {kCrossPad, 0.5f, 0.12f, 250, 255, "cross pad: up arrow"},
      {kCrossPad, 0.5f, 0.5f, 50, 110, "cross pad: centre"},
      {kRoundedRect, 0.5f, 0.5f, 50, 110, "rounded rectangle: fill"},
      {kRoundedRect, 0.01f, 0.01f, 0, 0, "rounded rectangle: rounded corner"},
      {kThreeBars, 0.5f, 0.25f, 250, 255, "three bars: top bar"},
      {kThreeBars, 0.5f, 0.375f, 0, 0, "three bars: between bars"},
      {kLetterX, 0.5f, 0.5f, 250, 255, "X: the crossing"},
      {kLetterX, 0.5f, 0.3f, 0, 0, "X: between the upper arms"},
      {kLetterY, 0.5f, 0.7f, 250, 255, "Y: the stem"},
      {kLetterA, 0.5f, 0.25f, 250, 255, "A: the apex"},
      {kLetterA, 0.5f, 0.72f, 0, 0, "A: below the bar"},
      {kDoubleChevron, 0.5f, 0.5f, 250, 255, "chevrons: the first point"},
  };
  for (const Probe& p : probes) {
    const int a = alpha(p.cell, p.u, p.v);
    EXPECT_GE(a, p.min) << p.what;
    EXPECT_LE(a, p.max) << p.what;
  }
}

}  // namespace
}  // namespace tamrok::ui
