#include "present/picture_motion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tamrok::app {
namespace {

constexpr int kW = 224;
constexpr int kH = 144;

// A textured ground: every pixel a different, well-spread colour, so that a patch of it matches
// in one place only. (sx, sy) shifts the whole picture, as a camera pan shows it.
std::vector<std::uint32_t> ground(int sx = 0, int sy = 0) {
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t u = static_cast<std::uint32_t>(x - sx);
      const std::uint32_t v = static_cast<std::uint32_t>(y - sy);
      std::uint32_t h = u * 0x9E3779B1u ^ v * 0x85EBCA77u;
      h ^= h >> 15;
      h *= 0x2C1B3C6Du;
      h ^= h >> 12;
      picture[static_cast<std::size_t>(y) * kW + x] = h & 0xFFFFFF;
    }
  }
  return picture;
}

TEST(MatchPixels, FindsAShiftedTexturedPatch) {
  const std::vector<std::uint32_t> before = ground();
  // 45 wide: the samples at the end of each row are compared one by one.
  for (const int size : {48, 45}) {
    const PixelPatch patch = pixel_patch(before, kW, kH, 80, 40, size, size);
    ASSERT_FALSE(patch.empty());
    struct Case {
      int sx, sy;  // how the picture moved
      int dx, dy;  // the expected motion the search starts from
      bool found;
    };
    for (const Case c : {Case{0, 0, 0, 0, true}, Case{3, -2, 0, 0, true}, Case{-7, 7, 0, 0, true},
                         Case{12, 0, 10, 0, true}, Case{8, 0, 0, 0, false},
                         Case{0, -8, 0, 0, false}, Case{11, 0, 0, 0, false}}) {
      const std::vector<std::uint32_t> after = ground(c.sx, c.sy);
      const PixelMatch m = match_pixels(patch, after, kW, kH, c.dx, c.dy, 8);
      EXPECT_EQ(m.found, c.found) << size << "x" << size << " moved (" << c.sx << ", " << c.sy
                                  << ") searched from (" << c.dx << ", " << c.dy << "): score "
                                  << m.score;
      if (c.found) {
        EXPECT_EQ(m.displacement, (std::array<int, 2>{c.sx, c.sy}));
        EXPECT_FLOAT_EQ(m.score, 0.0f);
      }
    }
  }
}

TEST(MatchPixels, FlatOrRepeatingGroundIsNeverFound) {
  // One colour: a perfect score everywhere, but no contrast.
  const std::vector<std::uint32_t> flat(static_cast<std::size_t>(kW) * kH, 0x336699);
  const PixelMatch on_flat =
      match_pixels(pixel_patch(flat, kW, kH, 80, 40, 48, 48), flat, kW, kH, 0, 0, 8);
  EXPECT_FALSE(on_flat.found);
  EXPECT_FLOAT_EQ(on_flat.score, 0.0f);
  EXPECT_EQ(on_flat.displacement, (std::array<int, 2>{0, 0})) << "ties go to the smallest move";

  // Stripes four pixels apart: a shift of four matches as well as none.
  std::vector<std::uint32_t> stripes(flat.size());
  for (std::size_t i = 0; i < stripes.size(); ++i) {
    stripes[i] = (i % kW) % 4 < 2 ? 0x000000 : 0xFFFFFF;
  }
  EXPECT_FALSE(
      match_pixels(pixel_patch(stripes, kW, kH, 80, 40, 48, 48), stripes, kW, kH, 0, 0, 8).found)
      << "no clear winner";
}

