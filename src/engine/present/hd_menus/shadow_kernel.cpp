/*
 * Computes the shadow blur on the CPU, as a lookup texture or as a finished mask. Both multiply a
 * horizontal and a vertical box_blur profile, since the two-dimensional blur is separable.
 * software_mask sums the quads in floating point and converts to 8-bit alpha at the end, so
 * overlapping shadows add up before they saturate.
 */
#include "present/hd_menus/shadow_kernel.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tamrok::hd_menus {
namespace {

constexpr float kSigmaRoot2 = 0.63639605f;  // 0.45 × √2

}  // namespace

float box_blur(float u) {
  return 0.5f * (std::erf(u / kSigmaRoot2) - std::erf((u - 1) / kSigmaRoot2));
}

Kernel shadow_kernel(float s, float k, int limit) {
  Kernel kernel;
  kernel.first = std::max(0, static_cast<int>(std::floor(s)));
  const int end = std::min(limit, static_cast<int>(std::ceil(s + 5 * k)));
  for (int i = kernel.first; i < end; ++i) {
    // Distance of the pixel's centre from the blurred box, in source pixels: the quad's span s to
    // s + 5k maps to -2 to 3, around the box at 0 to 1. With s = 10 and k = 4, pixel 18 gives
    // 0.125.
    const float e = (static_cast<float>(i) + 0.5f - (s + 2 * k)) / k;
    kernel.weights.push_back(box_blur(e));
  }
  return kernel;
}

std::vector<std::uint32_t> kernel_texels() {
  std::vector<float> w(kKernelSize);
  for (int i = 0; i < kKernelSize; ++i) {
    w[i] = box_blur((static_cast<float>(i) + 0.5f) * 5 / kKernelSize - 2);
  }
  std::vector<std::uint32_t> texels(kKernelSize * kKernelSize);
  for (int j = 0; j < kKernelSize; ++j) {
    for (int i = 0; i < kKernelSize; ++i) {
      const float a = std::clamp(w[i] * w[j] * kShadowGain, 0.0f, 1.0f);
      const auto alpha = static_cast<std::uint32_t>(std::lround(a * 255));
      texels[static_cast<std::size_t>(j) * kKernelSize + i] = alpha << 24 | 0xFFFFFF;
    }
  }
  return texels;
}

void software_mask(std::span<const ShadowCorner> quads, float sx, float sy, int width, int height,
                   std::uint32_t colour, SoftwareMask& mask) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  mask.accum.assign(size, 0.0f);
  mask.pixels.resize(size);
  // Ink on one row or column shares start positions: each kernel is made once.
  std::map<float, Kernel> columns;
  std::map<float, Kernel> rows;
  for (const ShadowCorner& q : quads) {
    auto kx = columns.find(q.x);
    if (kx == columns.end()) kx = columns.emplace(q.x, shadow_kernel(q.x, sx, width)).first;
    auto ky = rows.find(q.y);
    if (ky == rows.end()) ky = rows.emplace(q.y, shadow_kernel(q.y, sy, height)).first;
    const Kernel& h = kx->second;
    const Kernel& v = ky->second;
    // A quad outside the mask has no weights, and its `first` may lie past the edge, so it must
    // not reach the indexing below.
    if (h.weights.empty() || v.weights.empty()) continue;
    for (std::size_t j = 0; j < v.weights.size(); ++j) {
      float* line = &mask.accum[(static_cast<std::size_t>(v.first) + j) * width + h.first];
      const float wy = v.weights[j] * kShadowGain;
      for (std::size_t i = 0; i < h.weights.size(); ++i) line[i] += wy * h.weights[i];
    }
  }
  const std::uint32_t rgb = colour & 0xFFFFFF;
  // Coverage is never negative, so adding a half and truncating rounds as lround does, without
  // a library call per output pixel.
  for (std::size_t p = 0; p < size; ++p) {
    const auto alpha = static_cast<std::uint32_t>(std::min(mask.accum[p], 1.0f) * 255 + 0.5f);
    mask.pixels[p] = rgb | alpha << 24;
  }
}

}  // namespace tamrok::hd_menus
