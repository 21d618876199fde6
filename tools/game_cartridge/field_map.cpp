/*
 * Turns a FieldMap description into the bytes of one map. The per-map record and effect words go
 * in first, then the two grids, sampled cell by cell through the description's callbacks, are
 * packed and placed in the map's data bank with the metatile tables. Flag tables indexed by
 * attribute class follow. A map that borrows its tileset stops there; otherwise the tileset's
 * record, tiles and palettes are written too.
 */
#include "field_map.h"

#include <stdexcept>
#include <vector>

#include "game/data/lz.h"
#include "game/data/maps/map_data.h"
#include "image.h"
#include "tile_art.h"

namespace tamrok::cartgen {
namespace {

constexpr std::uint32_t kMapRecords = 0x35A830;      // 18 bytes a map
constexpr std::uint32_t kTilesetRecords = 0x35B718;  // 8 bytes a tileset
constexpr std::uint32_t kFrameEffects = 0x35A302;    // a word a map: 0 = none
constexpr std::uint32_t kDisplayEffects = 0x3593D5;  // a word a map: 0 = none
constexpr std::uint32_t kPaletteBank = 0x0F0000;     // port 0xCF
constexpr std::uint32_t kFlagBank = 0x260000;        // port 0xE6

// Offsets inside the data bank. The size check takes each grid's room from the distance to the
// next offset, 0x4000 bytes for either grid, so their order matters.
constexpr std::uint16_t kCells = 0x0000;
constexpr std::uint16_t kAttributes = 0x4000;
constexpr std::uint16_t kMetatileTiles = 0x8000;
constexpr std::uint16_t kMetatileFlips = 0x8100;
constexpr std::uint16_t kTileGraphics = 0x0000;

}  // namespace

void put_colours(std::span<std::uint8_t> rom, std::uint32_t at, const std::array<std::uint16_t, 16>& colours) {
  for (std::size_t i = 0; i < colours.size(); ++i) put16(rom, at + 2 * static_cast<std::uint32_t>(i), colours[i]);
}

// The cell, attribute and flag_word callbacks must be set for every map, pixel only when the
// tileset is its own; calling an empty std::function throws.
void write_field_map(std::span<std::uint8_t> rom, const FieldMap& f) {
  // Offsets are stored low byte first: 0x8100 becomes 00 81.
  const std::uint8_t header[18] = {f.tileset, f.data_bank,
                                   static_cast<std::uint8_t>(kCells), kCells >> 8,
                                   static_cast<std::uint8_t>(kMetatileTiles), kMetatileTiles >> 8,
                                   static_cast<std::uint8_t>(kMetatileFlips), kMetatileFlips >> 8,
                                   static_cast<std::uint8_t>(kAttributes), kAttributes >> 8,
                                   f.encounters[0], f.encounters[1], f.encounters[2],
                                   f.encounters[3], f.encounters[4], f.encounters[5],
                                   f.song,
                                   1};  // dashing allowed
  put(rom, kMapRecords + 18u * f.map, header);
  put16(rom, kFrameEffects + 2u * f.map, 0);
  put16(rom, kDisplayEffects + 2u * f.map, 0);

  // The grids: cell (x, y) at (x + 8) + (y + 8) x 80; attribute (x, y) at x + y x 64.
  std::vector<std::uint8_t> cells(game::kMapCells * game::kMapCells);
  // The grid has a margin of eight cells on each side, so the callback must also answer for
  // coordinates off the map: index 0 is cell (-8, -8).
  for (int row = 0; row < static_cast<int>(game::kMapCells); ++row) {
    for (int column = 0; column < static_cast<int>(game::kMapCells); ++column) {
      cells[static_cast<std::size_t>(row * 80 + column)] = f.cell(column - 8, row - 8);
    }
  }
  std::vector<std::uint8_t> attributes(game::kMapAttributes * game::kMapAttributes);
  for (int y = 0; y < static_cast<int>(game::kMapAttributes); ++y) {
    for (int x = 0; x < static_cast<int>(game::kMapAttributes); ++x) {
      attributes[static_cast<std::size_t>(y * 64 + x)] = f.attribute(x, y);
    }
  }
  const std::uint32_t bank = static_cast<std::uint32_t>(f.data_bank) << 16;
  const std::vector<std::uint8_t> packed_cells = game::lz_pack(cells);
  const std::vector<std::uint8_t> packed_attributes = game::lz_pack(attributes);
  // Checked before either grid is placed, as an oversized one would run into the data after it.
  if (packed_cells.size() > kAttributes - kCells || packed_attributes.size() > kMetatileTiles - kAttributes ||
      !f.space.holds(bank, kMetatileFlips + 64)) {
    throw std::length_error(f.name + "'s packed grids outgrow their room");
  }
  put(rom, bank + kCells, packed_cells);
  put(rom, bank + kAttributes, packed_attributes);
  // Metatile m draws tiles 4m to 4m + 3, unflipped.
  for (std::uint32_t m = 0; m < 256; ++m) {
    // With three metatiles and filler 2, entries 0 to 2 name themselves and 3 to 255 hold 2.
    put8(rom, bank + kMetatileTiles + m, m < static_cast<std::uint32_t>(f.metatiles) ? static_cast<std::uint8_t>(m) : f.filler);
  }
  for (std::uint32_t k = 0; k < 64; ++k) put8(rom, bank + kMetatileFlips + k, 0);

  // Flag words and flag bytes by attribute class.
  const std::uint32_t flag_words = kFlagBank + (f.map - 1u) * 64;
  // Map numbers start at 1 here: map 30 has its words at 0x260740 and its bytes at 0x263860.
  const std::uint32_t flag_bytes = kFlagBank + 0x34C0 + (f.map - 1u) * 32;
  for (std::uint32_t a = 0; a < 32; ++a) {
    // All 32 classes are asked for, so the callback needs an answer for classes the map never
    // uses.
    put16(rom, flag_words + 2 * a, f.flag_word(static_cast<int>(a)));
    put8(rom, flag_bytes + a, 0);
  }

  // Tileset: its tiles in bank tileset >> 2, its palettes and tile palette table in 0x0F.
  if (f.shared_tileset) return;
  const std::uint32_t tileset = kTilesetRecords + 8u * f.tileset;
  put16(rom, tileset, static_cast<std::uint16_t>(4 * f.metatiles));
  put16(rom, tileset + 2, kTileGraphics);
  put16(rom, tileset + 4, f.palettes);
  put16(rom, tileset + 6, f.tile_palettes);
  // Tilesets 4 to 7 all give bank 1, so only one of such a group can write its own tiles.
  const std::uint32_t tile_bank = static_cast<std::uint32_t>(f.tileset >> 2) << 16;
  for (int m = 0; m < f.metatiles; ++m) {
    for (int j = 0; j < 4; ++j) {
      const auto tile = pack_quarter([&f, m](int x, int y) { return f.pixel(m, x, y); }, j);
      // Quarter 1 of metatile 2 is tile 9, at byte 0x120.
      put(rom, tile_bank + kTileGraphics + 32u * static_cast<std::uint32_t>(4 * m + j), tile);
    }
  }
  // Four identical copies, 128 bytes in all; the zeroed table below picks the first for every
  // tile.
  for (std::uint32_t p = 0; p < 4; ++p) put_colours(rom, kPaletteBank + f.palettes + 32 * p, f.colours);
  for (std::uint32_t t = 0; t < 512; ++t) put8(rom, kPaletteBank + f.tile_palettes + t, 0);
}

}  // namespace tamrok::cartgen
