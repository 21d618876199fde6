/*
 * Builds the animated water texture from sums of sines. Every sine takes whole multiples of u, v
 * and tau, so the pattern repeats seamlessly across the tile and from the last frame back to the
 * first. Changing a multiplier to a fraction would open a seam.
 */
#include "present/enhanced/water_pattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamrok {
namespace {

double saturate(double q) {
  return std::clamp(q, 0.0, 1.0);
}

std::uint32_t channel(double v) {
  return static_cast<std::uint32_t>(std::lround(255.0 * v));  // halves away from zero
}

}  // namespace

std::vector<std::uint32_t> build_water_pattern() {
  constexpr double kTau = 2 * std::numbers::pi;
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(kWaterPatternWidth) *
                                    kWaterPatternHeight);
  for (int t = 0; t < kWaterFrames; ++t) {
    const double tau = kTau * t / kWaterFrames;
    for (int r = 0; r < kWaterFrameSide; ++r) {
      // Maps the border onto the opposite edge: row 0 reads y = 63 and row 65 reads y = 0.
      const int y = (r - 1 + kWaterTile) % kWaterTile;
      const double v = kTau * y / kWaterTile;
      for (int c = 0; c < kWaterFrameSide; ++c) {
        const int x = (c - 1 + kWaterTile) % kWaterTile;
        const double u = kTau * x / kWaterTile;
        const double green = 0.5 + 0.5 * std::sin(16 * v - 2 * tau);
        const double a = std::sin(8 * v + 4 * u - 2 * tau);
        const double b = std::sin(2 * tau + 4 * u);
        const double cc = std::sin(4 * v + 8 * u);
        const double d = std::sin(2 * u - 8 * v);
        // The high power keeps only the crests, leaving thin bright lines.
        const double ridge = std::pow(
            saturate(std::sin(16 * v + 0.8 * a + 1.6 * b + 0.9 * cc + 0.7 * d - 3 * tau)), 12);
        const double mask = saturate(1.4 * std::sin(2 * v + 4 * u + tau) + 0.35);
        // The remainder test picks sparse, scattered texels that flash briefly as tau advances.
        const double sparkle =
            (37 * x + 101 * y) % 127 == 0 ? std::pow(saturate(std::sin(4 * tau + 8 * u)), 16) : 0;
        const double red = saturate(0.6 * mask * ridge + sparkle);
        texels[static_cast<std::size_t>((t * kWaterFrameSide + r) * kWaterPatternWidth + c)] =
            channel(red) << 16 | channel(green) << 8;
      }
    }
  }
  return texels;
}

}  // namespace tamrok
