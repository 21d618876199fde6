// The sample cartridge's Game Boy art read back by the Game Boy art extraction: the field's
// tileset through its room, the sprites, objects, hand and corpse, the font and the monsters.

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/png.h"
#include "game/gb/effect_capture.h"
#include "game/gb/field_maps.h"
#include "game/gb/gb_art.h"
#include "game/gb/gfx_swap.h"
#include "gb_art.h"
#include "glyph_body.h"
#include "town.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;

const std::vector<std::uint8_t>& gb_image() {
  static const std::vector<std::uint8_t> rom = [] {
    std::vector<std::uint8_t> image(0x400000, 0xFF);
    write_gb_art(image);
    return image;
  }();
  return rom;
}

IndexedImage sheet(const game::GbFiles& files, const std::string& name) {
  IndexedImage image;
  std::string error;
  const auto found = files.find(name);
  EXPECT_NE(found, files.end()) << name;
  if (found == files.end()) return image;
  EXPECT_TRUE(decode_indexed_png(found->second, {}, &image, 1u << 22, &error)) << name << ": " << error;
  return image;
}

// The distinct 16 x 16 (or `w` x `h`) pictures of a sheet's cells at (x, y) in `cells`.
std::string cell(const IndexedImage& image, int x, int y, int w = 16, int h = 16) {
  std::string pixels;
  for (int r = y; r < y + h; ++r) {
    for (int c = x; c < x + w; ++c) pixels += static_cast<char>('0' + image.pixels[static_cast<std::size_t>(r * image.width + c)]);
  }
  return pixels;
}

TEST(SampleGameBoyArt, TheTownsRoomShowsItsGroundsAndTheSheetsHoldTheirArt) {
  const std::vector<std::uint8_t>& rom = gb_image();
  // The room's tileset, and six distinct grounds in it, none blank.
  ASSERT_EQ(game::gb_room_tileset(rom, kGbTownRoom), kGbTownTileset);
  const auto metatiles = game::gb_tileset_metatiles(rom, kGbTownTileset);
  std::set<std::string> grounds;
  for (int m = 0; m < kGbGroundMetatiles; ++m) {
    const std::string pixels(metatiles.begin() + 256 * m, metatiles.begin() + 256 * (m + 1));
    EXPECT_NE(pixels, std::string(256, '\0')) << "metatile " << m << " is blank";
    grounds.insert(pixels);
  }
  EXPECT_EQ(grounds.size(), static_cast<std::size_t>(kGbGroundMetatiles));
  // In the metatiles' order grass, path, tree, wall, roof, door (grey 0 the lightest): the grass
  // one grey nearly throughout, a tree's crown darker than the grass round it, the wall's mortar
  // apart from its bricks, the door darker than the bricks.
  const auto at = [&metatiles](int m, int x, int y) { return metatiles[static_cast<std::size_t>(256 * m + 16 * y + x)]; };
  int grass = 0;
  for (int i = 0; i < 256; ++i) grass += metatiles[static_cast<std::size_t>(i)] == at(0, 5, 5);
  EXPECT_GT(grass, 200) << "grass";
  EXPECT_GT(at(2, 8, 6), at(2, 0, 0)) << "tree crown";
  EXPECT_NE(at(3, 0, 0), at(3, 3, 1)) << "wall mortar";
  EXPECT_GT(at(5, 8, 12), at(3, 3, 1)) << "door";
  game::GbFiles files;
  game::gb::add_sprites(rom, files);
  game::gb::add_objects(rom, files);
  game::gb::add_font(rom, files);
  game::gb::add_monsters(rom, files);
  // A person in every sprite set: transparent corners, a figure in the middle, four poses.
  const IndexedImage sprites = sheet(files, "gb/sprites.png");
  ASSERT_EQ(sprites.width, 64);
  for (int set : {0, 7, 20}) {
    std::set<std::string> poses;
    for (int p = 0; p < 4; ++p) {
      const std::string pixels = cell(sprites, 16 * p, 16 * set);
      EXPECT_EQ(pixels[0], '0') << "set " << set << " pose " << p;
      EXPECT_NE(pixels[8 * 16 + 8], '0') << "set " << set << " pose " << p;
      poses.insert(pixels);
    }
    EXPECT_GE(poses.size(), 3u) << "set " << set << ": the poses look alike";
  }
  for (const char* name : {"gb/hand.png", "gb/corpse.png"}) {
    const std::string pixels = cell(sheet(files, name), 0, 0);
    EXPECT_NE(pixels.find_first_not_of('0'), std::string::npos) << name << " is empty";
  }
  // The font: ten distinct digits, a mark for every plain kana, a framed window's frame tiles.
  const IndexedImage font = sheet(files, "gb/font.png");
  std::set<std::string> digits, kana;
  for (int code = 0xBB; code <= 0xC4; ++code) digits.insert(cell(font, 8 * (code % 16), 8 * (code / 16), 8, 8));
  EXPECT_EQ(digits.size(), 10u);
  for (int code = 0; code < 46; ++code) kana.insert(cell(font, 8 * (code % 16), 8 * (code / 16), 8, 8));
  EXPECT_EQ(kana.size(), 46u);
  EXPECT_EQ(kana.count(std::string(64, '4')), 0u) << "a kana without art";
  // Each the kana's own letter, made from the pixel font as the handheld font's kana are: the
  // body's ink black (3) from the cell's second column, nothing else.
  const std::u32string hiragana = U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";
  for (int code = 0; code < 46; ++code) {
    const std::string glyph = cell(font, 8 * (code % 16), 8 * (code / 16), 8, 8);
    const tamrok_tools::Bitmap body = pixel_glyph_body(hiragana[static_cast<std::size_t>(code)]);
    std::string drawn(64, '0');
    for (std::size_t y = 0; y < 7; ++y) {
      for (std::size_t x = 0; x < 7; ++x) {
        if (body[y][x] != 0) drawn[8 * y + x + 1] = '3';
      }
    }
    EXPECT_EQ(glyph, drawn) << "the Game Boy glyph of code " << code;
  }
  const std::string corner = cell(font, 8 * (0xD5 % 16), 8 * (0xD5 / 16), 8, 8);
  EXPECT_EQ(corner[9], '3') << "the frame's top-left tile has its border";
  // Two monsters with white eyes inside them (index 1), transparent round them (index 0).
  const IndexedImage monsters = sheet(files, "gb/monsters.png");
  for (int picture = 0; picture < 2; ++picture) {
    const std::string pixels = cell(monsters, 64 * picture, 0, 32, 32);
    EXPECT_EQ(pixels[0], '0') << "picture " << picture;
    EXPECT_EQ(pixels[16 * 32 + 12], '1') << "picture " << picture << "'s eye";
    // Shapes in light and dark grey inside a black outline, not a black silhouette.
    const auto count = [&pixels](char index) { return std::count(pixels.begin(), pixels.end(), index); };
    EXPECT_GT(count('2'), 50) << "picture " << picture << "'s light grey";
    EXPECT_GT(count('3'), 50) << "picture " << picture << "'s dark grey";
    EXPECT_LT(2 * count('4'), count('1') + count('2') + count('3')) << "picture " << picture << " mostly black";
  }
  EXPECT_EQ(files.at("gb/monster_pics.csv"), std::vector<std::uint8_t>(
      [] { std::string s = "pic,width,height\n0,4,4\n1,4,4\n"; return std::vector<std::uint8_t>(s.begin(), s.end()); }()));
}

