/*
 * Marks the 8x8 blocks near counted mask pixels in a grid local to the call, then scans that grid
 * row by row to rebuild the rectangle list from nothing.
 */
#include "present/world/protected_regions.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace tamrok {

void ProtectedRegions::update(std::span<const std::uint32_t> mask, bool include_marked) {
  constexpr int kWidth = 224;
  constexpr int kHeight = 144;
  assert(mask.size() >= static_cast<std::size_t>(kWidth * kHeight));
  std::array<std::array<bool, kBlockColumns>, kBlockRows> marked{};
  for (int y = 0; y < kHeight; ++y) {
    // Pixel row 7 reaches rows 5 to 9 and so marks block rows 0 and 1. Row 143 would reach block
    // row 18, which the clamp holds at 17.
    const int row0 = std::max(0, y - 2) / 8;
    const int row1 = std::min((y + 2) / 8, kBlockRows - 1);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t v = mask[static_cast<std::size_t>(y * kWidth + x)];
      const bool counts = (v & 0xFF0000u) != 0 || (include_marked && (v & 0xFE00u) == 0xFE00u);
      if (!counts) continue;
      const int column0 = std::max(0, x - 2) / 8;
      const int column1 = std::min((x + 2) / 8, kBlockColumns - 1);
      for (int r = row0; r <= row1; ++r) {
        for (int c = column0; c <= column1; ++c) marked[r][c] = true;
      }
    }
  }
  regions.clear();
  for (int a = 0; a < kBlockRows; ++a) {
    for (int c = 0; c < kBlockColumns;) {
      if (!marked[a][c]) {
        ++c;
        continue;
      }
      int d = c;
      while (d < kBlockColumns && marked[a][d]) ++d;
      const int width = 8 * (d - c);
      // Only a rectangle of the same columns whose bottom edge meets this row's top can grow, so a
      // gap of one block row starts a new one.
      const auto above = std::find_if(regions.begin(), regions.end(), [&](const ProtectedRect& r) {
        return r.x == 8 * c && r.width == width && r.y + r.height == 8 * a;
      });
      if (above != regions.end()) {
        above->height += 8;
      } else {
        regions.push_back({8 * c, 8 * a, width, 8});
      }
      c = d;
    }
  }
}

}  // namespace tamrok
