// The readers of character sprites and monster pictures, and their drawing through the toolkit.

#include <algorithm>
#include <span>

#include "game/data/reads/table_reads.h"
#include "game/gb/gfx_swap.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

namespace {

// Character types: sprite number and colour set per type (the monster graphics table), then
// each sprite's segment, tile offset and colour offset.
constexpr std::uint16_t kTypeSprites = 0x76E8;
constexpr std::uint16_t kSpriteSegments = 0x3F70;
// The tile and colour offsets are the two words of one four-byte record per sprite, so these bases
// lie 2 apart and are both indexed by 4 × s.
constexpr std::uint16_t kSpriteTiles = 0x40B0;
constexpr std::uint16_t kSpriteColours = 0x40B2;
constexpr std::uint16_t kSpriteWordSegment = 0x4000;
constexpr std::uint16_t kSpriteWords = 0xB2F9;
constexpr int kSpritePalette = 8;
// Monster pictures: picture number and colour set per monster (the monster descriptors), then
// the picture's bases and size in bank segment 0xE000.
constexpr std::uint16_t kMonsterPictures = 0x7878;
constexpr std::uint16_t kPictureSegment = 0xE000;
constexpr std::uint16_t kPictureSizes = 0x120;
constexpr int kTileBytes = 32;

// Offsets are cut to 16 bits, so a sum past the end wraps inside the segment: 0xFFFE + 4 becomes
// 0x0002.
std::uint16_t at(std::uint32_t offset) {
  return static_cast<std::uint16_t>(offset);
}

// Only the flip bits of `word` are read here. The caller extracts the tile number, since sprites
// keep it in two bits and monster pictures in nine.
void draw_cell(Chrome& chrome, std::span<const std::uint8_t> tiles, int tile,
               const std::array<std::uint16_t, 16>& colours, int palette, int x, int y,
               std::uint16_t word) {
  const auto first = static_cast<std::size_t>(tile) * kTileBytes;
  // A Game Boy picture may bring fewer tiles than cells: those cells stay empty.
  if (first + kTileBytes > tiles.size()) return;
  chrome.tile(tiles.subspan(first).first<kTileBytes>(), colours, palette, x, y,
              (word & 0x4000) != 0, (word & 0x8000) != 0);
}

}  // namespace

// The type gives a sprite number s and a colour set c, then s gives a segment with the tile and
// colour offsets in it. Type 5 reads its pair at 0x76F2 and 0x76F3.
TypeSprite type_sprite(Machine& m, std::uint8_t type) {
  TypeSprite sprite;
  const std::uint8_t s = table_at(m, Table::monster_graphics, kRecordSegment, at(kTypeSprites + 2 * type));
  const std::uint8_t c = table_at(m, Table::monster_graphics, kRecordSegment, at(kTypeSprites + 1 + 2 * type));
  const std::uint16_t segment = m.rd16(kRecordSegment, at(kSpriteSegments + 4 * s));
  const std::uint16_t tiles = m.rd16(kRecordSegment, at(kSpriteTiles + 4 * s));
  const std::uint16_t colours = m.rd16(kRecordSegment, at(kSpriteColours + 4 * s));
  for (std::size_t i = 0; i < sprite.tiles.size(); ++i) sprite.tiles[i] = m.rd8(segment, at(tiles + i));
  for (std::size_t i = 0; i < sprite.colours.size(); ++i) {
    // A set is 16 colours of 2 bytes, so set c starts 32 × c past the base. The mask keeps the
    // three 4-bit channels.
    sprite.colours[i] = m.rd16(segment, at(colours + 32 * c + 2 * i)) & 0xFFF;
  }
  for (std::size_t i = 0; i < sprite.words.size(); ++i) {
    // The placing words depend on neither the type nor the sprite number.
    sprite.words[i] = m.rd16(kSpriteWordSegment, at(kSpriteWords + 2 * i));
  }
  return sprite;
}

