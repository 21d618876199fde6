// Water in a captured frame: the masked-water test under mirrors and scroll, and the water words
// with their kind and depth below the water's top edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/scene/light_tags.h"
#include "painted_frame.h"

namespace tamrok::game {
namespace {

constexpr int kTileset = 9;
constexpr std::uint16_t kBlue = 0x26C;

WaterTag water_tag(int metatile, const char* kind) {
  WaterTag w;
  w.metatile = metatile;
  w.kind = kind;
  w.enabled = true;
  w.mask.fill(0xFFFF);
  return w;
}

TEST(LightWaterTest, MaskedWaterFollowsTheMirrorAndTheScroll) {
  LightTags tags;
  WaterTag left_column = water_tag(4, "flowing");
  left_column.mask.fill(0x0001);  // column 0 of the unmirrored metatile
  tags.waters[kTileset] = {left_column};
  struct Case {
    int mirror, scroll_x, screen_x;
    bool water;
  };
  // The cell lies at map pixel (32, 32): its column 0 is screen column 32 - scroll, and under a
  // horizontal flip the mask's column 0 shows at the cell's column 15.
  for (const Case c :
       {Case{0, 0, 32, true}, Case{0, 0, 33, false}, Case{1, 0, 47, true}, Case{1, 0, 32, false},
        Case{2, 0, 32, true}, Case{0, 5, 27, true}, Case{1, 5, 42, true}}) {
    PaintedFrame frame(c.scroll_x);
    frame.cell(32, 32, 4, c.mirror, kBlue);
    EXPECT_EQ(tags.water_at(*frame.layers, c.screen_x, 40, kTileset), c.water)
        << "mirror " << c.mirror << " scroll " << c.scroll_x << " x " << c.screen_x;
    const auto words = tags.water_pixels(*frame.layers, frame.ownership.data(), kTileset);
    EXPECT_EQ(words[40 * 224 + c.screen_x] != 0, c.water);
  }
}

TEST(LightWaterTest, WaterAtRefusesPixelsOffTheFrameAndUncapturedLines) {
  LightTags tags;
  tags.waters[kTileset] = {water_tag(4, "still")};
  PaintedFrame frame;
  frame.cell(0, 0, 4, 0, kBlue);
  EXPECT_TRUE(tags.water_at(*frame.layers, 0, 0, kTileset));
  EXPECT_FALSE(tags.water_at(*frame.layers, -1, 0, kTileset));
  EXPECT_FALSE(tags.water_at(*frame.layers, 0, 144, kTileset));
  EXPECT_FALSE(tags.water_at(*frame.layers, 0, 0, kTileset + 1));
  frame.layers->line_flags[0] = 0;
  EXPECT_FALSE(tags.water_at(*frame.layers, 0, 0, kTileset));
  tags.waters[kTileset][0].enabled = false;
  EXPECT_FALSE(tags.water_at(*frame.layers, 0, 1, kTileset));
}

TEST(LightWaterTest, WordsCarryPositionKindAndDepth) {
  LightTags tags;
  tags.waters[kTileset] = {water_tag(4, "still"), water_tag(5, "flowing")};
  // A column of still water cells from line 0 to 47 at x 0-15, and flowing water at x 16-31
  // from line 32 down, under a dry cell.
  PaintedFrame frame(0, 3);
  for (int y = 0; y < 48; y += 16) frame.cell(0, y + 3, 4, 0, kBlue);
  frame.cell(16, 3 + 16, 6, 0, kBlue);
  for (int y = 32; y < 144; y += 16) frame.cell(16, y + 3, 5, 0, kBlue);
  frame.ownership[20 * 224 + 2] = 0x4000;
  const auto words = tags.water_pixels(*frame.layers, frame.ownership.data(), kTileset);
  ASSERT_EQ(words.size(), 224u * 144u);
  struct Case {
    int x, y;
    std::uint32_t word;
  };
  for (const Case c : {
           Case{0, 0, 0x00'03'3C},    // line 0: depth 12, still, row 0 + scroll 3
           Case{1, 5, 0x01'08'3C},    // every line above is water
           Case{16, 32, 0x10'23'11},  // the top line of the flowing water: depth 1
           Case{16, 37, 0x10'28'16},  // five water lines above, then dry: depth 6
           Case{16, 43, 0x10'2E'1C},  // eleven water lines above: depth 12
           Case{2, 20, 0},            // a sprite owns the pixel
           Case{40, 40, 0},           // no water there
       }) {
    EXPECT_EQ(words[c.y * 224 + c.x], c.word) << "pixel " << c.x << ", " << c.y;
  }
  EXPECT_TRUE(tags.water_at(*frame.layers, 2, 20, kTileset));  // ownership is not asked

  LightTags none;
  for (std::uint32_t word : none.water_pixels(*frame.layers, frame.ownership.data(), kTileset)) {
    ASSERT_EQ(word, 0u);
  }
}

TEST(LightWaterTest, WaterColouredPixelsOfAWaterCellCountForDepthOnly) {
  // The top eight rows of the cell are unmasked but blue: they give the masked rows below their
  // depth without being water themselves.
  LightTags tags;
  WaterTag lower = water_tag(4, "still");
  for (int row = 0; row < 8; ++row) lower.mask[row] = 0;
  tags.waters[kTileset] = {lower};
  PaintedFrame frame;
  frame.cell(0, 16, 4, 0, kBlue);
  const auto words = tags.water_pixels(*frame.layers, frame.ownership.data(), kTileset);
  EXPECT_EQ(words[20 * 224], 0u);
  EXPECT_EQ(words[24 * 224] & 0xFF, 0x39u);  // eight blue lines above, then dry: depth 9
  frame.cell(0, 16, 4, 0, [](int, int v) { return std::uint16_t(v < 8 ? 0xF00 : kBlue); });
  EXPECT_EQ(tags.water_pixels(*frame.layers, frame.ownership.data(), kTileset)[24 * 224] & 0xFF,
            0x31u);
}

// The depth as first written: each masked pixel looks up its column, line by line, for up to 11
// water pixels. The words of `water_pixels` must match it on random frames.
std::vector<std::uint32_t> plain_depth_words(const emu::FrameLayers& layers,
                                             const std::vector<std::uint32_t>& ownership,
                                             const std::vector<std::uint8_t>& kinds) {
  std::vector<std::uint32_t> words(emu::kScreenPixels, 0);
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    const std::uint32_t sx = layers.line_ports[y][0x10];
    const std::uint32_t sy = layers.line_ports[y][0x11];
    const int reach = std::min(y, 11);
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      const int index = y * emu::kScreenWidth + x;
      if (!(kinds[index] & 0x80) || ownership[index] != 0) continue;
      int depth = 12;
      if (y > 0) {
        int above = 0;
        while (above < reach && kinds[index - (above + 1) * emu::kScreenWidth] != 0) ++above;
        if (above < reach) depth = 1 + above;
      }
      words[index] = ((x + sx) & 0xFF) << 16 | ((y + sy) & 0xFF) << 8 |
                     ((static_cast<std::uint32_t>(kinds[index] & 0x7F) << 4) + depth);
    }
  }
  return words;
}

