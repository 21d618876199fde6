// The graphics swap's sheet loaders: each sheet's conversion (values above the palette's range
// included), the tables and the tiles served from them, every failure with its message and the
// old art kept, and the extraction's own files loaded back.

#include <gtest/gtest.h>

#include "game/gb/gb_art.h"
#include "game/gb/gfx_swap.h"
#include "gb_cartridge.h"
#include "gfx_swap_test_support.h"

namespace tamrok::game {
namespace {

using test::indexed_png;
using Pixel = std::function<int(int, int)>;

// Uneven in both directions, with values up to 7 from an eight-entry palette.
int wide_value(int x, int y) {
  // The weights differ for x and y, so swapped axes show up: (1, 0) gives 7 and (0, 1) gives 3.
  // The product term keeps one line from being just a shifted copy of another.
  return (x * 7 + y * 3 + x * y) % 8;
}

// The 128 bytes of a sprite tile group against `pixel(x, y)` of its 16 × 16 picture.
void expect_group(const std::uint8_t* group, const Pixel& pixel, const std::string& what) {
  // The four tiles run top-left, top-right, bottom-left, bottom-right. Each has 8 lines of 4
  // bytes, and each byte holds two pixels.
  for (int q = 0; q < 4; ++q) {
    for (int y = 0; y < 8; ++y) {
      for (int i = 0; i < 4; ++i) {
        // Bit 0 of q picks the right half and bit 1 the lower half. The last byte, q = 3, y = 7, i
        // = 3, is 96 + 28 + 3 = 127 and holds pixels (14, 15) and (15, 15).
        const int x = 8 * (q & 1) + 2 * i;
        const int line = 8 * (q >> 1) + y;
        // The left pixel goes into the high four bits. `pixel` must already return the value
        // expected in the tile, so callers do their own masking or shading.
        const int want = pixel(x, line) << 4 | pixel(x + 1, line);
        // A failed ASSERT leaves only this helper. The first wrong byte ends the group's
        // comparison, and the calling test carries on.
        ASSERT_EQ(group[32 * q + 4 * y + i], want) << what << " tile " << q << " line " << y;
      }
    }
  }
}

TEST(GfxSwapSheets, SpritesKeepTwoBitsAndServeTheFirstPoseOfTheirType) {
  GfxSwap swap;
  // Set beforehand so that the check for −1 further down proves that loading sprites resets the
  // field rows.
  swap.field_sprite_rows[5] = 12;
  std::string error;
  // Type 3's later row wins, a one-cell row is skipped, cells are read loosely.
  ASSERT_TRUE(swap.add_sprites(indexed_png(64, 32, wide_value, 8),
                               "type,gb,note\n3,1\n7\n4,0 kept\n3,0\n  +9,1\n", &error))
      << error;
  // Two sprite rows of four poses with 256 pixels each: 2 * 4 * 256 = 2048.
  ASSERT_EQ(swap.sprites.size(), 2048u);
  for (int r = 0; r < 2; ++r) {
    for (int p = 0; p < 4; ++p) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          // The pixels are regrouped pose by pose, not kept in the sheet's line order: each pose
          // takes 256 consecutive values and each row 1024. Values 4 to 7 lose their upper bit.
          ASSERT_EQ(swap.sprites[static_cast<std::size_t>(1024 * r + 256 * p + 16 * y + x)],
                    wide_value(16 * p + x, 16 * r + y) & 3)
              << "row " << r << " pose " << p << " (" << x << ", " << y << ")";
        }
      }
    }
  }
  EXPECT_EQ(swap.sprite_rows[3], 0);
  EXPECT_EQ(swap.sprite_rows[4], 0);
  EXPECT_EQ(swap.sprite_rows[9], 1);
  // The row "7" has no second cell, so type 7 stays at −1, the mark for a type without a sprite.
  EXPECT_EQ(swap.sprite_rows[7], -1);
  EXPECT_EQ(swap.field_sprite_rows[5], -1);
  EXPECT_EQ(GfxSwap::active(), &swap);

  GfxSwap::TileGroup tiles{};
  // type_sprite_tiles is static and reads from the active swap, so it depends on add_sprites
  // having made this one active.
  ASSERT_TRUE(GfxSwap::type_sprite_tiles(9, tiles));
  // Type 9 uses sheet row 1, whose lines start at y = 16. Pose 0 is the leftmost, so x needs no
  // offset.
  expect_group(
      tiles.data(), [](int x, int y) { return wide_value(x, 16 + y) & 3; }, "type 9");
  swap.sprite_rows[255] = 1;  // the last type, on type 9's row
  GfxSwap::TileGroup last{};
  ASSERT_TRUE(GfxSwap::type_sprite_tiles(255, last));
  EXPECT_EQ(last, tiles) << "type 255";
  GfxSwap::TileGroup untouched;
  untouched.fill(0xEE);
  // −1 and 256 lie just outside the table, 7 had an incomplete row and 0 was never listed. All
  // four must return false and leave the caller's buffer as it was.
  for (const int type : {-1, 256, 7, 0}) {
    GfxSwap::TileGroup out = untouched;
    EXPECT_FALSE(GfxSwap::type_sprite_tiles(type, out)) << type;
    EXPECT_EQ(out, untouched) << type;
  }
}

