// Tile data in the four layouts of port 0x60 (bits 7 colour, 6 four bits a pixel, 5 packed):
//   monochrome, or colour without bits 6 and 5: 2 bits planar, 16 bytes a tile at 0x2000
//     (row bytes 0 and 1 give bits 0 and 1, leftmost pixel in the top bit); monochrome sees
//     only tiles 0-511;
//   colour, bit 5:      2 bits packed, 16 bytes a tile at 0x2000, leftmost pixel in bits 6-7;
//   colour, bit 6:      4 bits planar, 32 bytes a tile at 0x4000, row bytes 0-3 give bits 0-3;
//   colour, bits 6, 5:  4 bits packed, 32 bytes a tile at 0x4000, leftmost pixel in the high
//                       nibble. Only here the glyph overrides replace font tiles.

#include <array>
#include <cstring>
#include <utility>

#include "emu/display/display.h"
#include "emu/display/display_pass.h"

namespace tamrok::emu {

constexpr std::array<std::uint64_t, 256> kSpreadBits = [] {
  std::array<std::uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 8; ++k) t[b] |= std::uint64_t((b >> (7 - k)) & 1) << (8 * k);
  }
  return t;
}();

constexpr std::array<std::uint32_t, 256> kSpreadPairs = [] {
  std::array<std::uint32_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 4; ++k) t[b] |= std::uint32_t((b >> (6 - 2 * k)) & 3) << (8 * k);
  }
  return t;
}();

constexpr std::array<std::uint16_t, 256> kSpreadNibbles = [] {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<std::uint16_t>((b >> 4) | (b & 15) << 8);
  return t;
}();

const std::uint8_t* Display::packed_tile_data(int tile) const {
  const std::uint8_t* data = palette_ram + 0x4000 + tile * 32;
  const int list = glyph_index_[static_cast<std::size_t>(tile)];
  if (list < 0) return data;
  for (const GlyphOverride& glyph : *glyph_lists_[static_cast<std::size_t>(list)]) {
    if (std::memcmp(glyph.expected.data(), data, glyph.expected.size()) == 0) {
      return glyph.replacement.data();
    }
  }
  return data;
}

int Display::tile_pixel(int tile, int x, int y, bool hflip, bool vflip) const {
  tile &= 0x3FF;
  x &= 7;
  y &= 7;
  if (hflip) x = 7 - x;
  if (vflip) y = 7 - y;
  const std::uint8_t mode = machine_.ports[0x60];
  const std::uint8_t* packed = mode >= kModePackedFourBit ? packed_tile_data(tile) : nullptr;
  return row_pixel(decode_row(palette_ram, mode, tile, y, packed), x);
}

void Display::set_glyph_overrides(GlyphOverrides overrides) {
  glyph_overrides_ = std::move(overrides);
  glyph_index_.fill(-1);
  glyph_lists_.clear();
  for (const auto& [tile, list] : glyph_overrides_) {
    if (tile < 0 || tile > 1023) continue;
    glyph_index_[static_cast<std::size_t>(tile)] = static_cast<std::int16_t>(glyph_lists_.size());
    glyph_lists_.push_back(&list);
  }
}

}  // namespace tamrok::emu
