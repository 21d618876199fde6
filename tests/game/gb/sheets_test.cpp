// The Game Boy art sheets and their tables, read from a synthetic cartridge whose tiles, glyphs
// and tables are known, decoded back and compared pixel by pixel.

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "game/gb/effect_capture.h"
#include "game/gb/gb_art.h"
#include "gb_cartridge.h"

namespace tamrok::game {
namespace {

using test::decode_sheet;
using test::put_test_tile;
using test::put_tile;
using test::text_of;
using test::tile_value;

const std::vector<std::uint32_t> kKeyedSpriteGreys = {0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x000000};

// Every pixel of `image` against `expected(x, y)`; stops at the first difference.
void expect_pixels(const IndexedImage& image, int width, int height,
                   const std::function<int(int, int)>& expected, const std::string& what) {
  ASSERT_EQ(image.width, width) << what;
  ASSERT_EQ(image.height, height) << what;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int want = expected(x, y);
      const int got = image.pixels[static_cast<std::size_t>(y * width + x)];
      if (got != want) {
        ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): expected " << want << ", saw "
                      << got;
        return;
      }
    }
  }
}

TEST(GbSheets, SpritesKeepTheRawValuesOfEverySetAndPose) {
  std::vector<std::uint8_t> rom(test::kGbCartridgeSize, 0);
  for (int s = 0; s < 21; ++s) {
    for (int i = 0; i < 16; ++i) put_test_tile(rom, 0x326000 + 256u * s + 16u * i, 16 * s + i);
  }
  for (int t = 0; t < 200; ++t)
    rom[0x32B438 + static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t * 7);
  GbFiles files;
  gb::add_sprites(rom, files);
  EXPECT_EQ(test::png_palette(files["gb/sprites.png"]), kKeyedSpriteGreys);
  // Set s, pose p, quadrant q is tile 16s + 4p + q; value 1 stays 1 (white), 0 transparent.
  expect_pixels(
      decode_sheet(files["gb/sprites.png"]), 64, 336,
      [](int x, int y) {
        const int s = y / 16, p = x / 16, q = (y % 16) / 8 * 2 + (x % 16) / 8;
        return tile_value(16 * s + 4 * p + q, x % 8, y % 8);
      },
      "sprites");
  const std::string types = text_of(files["gb/sprite_types.csv"]);
  EXPECT_EQ(types.substr(0, 28), "type,gb\n0,0\n1,0\n2,0\n3,1\n4,1\n");
  EXPECT_NE(types.find("\n199,7\n"), std::string::npos);  // 199 × 7 = 0x571
  EXPECT_EQ(std::count(types.begin(), types.end(), '\n'), 201);
}

