#pragma once

// Drawing for the sample cartridge: pictures as palette indices, lettering with the host font,
// and their cutting into the handheld's packed 4-bit tiles and screen-map words.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tamrok::cartgen {

// A picture of palette indices 0-15, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  Bitmap(int w, int h, std::uint8_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  void set(int x, int y, std::uint8_t index) {
    if (x >= 0 && y >= 0 && x < width && y < height) {
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = index;
    }
  }
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  void fill(int x, int y, int w, int h, std::uint8_t index);
};

// Letters of the host font's 5x7 face, each pixel drawn `scale` times; returns the pen's end.
int draw_text(Bitmap& picture, int x, int y, std::string_view text, std::uint8_t index, int scale = 1);
int text_width(std::string_view text, int scale = 1);

using Tile = std::array<std::uint8_t, 32>;

// The tile at cell (column, row) of `picture` in the packed 4-bit format: four bytes a row, the
// left pixel in the high nibble.
Tile tile_at(const Bitmap& picture, int column, int row);

// Distinct tiles and the map that places them: a picture cut into 8 x 8 cells, equal cells
// sharing one tile. `attributes` is added to every map word (palette in bits 9-12, bank bit 13).
struct TiledPicture {
  std::vector<Tile> tiles;
  std::vector<std::uint16_t> map;  // row-major, one word a cell
};
// Fails (throws) when the picture needs more than `max_tiles` tiles; `first_tile` is the number
// of the first tile in the map words.
TiledPicture tile_picture(const Bitmap& picture, std::size_t max_tiles, std::uint16_t first_tile,
                          std::uint16_t attributes);

// A colour of the handheld's palettes: 4 bits each of red, green and blue.
constexpr std::uint16_t rgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint16_t>((r & 15) << 8 | (g & 15) << 4 | (b & 15));
}
using Palette = std::array<std::uint16_t, 16>;

void put_tiles(std::span<std::uint8_t> rom, std::uint32_t at, std::span<const Tile> tiles);
void put_palette(std::span<std::uint8_t> rom, std::uint32_t at, const Palette& palette);
void put_map(std::span<std::uint8_t> rom, std::uint32_t at, std::span<const std::uint16_t> words);

}  // namespace tamrok::cartgen
