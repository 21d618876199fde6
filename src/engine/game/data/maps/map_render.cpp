// A picture of a field map for modders: the inner 64 x 64 cells (the outer ring of 8 is the
// border the game shows past the map's edge), drawn from the map's tileset as the game would.

#include "core/png.h"
#include "game/data/data_tables.h"
#include "game/data/maps/map_data.h"
#include "game/data/table_layout.h"

namespace tamrok::game {
namespace {

// Draws one map as an indexed PNG of 1024 x 1024 pixels. The map's header row gives the tileset
// number, which selects both the tile bank and the tileset record; that record locates the tiles,
// palettes and attributes. Each cell then becomes four 8 x 8 tiles, whose pixels are indices into
// one shared table of 64 colours.
constexpr std::uint32_t kPaletteBank = 0x0F;
constexpr std::uint32_t kInner = 64;
constexpr std::uint32_t kBorder = 8;
constexpr std::uint32_t kSide = kInner * 16;

// The tile shown in quadrant q (0 top left to 3 bottom right) of a metatile with flip flags f.
constexpr std::uint8_t kQuadrant[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};

// Offsets within a bank: `tiles` in the bank derived from the tileset number, the other two in
// kPaletteBank.
struct Tileset {
  std::uint32_t tiles = 0;
  std::uint32_t palettes = 0;
  std::uint32_t attributes = 0;
};

Tileset tileset_of(std::uint32_t t, const emu::Wsc& wsc, const DataTables* tables) {
  const TableLayout& layout = table_layout(Table::tilesets);
  std::vector<std::uint8_t> record;
  if (tables != nullptr) {
    const auto& rows = tables->records[static_cast<std::size_t>(Table::tilesets)];
    // An edited record is used only at its exact size; a missing row or another size falls back to
    // the ROM's bytes.
    if (t < rows.size() && rows[t].size() == layout.record_size) record = rows[t];
  }
  if (record.empty()) {
    for (std::uint32_t i = 0; i < layout.record_size; ++i) {
      record.push_back(rom_byte(wsc, layout.rom_address + layout.record_size * t + i));
    }
  }
  const auto word = [&](std::uint32_t at) -> std::uint32_t {
    return record[at] | record[at + 1] << 8;
  };
  return {word(2), word(4), word(6)};
}

}  // namespace

std::vector<std::uint8_t> render_map_png(std::uint32_t m, const MapData& map, const emu::Wsc& wsc,
                                         const DataTables* tables) {
  const std::uint32_t t = header_row(m, wsc, tables)[0];
  const Tileset set = tileset_of(t, wsc, tables);
  // Four consecutive tilesets share a bank: 8 to 11 all give bank 2.
  const std::uint32_t tile_bank = (t / 4) & 0x3F;

  std::vector<std::uint32_t> palette(64);
  for (std::uint32_t i = 0; i < 64; ++i) {
    const std::uint32_t at = set.palettes + 2 * i;
    const std::uint32_t word =
        bank_byte(wsc, kPaletteBank, at) | bank_byte(wsc, kPaletteBank, at + 1) << 8;
    const std::uint32_t r = (word >> 8) & 0xF, g = (word >> 4) & 0xF, b = word & 0xF;
    // Multiplying by 17 stretches 0-15 to exactly 0-255, so word 0x0F80 becomes 0xFF8800.
    palette[i] = (17 * r) << 16 | (17 * g) << 8 | 17 * b;
  }

  IndexedImage image;
  image.width = image.height = kSide;
  image.pixels.assign(std::size_t{kSide} * kSide, 0);
  for (std::uint32_t i = 0; i < kInner; ++i) {
    for (std::uint32_t j = 0; j < kInner; ++j) {
      const std::uint8_t p = map.cells[kMapCells * (i + kBorder) + j + kBorder];
      const std::uint32_t g = map.tile[p];
      const std::uint32_t flags = map.mirror[p] & 3;
      for (std::uint32_t q = 0; q < 4; ++q) {
        // A flip both swaps the quadrants here and mirrors the pixels inside each tile below; with
        // flags 1, the top left shows tile 1 reversed.
        const std::uint32_t n = 4 * g + kQuadrant[flags][q];
        // The attribute belongs to the tile, so the quadrants of one cell can use different
        // palettes.
        const std::uint32_t colours = (bank_byte(wsc, kPaletteBank, set.attributes + n) & 3) * 16;
        const std::uint32_t left = 16 * j + 8 * (q & 1);
        const std::uint32_t top = 16 * i + 8 * (q >> 1);
        for (std::uint32_t y = 0; y < 8; ++y) {
          const std::uint32_t row = flags & 2 ? 7 - y : y;
          for (std::uint32_t x = 0; x < 8; ++x) {
            const std::uint32_t column = flags & 1 ? 7 - x : x;
            const std::uint8_t byte =
                bank_byte(wsc, tile_bank, set.tiles + 32 * n + 4 * row + column / 2);
            // The high nibble is the left pixel. Mirrored, x = 0 reads column 7, the low nibble of
            // the row's fourth byte.
            const std::uint32_t value = column % 2 == 0 ? byte >> 4 : byte & 0xF;
            image.pixels[std::size_t{top + y} * kSide + left + x] =
                static_cast<std::uint8_t>(colours + value);
          }
        }
      }
    }
  }
  return encode_indexed_png(image, palette);
}

}  // namespace tamrok::game
