// Sprites: table order and priority, the 32-sprite line limit, wrapping, flips, the sprite
// window, transparency, and the latch of the sprite table at the start of vertical blank.

#include <gtest/gtest.h>

#include "display_test_rig.h"

namespace tamrok::test {
namespace {

class DisplaySprites : public testing::Test {
 protected:
  void SetUp() override {
    for (int p = 8; p < 16; ++p) rig_.ramp(p, static_cast<std::uint16_t>(p << 8));
    rig_.colour(0, 15, 0x0AB);
    rig_.port(0x01) = 0x0F;  // backdrop 0x0AB
    rig_.solid_tile(1, 1);
    rig_.solid_tile(2, 2);
    gradient_ = rig_.gradient_tile(3, 15, 1);  // values 1-15: no transparent pixel
    rig_.port(0x00) = 0x04;
  }
  static constexpr std::uint16_t kBackdrop = 0x0AB;
  DisplayRig rig_{kColour4Packed};
  TilePixels gradient_;
};

TEST_F(DisplaySprites, LowerIndexWinsWhereSpritesOverlap) {
  rig_.sprite(0, 1, 0x02, 20, 40);  // palette 9
  rig_.sprite(1, 2, 0x04, 20, 44);  // palette 10, overlapping x 44-47
  rig_.render(20);
  EXPECT_EQ(hex3(rig_.pixel(43, 20)), hex3(0x901));
  EXPECT_EQ(hex3(rig_.pixel(44, 20)), hex3(0x901)) << "sprite 0 over sprite 1";
  EXPECT_EQ(hex3(rig_.pixel(48, 20)), hex3(0xA02));
}

TEST_F(DisplaySprites, ThirtyThirdSpriteOfALineIsNotDrawn) {
  // Sprites 0-31 crowd the right edge; sprite 32 stands alone at the left. Table order, not x,
  // decides which 32 are shown.
  for (int i = 0; i < 32; ++i) rig_.sprite(i, 1, 0x00, 30, 200);
  rig_.sprite(32, 2, 0x00, 30, 0);
  rig_.render(30);
  EXPECT_EQ(hex3(rig_.pixel(0, 30)), hex3(kBackdrop)) << "the 33rd sprite on line 30";
  EXPECT_EQ(hex3(rig_.pixel(200, 30)), hex3(0x801));
  // One sprite fewer on the line lets it through.
  rig_.sprite(5, 1, 0x00, 100, 200);
  rig_.render(30);
  EXPECT_EQ(hex3(rig_.pixel(0, 30)), hex3(0x802));
}

TEST_F(DisplaySprites, SpriteNearTheBottomOfTheMapWrapsToTheTop) {
  rig_.sprite(0, 3, 0x00, 250, 16);  // lines 250-255 and 0-1
  rig_.render(1);
  rig_.render(2);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(hex3(rig_.pixel(16 + k, 1)),
              hex3(static_cast<std::uint16_t>(0x800 + gradient_[7][k])))
        << "line 1 shows row 7, pixel " << k;
  }
  EXPECT_EQ(hex3(rig_.pixel(16, 2)), hex3(kBackdrop)) << "line 2 is below the sprite";
}

TEST_F(DisplaySprites, SpritePastTheRightEdgeWrapsToTheLeft) {
  rig_.sprite(0, 3, 0x00, 0, 252);
  rig_.render(0);
  for (int k = 4; k < 8; ++k) {
    EXPECT_EQ(hex3(rig_.pixel(k - 4, 0)),
              hex3(static_cast<std::uint16_t>(0x800 + gradient_[0][k])));
  }
  EXPECT_EQ(hex3(rig_.pixel(4, 0)), hex3(kBackdrop));
}

TEST_F(DisplaySprites, FlipsMirrorTheTile) {
  rig_.sprite(0, 3, 0xC0, 10, 0);  // both flips
  rig_.render(12);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(hex3(rig_.pixel(k, 12)),
              hex3(static_cast<std::uint16_t>(0x800 + gradient_[5][7 - k])));
  }
}

