// The influence stamps: their sizes per key, their symmetry, the beam's lit half and phases,
// the half-float values, and the cache that keeps about 256 of them.

#include "present/enhanced/influence_stamp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "present/enhanced/stamp_cache.h"

namespace tamrok {
namespace {

float red(const StampImage& s, int x, int y) {
  return from_half(s.pixels[(static_cast<std::size_t>(y) * s.side + x) * 4]);
}

TEST(InfluenceStamp, SidesAndPhasesFollowTheKey) {
  struct Case {
    StampKey key;
    int side;
    int phases;
  };
  const Case cases[] = {
      {{1, 32, 0, 0, 0, 0}, 64, 1},     // a soft glow at the radius cap
      {{0, 2, 0, 0, 0, 0}, 8, 1},       // never below 8
      {{0, 10.2f, 3, 6, 0, 0}, 33, 1},  // ceil(2 (10.2 + 6))
      {{6, 16, 0, 0, 0, 0}, 32, 1},     // the shared spell and darkness stamp
      {{-1, 1, 0, 0, 0, 0}, 32, 1},     // the hard shadow
      {{4, 32, 0, 0, 2, 0}, 64, 16},    // the animated beam
      {{4, 32, 0, 0, 1, 0}, 64, 1},     // a still beam
  };
  for (const Case& c : cases) {
    const StampImage s = build_influence_stamp(c.key);
    EXPECT_EQ(s.side, c.side) << "type " << c.key[0] << " radius " << c.key[1];
    EXPECT_EQ(s.phases, c.phases) << "type " << c.key[0] << " style " << c.key[4];
    EXPECT_EQ(s.pixels.size(), static_cast<std::size_t>(c.side * c.side * c.phases * 4));
  }
  EXPECT_EQ(build_influence_stamp({0, NAN, 0, 0, 0, 0}).side, 0) << "a failed key has no pixels";
  EXPECT_EQ(build_influence_stamp({0, 8, -3, 0, 0, 0}).side, 0);
}

TEST(InfluenceStamp, RadialStampsAreSymmetricPeakAtTheCentreAndFadeToZero) {
  for (float type : {0.0f, 1.0f, 2.0f, 3.0f, 5.0f, 6.0f}) {
    const StampImage s = build_influence_stamp({type, 12, 4, 2, 0, 0});
    const int n = s.side;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        ASSERT_EQ(red(s, x, y), red(s, n - 1 - x, y)) << "type " << type << " at " << x << "," << y;
        ASSERT_EQ(red(s, x, y), red(s, x, n - 1 - y)) << "type " << type << " at " << x << "," << y;
        ASSERT_EQ(s.pixels[(static_cast<std::size_t>(y) * n + x) * 4 + 3], 0) << "alpha stays 0";
      }
    }
    EXPECT_EQ(red(s, 0, 0), 0) << "type " << type << ": the corner lies beyond the radius";
    if (type != 3) {
      EXPECT_GT(red(s, n / 2, n / 2), red(s, n / 2 + 6, n / 2)) << "type " << type;
    }
  }
  // A pulse is dim at its centre: 0.2 x 0.08 of the flame's value (G < 2 there).
  const StampImage flame = build_influence_stamp({0, 16, 0, 0, 0, 0});
  const StampImage pulse = build_influence_stamp({3, 16, 0, 0, 0, 0});
  EXPECT_NEAR(red(pulse, 16, 16), red(flame, 16, 16) * 0.2f * 0.08f, 1e-3f);
}

TEST(InfluenceStamp, BeamLightsOnlyTowardMinusVAndItsPhasesMove) {
  const StampImage still = build_influence_stamp({4, 32, 0, 0, 0, 0});
  float upper = 0;
  for (int y = 0; y < 32; ++y) upper += red(still, 32, y);
  for (int y = 32; y < 64; ++y)
    EXPECT_EQ(red(still, 32, y), 0) << "row " << y << " is behind the source";
  EXPECT_GT(upper, 1.0f);
  // The beam widens away from the source: 7.5 pixels aside it is lit far out, not near.
  EXPECT_GT(red(still, 39, 4), 0);
  EXPECT_EQ(red(still, 39, 28), 0);

  const StampImage moving = build_influence_stamp({4, 32, 0, 0, 2, 0});
  int differing = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) differing += red(moving, x, y) != red(moving, x, 64 * 8 + y);
  }
  EXPECT_GT(differing, 20) << "phase 8's travelling blobs differ from phase 0's";
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(red(moving, 32, 64 * k + 40), 0) << "phase " << k << ": nothing behind the source";
  }
}

TEST(InfluenceStamp, HalfFloatsRoundTrip) {
  struct Case {
    float value;
    std::uint16_t half;
  };
  const Case cases[] = {{0, 0},
                        {1, 0x3C00},
                        {-2, 0xC000},
                        {0.5f, 0x3800},
                        {65504, 0x7BFF},
                        {1e6f, 0x7C00},
                        {5.96046448e-8f, 0x0001},
                        {0.333333f, 0x3555},
                        {1.0009766f, 0x3C01}};
  for (const Case& c : cases) {
    EXPECT_EQ(to_half(c.value), c.half) << c.value;
    if (c.half != 0x7C00) {
      EXPECT_NEAR(from_half(c.half), c.value, std::abs(c.value) * 1e-3f);
    }
  }
}

SDL_Texture* fake_texture(std::uintptr_t n) {
  return reinterpret_cast<SDL_Texture*>(n);
}

TEST(StampCache, The257thStampEvictsTheLeastRecentlyUsedIdleOne) {
  StampCache cache;
  SDL_Texture* evicted = nullptr;
  for (int i = 0; i < 256; ++i) {
    cache.add({0, static_cast<float>(i), 0, 0, 0, 0}, fake_texture(i + 1), &evicted);
    ASSERT_EQ(evicted, nullptr) << "stamp " << i << " fits";
  }
  ASSERT_NE(cache.find({0, 0, 0, 0, 0, 0}), nullptr);  // stamp 0 is used again
  cache.find({0, 1, 0, 0, 0, 0})->vertices.resize(6);  // stamp 1 has quads queued
  Stamp* added = cache.add({0, 1000, 0, 0, 0, 0}, fake_texture(999), &evicted);
  EXPECT_EQ(evicted, fake_texture(3)) << "stamp 2 was the least recently used idle stamp";
  EXPECT_EQ(cache.stamps().size(), 256u);
  EXPECT_EQ(added->texture, fake_texture(999));
  EXPECT_EQ(cache.find({0, 2, 0, 0, 0, 0}), nullptr);

  // With every stamp busy the new one is appended.
  for (Stamp& s : cache.stamps()) s.vertices.resize(6);
  cache.add({0, 2000, 0, 0, 0, 0}, fake_texture(1000), &evicted);
  EXPECT_EQ(evicted, nullptr);
  EXPECT_EQ(cache.stamps().size(), 257u);
  cache.clear_vertices();
  for (const Stamp& s : cache.stamps()) EXPECT_TRUE(s.vertices.empty());
  int released = 0;
  cache.clear([&](SDL_Texture*) { ++released; });
  EXPECT_EQ(released, 257);
}

}  // namespace
}  // namespace tamrok