TEST(GfxSwapSheets, ObjectPosesCorpseAndHandBecomeTileGroups) {
  GfxSwap swap;
  std::string error;
  // Each row names a set, its sheet row and its number of poses. Set 5 takes three poses from the
  // second row, and set 0 fills all eight places of the first.
  ASSERT_TRUE(swap.add_objects(indexed_png(128, 32, wide_value, 8), "set,row,poses\n5,1,3\n0,0,8\n",
                               &error))
      << error;
  // Sets are keyed by their number, so set 5 exists without sets 1 to 4. The count is checked
  // before indexing.
  ASSERT_EQ(swap.object_sets.size(), 2u);
  ASSERT_EQ(swap.object_sets[5].size(), 3u);
  ASSERT_EQ(swap.object_sets[0].size(), 8u);
  for (int p = 0; p < 3; ++p) {
    // Pose p starts at x = 16p, and sheet row 1 starts at y = 16.
    expect_group(
        swap.object_sets[5][static_cast<std::size_t>(p)].data(),
        [p](int x, int y) { return wide_value(16 * p + x, 16 + y) & 3; },
        "set 5 pose " + std::to_string(p));
  }
  // Pose 7 is the last in a 128-pixel row and starts at x = 7 * 16 = 112.
  expect_group(
      swap.object_sets[0][7].data(), [](int x, int y) { return wide_value(112 + x, y) & 3; },
      "set 0 pose 7");
  // A table of no sets replaces the sets with none.
  ASSERT_TRUE(swap.add_objects(indexed_png(128, 16, wide_value, 8), "set,row,poses\n", &error));
  EXPECT_TRUE(swap.object_sets.empty());

  // Values 0-5: 1 white, 3 black; 4 and 5 reduce to 0 and 1.
  const auto sprite = [](int x, int y) { return (x + 2 * y) % 6; };
  ASSERT_TRUE(swap.add_corpse(indexed_png(16, 16, sprite, 6), &error)) << error;
  EXPECT_TRUE(swap.corpse_loaded);
  // The corpse keeps the plain two-bit values: pixels (4, 0) and (5, 0) have values 4 and 5,
  // reduce to 0 and 1, and share the byte 0x01.
  expect_group(
      swap.corpse_tiles.data(), [&](int x, int y) { return sprite(x, y) & 3; }, "corpse");
  ASSERT_TRUE(swap.add_hand(indexed_png(16, 16, sprite, 6), &error)) << error;
  EXPECT_TRUE(swap.hand_loaded);
  // The hand goes through its own colour table after the reduction. The same two pixels, reduced
  // to 0 and 1, become 0 and 2 here and give the byte 0x02.
  constexpr int kCursor[4] = {0, 2, 12, 1};
  expect_group(
      swap.hand_tiles.data(), [&](int x, int y) { return kCursor[sprite(x, y) & 3]; }, "hand");
}

