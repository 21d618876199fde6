/*
 * Finds the bounding box of the pixels that differ from the last upload and sends just that box to
 * the texture. The caller's `previous` vector is the memory between calls: clearing it forces a
 * whole upload, and it is replaced once an upload has succeeded.
 */
#include "present/upload.h"

#include <SDL3/SDL_render.h>

#include <algorithm>
#include <cstring>

#include "present/presentation_switches.h"

namespace tamrok {

UploadRect changed_rect(std::span<const std::uint32_t> pixels, int width, int height,
                        std::span<const std::uint32_t> previous, bool fresh) {
  const UploadRect whole = {0, 0, width, height};
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (fresh || previous.size() != count || pixels.size() != count) return whole;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  // An equal picture leaves here, so the loop below meets at least one differing row and the box
  // cannot be empty.
  if (std::memcmp(pixels.data(), previous.data(), count * sizeof(std::uint32_t)) == 0) return {};

  int first_row = -1;
  int last_row = -1;
  int min_col = width;
  int max_col = -1;
  for (int row = 0; row < height; ++row) {
    const std::uint32_t* now = pixels.data() + static_cast<std::size_t>(row) * width;
    const std::uint32_t* old = previous.data() + static_cast<std::size_t>(row) * width;
    if (std::memcmp(now, old, row_bytes) == 0) continue;
    if (first_row < 0) first_row = row;
    last_row = row;
    // Only the columns outside the box found so far can widen it.
    int left = 0;
    while (left < min_col && now[left] == old[left]) ++left;
    // With width 8 and changes at column 5 in one row and 2 in the next, min_col goes 8, 5, 2; a
    // row equal up to min_col leaves it alone.
    min_col = std::min(min_col, left);
    int right = width - 1;
    while (right > max_col && now[right] == old[right]) --right;
    max_col = std::max(max_col, right);
  }
  return {min_col, first_row, max_col - min_col + 1, last_row - first_row + 1};
}

bool upload_pixels(SDL_Texture* texture, std::span<const std::uint32_t> pixels, int width,
                   int height, std::vector<std::uint32_t>& previous) {
  const UploadRect box =
      changed_rect(pixels, width, height, previous, presentation_diagnostics::fresh());
  if (box.w == 0) return true;
  if (!presentation_diagnostics::cpu_only()) {
    const SDL_Rect rect = {box.x, box.y, box.w, box.h};
    const std::uint32_t* first = pixels.data() + static_cast<std::size_t>(box.y) * width + box.x;
    // The pitch is that of the whole picture, as `first` points into it and not at a packed box.
    if (!SDL_UpdateTexture(texture, &rect, first, width * 4)) return false;
  }
  // Reached in cpu_only mode too, so later comparisons behave as if the texture had been updated.
  previous.assign(pixels.begin(), pixels.end());
  return true;
}

}  // namespace tamrok
