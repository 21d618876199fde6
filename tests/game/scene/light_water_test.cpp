// Water in a captured frame: the masked-water test under mirrors and scroll, and the water words
// with their kind and depth below the water's top edge.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tamrok::game