TEST(MatchPixels, RefusesEmptyPatchesAndWrongPictures) {
  const std::vector<std::uint32_t> picture = ground();
  const PixelPatch patch = pixel_patch(picture, kW, kH, 80, 40, 48, 48);
  const std::vector<std::uint32_t> short_picture(100, 0);
  for (const PixelMatch& m : {match_pixels(PixelPatch{}, picture, kW, kH, 0, 0, 8),
                              match_pixels(patch, short_picture, kW, kH, 0, 0, 8)}) {
    EXPECT_FALSE(m.found);
    EXPECT_FLOAT_EQ(m.score, 255.0f);
    EXPECT_EQ(m.displacement, (std::array<int, 2>{0, 0}));
  }
  // Blocks that leave the picture are no patches.
  EXPECT_TRUE(pixel_patch(picture, kW, kH, 200, 40, 48, 48).empty());
  EXPECT_TRUE(pixel_patch(picture, kW, kH, -1, 0, 4, 4).empty());
  EXPECT_TRUE(pixel_patch(short_picture, kW, kH, 0, 0, 4, 4).empty());
  // A patch near the edge cannot be placed where it would leave the picture.
  const PixelPatch corner = pixel_patch(picture, kW, kH, 0, 0, 48, 48);
  const PixelMatch at_corner = match_pixels(corner, ground(-3, 0), kW, kH, 0, 0, 8);
  EXPECT_FALSE(at_corner.found);
}

TEST(MatchPixels, OnlyMaskedPixelsCount) {
  // A sprite over a ground that does not move: the mask follows the sprite alone.
  std::vector<std::uint32_t> before = ground();
  PixelPatch sprite = pixel_patch(before, kW, kH, 100, 60, 16, 16);
  sprite.mask.assign(sprite.pixels.size(), 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 4; x < 12; ++x) sprite.mask[static_cast<std::size_t>(y) * 16 + x] = 1;
  }
  // Paste the masked part three pixels to the right over a fresh ground.
  std::vector<std::uint32_t> after = ground(50, 50);
  for (int y = 0; y < 8; ++y) {
    for (int x = 4; x < 12; ++x) {
      after[static_cast<std::size_t>(60 + y) * kW + 103 + x] =
          before[static_cast<std::size_t>(60 + y) * kW + 100 + x];
    }
  }
  const PixelMatch m = match_pixels(sprite, after, kW, kH, 0, 0, 8);
  EXPECT_TRUE(m.found) << "score " << m.score;
  EXPECT_EQ(m.displacement, (std::array<int, 2>{3, 0}));
}

TEST(PictureHash, IgnoresAlphaAndSeesEveryColour) {
  std::vector<std::uint32_t> a = ground();
  std::vector<std::uint32_t> b = a;
  for (std::uint32_t& p : b) p |= 0xFF000000;
  EXPECT_EQ(picture_hash(a), picture_hash(b));
  b[1234] ^= 1;
  EXPECT_NE(picture_hash(a), picture_hash(b));
  EXPECT_EQ(picture_hash({}), 1469598103934665603ull);
  const std::uint32_t one[] = {0x000001};
  EXPECT_EQ(picture_hash(one), (1469598103934665603ull ^ 1) * 0x100000001b3ull);
}

TEST(GroundProbe, TheFirstPointOffTheWater) {
  struct Case {
    int wet;  // the first `wet` probe points lie on water
    Point2 probe;
  };
  for (const Case c :
       {Case{0, {50, 79}}, Case{1, {174, 79}}, Case{3, {192, 79}}, Case{4, {50, 79}}}) {
    std::vector<Point2> asked;
    const Point2 probe = choose_ground_probe([&](Point2 p) {
      asked.push_back(p);
      return static_cast<int>(asked.size()) <= c.wet;
    });
    EXPECT_EQ(probe, c.probe) << c.wet << " points on water";
  }
}

// A 16x16 sprite whose top half is opaque.
std::vector<std::uint32_t> sprite_pixels() {
  std::vector<std::uint32_t> pixels(256, 0);
  for (int i = 0; i < 128; ++i) pixels[static_cast<std::size_t>(i)] = 0xFF000000;
  return pixels;
}

