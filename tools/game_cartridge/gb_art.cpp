#include "gb_art.h"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "game/gb/gb_art.h"
#include "game/gb/gb_layout.h"
#include "game/text/host_font.h"
#include "glyph_body.h"
#include "image.h"
#include "intro.h"
#include "tile_art.h"
#include "town.h"

namespace tamrok::cartgen {
namespace {

namespace gb = game::gb;

using GbTile = std::array<std::uint8_t, 16>;

// A Game Boy 2-bit tile of pixel(left + x, top + y) (values 0-3): per row a low-bit byte, then
// a high-bit byte, the leftmost pixel in bit 7.
template <typename Pixel>
GbTile gb_tile(Pixel pixel, int left = 0, int top = 0) {
  GbTile tile{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int v = pixel(left + x, top + y) & 3;
      tile[static_cast<std::size_t>(2 * y)] |= static_cast<std::uint8_t>((v & 1) << (7 - x));
      tile[static_cast<std::size_t>(2 * y + 1)] |= static_cast<std::uint8_t>((v >> 1) << (7 - x));
    }
  }
  return tile;
}

// The four tiles of a 16 x 16 picture at `at` (top-left, top-right, bottom-left, bottom-right).
template <typename Pixel>
void put_picture(std::span<std::uint8_t> rom, std::uint32_t at, Pixel pixel) {
  for (int q = 0; q < 4; ++q) {
    put(rom, at + 16u * static_cast<std::uint32_t>(q), gb_tile(pixel, (q & 1) * 8, (q >> 1) * 8));
  }
}

// --- Field ---

constexpr int kWallGround = 3;

// The town's grounds in greys: the handheld picture's colour by its brightness, 0 the lightest.
int ground(int g, int x, int y) {
  const std::uint16_t c = town_ground_colour(g, x, y);
  const int luma = 30 * (c >> 8 & 15) + 59 * (c >> 4 & 15) + 11 * (c & 15);  // 0-1500
  return luma >= 1000 ? 0 : luma >= 650 ? 1 : luma >= 350 ? 2 : 3;
}

void write_field(std::span<std::uint8_t> rom) {
  // Tile group 0: the grounds' quarters, tile 4g + q.
  for (int g = 0; g < kGbGroundMetatiles; ++g) {
    put_picture(rom, gb::kTileGroups + 64u * static_cast<std::uint32_t>(g),
                [g](int x, int y) { return ground(g, x, y); });
  }
  // The tileset: every slot on group 0; metatile m draws the ground m (the rest: grass).
  constexpr std::uint16_t kTilesetRecord = 0x4900;  // bank 2
  constexpr std::uint16_t kRoomRecord = 0x4A00;
  put16(rom, gb::kTilesetPointers + 2u * kGbTownTileset, kTilesetRecord);
  std::array<std::uint8_t, 130> tileset{};
  for (int m = 0; m < 32; ++m) {
    for (int q = 0; q < 4; ++q) {
      tileset[static_cast<std::size_t>(2 + 4 * m + q)] =
          static_cast<std::uint8_t>(4 * (m < kGbGroundMetatiles ? m : 0) + q);
    }
  }
  put(rom, gb::offset(2, kTilesetRecord), tileset);
  put16(rom, gb::kRoomPointers + 2u * kGbTownRoom, kRoomRecord);
  const std::uint8_t room[3] = {0, 0, kGbTownTileset};
  put(rom, gb::offset(2, kRoomRecord), room);
}

// A person: hair, face, body and feet; the set shades the clothes, the pose turns the eyes.
int person(int set, int pose, int x, int y) {
  const int dx = x - 8;
  if (y >= 1 && y <= 3 && dx >= -3 && dx <= 2) return 3;
  if (y >= 4 && y <= 6 && dx >= -3 && dx <= 2) {
    const int eye = pose == 2 ? -3 : pose == 3 ? 2 : -2;
    return (pose != 1 && y == 5 && (dx == eye || dx == eye + 3)) ? 3 : 1;
  }
  if (y >= 7 && y <= 13 && dx >= -4 && dx <= 3) return (dx == -4 || dx == 3) ? 3 : 1 + set % 2;
  if (y == 14 && (dx == -3 || dx == 2)) return 3;
  return 0;  // transparent
}

void write_sprites(std::span<std::uint8_t> rom) {
  for (int set = 0; set < 21; ++set) {
    for (int pose = 0; pose < 4; ++pose) {
      put_picture(rom, gb::kSpriteTiles + 256u * static_cast<std::uint32_t>(set) + 64u * static_cast<std::uint32_t>(pose),
                  [=](int x, int y) { return person(set, pose, x, y); });
    }
  }
  // Character types share the sixteen sets that the types can name.
  for (int t = 0; t < gb::kTypes; ++t) {
    put8(rom, gb::kCharacterTypes + static_cast<std::uint32_t>(t), static_cast<std::uint8_t>((t % 16) << 4));
  }
}

// Objects (chests, markers, vehicles): a framed box whose lid mark differs by picture; the
// corpse a flat grave mound; the hand a pointing hand.
void write_objects(std::span<std::uint8_t> rom) {
  for (std::uint32_t at = 0x327500, n = 0; at < gb::kHandTiles; at += 64, ++n) {
    put_picture(rom, at, [n](int x, int y) {
      if (x < 2 || x > 13 || y < 4 || y > 13) return 0;
      if (x == 2 || x == 13 || y == 4 || y == 13) return 3;
      return (y == 7 || x == static_cast<int>(4 + n % 8)) ? 2 : 1;
    });
  }
  // The attribute table of the poses that compose their quarters: pose p takes tiles
  // 4 (p mod 4) to 4 (p mod 4) + 3, unmirrored.
  for (std::uint32_t p = 0; p < 8; ++p) {
    for (std::uint32_t q = 0; q < 4; ++q) put8(rom, gb::kObjectAttributes + 4 * p + q, static_cast<std::uint8_t>(4 * (p % 4) + q));
  }
  put_picture(rom, gb::kCorpseTiles, [](int x, int y) {
    const int dx = x - 8, dy = y - 12;
    if (dx * dx + 4 * dy * dy < 40) return dy < -1 ? 2 : 3;
    return (x == 8 && y >= 2 && y <= 8) || (y == 4 && x >= 6 && x <= 10) ? 3 : 0;
  });
  put_picture(rom, gb::kHandTiles, [](int x, int y) {
    const char c = kHandPicture[static_cast<std::size_t>(y)][x];
    return c == '#' ? 3 : c == 'o' ? 1 : 0;
  });
}

// --- Font ---

void put_glyph(std::span<std::uint8_t> rom, int n, const std::array<std::uint8_t, 8>& rows) {
  put(rom, gb::kGlyphs + 8u * static_cast<std::uint32_t>(n), rows);
}

// The pixel font's letter in the Game Boy's 1-bit form, one column in.
std::array<std::uint8_t, 8> font_glyph(char32_t c) {
  const game::Glyph& glyph = game::font_glyph(c);
  std::array<std::uint8_t, 8> rows{};
  for (std::size_t r = 0; r < 7; ++r) rows[r] = static_cast<std::uint8_t>(glyph.rows[r] >> 1);
  return rows;
}

// A kana's Game Boy glyph: the pixel font's, shrunk to the letters' 7 x 7 body, one column in.
std::array<std::uint8_t, 8> kana_glyph(char32_t c) {
  const tamrok_tools::Bitmap body = pixel_glyph_body(c);
  std::array<std::uint8_t, 8> rows{};
  for (std::size_t y = 0; y < kGlyphBody; ++y) {
    for (std::size_t x = 0; x < kGlyphBody; ++x) {
      if (body[y][x] != 0) rows[y] = static_cast<std::uint8_t>(rows[y] | 0x40 >> x);
    }
  }
  return rows;
}

void write_font(std::span<std::uint8_t> rom) {
  for (int d = 0; d < 10; ++d) put_glyph(rom, 0x80 + d, font_glyph(U'0' + static_cast<char32_t>(d)));
  // Each kana where the edition's font keeps it, the small ones too; the katakana first, as ヘ
  // and ヲ share their hiragana's glyphs, which win.
  for (const auto& [first, last] : {std::pair{U'\u30A1', U'\u30FA'}, std::pair{U'\u3041', U'\u3096'}}) {
    for (char32_t c = first; c <= last; ++c) {
      if (const int code = game::gb::gb_code(c); code >= 0) put_glyph(rom, code, kana_glyph(c));
    }
  }
  put_glyph(rom, 0xE8, {0x3C, 0x20, 0x20, 0x20, 0x20, 0x00, 0x00, 0x00});  // 「
  put_glyph(rom, 0xF2, {0x00, 0x00, 0x00, 0x7E, 0x00, 0x00, 0x00, 0x00});  // ー
  put_glyph(rom, 0xF3, font_glyph(U'!'));
  put_glyph(rom, 0xF4, font_glyph(U'?'));
  // The window's frame tiles as 2-bit tiles 0x177-0x17F: top-left, top, top-right, left,
  // right, bottom-left, bottom, bottom-right, and the plain inside.
  constexpr int kPlaces[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {1, 1}};
  for (int i = 0; i < 9; ++i) {
    const int column = kPlaces[i][0], row = kPlaces[i][1];
    put(rom, gb::kTiles3 + 16u * static_cast<std::uint32_t>(0x177 + i), gb_tile([=](int x, int y) {
          const bool edge = (column == 0 && x == 1) || (column == 2 && x == 6) || (row == 0 && y == 1) ||
                            (row == 2 && y == 6);
          const bool outside = (column == 0 && x == 0) || (column == 2 && x == 7) || (row == 0 && y == 0) ||
                               (row == 2 && y == 7);
          return outside ? 0 : edge ? 3 : 0;
        }));
  }
}

// --- Monsters ---

// The battle's two enemies in the smallest size class (4 x 4 tiles), drawn as the Game Boy
// edition draws its monsters: a black outline round shapes in light and dark grey, with white
// eyes or a white face enclosed so that they stay white. Picture 0 is the sprout (a round bud
// with two leaves on a stem), picture 1 the wisp (a flame with a pale core round its face).
int outlined(bool (*inside)(int, int), int (*fill)(int, int), int x, int y) {
  if (!inside(x, y)) return 0;
  if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) return 3;
  return fill(x, y);
}

