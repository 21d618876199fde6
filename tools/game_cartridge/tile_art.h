#pragma once

// Tiles as the handheld's colour modes keep them: 8 x 8 pixels of colour indices 0-15, packed
// four bytes a row, the left pixel of each pair in the high nibble (the game runs the display in
// packed 4-bit mode).

#include <array>
#include <cstdint>

namespace tamrok::cartgen {

using PackedTile = std::array<std::uint8_t, 32>;

// The tile whose pixel (x, y) is pixel(left + x, top + y), from a picture function.
template <typename Pixel>
PackedTile pack_tile(Pixel pixel, int left = 0, int top = 0) {
  PackedTile tile{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; x += 2) {
      tile[static_cast<std::size_t>(y * 4 + x / 2)] = static_cast<std::uint8_t>(
          (pixel(left + x, top + y) & 0x0F) << 4 | (pixel(left + x + 1, top + y) & 0x0F));
    }
  }
  return tile;
}

// The cursor hand, pointing right, as both editions' menus show it: '#' outline, 'o' the hand,
// '.' clear.
inline constexpr std::array<const char*, 16> kHandPicture = {
    "................", "................", "................", "....###.........",
    "...#ooo#........", "...#oooo#######.", "...#ooooooooooo#", "..##oooo#######.",
    ".#oooooooooo#...", ".#ooooooo####...", ".#ooooooooo#....", ".#oooooo####....",
    "..#ooooooo#.....", "...#######......", "................", "................"};

// Tile j (0 top left, 1 top right, 2 bottom left, 3 bottom right) of a 16 x 16 picture.
template <typename Pixel>
PackedTile pack_quarter(Pixel pixel, int j) {
  return pack_tile(pixel, (j & 1) * 8, (j >> 1) * 8);
}

}  // namespace tamrok::cartgen