TEST_F(DisplaySprites, SpriteWindowShowsEachSideOnlyWhereItBelongs) {
  rig_.port(0x0C) = 50;  // sprite window x0, y0, x1, y1
  rig_.port(0x0D) = 0;
  rig_.port(0x0E) = 60;
  rig_.port(0x0F) = 20;
  rig_.sprite(0, 1, 0x00, 10, 56);  // inside side: x 56-60 only
  rig_.sprite(1, 2, 0x10, 10, 56);  // outside side: x 61-63 only
  rig_.port(0x00) = 0x0C;
  rig_.render(10);
  EXPECT_EQ(hex3(rig_.pixel(60, 10)), hex3(0x801));
  EXPECT_EQ(hex3(rig_.pixel(61, 10)), hex3(0x802));
  // Below the window's rows, the inside sprite is gone and the outside sprite shows whole.
  rig_.sprite(0, 1, 0x00, 30, 56);
  rig_.sprite(1, 2, 0x10, 30, 56);
  rig_.render(30);
  EXPECT_EQ(hex3(rig_.pixel(56, 30)), hex3(0x802));
  // Window off: both sides draw everywhere, the lower index on top.
  rig_.port(0x00) = 0x04;
  rig_.render(30);
  EXPECT_EQ(hex3(rig_.pixel(56, 30)), hex3(0x801));
}

TEST(DisplaySpriteColours, ColourZeroIsTransparentForPalettesTwelveUpAndInFourBitModes) {
  struct Case {
    std::uint8_t mode;
    int palette_bits;  // attribute bits 1-3
    bool opaque;
  };
  const Case cases[] = {{kColour2, 0, true},  {kColour2, 4, false}, {kColour4Packed, 0, false},
                        {kColour4, 3, false}, {kMono, 3, true},     {kMono, 4, false}};
  for (const Case& c : cases) {
    DisplayRig rig(c.mode);
    for (int p = 8; p < 16; ++p) rig.colour(p, 0, 0x0F0);
    rig.colour(0, 0, 0x00F);
    rig.port(0x01) = 0x00;
    for (int p = 8; p < 16; ++p) rig.port(0x20 + 2 * p) = 0x07;  // mono colour 0: shade 7
    rig.port(0x1F) = 0xF0;
    rig.solid_tile(1, 0);
    rig.sprite(0, 1, c.palette_bits << 1, 0, 0);
    rig.port(0x00) = 0x04;
    rig.render(0);
    const bool mono = c.mode == kMono;
    EXPECT_EQ(hex3(rig.pixel(0, 0)),
              hex3(c.opaque ? (mono ? 0x000 : 0x0F0) : (mono ? 0xFFF : 0x00F)))
        << "mode 0x" << std::hex << int{c.mode} << std::dec << " palette " << 8 + c.palette_bits;
  }
}

TEST(DisplaySpriteLatch, VerticalBlankLatchesTheTableFromTheFirstSprite) {
  DisplayRig rig(kColour4Packed);
  // Table at 0x0E00 (port 0x04 = 7), first sprite 126 (port 0x05), 4 sprites (port 0x06): the
  // entries wrap from 127 back to 0 within the table.
  for (int i = 0; i < 128; ++i) {
    for (int b = 0; b < 4; ++b) rig.ram()[kSpriteTable + 4 * i + b] = static_cast<std::uint8_t>(i);
  }
  rig.port(0x04) = 0x47;  // bits above 5 are not part of the base
  rig.port(0x05) = 126;
  rig.port(0x06) = 4;
  rig.wsc().staged_sprite_groups[3] = {127, 0x1234, 1};
  rig.wsc().staged_sprite_groups[4] = {-1, 0, 0};
  rig.wsc().line = 144;
  rig.wsc().start_line();

  EXPECT_EQ(rig.wsc().sprite_count, 4);
  const int expected[] = {126, 127, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rig.wsc().sprite_snapshot[4 * i], expected[i]) << "snapshot entry " << i;
  }
  EXPECT_EQ(rig.wsc().sprite_groups[3].first, 1) << "group index made relative to port 0x05";
  EXPECT_EQ(rig.wsc().sprite_groups[3].entry, 0x1234);
  EXPECT_EQ(rig.wsc().sprite_groups[4].first, -1);

  rig.port(0x06) = 200;
  rig.wsc().start_line();
  EXPECT_EQ(rig.wsc().sprite_count, 128) << "the count is capped at 128";
}

TEST(DisplaySpriteLatch, FieldNpcSpritesAreTheFourOfGroupsOneToSixteen) {
  DisplayRig rig;
  rig.wsc().sprite_groups[0] = {0, 0, 1};  // the player: not an NPC
  rig.wsc().sprite_groups[16] = {10, 0, 1};
  EXPECT_FALSE(rig.wsc().field_npc_sprite(0));
  EXPECT_FALSE(rig.wsc().field_npc_sprite(9));
  EXPECT_TRUE(rig.wsc().field_npc_sprite(10));
  EXPECT_TRUE(rig.wsc().field_npc_sprite(13));
  EXPECT_FALSE(rig.wsc().field_npc_sprite(14));
}

}  // namespace
}  // namespace tamrok::test
