/*
 * Builds the 224x144 map of game pixels the fast-forward look must leave sharp. One function
 * starts from an empty map and marks host UI pixels, the indicator's corner and the given notice
 * rectangles; marks only add up, so their order and overlaps do not matter. The other turns a
 * notice box in output pixels into such a rectangle of game cells.
 */
#include "present/enhanced/fast_forward_mask.h"

#include <algorithm>
#include <cmath>

namespace tamrok {

std::vector<std::uint32_t> fast_forward_clean_mask(std::span<const std::uint32_t> codes,
                                                   bool indicator,
                                                   std::span<const SceneRegion> notices) {
  std::vector<std::uint32_t> mask(kScenePixels, 0);
  if (codes.size() == kScenePixels) {
    for (std::size_t i = 0; i < kScenePixels; ++i) {
      if ((codes[i] & 0x00FF0000u) != 0) mask[i] = kFastForwardClean;
    }
  }
  // Clamps the rectangle to the picture before filling it row by row. The max(x0, x1) turns a
  // rectangle that ends left of x0 into an empty range instead of a reversed one.
  const auto mark = [&](const SceneRegion& r) {
    const int x0 = std::max(r.x, 0);
    const int y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, kSceneWidth);
    const int y1 = std::min(r.y + r.h, kSceneHeight);
    for (int y = y0; y < y1; ++y) {
      std::fill(mask.begin() + y * kSceneWidth + x0,
                mask.begin() + y * kSceneWidth + std::max(x0, x1), kFastForwardClean);
    }
  };
  if (indicator) mark({206, 2, 16, 14});
  for (const SceneRegion& r : notices) mark(r);
  return mask;
}

SceneRegion notice_cells_under(const SDL_FRect& box, const SDL_FRect& game, float s) {
  if (s <= 0) return {};
  // With game.x 0 and s 3, a box at x 30 that is 10 wide gives x0 = 10 - 1 = 9 and x1 =
  // ceil(13.33) = 14, so columns 9 to 13.
  const int x0 = std::max(static_cast<int>(std::floor((box.x - game.x) / s)) - 1, 0);
  const int y0 = std::max(static_cast<int>(std::floor((box.y - game.y) / s)) - 1, 0);
  const int x1 = std::min(static_cast<int>(std::ceil((box.x + box.w - game.x) / s)), kSceneWidth);
  const int y1 = std::min(static_cast<int>(std::ceil((box.y + box.h - game.y) / s)), kSceneHeight);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace tamrok
