#pragma once

// The blurred drop shadow of host text. Each ink pixel spreads a one-source-pixel box through a
// Gaussian of σ = 0.45 source pixel, placed 0.75 source pixel right of and below the ink; the
// kernel covers five source pixels each way. The GPU path samples it from a 128×128 texture
// (one textured quad per ink pixel, alphas added into a mask); the software renderer convolves
// on the CPU with the same function and the same gain.

#include <cstdint>
#include <span>
#include <vector>

namespace tamrok::hd_menus {

inline constexpr float kShadowGain = 1.125f;
inline constexpr int kKernelSize = 128;

// The share of a one-source-pixel box that the Gaussian spreads onto the pixel at offset u:
// 0.5 × (erf(u / (0.45√2)) − erf((u − 1) / (0.45√2))).
float box_blur(float u);

// One dimension of the kernel for a quad starting at output coordinate `s`, with `k` output
// pixels per source pixel, cut to [0, limit).
struct Kernel {
  std::int32_t first = 0;
  std::vector<float> weights;
};
Kernel shadow_kernel(float s, float k, int limit);

// The kernel texture's 128×128 ARGB pixels: white, alpha = box_blur(u_i) × box_blur(u_j) × gain.
std::vector<std::uint32_t> kernel_texels();

// The software path's mask: `quads` holds the shadow quads (six vertices each, top-left first);
// `accum` and `pixels` are resized to width × height. Pixels are `colour` with alpha the summed
// coverage, saturating at 1.
struct SoftwareMask {
  std::vector<float> accum;
  std::vector<std::uint32_t> pixels;
};
struct ShadowCorner {
  float x, y;
};
void software_mask(std::span<const ShadowCorner> quads, float sx, float sy, int width, int height,
                   std::uint32_t colour, SoftwareMask& mask);

}  // namespace tamrok::hd_menus
