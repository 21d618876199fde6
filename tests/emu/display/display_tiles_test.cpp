// Tile data in the five display modes, flips, the tile bank, and glyph overrides.

#include <gtest/gtest.h>

#include "display_test_rig.h"

namespace tamrok::test {
namespace {

struct LayoutCase {
  const char* name;
  std::uint8_t mode;
  int address;  // one byte written here ...
  std::uint8_t byte;
  int tile;  // ... shows as this pixel value
  int x;
  int y;
  int expected;
};

// Bytes placed by hand (not through the rig's encoder), so a layout mistaken the same way in
// the encoder and the renderer still fails here.
TEST(DisplayTiles, EachModeReadsItsOwnLayout) {
  const LayoutCase cases[] = {
      {"mono plane 0, leftmost bit", kMono, 0x2000 + 3 * 16 + 2, 0x80, 3, 0, 1, 1},
      {"mono plane 1, rightmost bit", kMono, 0x2000 + 3 * 16 + 3, 0x01, 3, 7, 1, 2},
      {"mono sees tiles 0-511 only", kMono, 0x2000 + 3 * 16 + 2, 0x80, 515, 0, 1, 1},
      {"colour 2-bit planar tile 515", kColour2, 0x2000 + 515 * 16 + 2, 0x40, 515, 1, 1, 1},
      {"colour 2-bit packed, 4th pixel", kColour2Packed, 0x2000 + 3 * 16 + 2, 0x1B, 3, 3, 1, 3},
      {"colour 2-bit packed, 2nd byte", kColour2Packed, 0x2000 + 3 * 16 + 3, 0x80, 3, 4, 1, 2},
      {"colour 4-bit planar, plane 2", kColour4, 0x4000 + 3 * 32 + 4 + 2, 0x80, 3, 0, 1, 4},
      {"colour 4-bit planar, plane 3", kColour4, 0x4000 + 3 * 32 + 4 + 3, 0x01, 3, 7, 1, 8},
      {"colour 4-bit packed, high nibble", kColour4Packed, 0x4000 + 3 * 32 + 5, 0x9A, 3, 2, 1, 9},
      {"colour 4-bit packed, low nibble", kColour4Packed, 0x4000 + 3 * 32 + 5, 0x9A, 3, 3, 1, 10},
  };
  for (const LayoutCase& c : cases) {
    DisplayRig rig(c.mode);
    rig.ram()[c.address] = c.byte;
    EXPECT_EQ(rig.wsc().tile_pixel(c.tile, c.x, c.y, false, false), c.expected) << c.name;
  }
}

TEST(DisplayTiles, FlipsMirrorBeforeReading) {
  DisplayRig rig(kColour4Packed);
  const TilePixels p = rig.gradient_tile(7, 16);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(rig.wsc().tile_pixel(7, x, y, true, false), p[y][7 - x]) << x << "," << y;
      EXPECT_EQ(rig.wsc().tile_pixel(7, x, y, false, true), p[7 - y][x]) << x << "," << y;
      EXPECT_EQ(rig.wsc().tile_pixel(7, x, y, true, true), p[7 - y][7 - x]) << x << "," << y;
    }
  }
}

// Each mode drawn on screen 1 through its palettes: the rig's encoder, the renderer's decoder
// and the palette lookup agree on every pixel of a tile, flipped or not.
TEST(DisplayTiles, ScreenShowsTilesInEveryMode) {
  const std::uint8_t modes[] = {kMono, kColour2, kColour2Packed, kColour4, kColour4Packed};
  for (const std::uint8_t mode : modes) {
    SCOPED_TRACE(testing::Message() << "port 0x60 = 0x" << std::hex << int{mode});
    DisplayRig rig(mode);
    const bool colour = (mode & 0x80) != 0;
    const int values = (mode & 0x40) ? 16 : 4;
    // Palette 1 (colour 0 opaque in 2-bit modes): value v shows as a colour of its own.
    std::uint16_t expected[16];
    if (colour) {
      rig.ramp(1, 0x310);
      for (int v = 0; v < 16; ++v) expected[v] = static_cast<std::uint16_t>(0x310 + v);
    } else {
      // Shades 0-7 of levels 0, 2, ... 14; palette 1 maps colour c to shade 2c + 1.
      rig.port(0x1C) = 0x20;
      rig.port(0x1D) = 0x64;
      rig.port(0x1E) = 0xA8;
      rig.port(0x1F) = 0xEC;
      rig.port(0x22) = 0x31;
      rig.port(0x23) = 0x75;
      for (int v = 0; v < 4; ++v)
        expected[v] = static_cast<std::uint16_t>((15 - 2 * (2 * v + 1)) * 0x111);
    }
    // Values 0-3 (colour 0 opaque in palette 1), or 1-15 (colour 0 is transparent in 4 bits).
    const TilePixels p = values == 4 ? rig.gradient_tile(9, 4) : rig.gradient_tile(9, 15, 1);
    rig.map(1, 0, 0, DisplayRig::entry(9, 1));
    rig.map(1, 1, 0, DisplayRig::entry(9, 1, true, true));
    rig.port(0x00) = 0x01;
    for (int y = 0; y < 8; ++y) rig.render(y);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(hex3(rig.pixel(x, y)), hex3(expected[p[y][x]])) << "pixel " << x << "," << y;
        ASSERT_EQ(hex3(rig.pixel(8 + x, y)), hex3(expected[p[7 - y][7 - x]]))
            << "flipped pixel " << x << "," << y;
      }
    }
  }
}

