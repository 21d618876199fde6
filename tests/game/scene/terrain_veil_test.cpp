// The terrain veil: which characters count as drawn by their upper half alone, and the even mix
// of their lower half into the picture.

#include "game/scene/terrain_veil.h"

#include <gtest/gtest.h>

#include "scene_world.h"

namespace tamrok::game {
namespace {

using test::SceneWorld;

constexpr std::uint16_t kTile = 0x0040;  // palette 0 (sprite palette 8), tiles 0x40-0x43

struct VeilWorld : SceneWorld {
  VeilWorld() {
    wsc->sprite_count = 10;
    // Tile 0x42 (lower left) all colour 1, tile 0x43 (lower right) colour 2 in its left half.
    for (int b = 0; b < 32; ++b) wsc->ram[0x4000 + 32 * 0x42 + b] = 0x11;
    for (int r = 0; r < 8; ++r) {
      wsc->ram[0x4000 + 32 * 0x43 + 4 * r] = 0x22;
      wsc->ram[0x4000 + 32 * 0x43 + 4 * r + 1] = 0x22;
    }
    // Sprite palette 8: colour 1 white, colour 2 red.
    wsc->ports[0x60] = 0xE0;
    put_colour(8, 1, 0xFFF);
    put_colour(8, 2, 0xF00);
  }
  void put_colour(int palette, int index, std::uint16_t c) {
    const int at = 0xFE00 + 32 * palette + 2 * index;
    wsc->ram[at] = static_cast<std::uint8_t>(c);
    wsc->ram[at + 1] = static_cast<std::uint8_t>(c >> 8);
  }
  void sprite(int s, std::uint16_t word, int y, int x) {
    std::uint8_t* e = &wsc->sprite_snapshot[4 * static_cast<std::size_t>(s)];
    e[0] = static_cast<std::uint8_t>(word);
    e[1] = static_cast<std::uint8_t>(word >> 8);
    e[2] = static_cast<std::uint8_t>(y);
    e[3] = static_cast<std::uint8_t>(x);
  }
  // Character record g drawn by sprites b and b + 1 at (x, y).
  void character(int g, int b, int x, int y) {
    wsc->sprite_groups[static_cast<std::size_t>(g)] = {b, kTile, 1};
    sprite(b, kTile, y, x);
    sprite(b + 1, kTile + 1, y, (x + 8) & 0xFF);
  }
};

TEST(TerrainVeil, CardsNeedTwoSpritesSideBySideWithTheRecordsTiles) {
  struct Case {
    const char* what;
    int right_x;  // of sprite b + 1, relative
    int right_y;
    std::uint16_t right_word;
    bool card;
  };
  const Case cases[] = {
      {"stacked side by side", 8, 0, kTile + 1, true},
      {"9 pixels apart", 9, 0, kTile + 1, false},
      {"not on one row", 8, 1, kTile + 1, false},
      {"another tile", 8, 0, kTile + 5, false},
  };
  for (const Case& c : cases) {
    VeilWorld w;
    w.wsc->sprite_groups[3] = {4, kTile, 1};
    w.sprite(4, kTile, 50, 100);
    w.sprite(5, c.right_word, 50 + c.right_y, 100 + c.right_x);
    const auto cards = veiled_terrain_cards(*w.wsc);
    ASSERT_EQ(cards.size(), c.card ? 1u : 0u) << c.what;
    if (c.card) {
      EXPECT_EQ(cards[0], (VeilCard{{kTile, kTile + 1, kTile + 2, kTile + 3}, 4, 100, 50}));
    }
  }
  VeilWorld w;
  w.character(0, 8, 20, 20);
  w.wsc->sprite_count = 9;
  EXPECT_TRUE(veiled_terrain_cards(*w.wsc).empty()) << "sprite b + 1 past the table's count";
  w.wsc->sprite_count = 10;
  w.wsc->sprite_groups[0].active = 0;
  EXPECT_TRUE(veiled_terrain_cards(*w.wsc).empty()) << "inactive record";
}

TEST(TerrainVeil, TheLowerHalfMixesEvenlyWithTheTerrainBeneath) {
  VeilWorld w;
  w.character(0, 0, 250, 40);  // x byte 250: six columns off the left edge
  const auto cards = veiled_terrain_cards(*w.wsc);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].x, -6);
  w.fill(emu::kPlaneScreen1, 0x000);
  // The character's own low-priority sprite (tile 0x42, key 8) is looked through; another
  // sprite is not.
  w.put(emu::kPlaneSpritesBelow, 0, 48, 0x0F0, 0x42, 8);
  w.put(emu::kPlaneSpritesBelow, 1, 48, 0x0F0, 0x80, 8);
  std::vector<std::uint32_t> picture(emu::kScreenPixels, 0x123456);
  std::vector<std::uint8_t> mask(emu::kScreenPixels, 0);
  mask[49 * 224 + 3] = 1;
  blend_terrain_veil(*w.wsc, picture, mask.data());

  const auto px = [&](int x, int y) { return picture[static_cast<std::size_t>(y * 224 + x)]; };
  EXPECT_EQ(px(0, 48), 0x7F7F7Fu) << "white over black terrain, own sprite looked through";
  EXPECT_EQ(px(1, 48), 0x7FFE7Fu) << "white over another sprite's green";
  EXPECT_EQ(px(3, 49), 0x123456u) << "under a host window";
  EXPECT_EQ(px(2, 47), 0x123456u) << "the upper half is the game's";
  EXPECT_EQ(px(4, 55), 0x7F0000u) << "lower right tile, red";
  EXPECT_EQ(px(6, 55), 0x123456u) << "colour 0 of the tile is transparent";
  EXPECT_EQ(px(2, 56), 0x123456u) << "below the card";

  // Nothing without captured layers, or for a picture of another size.
  std::vector<std::uint32_t> small(100, 1);
  blend_terrain_veil(*w.wsc, small);
  EXPECT_EQ(small, std::vector<std::uint32_t>(100, 1));
  w.wsc->layers[0].reset();
  std::vector<std::uint32_t> untouched(emu::kScreenPixels, 5);
  blend_terrain_veil(*w.wsc, untouched);
  EXPECT_EQ(untouched, std::vector<std::uint32_t>(emu::kScreenPixels, 5));
}

}  // namespace
}  // namespace tamrok::game
