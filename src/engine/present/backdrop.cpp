/*
 * Unpacks the pixels into three float planes, one per colour channel, averages each plane along
 * rows and then columns several times, and packs the darkened result back into words. The planes
 * stay in float between passes, so rounding to whole bytes happens once, during packing. One
 * scratch plane serves every pass, because each pass swaps its output into place.
 */
#include "present/backdrop.h"

#include <algorithm>
#include <array>

namespace tamrok::app {
namespace {

// One box filter pass along rows (step 1) or columns (step width) of one plane.
void box(std::vector<float>& plane, std::vector<float>& scratch, int width, int height, int radius,
         bool horizontal) {
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  const std::size_t step = horizontal ? 1 : static_cast<std::size_t>(width);
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  for (int line = 0; line < lines; ++line) {
    const std::size_t base = horizontal
                                 ? static_cast<std::size_t>(line) * static_cast<std::size_t>(width)
                                 : static_cast<std::size_t>(line);
    for (int i = 0; i < length; ++i) {
      float sum = 0;
      for (int d = -radius; d <= radius; ++d) {
        // Samples beyond an end repeat the edge pixel, so the divisor holds everywhere: with
        // radius 2, position 0 averages indices 0, 0, 0, 1 and 2.
        const int j = std::clamp(i + d, 0, length - 1);
        sum += plane[base + static_cast<std::size_t>(j) * step];
      }
      scratch[base + static_cast<std::size_t>(i) * step] = sum * scale;
    }
  }
  // Writing to scratch keeps every sum on unfiltered input; the swap then makes the old plane the
  // next pass's scratch without copying.
  plane.swap(scratch);
}

}  // namespace

std::vector<std::uint32_t> BlurredBackdrop(std::span<const std::uint32_t> pixels, int width,
                                           int height, int radius) {
  const std::size_t count = pixels.size();
  std::array<std::vector<float>, 3> planes;
  for (int c = 0; c < 3; ++c) {
    planes[static_cast<std::size_t>(c)].resize(count);
    const int shift = 16 - 8 * c;
    for (std::size_t i = 0; i < count; ++i) {
      planes[static_cast<std::size_t>(c)][i] = static_cast<float>((pixels[i] >> shift) & 0xFF);
    }
  }
  // The filter indexes by width and height, so a pixel count that does not match them skips the
  // blur and the picture is only darkened.
  if (width > 0 && height > 0 && count == static_cast<std::size_t>(width) * height) {
    std::vector<float> scratch(count);
    for (std::vector<float>& plane : planes) {
      for (int round = 0; round < 3; ++round) {
        box(plane, scratch, width, height, radius, true);
        box(plane, scratch, width, height, radius, false);
      }
    }
  }
  std::vector<std::uint32_t> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t word = 0;
    for (int c = 0; c < 3; ++c) {
      // Adding 0.5 turns the truncating cast into rounding: 101 gives 90.9, then 91.4, stored as
      // 91.
      const float v =
          std::clamp(0.9f * planes[static_cast<std::size_t>(c)][i] + 0.5f, 0.0f, 255.0f);
      word |= static_cast<std::uint32_t>(v) << (16 - 8 * c);
    }
    out[i] = word;
  }
  return out;
}

}  // namespace tamrok::app
