// The scan of `visible` (cell table, sample runs, a tile's later pixels taken without a key)
// against the plain per-pixel form on random frames: per-line scroll, mirrored and untagged
// cells, pixels of higher planes, ownership holes, uncaptured lines and every light type. The
// lights must agree bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "game/scene/light_tags.h"
#include "painted_frame.h"
#include "plain_visible.h"

namespace tamrok::game {
namespace {

constexpr int kTileset = 7;

LightTags random_tags(std::mt19937& rng) {
  static const char* const kTypes[] = {"flame",  "soft_glow", "harsh_electric", "pulse", "beam",
                                       "beacon", "odd"};
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };
  LightTags tags;
  std::vector<LightTag>& list = tags.lights[kTileset];
  for (int i = pick(1, 8); i > 0; --i) {
    LightTag t;
    t.metatile = pick(0, 5);
    t.mirror = pick(-2, 3) < 0 ? -1 : pick(0, 3);
    t.type = kTypes[pick(0, 6)];
    t.direction = pick(1, 9);
    t.offset_x = static_cast<float>(pick(0, 16));
    t.offset_y = static_cast<float>(pick(0, 16));
    t.radius = static_cast<float>(pick(4, 40));
    t.intensity = static_cast<float>(pick(1, 20)) / 10;
    t.color = static_cast<std::uint32_t>(pick(0, 0xFFFFFF));
    t.enabled = pick(0, 9) != 0;
    list.push_back(t);
  }
  return tags;
}

// A 16 x 16 cell map seen through a scroll that changes in bands of lines; metatiles 0-7 (6 and
// 7 never tagged), a few colours so that weights tie, and the other planes, ownership codes and
// line flags scattered over it.
PaintedFrame random_frame(std::mt19937& rng) {
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };
  PaintedFrame frame;
  emu::FrameLayers& layers = *frame.layers;
  struct MapCell {
    int metatile, mirror, palette;
  };
  MapCell map[16][16];
  const int spread = pick(0, 7);  // 0: one metatile everywhere, so whole blocks join
  for (auto& row : map) {
    for (MapCell& c : row) c = {pick(0, spread), pick(0, 3), pick(0, 9) == 0 ? 5 : pick(0, 3)};
  }
  // Per pixel one draw, cut into fields: the pixels are most of the work.
  static const std::uint16_t kColours[] = {0xF80, 0x26C, 0xFFF, 0x000, 0x0F0, 0x841, 0xF00, 0x333};
  const auto colour = [](std::uint32_t bits) {
    return (bits & 3) == 0 ? static_cast<std::uint16_t>(bits >> 2 & 0xFFF)
                           : kColours[bits >> 2 & 7];
  };
  int sx = pick(0, 255), sy = pick(0, 255);
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    if (pick(0, 40) == 0) sx = pick(0, 255), sy = pick(0, 255);
    layers.line_flags[y] = pick(0, 30) != 0;
    layers.line_ports[y][0x10] = static_cast<std::uint8_t>(sx);
    layers.line_ports[y][0x11] = static_cast<std::uint8_t>(sy);
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      const std::uint32_t bits = rng();
      const int mx = (x + sx) & 255, my = (y + sy) & 255;
      const MapCell& c = map[my >> 4][mx >> 4];
      const int on_screen = ((mx & 15) >= 8 ? 1 : 0) | ((my & 15) >= 8 ? 2 : 0);
      emu::LayerPixel& p = layers.row(emu::kPlaneScreen1, y)[x];
      p.tile = static_cast<std::uint16_t>(512 + 4 * c.metatile + (on_screen ^ c.mirror));
      p.flags = static_cast<std::uint8_t>(((bits & 63) != 0 ? emu::LayerPixel::kPresent : 0) |
                                          c.mirror << 2);
      p.palette = static_cast<std::uint8_t>(c.palette);
      p.colour = colour(bits >> 6);
      layers.row(emu::kPlaneBackdrop, y)[x].colour = colour(bits >> 11);
      if ((bits >> 16 & 7) == 0) {  // one pixel in eight shows another plane over the map
        emu::LayerPixel& above = layers.row(emu::kPlaneSpritesBelow + (bits >> 19 & 3), y)[x];
        above.flags = emu::LayerPixel::kPresent;
        above.colour = colour(bits >> 21);
      }
    }
  }
  static const std::uint32_t kCodes[] = {0x100, 0x1, 0xFF0000, 0x1000000, 0x800000};
  for (int holes = pick(0, 4); holes > 0; --holes) {
    const int x0 = pick(0, 223), y0 = pick(0, 143), w = pick(1, 40), h = pick(1, 30);
    const std::uint32_t code = kCodes[pick(0, 4)];
    for (int y = y0; y < std::min(y0 + h, emu::kScreenHeight); ++y) {
      for (int x = x0; x < std::min(x0 + w, emu::kScreenWidth); ++x) {
        frame.ownership[y * emu::kScreenWidth + x] = code;
      }
    }
  }
  return frame;
}

TEST(LightVisibleRandomTest, MatchesThePlainPerPixelForm) {
  constexpr std::uint32_t kSeed = 90;
  std::mt19937 rng(kSeed);
  std::size_t lights_seen = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("seed 90, frame " + std::to_string(round));
    const LightTags tags = random_tags(rng);
    const PaintedFrame frame = random_frame(rng);
    const std::uint64_t number = std::uniform_int_distribution<std::uint64_t>(0, 1000)(rng);
    const auto plain =
        reference::visible(tags, *frame.layers, frame.ownership.data(), kTileset, number);
    const auto fast = tags.visible(*frame.layers, frame.ownership.data(), kTileset, number);
    ASSERT_EQ(fast.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(std::memcmp(&fast[i], &plain[i], sizeof(PointLight)), 0)
          << "light " << i << ": x " << fast[i].x << " vs " << plain[i].x << ", intensity "
          << fast[i].intensity << " vs " << plain[i].intensity;
    }
    lights_seen += plain.size();
  }
  // The frames must light something, or the comparison proves nothing.
  EXPECT_GT(lights_seen, 24u);
}

}  // namespace
}  // namespace tamrok::game
