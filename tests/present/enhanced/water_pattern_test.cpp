// The water pattern's texels: the border that lets linear filtering wrap, and sample texels
// worked by hand from the pattern's formulas.

#include "present/enhanced/water_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tamrok {
namespace {

std::uint32_t texel(const std::vector<std::uint32_t>& p, int frame, int column, int row) {
  return p[static_cast<std::size_t>((frame * kWaterFrameSide + row) * kWaterPatternWidth + column)];
}

TEST(WaterPattern, BordersRepeatTheOppositeEdgeInEveryFrame) {
  const std::vector<std::uint32_t> p = build_water_pattern();
  ASSERT_EQ(p.size(), 66u * 2112u);
  for (int frame : {0, 13, 31}) {
    for (int i = 0; i < kWaterFrameSide; ++i) {
      EXPECT_EQ(texel(p, frame, 0, i), texel(p, frame, 64, i)) << "frame " << frame << " row " << i;
      EXPECT_EQ(texel(p, frame, 65, i), texel(p, frame, 1, i)) << "frame " << frame << " row " << i;
      EXPECT_EQ(texel(p, frame, i, 0), texel(p, frame, i, 64)) << "frame " << frame << " col " << i;
      EXPECT_EQ(texel(p, frame, i, 65), texel(p, frame, i, 1)) << "frame " << frame << " col " << i;
    }
  }
  for (std::uint32_t t : p) ASSERT_EQ(t & 0xFF0000FFu, 0u) << "blue and top byte 0";
}

TEST(WaterPattern, TexelsFollowTheWaveAndSparkle) {
  const std::vector<std::uint32_t> p = build_water_pattern();
  // Green is the wave: 0.5 + 0.5 sin(16v - 2 tau). Row r = 3 is y = 2, v = 2 pi 2 / 64.
  const double v = 2 * std::numbers::pi * 2 / 64;
  const double tau = 2 * std::numbers::pi * 5 / 32;
  const auto green =
      static_cast<std::uint32_t>(std::lround(255 * (0.5 + 0.5 * std::sin(16 * v - 2 * tau))));
  EXPECT_EQ((texel(p, 5, 10, 3) >> 8) & 0xFF, green);
  // (x, y) = (0, 0) is a sparkle site ((37x + 101y) mod 127 = 0); at frame 1, u = 0 and
  // sin(4 tau) = sin(pi / 4), whose 16th power is 1/256, above any ridge at that point.
  EXPECT_GE((texel(p, 1, 1, 1) >> 16) & 0xFF, 1u) << "the sparkle lights the site";
  // Red varies across the tile (the caustic ridges are not flat).
  std::uint32_t lowest = 255;
  std::uint32_t highest = 0;
  for (int c = 1; c <= 64; ++c) {
    for (int r = 1; r <= 64; ++r) {
      const std::uint32_t red = (texel(p, 0, c, r) >> 16) & 0xFF;
      lowest = std::min(lowest, red);
      highest = std::max(highest, red);
    }
  }
  EXPECT_EQ(lowest, 0u);
  EXPECT_GT(highest, 100u);
}

}  // namespace
}  // namespace tamrok
