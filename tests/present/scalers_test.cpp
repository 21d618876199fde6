/*
 * Checks how pictures are enlarged, shrunk and blurred for the window, using a software renderer
 * whose pixels can be read back. Source pictures have colours that can be worked out by hand, so a
 * wrong sample shows up as a wrong number. The scalers and the zoom backdrop keep textures between
 * calls, which is tested by comparing pointers; the blur works on plain pixel arrays.
 */
#include <gtest/gtest.h>

#include <vector>

#include "present/backdrop.h"
#include "present/scalers.h"
#include "present/software_canvas.h"

namespace tamrok::app {
namespace {

// A 224x144 picture whose pixel colour encodes its column and row.
std::vector<std::uint32_t> coordinates() {
  // The column goes into green and the row into blue, so column 3, row 1 reads back as 0x000301.
  std::vector<std::uint32_t> p(224 * 144);
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 224; ++x) p[y * 224 + x] = static_cast<std::uint32_t>(x << 8 | y);
  }
  return p;
}

TEST(SharpScaler, DrawsWholeScalesDirectlyAndFractionalOnesThroughAnIntegerPreScale) {
  test::SoftwareCanvas canvas(1120, 720);
  ASSERT_TRUE(canvas.ok()) << SDL_GetError();
  SDL_Texture* source = canvas.texture(coordinates(), 224, 144);
  SharpScaler sharp;

  // At scale 2 window pixel (3, 5) lies in column 1, row 2, hence the expected 0x0102.
  sharp.draw(canvas.renderer(), source, 224, 144, {0, 0, 448, 288}, 2.0004f, 1, true);
  EXPECT_EQ(sharp.texture(), nullptr) << "a scale within 0.001 of 2 needs no intermediate";
  EXPECT_EQ(canvas.pixel(3, 5), static_cast<std::uint32_t>(1 << 8 | 2));

  // 2.5 is rounded up to 3, so the intermediate measures 224 * 3 = 672 by 144 * 3 = 432 and is
  // then shrunk to the window.
  sharp.draw(canvas.renderer(), source, 224, 144, {0, 0, 560, 360}, 2.5f, 1, true);
  ASSERT_NE(sharp.texture(), nullptr);
  EXPECT_EQ(sharp.factor(), 3);
  float w = 0, h = 0;
  SDL_GetTextureSize(sharp.texture(), &w, &h);
  EXPECT_EQ(w, 672);
  EXPECT_EQ(h, 432);
  // The middle of every picture pixel keeps its exact colour; only edges are blended.
  for (int x : {0, 17, 111, 223}) {
    for (int y : {0, 50, 143}) {
      // For column 17 this is 17.5 * 2.5 = 43.75, so window column 43. Its middle falls at 43.5 *
      // 1.2 = 52.2 in the intermediate, well inside columns 51 to 53, which all hold picture
      // column 17; linear filtering therefore mixes equal colours.
      const int cx = static_cast<int>((x + 0.5f) * 2.5f);
      const int cy = static_cast<int>((y + 0.5f) * 2.5f);
      ASSERT_EQ(canvas.pixel(cx, cy), static_cast<std::uint32_t>(x << 8 | y))
          << "picture pixel (" << x << ", " << y << ") at window (" << cx << ", " << cy << ")";
    }
  }
  SDL_Texture* kept = sharp.texture();
  // 2.68 rounds up to 3 as well, so no new texture is needed.
  sharp.draw(canvas.renderer(), source, 224, 144, {0, 0, 600, 385}, 2.68f, 1, false);
  EXPECT_EQ(sharp.texture(), kept) << "the same factor keeps its texture";
  SDL_DestroyTexture(source);
}

TEST(SceneScaler, ReturnsTheSceneAtWholeScalesAndTheSharpTextureOtherwise) {
  test::SoftwareCanvas canvas(700, 450);
  ASSERT_TRUE(canvas.ok()) << SDL_GetError();
  SceneScaler scene;
  ASSERT_TRUE(scene.prepare(canvas.renderer(), 224, 144));
  SDL_Texture* texture = scene.texture();
  ASSERT_TRUE(scene.prepare(canvas.renderer(), 224, 144));
  EXPECT_EQ(scene.texture(), texture) << "same size: kept";
  // 448 / 224 is exactly 2, so the scene's own texture comes back without a copy; 560 / 224 is 2.5
  // and needs the sharp one.
  EXPECT_EQ(scene.scaled(canvas.renderer(), {0, 0, 448, 288}, 1), texture);
  SDL_Texture* sharp = scene.scaled(canvas.renderer(), {0, 0, 560, 360}, 0.5f);
  EXPECT_NE(sharp, texture);
  EXPECT_NE(sharp, nullptr);
}

TEST(ZoomBackdrop, MakesLevelZeroTheTargetAndKeepsItsLevels) {
  test::SoftwareCanvas canvas(100, 100);
  ASSERT_TRUE(canvas.ok()) << SDL_GetError();
  ZoomBackdrop zoom;
  // Zoom 3 gives two halvings below the full-size level 0: 672 by 432, 336 by 216, 168 by 108.
  // Zoom 3.2 needs the same two, so the textures are kept.
  ASSERT_TRUE(zoom.begin(canvas.renderer(), 672, 432, 3));
  EXPECT_EQ(zoom.levels(), 2);
  EXPECT_EQ(SDL_GetRenderTarget(canvas.renderer()), zoom.level(0));
  float w = 0, h = 0;
  SDL_GetTextureSize(zoom.level(2), &w, &h);
  EXPECT_EQ(w, 168);
  EXPECT_EQ(h, 108);
  SDL_Texture* first = zoom.level(0);
  ASSERT_TRUE(zoom.begin(canvas.renderer(), 672, 432, 3.2f));
  EXPECT_EQ(zoom.level(0), first) << "same size and level count: kept";
  EXPECT_EQ(zoom.level(3), nullptr);
  // begin left level 0 as the target, so the canvas is put back before the backdrop goes away.
  SDL_SetRenderTarget(canvas.renderer(), nullptr);
}

TEST(BlurredBackdrop, BlursAndDarkensToNinetyPercent) {
  // Blurring one flat colour changes nothing, which leaves the darkening alone to check: 100
  // becomes 90, 200 becomes 180, and 255 * 0.9 = 229.5 is rounded to 230.
  const std::vector<std::uint32_t> uniform(224 * 144, 0x64C8FF);  // 100, 200, 255
  for (std::uint32_t word : BlurredBackdrop(uniform, 224, 144, 2)) {
    ASSERT_EQ(word, static_cast<std::uint32_t>(90 << 16 | 180 << 8 | 230));
  }
  // One white pixel in the middle of 9 by 9 lies far enough from the edges for radius 1 to spread
  // evenly. Its centre must fall below 229, the value darkening alone would leave.
  std::vector<std::uint32_t> dot(9 * 9, 0);
  dot[4 * 9 + 4] = 0xFFFFFF;
  const std::vector<std::uint32_t> blurred = BlurredBackdrop(dot, 9, 9, 1);
  EXPECT_LT(blurred[4 * 9 + 4] & 0xFF, 255u * 9 / 10);
  EXPECT_GT(blurred[4 * 9 + 4] & 0xFF, blurred[4 * 9 + 5] & 0xFF);
  EXPECT_EQ(blurred[4 * 9 + 3], blurred[4 * 9 + 5]) << "symmetric";
  EXPECT_EQ(blurred[3 * 9 + 4], blurred[5 * 9 + 4]) << "symmetric";
  EXPECT_TRUE(BlurredBackdrop({}, 0, 0, 2).empty());
}

}  // namespace
}  // namespace tamrok::app
