/*
 * Checks the looks that imitate handheld LCD panels: the FSTN colour wash, the persistence of the
 * previous picture, the IPS pixel mask and the grid drawn over a canvas. The first three are plain
 * functions on 32-bit pixels or mask words, compared with values worked out by hand or by the
 * order of their channels. The grid is drawn through a software canvas and read back, and its
 * build counter shows when the masks are kept. Draws darken the same canvas cumulatively, so the
 * order of draws and pixel reads matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "present/lcd_looks.h"
#include "present/software_canvas.h"

namespace tamrok {
namespace {

// Packs channels of 0 to 255 with a zero top byte; nothing is clamped.
std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

TEST(FstnColor, WashesColoursIntoThePanelRangeByTheAmount) {
  // Amount 0 keeps every colour of the handheld's 4-bit channels (multiples of 17).
  std::vector<std::uint32_t> exact;
  // Counts through all 12-bit colours, four bits a channel; 15 × 17 = 255 reaches full brightness.
  for (int i = 0; i < 4096; ++i)
    exact.push_back(rgb((i >> 8) * 17, ((i >> 4) & 15) * 17, (i & 15) * 17));
  std::vector<std::uint32_t> pixels = exact;
  fstn_color(pixels, 0);
  EXPECT_EQ(pixels, exact);

  pixels = {0xFFFFFF, 0x000000, 0xFF000000u};
  fstn_color(pixels, 1);
  EXPECT_EQ(pixels[0], rgb(206, 212, 198)) << "white on the panel";
  EXPECT_EQ(pixels[1], rgb(50, 58, 64)) << "black on the panel";
  EXPECT_EQ(pixels[2], rgb(50, 58, 64)) << "the top byte is ignored";

  // The table is rebuilt for a new amount, and amounts outside 0 ... 1 are clamped.
  pixels = {0xFFFFFF};
  fstn_color(pixels, 5);
  EXPECT_EQ(pixels[0], rgb(206, 212, 198));
  pixels = {0xFFFFFF};
  fstn_color(pixels, 0.5f);
  // Half the amount lies midway between the colour and its washed value, halves rounded up: red
  // (255 + 206) / 2 = 230.5 gives 231.
  EXPECT_EQ(pixels[0], rgb(231, 234, 227));
}

TEST(FstnWash, IsTheRangeMappingAsMultipliersAndOffsets) {
  const auto wash = fstn_wash(1);
  // Entries 0 to 2 are the multipliers and 3 to 5 the offsets. Red runs from 50 to 206, hence 156
  // / 255. A negative amount clamps to 0, the identity.
  EXPECT_FLOAT_EQ(wash[0], 156.0f / 255);
  EXPECT_FLOAT_EQ(wash[2], 134.0f / 255);
  EXPECT_FLOAT_EQ(wash[3], 50.0f / 255);
  EXPECT_FLOAT_EQ(wash[5], 64.0f / 255);
  const auto none = fstn_wash(-1);
  EXPECT_FLOAT_EQ(none[1], 1);
  EXPECT_FLOAT_EQ(none[4], 0);
}

TEST(FstnPersist, KeepsThreeEighthsOfTheShownPicture) {
  std::vector<std::uint32_t> history;
  const std::vector<std::uint32_t> white(4, 0xFFFFFF);
  const std::vector<std::uint32_t> black(4, 0);
  fstn_persist(history, black);
  EXPECT_EQ(history, black) << "an empty history takes the frame";
  fstn_persist(history, white);
  EXPECT_EQ(history[0], rgb(160, 160, 160)) << "255 + (0 - 255) x 96 / 256, toward zero";
  history = {0xFF000000u | rgb(0, 255, 10)};
  fstn_persist(history, {rgb(255, 0, 10)});
  // Red is 255 - 95 = 160, green 0 + 95 = 95, and blue stays 10 because both pictures agree.
  EXPECT_EQ(history[0], rgb(160, 95, 10)) << "channels separate, top byte cleared";
}

TEST(IpsMask, DarkensPixelEdgesOrTintsSubPixelStripes) {
  EXPECT_TRUE(ips_mask(0, 224, true, 1).empty());
  EXPECT_FLOAT_EQ(ips_strength(9), 1);
  EXPECT_FLOAT_EQ(ips_strength(3), 1.0f / 3);
  EXPECT_FLOAT_EQ(ips_strength(-1), 0);

  // At strength 0 every word is white, which leaves a picture unchanged when multiplied.
  for (std::uint32_t word : ips_mask(448, 224, true, 0)) ASSERT_EQ(word, 0xFFFFFFFFu);

  // Two output pixels per picture pixel, no stripes: the second of each pair is darker.
  const std::vector<std::uint32_t> rows = ips_mask(288, 144, false, 1);
  ASSERT_EQ(rows.size(), 288u);
  for (int i = 0; i < 288; i += 2) {
    ASSERT_GT(rows[i] & 0xFF, rows[i + 1] & 0xFF) << "output pixel " << i;
    ASSERT_EQ(rows[i] >> 24, 0xFFu);
    ASSERT_EQ((rows[i] >> 16) & 0xFF, rows[i] & 0xFF) << "grey without stripes";
  }

  // Three columns per picture pixel: red, green and blue lead in turn.
  const std::vector<std::uint32_t> cols = ips_mask(672, 224, true, 1);
  const auto channel = [](std::uint32_t w, int shift) { return (w >> shift) & 0xFF; };
  // 672 / 224 = 3, so each step of the loop covers one picture pixel.
  for (int i = 0; i < 672; i += 3) {
    ASSERT_GT(channel(cols[i], 16), channel(cols[i], 8)) << "column " << i << " is red";
    ASSERT_GT(channel(cols[i + 1], 8), channel(cols[i + 1], 0)) << "column " << i + 1;
    ASSERT_GT(channel(cols[i + 2], 0), channel(cols[i + 2], 16)) << "column " << i + 2;
  }
}

TEST(LcdGrid, MultipliesItsMasksOverTheDestinationAndBuildsThemOnce) {
  test::SoftwareCanvas canvas(448, 288);
  ASSERT_TRUE(canvas.ok()) << SDL_GetError();
  canvas.clear(200, 200, 200);
  app::LcdGrid grid;
  const SDL_FRect all = {0, 0, 448, 288};
  grid.draw(canvas.renderer(), all, 1);
  grid.draw(canvas.renderer(), all, 1);
  EXPECT_EQ(grid.builds(), 1) << "same size and strength: the masks are kept";
  // Row 0 of a picture pixel is lighter than row 1 (the gap between pixels).
  EXPECT_GT(canvas.pixel(11, 0) & 0xFF, canvas.pixel(11, 1) & 0xFF);
  // Still exactly 200 after two draws, so the mask is neutral here; column 10 and row 0 each come
  // first in their pair.
  EXPECT_EQ(canvas.pixel(10, 0) & 0xFF, 200u) << "the first column and row of a pixel keep it";
  EXPECT_LT(canvas.pixel(11, 0) & 0xFF, 200u) << "the last column of a pixel is darker";
  grid.draw(canvas.renderer(), all, 0.5f);
  EXPECT_EQ(grid.builds(), 2) << "a new strength rebuilds";
  // The strength differs from the last draw's, yet the count stays at 2, so the size check comes
  // before any rebuild.
  grid.draw(canvas.renderer(), {0, 0, 0.5f, 10}, 1);
  EXPECT_EQ(grid.builds(), 2) << "under one pixel wide nothing is drawn";
}

}  // namespace
}  // namespace tamrok