TEST(GfxSwapSheets, FontGlyphsAreMarkedByTheirTopLeftPixel) {
  GfxSwap swap;
  // Every fifth cell starts with magenta (4); value 6 comes from a larger palette.
  const auto value = [](int x, int y) {
    // Codes run 16 to a line of 8-pixel cells, so pixel (8, 8) belongs to code 17.
    const int code = y / 8 * 16 + x / 8;
    // Only the corner pixel decides whether a cell counts as a glyph, so it is set apart from the
    // pattern of the other pixels: 4 for codes 0, 5, 10 and so on, 1 for the rest.
    if (x % 8 == 0 && y % 8 == 0) return code % 5 == 0 ? 4 : 1;
    return (x + 3 * y + code) % 7;
  };
  std::string error;
  // 128 x 112 pixels are 16 columns and 14 rows of cells, 224 codes in all.
  ASSERT_TRUE(swap.add_font(indexed_png(128, 112, value, 7), &error)) << error;
  EXPECT_TRUE(swap.font_loaded);
  // Indexed by the low two bits, these are the values stored in the tile. Code 0 begins with
  // pixels 4 and 1, which reduce to 0 and 1 and give the byte 0xA8.
  constexpr int kShade[4] = {10, 8, 7, 2};
  for (int c = 0; c < 224; ++c) {
    // A cell that starts with magenta is marked as no glyph, but its tile is still converted, as
    // the loop below checks for all 224 codes.
    EXPECT_EQ(swap.font_glyphs[static_cast<std::size_t>(c)], c % 5 != 0) << "code " << c;
    for (int y = 0; y < 8; ++y) {
      for (int i = 0; i < 4; ++i) {
        const int x = 8 * (c % 16) + 2 * i;
        const int line = 8 * (c / 16) + y;
        const int want = kShade[value(x, line) & 3] << 4 | kShade[value(x + 1, line) & 3];
        ASSERT_EQ(swap.font_tiles[static_cast<std::size_t>(32 * c + 4 * y + i)], want)
            << "code " << c << " line " << y;
      }
    }
  }
  EXPECT_EQ(GfxSwap::active(), nullptr);  // the font alone does not make the swap active
}

TEST(GfxSwapSheets, MonsterPicturesAndTheirTilesComeFromTheCellsOfTheirNumbers) {
  GfxSwap swap;
  // Values reach 8, beyond the five colours kept. Monster pictures are reduced modulo 5, not to
  // two bits, so value 4 survives and 5 becomes 0.
  const auto value = [](int x, int y) { return (x * 5 + y * 3 + x * y) % 9; };
  std::string error;
  // Picture 9 is named twice: the later size wins.
  ASSERT_TRUE(swap.add_monsters(indexed_png(512, 128, value, 9),
                                "pic,width,height\n9,2,3\n0,8,8\n9,2,1\n",
                                "type,pic\n200,9\n0,0\n17\n", &error))
      << error;
  // Pictures are keyed by number, and the repeated 9 counts once.
  ASSERT_EQ(swap.monster_pics.size(), 2u);
  // With eight 64 x 64 cells to a row, picture 9 is in column 1 of row 1 and starts at (64, 64).
  // Its size is counted in tiles, so 2 by 1 means 16 x 8 pixels.
  const GfxSwap::Pic& nine = swap.monster_pics[9];
  ASSERT_EQ(nine.width, 2);
  ASSERT_EQ(nine.height, 1);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The stored picture is packed to its own width of 16, not the cell's 64. Its pixel (1, 0)
      // comes from sheet position (65, 64), where value 6 becomes 1.
      ASSERT_EQ(nine.pixels[static_cast<std::size_t>(16 * y + x)], value(64 + x, 64 + y) % 5);
    }
  }
  EXPECT_EQ(swap.monster_pic_ids[200], 9);
  EXPECT_EQ(swap.monster_pic_ids[0], 0);
  // Type 17's row lacks a picture number and leaves the type without one.
  EXPECT_EQ(swap.monster_pic_ids[17], -1);
  EXPECT_EQ(GfxSwap::active(), &swap);

  // The buffer starts out longer than the result and full of another value, so the call has to
  // shrink it to 64 tiles of 32 bytes as well as fill it.
  std::vector<std::uint8_t> tiles(5000, 0xEE);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GfxSwap::monster_picture_tiles(0, tiles, width, height));
  ASSERT_EQ(width, 8);
  ASSERT_EQ(height, 8);
  ASSERT_EQ(tiles.size(), 64u * 32);
  // Tile i is column i mod 8, row i div 8 of the picture.
  for (int i = 0; i < 64; ++i) {
    for (int y = 0; y < 8; ++y) {
      const int x = 8 * (i % 8);
      const int line = 8 * (i / 8) + y;
      ASSERT_EQ(tiles[static_cast<std::size_t>(32 * i + 4 * y)],
                (value(x, line) % 5) << 4 | value(x + 1, line) % 5)
          << "tile " << i << " line " << y;
    }
  }
  // −1 and 256 are outside the table and 17 has no picture. The odd starting values show that a
  // refused call writes neither the tiles nor the size.
  for (const int type : {-1, 256, 17}) {
    std::vector<std::uint8_t> out = {1, 2, 3};
    int w = -5;
    int h = -6;
    EXPECT_FALSE(GfxSwap::monster_picture_tiles(type, out, w, h)) << type;
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3})) << type;
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -6);
  }
}