TEST(GbSheets, ObjectRowsFollowTheirPoseRulesAndTheAttributeTable) {
  std::vector<std::uint8_t> rom(test::kGbCartridgeSize, 0);
  for (std::uint32_t at = 0x327500; at < 0x328000; at += 16) {
    put_test_tile(rom, at, static_cast<int>(at - 0x327500) / 16);
  }
  // Pose p, quadrant q: tile (5p + q) mod 16, mirrored on odd poses, flipped in quadrant 3.
  for (int p = 0; p < 8; ++p) {
    for (int q = 0; q < 4; ++q) {
      rom[0x322031 + 4u * p + q] = static_cast<std::uint8_t>((5 * p + q) % 16 | (p % 2 ? 0x20 : 0) |
                                                             (q == 3 ? 0x40 : 0) | 0x80);
    }
  }
  GbFiles files;
  gb::add_objects(rom, files);
  const IndexedImage sheet = decode_sheet(files["gb/objects.png"]);
  ASSERT_EQ(sheet.width, 128);
  ASSERT_EQ(sheet.height, 224);
  EXPECT_EQ(test::png_palette(files["gb/objects.png"]), kKeyedSpriteGreys);
  // The tile group each pose of a row shows (-1: empty); rows 5-7 read the attribute table.
  struct Row {
    int row;
    std::uint32_t tiles;
    std::vector<int> groups;
  };
  const Row rows[] = {
      {0, 0x327500, {0, 1, 2, 3, -1, -1, -1, -1}},  {1, 0x327600, {-1, 0, 1, 2, 3, -1, -1, -1}},
      {3, 0x327900, {0, 1, 2, -1, 3, -1, -1, -1}},  {12, 0x327EC0, {0, 0, -1, -1, -1, -1, -1, -1}},
      {13, 0x327700, {0, 1, 2, 3, -1, -1, -1, -1}},
  };
  const auto pixel = [&](int x, int y) {
    return sheet.pixels[static_cast<std::size_t>(y * 128 + x)];
  };
  for (const Row& row : rows) {
    for (int p = 0; p < 8; ++p) {
      for (int q = 0; q < 4; ++q) {
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const int group = row.groups[static_cast<std::size_t>(p)];
            const int tile = static_cast<int>(row.tiles - 0x327500) / 16 + 4 * group + q;
            const int want = group < 0 ? 0 : tile_value(tile, x, y);
            ASSERT_EQ(pixel(16 * p + 8 * (q & 1) + x, 16 * row.row + 8 * (q >> 1) + y), want)
                << "row " << row.row << " pose " << p << " quadrant " << q;
          }
        }
      }
    }
  }
  for (const int r : {5, 6, 7}) {
    const int base = (0x327B00 + 0x100 * (r - 5) - 0x327500) / 16;
    for (int p = 0; p < 8; ++p) {
      for (int q = 0; q < 4; ++q) {
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const int sx = p % 2 ? 7 - x : x;
            const int sy = q == 3 ? 7 - y : y;
            ASSERT_EQ(pixel(16 * p + 8 * (q & 1) + x, 16 * r + 8 * (q >> 1) + y),
                      tile_value(base + (5 * p + q) % 16, sx, sy))
                << "row " << r << " pose " << p << " quadrant " << q;
          }
        }
      }
    }
  }
  const std::string sets = text_of(files["gb/object_sets.csv"]);
  EXPECT_EQ(sets.substr(0, 34), "set,row,poses\n43,0,4\n44,1,6\n45,2,4");
  EXPECT_NE(sets.find("\n74,12,2\n73,13,4\n"), std::string::npos);
  for (const auto& [name, at] : {std::pair{"gb/hand.png", 0x327FC0}, {"gb/corpse.png", 0x327E80}}) {
    const int first = (at - 0x327500) / 16;
    expect_pixels(
        decode_sheet(files[name]), 16, 16,
        [first](int x, int y) { return tile_value(first + (y / 8) * 2 + x / 8, x % 8, y % 8); },
        name);
  }
}

// Font fixtures: 1-bit glyph n has rows (37n + 11y) mod 256; the handheld glyphs are plain 1
// except for the marks of two voiced kana.
std::uint8_t glyph_row(int n, int y) {
  return static_cast<std::uint8_t>(37 * n + 11 * y);
}

int glyph_pixel(int n, int x, int y) {
  return (glyph_row(n, y) >> (7 - x)) & 1 ? 3 : 0;
}