bool sprout_bud(int x, int y) {
  const int dx = x - 16, dy = y - 20;
  return dx * dx + dy * dy < 100;
}
bool sprout_leaf(int x, int y) {
  const int dy = y - 5;
  const int left = x - 10, right = x - 22;
  return (left * left + 4 * dy * dy < 26) || (right * right + 4 * dy * dy < 26);
}
bool sprout_inside(int x, int y) {
  return sprout_bud(x, y) || sprout_leaf(x, y) || (x >= 15 && x <= 16 && y >= 4 && y <= 11);
}
int sprout_fill(int x, int y) {
  if ((x == 12 || x == 20) && y >= 15 && y <= 17) return 0;  // the eyes
  if (!sprout_bud(x, y)) return sprout_leaf(x, y) ? 1 : 2;  // the leaves light, the stem dark
  return (x + y) % 4 == 0 ? 2 : 1;                         // the bud's stripes
}

bool wisp_inside(int x, int y) {
  const int dx = x - 16, dy = y - 20;
  if (dx * dx + dy * dy < 81) return true;
  return y >= 2 && y < 20 && 2 * std::abs(dx) <= y - 2;  // the flame's tip
}
int wisp_fill(int x, int y) {
  const int dx = x - 16, dy = y - 18;
  if (dx * dx + dy * dy < 26) return (y == 18 && (x == 14 || x == 18)) ? 3 : 0;  // the face, its eyes
  if (dx * dx + dy * dy < 45) return 1;                                            // the core
  return 2;
}