TEST(GfxSwapSheets, TitleWordsAreTheFourGreys) {
  GfxSwap swap;
  const auto value = [](int x, int y) { return (x + y) % 8; };
  std::string error;
  ASSERT_TRUE(swap.add_title(indexed_png(224, 144, value, 8), &error)) << error;
  ASSERT_EQ(swap.title_picture.size(), 224u * 144);
  // The palette runs from white down to black, and values above 3 wrap around: 6 gives the same
  // grey as 2.
  constexpr std::uint16_t kGreys[4] = {0xFFF, 0xAAA, 0x555, 0x000};
  for (int i = 0; i < 224 * 144; ++i) {
    ASSERT_EQ(swap.title_picture[static_cast<std::size_t>(i)], kGreys[value(i % 224, i / 224) & 3])
        << i;
  }
  EXPECT_EQ(swap.title_picture[2], 0x555);  // dark grey
  // Like the font, a title alone leaves no swap active.
  EXPECT_EQ(GfxSwap::active(), nullptr);
}

TEST(GfxSwapSheets, NoActiveSwapServesNoTiles) {
  {
    GfxSwap swap;
    std::string error;
    ASSERT_TRUE(swap.add_sprites(test::flat_png(64, 16), "type,gb\n1,0\n", &error));
    ASSERT_EQ(GfxSwap::active(), &swap);
    GfxSwap other;  // a second swap's end leaves the active one alone
  }
  // Destroying the active swap has to clear the pointer, because the static tile functions would
  // otherwise read from an object that is gone.
  EXPECT_EQ(GfxSwap::active(), nullptr);
  GfxSwap::TileGroup tiles{};
  EXPECT_FALSE(GfxSwap::type_sprite_tiles(1, tiles));
}

// `load` carries its own input and takes the swap as an argument, so loaders with different
// parameters can share one table and run on the same loaded swap.
struct Failure {
  const char* what;
  std::function<bool(GfxSwap&, std::string*)> load;
  std::string message;
};