TEST(DisplayTiles, BankBitAddsFiveHundredTwelveInColourModesOnly) {
  DisplayRig rig(kColour4Packed);
  rig.ramp(0, 0x100);
  rig.solid_tile(5, 3);
  rig.solid_tile(517, 6);
  rig.map(1, 0, 0, 0x2005);  // tile 5, bank 1
  rig.port(0x00) = 0x01;
  rig.render(0);
  EXPECT_EQ(hex3(rig.pixel(0, 0)), hex3(0x106)) << "tile 5 of bank 1 is tile 517";

  DisplayRig mono(kMono);
  mono.solid_tile(5, 3);
  mono.port(0x20) = 0x00;  // palette 0: colour 3 -> shade 1
  mono.port(0x21) = 0x10;
  mono.port(0x1C) = 0x70;  // shade 1 level 7
  mono.map(1, 0, 0, 0x2005);
  mono.port(0x00) = 0x01;
  mono.render(0);
  EXPECT_EQ(hex3(mono.pixel(0, 0)), hex3(8 * 0x111)) << "monochrome ignores the bank bit";
}

class DisplayGlyphs : public testing::Test {
 protected:
  void SetUp() override {
    rig_.ramp(2, 0x200);
    rig_.gradient_tile(300, 16);
    rig_.map(1, 0, 0, DisplayRig::entry(300, 2));
    rig_.port(0x00) = 0x01;
    override_.expected = tile_bytes(300);
    override_.replacement.fill(0x55);  // every pixel 5
  }
  std::array<std::uint8_t, 32> tile_bytes(int tile) {
    std::array<std::uint8_t, 32> bytes;
    std::copy_n(rig_.ram() + 0x4000 + 32 * tile, 32, bytes.begin());
    return bytes;
  }

  DisplayRig rig_{kColour4Packed};
  emu::Wsc::GlyphOverride override_;
};

TEST_F(DisplayGlyphs, MatchingOverrideReplacesTheGlyph) {
  emu::Wsc::GlyphOverride other = override_;
  other.expected[0] ^= 1;
  other.replacement.fill(0x77);
  // The first override whose data matches wins; the non-matching one before it is passed over.
  rig_.wsc().set_glyph_overrides({{300, {other, override_}}});
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(3, 0)), hex3(0x205));
  EXPECT_EQ(rig_.wsc().tile_pixel(300, 3, 0, false, false), 5);
}

TEST_F(DisplayGlyphs, OverrideIsIgnoredWhenTheTileDataDiffers) {
  override_.expected[31] ^= 0x10;
  rig_.wsc().set_glyph_overrides({{300, {override_}}});
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(3, 0)), hex3(0x203)) << "the tile's own pixel 3 (gradient)";
}

TEST_F(DisplayGlyphs, OverridesApplyInPackedFourBitModeOnly) {
  rig_.wsc().set_glyph_overrides({{300, {override_}}});
  rig_.port(0x60) = kColour4;
  rig_.render(0);
  EXPECT_NE(hex3(rig_.pixel(3, 0)), hex3(0x205));
}

TEST_F(DisplayGlyphs, KeysOutsideTheTileRangeAreIgnored) {
  emu::Wsc::GlyphOverride blank;
  blank.expected.fill(0);
  blank.replacement.fill(0x55);
  // Tile 1024 would be tile 0 (and tile -1 tile 1023) if the key were masked.
  rig_.solid_tile(0, 0);
  rig_.map(1, 1, 0, DisplayRig::entry(0, 2));
  rig_.port(0x01) = 0x2F;  // backdrop: palette 2 colour 15
  rig_.wsc().set_glyph_overrides({{1024, {blank}}, {-1, {blank}}});
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(8, 0)), hex3(0x20F)) << "tile 0 stays transparent";
  // An empty map removes earlier overrides.
  rig_.wsc().set_glyph_overrides({{300, {override_}}});
  rig_.wsc().set_glyph_overrides({});
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(3, 0)), hex3(0x203));
}

}  // namespace
}  // namespace tamrok::test