void write_monsters(std::span<std::uint8_t> rom) {
  constexpr std::uint16_t kStart = 0x7E00;  // bank 4, the class's two pictures up to 0x8000
  const std::uint8_t classes[10] = {4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
  put(rom, gb::kSizeClasses, classes);
  put16(rom, gb::kSizeClassStarts, kStart);
  for (std::uint32_t k = 1; k < 5; ++k) put16(rom, gb::kSizeClassStarts + 2 * k, 0x8000);  // empty
  for (int picture = 0; picture < 2; ++picture) {
    const auto pixel = [picture](int x, int y) {
      return picture == 0 ? outlined(sprout_inside, sprout_fill, x, y) : outlined(wisp_inside, wisp_fill, x, y);
    };
    for (int t = 0; t < 16; ++t) {
      put(rom, gb::kMonsterTiles + kStart + 256u * static_cast<std::uint32_t>(picture) + 16u * static_cast<std::uint32_t>(t),
          gb_tile(pixel, 8 * (t % 4), 8 * (t / 4)));
    }
  }
  for (int t = 0; t < gb::kTypes; ++t) put8(rom, gb::kMonsterPictures + static_cast<std::uint32_t>(t), static_cast<std::uint8_t>(t % 2));
}

// The battle actions' records as the Game Boy edition's effect capture reads them: none names an
// effect (flags without bit 7, effect 0); the battle names its own afterwards, with the player
// that draws them. Left as the image's 0xFF, every action would ask for effect 255 and the
// capture would run code that never returns, so the Game Boy archive would never be written.
void write_effect_actions(std::span<std::uint8_t> rom) {
  const std::array<std::uint8_t, 8> no_effect{};
  for (std::uint32_t action = 0; action < 256; ++action) put(rom, gb::kActions + 8 * action, no_effect);
}

// The program at the reset entry (0xFC00:0000, where the game's reset routine is), which only a
// run without the program's routines executes: the Game Boy art extraction photographs the title
// from such a run, 2,050 frames after power-on. It shows the title picture as the game's title
// does (its three palettes, its tiles at tile 0, its 28 x 18 map on screen 1 at 0x1000) and
// then waits for ever; with the routines installed the reset routine runs in its place.
void write_title_photo_program(std::span<std::uint8_t> rom) {
  constexpr std::uint32_t kResetEntry = 0x3FC000;
  const std::array<std::uint8_t, 75> program = {
      0xFA,                    // cli
      0xB0, 0xE0, 0xE6, 0x60,  // colour, 4-bit packed tiles
      0xB0, 0x2F, 0xE6, 0xC2,  // the title's bank at 0x2000:0000
      0x31, 0xC0, 0x8E, 0xC0,  // ES = 0
      0xB8, 0x00, 0x20, 0x8E, 0xD8,  // DS = 0x2000
      0xFC,                          // cld
      0xBE, 0x30, 0x60, 0xBF, 0x00, 0xFE, 0xB9, 0x30, 0x00, 0xF3, 0xA5,  // 3 palettes
      0xBE, 0x90, 0x60, 0xBF, 0x00, 0x40, 0xB9, 0x30, 0x08, 0xF3, 0xA5,  // 131 tiles
      0xBE, 0xF0, 0x70, 0xBF, 0x00, 0x10, 0xBA, 0x12, 0x00,              // 18 rows of the map
      0xB9, 0x1C, 0x00, 0xF3, 0xA5, 0x83, 0xC7, 0x08, 0x4A, 0x75, 0xF5,  // 28 words, next row
      0x30, 0xC0, 0xE6, 0x10, 0xE6, 0x11,  // screen 1 unscrolled
      0xB0, 0x02, 0xE6, 0x07,              // screen 1's map at 0x1000
      0xB0, 0x01, 0xE6, 0x00};             // screen 1 shown
  put(rom, kResetEntry, program);
  const std::array<std::uint8_t, 6> wait = {0xB0, 0x01, 0xE6, 0x14, 0xEB, 0xFE};  // LCD on; wait
  put(rom, kResetEntry + program.size(), wait);
}

}  // namespace