void draw_type_sprite(Chrome& chrome, const TypeSprite& sprite, int x, int y, bool, int fade) {
  std::array<std::uint16_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    std::uint16_t faded = 0;
    for (const int shift : {8, 4, 0}) {
      // The fade is taken from each 4-bit channel and stops at 0: 0xFA3 with fade 4 becomes 0xB60.
      // The upper limit keeps a negative fade from spilling into the next channel.
      const int channel = std::max((sprite.colours[i] >> shift & 15) - fade, 0);
      faded = static_cast<std::uint16_t>(faded | std::min(channel, 15) << shift);
    }
    colours[i] = faded;
  }
  const int place[4][2] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
  for (std::size_t q = 0; q < 4; ++q) {
    const std::uint16_t word = sprite.words[q];
    // Two bits reach tiles 0-3, exactly the 128 bytes a sprite holds, so the size check in
    // draw_cell drops no quarter.
    draw_cell(chrome, sprite.tiles, word & 3, colours, kSpritePalette, x + place[q][0], y + place[q][1], word);
  }
}

MonsterPicture monster_picture(Machine& m, std::uint8_t id, bool gb) {
  MonsterPicture picture;
  if (gb) {
    int w = 0;
    int h = 0;
    // A fresh picture is returned on failure, so nothing already put in the tiles is left over.
    if (!GfxSwap::monster_picture_tiles(id, picture.tiles, w, h)) return MonsterPicture{};
    picture.width = 8 * w;
    picture.height = 8 * h;
    for (int i = 0; i < w * h; ++i) picture.cells.push_back(static_cast<std::uint16_t>(i));
    picture.colours = {0x000, 0xFFF, 0xAAA, 0x555};
    picture.palette = 15;
    return picture;
  }
  const std::uint8_t p = table_at(m, Table::monster_descriptors, kRecordSegment, at(kMonsterPictures + 2 * id));
  const std::uint8_t c = table_at(m, Table::monster_descriptors, kRecordSegment, at(kMonsterPictures + 1 + 2 * id));
  const std::uint16_t tile_base = m.rd16(kPictureSegment, at(6 * p));
  const std::uint16_t colour_base = m.rd16(kPictureSegment, at(6 * p + 2));
  const std::uint16_t cell_base = m.rd16(kPictureSegment, at(6 * p + 4));
  picture.width = 8 * m.rd8(kPictureSegment, at(2 * p + kPictureSizes));
  picture.height = 8 * m.rd8(kPictureSegment, at(2 * p + kPictureSizes + 1));
  for (std::size_t i = 0; i < picture.colours.size(); ++i) {
    picture.colours[i] = m.rd16(kPictureSegment, at(colour_base + 32 * c + 2 * i));
  }
  const int cells = picture.width * picture.height / 64;
  picture.tiles.reserve(static_cast<std::size_t>(cells) * kTileBytes);
  for (int i = 0; i < cells; ++i) {
    const std::uint16_t map = m.rd16(kPictureSegment, at(cell_base + 2 * i));
    // Every cell gets its own copy of its tile, so the cell number replaces the game's tile number
    // and only the flips are kept. A tile used twice is stored twice.
    picture.cells.push_back(static_cast<std::uint16_t>(i | (map & 0xC000)));
    // Word 0x4105 means tile 261, 0x20A0 bytes past the base, flipped left-right.
    const int tile = (map & 0xFF) + ((map & 0x100) != 0 ? 256 : 0);
    // The game addresses at most 16 KiB of tiles from the base.
    const std::uint16_t from = at(tile_base + ((kTileBytes * tile) & 0x3FFF));
    for (int b = 0; b < kTileBytes; ++b) picture.tiles.push_back(m.rd8(kPictureSegment, at(from + b)));
  }
  picture.palette = 11;
  return picture;
}

void draw_monster_picture(Chrome& chrome, const MonsterPicture& picture, int x, int y) {
  const int columns = picture.width / 8;
  for (std::size_t i = 0; i < picture.cells.size(); ++i) {
    const std::uint16_t cell = picture.cells[i];
    const int n = static_cast<int>(i);
    // Zero columns would divide by zero, so such cells go in a single row. With 7 columns, cell 9
    // lands in column 2 of row 1.
    const int px = columns == 0 ? x + 8 * n : x + 8 * (n % columns);
    const int py = columns == 0 ? y : y + 8 * (n / columns);
    draw_cell(chrome, picture.tiles, cell & 0x1FF, picture.colours, picture.palette, px, py, cell);
  }
}

}  // namespace tamrok::game