TEST(GfxSwapSheets, EveryFailureSaysWhyAndKeepsTheOldArt) {
  using test::flat_png;
  const std::vector<std::uint8_t> not_png = {'n', 'o', 't'};
  std::vector<std::uint8_t> cut = flat_png(64, 16);
  // A PNG ends with a 12-byte IEND chunk, so dropping 20 bytes also cuts into the chunk before it.
  // The signature at the front stays, which makes the message differ from the one for `not_png`.
  cut.resize(cut.size() - 20);
  const std::string sprite_types = "type,gb\n1,0\n";
  // Only picture 0 is listed. A type that names picture 3 is therefore refused although the sheet
  // has a cell for it.
  const std::string pics = "pic,width,height\n0,2,2\n";
  const std::string types = "type,pic\n1,0\n";
  // The inner functions capture by value because they run long after the maker's parameters have
  // gone out of scope.
  const auto sprites = [](std::vector<std::uint8_t> png, std::string csv) {
    return [png, csv](GfxSwap& s, std::string* e) { return s.add_sprites(png, csv, e); };
  };
  const auto objects = [](std::vector<std::uint8_t> png, std::string csv) {
    return [png, csv](GfxSwap& s, std::string* e) { return s.add_objects(png, csv, e); };
  };
  const auto monsters = [](std::vector<std::uint8_t> png, std::string p, std::string t) {
    return [png, p, t](GfxSwap& s, std::string* e) { return s.add_monsters(png, p, t, e); };
  };
  // Corpse, hand, font and title loaders share one signature, so a member pointer covers all four.
  // The parentheses in the call are needed because a call binds tighter than .*.
  const auto single = [](bool (GfxSwap::*load)(const GfxSwap::Bytes&, std::string*),
                         std::vector<std::uint8_t> png) {
    return [load, png](GfxSwap& s, std::string* e) { return (s.*load)(png, e); };
  };
  const std::string size_sprites = "sprites: 64 px wide (4 poses), 16 px per sprite";
  const std::string size_objects = "objects: 128 px wide, 16 px per row";
  // One message covers four cases: a row beyond the sheet, no poses, more than the eight that fit
  // in 128 pixels, and a set listed twice.
  const std::string pose_rule = "objects: invalid row, pose count or duplicate set";
  const std::string size_monsters = "monsters: 512 px wide (8 cells of 64 x 64 a row)";
  // Sizes sit just off a valid one, and numbers just past a limit: a 64-pixel-high monster sheet
  // has pictures 0 to 7, so 8 fails. The huge picture number is 2 to the power 35, whose low 32
  // bits are zero, so cutting it to 32 bits before the range check would pass it as picture 0.
  // Object cells are read strictly, and "0x" fails where the sprite table accepts "0 kept".
  const Failure failures[] = {
      {"not a PNG", sprites(not_png, sprite_types), "not a PNG"},
      {"cut PNG", sprites(cut, sprite_types), "truncated PNG"},
      {"sprites 64x8", sprites(flat_png(64, 8), sprite_types), size_sprites},
      {"sprites 64x24", sprites(flat_png(64, 24), sprite_types), size_sprites},
      {"sprites 48x16", sprites(flat_png(48, 16), sprite_types), size_sprites},
      {"no types", sprites(flat_png(64, 16), ""), "sprite types: needs type,gb columns"},
      {"types header", sprites(flat_png(64, 16), "kind,gb\n"),
       "sprite types: needs type,gb columns"},
      {"type -1", sprites(flat_png(64, 16), "type,gb\n-1,0\n"), "sprite types: row 2 out of range"},
      {"type 256", sprites(flat_png(64, 16), "type,gb\n256,0\n"),
       "sprite types: row 2 out of range"},
      {"row past the sheet", sprites(flat_png(64, 32), "type,gb\n1,1\n2,2\n"),
       "sprite types: row 3 out of range"},
      {"negative row", sprites(flat_png(64, 16), "type,gb\n1,-1\n"),
       "sprite types: row 2 out of range"},
      {"objects 120 wide", objects(flat_png(120, 16), "set,row,poses\n"), size_objects},
      {"objects 128x20", objects(flat_png(128, 20), "set,row,poses\n"), size_objects},
      {"objects header", objects(flat_png(128, 16), "set,row,poses,x\n"),
       "objects: needs set,row,poses columns"},
      {"objects empty", objects(flat_png(128, 16), ""), "objects: needs set,row,poses columns"},
      {"two cells", objects(flat_png(128, 16), "set,row,poses\n1,0\n"),
       "objects: needs three integers"},
      {"word", objects(flat_png(128, 16), "set,row,poses\n1,a,1\n"), "objects: invalid integer"},
      {"empty cell", objects(flat_png(128, 16), "set,row,poses\n1,,1\n"),
       "objects: invalid integer"},
      {"trailing text", objects(flat_png(128, 16), "set,row,poses\n1,0x,1\n"),
       "objects: invalid integer"},
      {"set 256", objects(flat_png(128, 16), "set,row,poses\n256,0,1\n"),
       "objects: invalid integer"},
      {"9 poses", objects(flat_png(128, 16), "set,row,poses\n1,0,9\n"), pose_rule},
      {"0 poses", objects(flat_png(128, 16), "set,row,poses\n1,0,0\n"), pose_rule},
      {"row 1 of 1", objects(flat_png(128, 16), "set,row,poses\n1,1,1\n"), pose_rule},
      {"set twice", objects(flat_png(128, 16), "set,row,poses\n1,0,1\n1,0,2\n"), pose_rule},
      {"corpse 16x8", single(&GfxSwap::add_corpse, flat_png(16, 8)),
       "corpse: needs a 16x16 sprite"},
      {"hand 8x16", single(&GfxSwap::add_hand, flat_png(8, 16)), "hand: 16 x 16"},
      {"font 128x111", single(&GfxSwap::add_font, flat_png(128, 111)),
       "font: 128 x 112 (codes 0x00-0xDF, 16 a row)"},
      {"title 224x143", single(&GfxSwap::add_title, flat_png(224, 143)), "title: 224 x 144"},
      {"title not PNG", single(&GfxSwap::add_title, not_png), "not a PNG"},
      {"monsters 500 wide", monsters(flat_png(500, 64), pics, types), size_monsters},
      {"monsters 512x63", monsters(flat_png(512, 63), pics, types), size_monsters},
      {"pics header", monsters(flat_png(512, 64), "pic,height,width\n", types),
       "monster pics: needs pic,width,height columns"},
      {"width 9", monsters(flat_png(512, 64), "pic,width,height\n0,9,1\n", types),
       "monster pics: row 2 out of range"},
      {"height 0", monsters(flat_png(512, 64), "pic,width,height\n0,1,1\n1,1,0\n", types),
       "monster pics: row 3 out of range"},
      {"pic below the sheet", monsters(flat_png(512, 64), "pic,width,height\n8,1,1\n", types),
       "monster pics: row 2 out of range"},
      {"pic -1", monsters(flat_png(512, 64), "pic,width,height\n-1,1,1\n", types),
       "monster pics: row 2 out of range"},
      {"huge pic", monsters(flat_png(512, 64), "pic,width,height\n34359738368,1,1\n", types),
       "monster pics: row 2 out of range"},
      {"types header", monsters(flat_png(512, 64), pics, "type\n"),
       "monster types: needs type,pic columns"},
      {"type 256", monsters(flat_png(512, 64), pics, "type,pic\n256,0\n"),
       "monster types: row 2 out of range"},
      {"absent pic", monsters(flat_png(512, 64), pics, "type,pic\n1,0\n2,3\n"),
       "monster types: row 3 out of range"},
  };

  // Every kind of art is loaded first, so a failing loader that clears or half-writes any of it
  // changes the fingerprint.
  GfxSwap swap;
  std::string error;
  ASSERT_TRUE(swap.add_sprites(indexed_png(64, 32, wide_value), "type,gb\n1,1\n", &error));
  ASSERT_TRUE(swap.add_objects(indexed_png(128, 16, wide_value), "set,row,poses\n2,0,3\n", &error));
  ASSERT_TRUE(swap.add_corpse(indexed_png(16, 16, wide_value), &error));
  ASSERT_TRUE(swap.add_hand(indexed_png(16, 16, wide_value), &error));
  ASSERT_TRUE(swap.add_font(indexed_png(128, 112, wide_value), &error));
  ASSERT_TRUE(swap.add_monsters(indexed_png(512, 64, wide_value), pics, types, &error));
  ASSERT_TRUE(swap.add_title(indexed_png(224, 144, wide_value), &error));
  const std::string before = test::fingerprint(swap);
  for (const Failure& failure : failures) {
    // Emptied each time so that a message left from the previous case cannot satisfy the
    // comparison.
    error.clear();
    EXPECT_FALSE(failure.load(swap, &error)) << failure.what;
    EXPECT_EQ(error, failure.message) << failure.what;
    // All cases share this one swap, so a case that damages the art also makes the ones after it
    // fail here. The first name reported is the one to look at.
    EXPECT_EQ(test::fingerprint(swap), before) << failure.what << " changed the art";
  }
}