std::map<std::string, std::string> gb_field_map(int map, int (*ground_at)(int x, int y)) {
  const std::string stem = std::to_string(1000 + map).substr(1);  // three digits
  std::string strip = "set,metatile,flip\n";
  // The handheld's metatile of each ground is its number, as is its strip entry: the whole
  // tileset is swapped, and the cells below only name what each cell shows (signs as walls).
  std::string lookup = "wsc,gb\n";
  for (int m = 0; m < kGbGroundMetatiles; ++m) {
    strip += std::to_string(kGbTownTileset) + "," + std::to_string(m) + ",0\n";
    lookup += std::to_string(m) + "," + std::to_string(m) + "\n";
  }
  std::string cells;
  for (int row = 0; row < 80; ++row) {
    for (int column = 0; column < 80; ++column) {
      const int g = ground_at(column - 8, row - 8);
      cells += std::to_string(g < kGbGroundMetatiles ? g : kWallGround);  // signs: plain wall
      cells += column == 79 ? "\n" : ",";
    }
  }
  return {{stem + "_strip.csv", strip},
          {stem + "_lookup.csv", lookup},
          {stem + "_cells.csv", cells}};
}

std::map<std::string, std::string> gb_town_field_map() {
  std::map<std::string, std::string> maps = gb_field_map(kTownMap, town_ground_at);
  for (const std::uint8_t map : kIntroFieldMaps) maps.merge(gb_field_map(map, town_ground_at));
  return maps;
}

void write_gb_art(std::span<std::uint8_t> rom) {
  write_title_photo_program(rom);
  write_effect_actions(rom);
  write_field(rom);
  write_sprites(rom);
  write_objects(rom);
  write_font(rom);
  write_monsters(rom);
}

}  // namespace tamrok::cartgen