TEST(GbSheets, FontCellsComeFromGlyphsFrameTilesAndComposedVoicedKana) {
  std::vector<std::uint8_t> rom(test::kGbCartridgeSize, 0);
  for (int n = 0; n < 256; ++n) {
    for (int y = 0; y < 8; ++y) rom[0x32ED00 + 8u * n + y] = glyph_row(n, y);
  }
  for (int n = 0x177; n <= 0x17F; ++n) put_test_tile(rom, 0x32DD48 + 16u * n, n);
  std::fill(rom.begin() + 0x390080, rom.begin() + 0x390080 + 32 * 0xE0, 0x11);
  const auto handheld = [&rom](int code, int x, int y, int value) {
    std::uint8_t& b = rom[0x390080 + 32u * code + 4u * y + x / 2];
    b = static_cast<std::uint8_t>(x % 2 ? (b & 0xF0) | value : (b & 0x0F) | value << 4);
  };
  handheld(46, 6, 0, 2);  // が: two marks, one of them also in か
  handheld(46, 7, 1, 2);
  handheld(5, 7, 1, 2);
  handheld(126, 0, 7, 2);  // ガ
  GbFiles files;
  gb::add_font(rom, files);
  const IndexedImage sheet = decode_sheet(files["gb/font.png"]);
  ASSERT_EQ(sheet.width, 128);
  ASSERT_EQ(sheet.height, 112);
  EXPECT_EQ(test::png_palette(files["gb/font.png"]),
            (std::vector<std::uint32_t>{0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000, 0xFF00FF}));
  enum Kind { kGlyph, kTile, kEmpty, kVoiced };
  struct Cell {
    int code;
    Kind kind;
    int number;  // glyph or tile number
    std::vector<std::pair<int, int>> marks;
  };
  const Cell cells[] = {
      {0, kGlyph, 0x8A, {}},          // あ
      {28, kGlyph, 0xA6, {}},         // へ
      {44, kGlyph, 0xB6, {}},         // を
      {45, kGlyph, 0xB7, {}},         // ん
      {46, kVoiced, 0x8F, {{6, 0}}},  // が from か plus the mark か lacks
      {70, kVoiced, 0xA7, {}},        // ぽ from ほ: no mark in the handheld glyph
      {71, kEmpty, 0, {}},            // ぁぃぅぇぉ have no Game Boy glyph
      {75, kEmpty, 0, {}},
      {76, kGlyph, 0xB8, {}},  // っ
      {79, kGlyph, 0xBB, {}},
      {80, kGlyph, 0xBC, {}},          // ア
      {108, kGlyph, 0xA6, {}},         // ヘ drawn with the hiragana glyph
      {124, kGlyph, 0xB6, {}},         // ヲ likewise
      {125, kGlyph, 0xE9, {}},         // ン
      {126, kVoiced, 0xC1, {{0, 7}}},  // ガ from カ
      {151, kGlyph, 0xEA, {}},         // ァ
      {153, kEmpty, 0, {}},            // ゥ
      {159, kGlyph, 0xEF, {}},         // ョ
      {0xBB, kGlyph, 0x80, {}},        // the digits
      {0xC4, kGlyph, 0x89, {}},
      {0xC5, kEmpty, 0, {}},
      {0xC6, kGlyph, 0xE8, {}},  // the symbols
      {0xD3, kGlyph, 0xF2, {}},
      {0xD5, kTile, 0x177, {}},  // the window-frame tiles
      {0xD9, kTile, 0x17F, {}},
      {0xDA, kTile, 0x17B, {}},
      {0xDE, kEmpty, 0, {}},
      {0xDF, kEmpty, 0, {}},
  };
  for (const Cell& cell : cells) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        int want = 4;
        if (cell.kind == kTile) want = tile_value(cell.number, x, y);
        if (cell.kind == kGlyph || cell.kind == kVoiced) want = glyph_pixel(cell.number, x, y);
        for (const auto& [mx, my] : cell.marks) {
          if (mx == x && my == y) want = 3;
        }
        ASSERT_EQ(sheet.pixels[static_cast<std::size_t>((8 * (cell.code / 16) + y) * 128 +
                                                        8 * (cell.code % 16) + x)],
                  want)
            << "code " << cell.code << " pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(GbSheets, KanaTakeTheirGameBoyCodes) {
  const std::pair<char32_t, int> cases[] = {
      {U'あ', 0x8A}, {U'ん', 0xB7}, {U'ア', 0xBC}, {U'ン', 0xE9}, {U'ホ', 0xD9},
      {U'ヘ', 0xA6}, {U'ヲ', 0xB6}, {U'っ', 0xB8}, {U'ォ', 0xF6}, {U'ゥ', -1},
      {U'が', -1},   {U'ぁ', -1},   {U'A', -1}};
  for (const auto& [kana, code] : cases) {
    EXPECT_EQ(gb::gb_code(kana), code) << "U+" << std::hex << static_cast<int>(kana);
  }
}