TEST(GfxSwapSheets, TheExtractedFilesLoadBack) {
  std::vector<std::uint8_t> rom = test::gb_base_cartridge();
  // Each of the 21 sprite sets has 16 tiles of 16 bytes, 256 bytes in all. Every tile is drawn
  // from its own number, which lets the check below tell exactly which tile ended up where.
  for (int s = 0; s < 21; ++s) {
    for (int i = 0; i < 16; ++i)
      test::put_test_tile(rom, 0x326000 + 256u * s + 16u * i, 16 * s + i);
  }
  for (int t = 0; t < 200; ++t)
    rom[0x32B438 + static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t * 7);
  // Size class 0: two pictures of 2 × 3 tiles at bank-4 address 0x4000; the others none.
  rom[0x32B9C8] = 2;
  // Width 2 is the byte before this one, and this is the height, both in tiles.
  rom[0x32B9C9] = 3;
  // Two addresses follow, low byte first: 0x4000 and 0x40C0. They are 192 bytes apart, which is 12
  // tiles of 16 bytes, or two pictures of six tiles.
  rom[0x32B9D2] = 0x00;
  rom[0x32B9D3] = 0x40;
  rom[0x32B9D4] = 0xC0;
  rom[0x32B9D5] = 0x40;
  for (int i = 0; i < 12; ++i) test::put_test_tile(rom, 0x330000 + 16u * i, i);
  // Types cycle through pictures 0, 1 and 2, although only 0 and 1 have tiles. This gives the
  // extraction types that point to a picture it cannot supply.
  for (int t = 0; t < 200; ++t)
    rom[0x32B900 + static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t % 3);
  // The extraction writes into a map of named files, and the loaders below read from the same map,
  // so both sides must agree on names, headers and sheet sizes.
  GbFiles files;
  gb::add_sprites(rom, files);
  gb::add_objects(rom, files);
  gb::add_font(rom, files);
  gb::add_monsters(rom, files);
  gb::add_title(rom, files);
  const auto text = [&files](const char* name) { return test::text_of(files[name]); };

  GfxSwap swap;
  std::string error;
  // EXPECT rather than ASSERT lets the remaining sheets load and report even when one fails.
  EXPECT_TRUE(swap.add_sprites(files["gb/sprites.png"], text("gb/sprite_types.csv"), &error))
      << error;
  EXPECT_TRUE(swap.add_objects(files["gb/objects.png"], text("gb/object_sets.csv"), &error))
      << error;
  EXPECT_TRUE(swap.add_corpse(files["gb/corpse.png"], &error)) << error;
  EXPECT_TRUE(swap.add_hand(files["gb/hand.png"], &error)) << error;
  EXPECT_TRUE(swap.add_font(files["gb/font.png"], &error)) << error;
  EXPECT_TRUE(swap.add_monsters(files["gb/monsters.png"], text("gb/monster_pics.csv"),
                                text("gb/monster_types.csv"), &error))
      << error;
  EXPECT_TRUE(swap.add_title(files["gb/title.png"], &error)) << error;

  // Sprite set s, pose p, quadrant q is tile 16s + 4p + q.
  ASSERT_EQ(swap.sprites.size(), 21u * 1024);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Set 20, pose 3 starts at tile 16 * 20 + 12 = 332, and its quadrants are tiles 332 to 335.
      // The pixel at (8, 8) is the first one of tile 335.
      ASSERT_EQ(swap.sprites[1024 * 20 + 256 * 3 + 16 * y + x],
                test::tile_value(16 * 20 + 12 + (y / 8) * 2 + x / 8, x % 8, y % 8));
    }
  }
  // The table byte for type 199 is 1393 modulo 256 = 113, or 0x71, and the row expected here is
  // its upper four bits.
  EXPECT_EQ(swap.sprite_rows[199], 7);
  // The cartridge's table was filled for types 0 to 199, so 200 is the first without a row.
  EXPECT_EQ(swap.sprite_rows[200], -1);
  ASSERT_EQ(swap.monster_pics.size(), 2u);
  EXPECT_EQ(swap.monster_pics[1].width, 2);
  EXPECT_EQ(swap.monster_pics[1].height, 3);
  // 4 % 3 = 1 points to a picture that exists, while 5 % 3 = 2 does not.
  EXPECT_EQ(swap.monster_pic_ids[4], 1);
  EXPECT_EQ(swap.monster_pic_ids[5], -1);  // picture 2 was never drawn
  // The boot code's picture shows values 0-3 across its rows.
  EXPECT_EQ(swap.title_picture[40 * 224 + 34], 0x555);
  EXPECT_EQ(swap.title_picture[100 * 224 + 34], 0xFFF);
}

}  // namespace
}  // namespace tamrok::game