TEST(PictureMotion, FollowsTheGroundAndThePartyFromFrameToFrame) {
  PictureMotion motion;
  const std::vector<std::uint32_t> sprite = sprite_pixels();
  // First frame: the ground patch and the party's template are cut; nothing is measured yet.
  MotionMeasurement first =
      motion.measure(ground(), kW, kH, 50, 79, {0, 0}, 0xD520, {112, 79}, 1, sprite);
  EXPECT_FALSE(first.ground_valid);
  EXPECT_FLOAT_EQ(first.ground_score, 255.0f);
  EXPECT_EQ(first.ground_anchor, (Point2{50, 79}));
  EXPECT_EQ(first.ground_x, 26);
  EXPECT_EQ(first.ground_y, 55);
  EXPECT_FALSE(first.party_valid);
  ASSERT_EQ(motion.templates.size(), 1u);
  EXPECT_EQ(motion.templates.at(0xD520).patch.x, 112 - 8);
  EXPECT_EQ(motion.templates.at(0xD520).patch.y, 79 - 15);

  // The camera pans two pixels left: the ground moves right by 2, and so does the party's
  // sprite, which sits in the picture.
  const MotionMeasurement second =
      motion.measure(ground(2, 0), kW, kH, 50, 79, {2, 0}, 0xD520, {112, 79}, 1, sprite);
  EXPECT_TRUE(second.ground_valid) << "score " << second.ground_score;
  EXPECT_EQ(second.ground_motion, (Point2{2, 0}));
  EXPECT_EQ(second.ground_anchor, (Point2{52, 79}));
  EXPECT_TRUE(second.party_valid) << "score " << second.party_score;
  EXPECT_EQ(second.party, (Point2{114, 79}));
  EXPECT_EQ(second.reanchors, 0u);

  // A picture with nothing to follow re-anchors the ground.
  const std::vector<std::uint32_t> flat(static_cast<std::size_t>(kW) * kH, 0x204060);
  const MotionMeasurement lost =
      motion.measure(flat, kW, kH, 50, 79, {0, 0}, 0xD520, {112, 79}, 1, sprite);
  EXPECT_FALSE(lost.ground_valid);
  EXPECT_EQ(lost.ground_anchor, (Point2{50, 79}));
  EXPECT_EQ(lost.reanchors, 1u);
  EXPECT_FALSE(lost.party_valid);

  // A ground point elsewhere cuts a patch at another place: nothing is measured this frame
  // and the anchor stays.
  const MotionMeasurement moved =
      motion.measure(ground(), kW, kH, 174, 79, {0, 0}, 0xD520, {112, 79}, 1, sprite);
  EXPECT_FALSE(moved.ground_valid);
  EXPECT_FLOAT_EQ(moved.ground_score, 255.0f);
  EXPECT_EQ(moved.ground_anchor, (Point2{50, 79}));
  EXPECT_EQ(moved.ground_x, 150);
}

TEST(PictureMotion, GroundPatchPlacesAndTemplateLimits) {
  struct Case {
    float x, y;
    int width, height;
    int x0, y0;
  };
  for (const Case c : {Case{30, 30, kW, kH, 16, 16}, Case{200, 130, kW, kH, 160, 80},
                       Case{100, 60, kW, kH, 76, 36}, Case{100, 60, 80, 80, 16, 16}}) {
    PictureMotion motion;
    const std::vector<std::uint32_t> picture(static_cast<std::size_t>(c.width) * c.height, 0);
    const MotionMeasurement m =
        motion.measure(picture, c.width, c.height, c.x, c.y, {0, 0}, 1, {0, 0}, 0, {});
    EXPECT_EQ(m.ground_x, c.x0) << "ground (" << c.x << ", " << c.y << ") in " << c.width;
    EXPECT_EQ(m.ground_y, c.y0) << "ground (" << c.x << ", " << c.y << ") in " << c.width;
  }

  PictureMotion motion;
  const std::vector<std::uint32_t> picture = ground();
  const std::vector<std::uint32_t> sprite = sprite_pixels();
  for (std::uint64_t key = 0; key < PictureMotion::kMaxTemplates; ++key) {
    motion.measure(picture, kW, kH, 50, 79, {0, 0}, key, {112, 79}, 2, sprite);
  }
  EXPECT_EQ(motion.templates.size(), PictureMotion::kMaxTemplates);
  EXPECT_EQ(motion.templates.at(0).patch.width, 32) << "a sprite drawn at scale 2";
  motion.measure(picture, kW, kH, 50, 79, {0, 0}, 999, {112, 79}, 2, sprite);
  EXPECT_TRUE(motion.templates.empty()) << "more than 64 templates start over";
}

}  // namespace
}  // namespace tamrok::app