TEST(GbSheets, MonsterPicturesFillTheirCellsAndLoseOnlyTheOutsideWhite) {
  std::vector<std::uint8_t> rom(test::kGbCartridgeSize, 0);
  const std::uint8_t classes[10] = {2, 2, 0, 2, 9, 1, 1, 1, 1, 1};
  std::copy(std::begin(classes), std::end(classes), rom.begin() + 0x32B9C8);
  const std::uint16_t starts[5] = {0x4000, 0x4080, 0x4100, 0x4300, 0x4200};
  for (int k = 0; k < 5; ++k) {
    rom[0x32B9D2 + 2u * k] = static_cast<std::uint8_t>(starts[k]);
    rom[0x32B9D3 + 2u * k] = static_cast<std::uint8_t>(starts[k] >> 8);
  }
  // Picture 0 (2 × 2 tiles): a black square outline from 2 to 13 with white inside and out.
  const auto ring = [](int x, int y) {
    return (x >= 2 && x <= 13 && y >= 2 && y <= 13) && (x == 2 || x == 13 || y == 2 || y == 13);
  };
  for (int t = 0; t < 4; ++t) {
    const int ox = 8 * (t % 2), oy = 8 * (t / 2);
    put_tile(rom, 0x32C000 + 0x4000 + 16u * t,
             [&](int x, int y) { return ring(ox + x, oy + y) ? 3 : 0; });
  }
  // Picture 1 and class 4's 1 × 1 pictures: values 1-3 only, so nothing is outside.
  const auto no_white = [](int id) {
    return [id](int x, int y) { return 1 + tile_value(id, x, y) % 3; };
  };
  for (int t = 0; t < 4; ++t) put_tile(rom, 0x32C000 + 0x4040 + 16u * t, no_white(100 + t));
  for (std::uint32_t j = 0; j < 992; ++j)
    put_tile(rom, 0x32C000 + 0x4200 + 16 * j, no_white(static_cast<int>(j)));
  for (int t = 0; t < 200; ++t)
    rom[0x32B900 + static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t);

  GbFiles files;
  gb::add_monsters(rom, files);
  EXPECT_EQ(test::png_palette(files["gb/monsters.png"]),
            (std::vector<std::uint32_t>{0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000}));
  // Pictures 0 and 1 (2 × 2), none of classes 1-3 (width 0, width 9, start past the end), and
  // 64-255 of class 4 (992 would fit; numbers past 255 are dropped).
  expect_pixels(
      decode_sheet(files["gb/monsters.png"]), 512, 64 * 32,
      [&](int x, int y) {
        const int number = 8 * (y / 64) + x / 64, cx = x % 64, cy = y % 64;
        if (number == 0 && cx < 16 && cy < 16) {
          if (ring(cx, cy)) return 4;
          return cx > 2 && cx < 13 && cy > 2 && cy < 13 ? 1 : 0;  // enclosed white stays white
        }
        if (number == 1 && cx < 16 && cy < 16) {
          return 1 + no_white(100 + (cy / 8) * 2 + cx / 8)(cx % 8, cy % 8);
        }
        if (number >= 64 && cx < 8 && cy < 8) return 1 + no_white(number - 64)(cx, cy);
        return 0;
      },
      "monsters");
  const std::string pics = text_of(files["gb/monster_pics.csv"]);
  EXPECT_EQ(pics.substr(0, 40), "pic,width,height\n0,2,2\n1,2,2\n64,1,1\n65,1");
  EXPECT_TRUE(pics.ends_with("\n255,1,1\n"));
  EXPECT_EQ(std::count(pics.begin(), pics.end(), '\n'), 1 + 2 + 192);
  const std::string types = text_of(files["gb/monster_types.csv"]);
  EXPECT_EQ(types.substr(0, 23), "type,pic\n0,0\n1,1\n64,64\n");
  EXPECT_EQ(std::count(types.begin(), types.end(), '\n'), 1 + 2 + 136);

  // Class 4 alone, one picture 8 tiles tall: in the sheet's last row, it fills its cell to the
  // sheet's bottom and no further.
  std::vector<std::uint8_t> tall(test::kGbCartridgeSize, 0);
  tall[0x32B9C8 + 8] = 1;
  tall[0x32B9C8 + 9] = 8;
  tall[0x32B9D2 + 8] = 0x80;
  tall[0x32B9D3 + 8] = 0x7F;
  for (int t = 0; t < 8; ++t) put_tile(tall, 0x32C000 + 0x7F80 + 16u * t, no_white(200 + t));
  GbFiles tall_files;
  gb::add_monsters(tall, tall_files);
  expect_pixels(
      decode_sheet(tall_files["gb/monsters.png"]), 512, 64 * 9,
      [&](int x, int y) {
        return y >= 64 * 8 && x < 8 ? 1 + no_white(200 + y % 64 / 8)(x, y % 8) : 0;
      },
      "the tall picture");
  EXPECT_EQ(text_of(tall_files["gb/monster_pics.csv"]), "pic,width,height\n64,1,8\n");
}