TEST(SampleGameBoyArt, TheTownsFieldMapBuildsWithItsGroundsInPlace) {
  game::GbFiles out;
  std::string error;
  ASSERT_TRUE(game::build_gb_field_maps(gb_image(), gb_town_field_map(), out, &error)) << error;
  const IndexedImage strip = sheet(out, "gb/001_metatiles.png");
  EXPECT_EQ(strip.width, 16 * kGbGroundMetatiles);
  EXPECT_EQ(strip.height, 16);
  const std::vector<std::uint8_t>& cells = out.at("gb/001_cells.csv");
  const std::string text(cells.begin(), cells.end());
  // Every one of the 80 x 80 cells has art: the path at the entrance, grass beside it, trees
  // round the town and beyond it, the inn's door.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 80 * 80);
  for (const char* line : {"\n17,34,1\n", "\n16,34,0\n", "\n5,16,2\n", "\n-8,-8,2\n", "\n11,21,5\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // The program's Game Boy field takes the built files as they stand: a map it refuses is drawn
  // in the handheld's colours at the GB level.
  game::GfxSwap swap;
  std::string refused;
  EXPECT_TRUE(swap.load_field_map(
      kTownMap,
      [&out](const std::string& name) {
        const auto found = out.find(name);
        return found == out.end() ? game::GfxSwap::Bytes{} : found->second;
      },
      &refused))
      << "the town's Game Boy map: " << refused;
}

// The capture of the Game Boy edition's battle effects finishes on the sample, so the Game Boy
// archive can be written: every action is listed and none asks for an effect the sample cannot
// play.
TEST(SampleGameBoyArt, TheBattleEffectCaptureFinishesWithNoEffectAsked) {
  game::GbFiles files;
  try {
    files = game::extract_gb_battle_effects(gb_image(), {});
  } catch (const game::GbExtractError& failure) {
    FAIL() << "the capture failed: " << failure.what();
  }
  const auto actions = files.find("gb/effect_actions.csv");
  ASSERT_NE(actions, files.end()) << "no action list";
  const std::string text(actions->second.begin(), actions->second.end());
  std::string expected = "action,effect,flags\n";
  for (int a = 0; a < 256; ++a) expected += std::to_string(a) + ",0,0\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(files.count("gb/effect_rows.csv"), 1u) << "the rows file, with no effect's rows";
}

}  // namespace
}  // namespace tamrok::test