TEST(LightWaterTest, DepthsMatchTheColumnScanOnRandomFrames) {
  std::mt19937 rng(123);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };
  std::size_t masked_seen = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("frame " + std::to_string(round));
    LightTags tags;
    std::vector<WaterTag>& list = tags.waters[kTileset];
    for (int m = 0; m < 4; ++m) {
      WaterTag w = water_tag(m, pick(0, 1) ? "still" : "flowing");
      for (std::uint16_t& row : w.mask) row = static_cast<std::uint16_t>(pick(0, 0xFFFF));
      w.enabled = pick(0, 5) != 0;
      list.push_back(w);
    }
    // Cells of metatiles 0-5 (4 and 5 dry) in blue or red under one scroll, uncaptured lines
    // and a few owned pixels.
    PaintedFrame frame(pick(0, 255), pick(0, 255));
    for (int my = 0; my < frame.sy + emu::kScreenHeight; my += 16) {
      for (int mx = 0; mx < frame.sx + emu::kScreenWidth; mx += 16) {
        frame.cell(mx, my, pick(0, 5), pick(0, 3), [&](int, int) {
          return static_cast<std::uint16_t>(pick(0, 3) ? kBlue : 0xF00);
        });
      }
    }
    for (int y = 0; y < emu::kScreenHeight; ++y) {
      frame.layers->line_flags[y] = pick(0, 20) != 0;
    }
    for (int i = 0; i < 300; ++i) frame.ownership[pick(0, emu::kScreenPixels - 1)] = 0x100;

    // The kinds the words are built from, read back through `water_at` and the colour rule.
    std::vector<std::uint8_t> kinds(emu::kScreenPixels, 0);
    for (int y = 0; y < emu::kScreenHeight; ++y) {
      for (int x = 0; x < emu::kScreenWidth; ++x) {
        const emu::LayerPixel& p = frame.layers->row(emu::kPlaneScreen1, y)[x];
        const int m = (p.tile - 512) >> 2;
        if (!frame.layers->line_flags[y] || m < 0 || m > 3 || !list[m].enabled) continue;
        const std::uint8_t kind = list[m].kind == "still" ? 3 : 1;
        if (tags.water_at(*frame.layers, x, y, kTileset)) {
          kinds[y * emu::kScreenWidth + x] = kind | 0x80;
          ++masked_seen;
        } else if (p.colour == kBlue) {
          kinds[y * emu::kScreenWidth + x] = kind;
        }
      }
    }
    const auto words = tags.water_pixels(*frame.layers, frame.ownership.data(), kTileset);
    const auto plain = plain_depth_words(*frame.layers, frame.ownership, kinds);
    for (int i = 0; i < emu::kScreenPixels; ++i) {
      ASSERT_EQ(words[i], plain[i])
          << "pixel " << i % emu::kScreenWidth << ", " << i / emu::kScreenWidth;
    }
  }
  EXPECT_GT(masked_seen, 10000u);  // the frames hold water, or the comparison proves nothing
}

}  // namespace
}  // namespace tamrok::game