TEST(GbSheets, TitleLevelsTakeTheLighterGreyOnATie) {
  struct Case {
    std::uint8_t grey;
    int level;
  };
  // Luma of a grey is the grey itself; the levels are 240, 160, 80 and 0.
  const Case cases[] = {{255, 0}, {201, 0}, {200, 0}, {199, 1}, {120, 1},
                        {119, 2}, {40, 2},  {39, 3},  {0, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(gb::title_level(c.grey, c.grey, c.grey), c.level) << int{c.grey};
  }
  EXPECT_EQ(gb::title_level(0, 255, 0), 1);    // luma 149
  EXPECT_EQ(gb::title_level(255, 0, 255), 2);  // luma 105
}

TEST(GbSheets, TitleIsTheGreyPictureTheBootCodeDraws) {
  // Screen 1 shows pixel values 0, 1, 2, 3 across every row, scrolled left by 0 or by 1: then
  // the title's first column, 32, is not white like the border beside it. In the four greys the
  // values are the title's levels; a red, corrected to (195, 0, 45), has luma 63 and is taken
  // for dark grey.
  struct Case {
    int scroll;
    std::uint16_t colour1;  // palette 1's colour 1
    std::array<int, 4> levels;
  };
  const Case cases[] = {
      {0, 0x0AAA, {0, 1, 2, 3}},
      {1, 0x0AAA, {0, 1, 2, 3}},
      {0, 0x0F00, {0, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll " << c.scroll << ", colour 1 " << std::hex
                                    << c.colour1);
    std::vector<std::uint8_t> rom = test::gb_base_cartridge();
    rom[test::kScreen1Scroll] = static_cast<std::uint8_t>(c.scroll);
    rom[test::kScreen1Colours + 2] = static_cast<std::uint8_t>(c.colour1);
    rom[test::kScreen1Colours + 3] = static_cast<std::uint8_t>(c.colour1 >> 8);
    GbFiles files;
    gb::add_title(rom, files);
    EXPECT_EQ(test::png_palette(files["gb/title.png"]),
              (std::vector<std::uint32_t>{0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000}));
    expect_pixels(
        decode_sheet(files["gb/title.png"]), 224, 144,
        [&c](int x, int y) {
          const auto value = static_cast<std::size_t>((x + c.scroll) % 4);
          return y < 80 && x >= 32 && x < 192 ? c.levels[value] : 0;
        },
        "title");
  }
}

TEST(GbSheets, AnImageThatCannotBeTheCartridgeIsRefused) {
  struct Case {
    std::size_t size;
    const char* error;
  };
  const Case cases[] = {
      {0x200000, "Game Boy art: the cartridge image is too short (2097152 bytes)"},
      {0x3FFFFF, "Game Boy art: the cartridge image is too short (4194303 bytes)"},
      {0x500000, "Game Boy art: the cartridge image's size (5242880 bytes) is not a power of two"},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> rom(c.size, 0);
    for (const auto& extract : {extract_gb_shared, extract_gb_battle_effects}) {
      try {
        extract(rom, {});
        ADD_FAILURE() << "no error for " << c.size << " bytes";
      } catch (const GbExtractError& error) {
        EXPECT_STREQ(error.what(), c.error);
      }
    }
  }
}

}  // namespace
}  // namespace tamrok::game
