/*
 * Computes influence stamps on the CPU and converts their values to half floats.
 * build_influence_stamp checks the key, sizes a zeroed RGBA image and hands it to one of three
 * builders: contact shadow, beam, or radial falloff around a point or rectangle. The builders
 * write only red. A rejected key yields an image whose side is 0, so callers must test that before
 * using the pixels.
 */
#include "present/enhanced/influence_stamp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace tamrok {
namespace {

constexpr int kBeamPhases = 16;
constexpr int kShadowSide = 32;
// Larger keys cannot come from the compositor (radii capped at 32, extents at 224x144).
constexpr int kLargestSide = 1024;

float saturate(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}

float smooth(float t) {
  return t * t * (3 - 2 * t);
}

// Needs g below a positive radius. build_radial writes zero itself for g >= radius, so a zero
// radius never reaches the division.
float light_falloff(int type, float g, float radius) {
  const float u = g / radius;
  if (type >= 6) return std::exp(-3 * u * u) * (1 - smooth(saturate((u - 0.6f) / 0.4f)));
  // A Gaussian never reaches zero by itself, so a window fades it out from half the radius to the
  // edge. For g = 6 and radius 8, u is 0.75 and the window is 0.5.
  const float base = std::exp(-10 * u * u) * (1 - smooth(saturate(2 * (u - 0.5f))));
  if (type == 2) return base * (1 - 0.25f * smooth(saturate((u - 0.28f) / 0.22f)));
  // Dims the core: the last factor is 0.08 up to g = 2 and reaches 1 at g = 9, whatever the
  // radius.
  if (type == 3) return base * 0.2f * (0.08f + 0.92f * smooth(saturate((g - 2) / 7)));
  return base;
}

// Texel centre i of n mapped onto +/- span: ((i + 0.5) / n) x 2 - 1, written so that mirrored
// texels get exactly opposite coordinates.
float axis(int i, int n, float span) {
  return static_cast<float>(2 * i + 1 - n) / static_cast<float>(n) * span;
}

void put(StampImage& out, int x, int y, float v) {
  out.pixels[(static_cast<std::size_t>(y) * out.side + x) * 4] = to_half(v);
}

// The 2.5 scale makes r2 equal 2.5 on the unit circle, where the soft fade reaches zero. The hard
// fade ends at r2 = 1, about 0.63 of the way out, so its shape is smaller.
void build_shadow(StampImage& out, bool hard) {
  for (int j = 0; j < out.side; ++j) {
    const float sy = axis(j, out.side, 1);
    for (int i = 0; i < out.side; ++i) {
      const float sx = axis(i, out.side, 1);
      const float r2 = (sx * sx + sy * sy) * 2.5f;
      const float v =
          hard ? 0.45f * (1 - smooth(saturate((std::sqrt(r2) - 0.55f) / 0.45f)))
               : 0.6875f * std::exp(-1.7f * r2) * (1 - smooth(saturate((r2 - 1) / 1.5f)));
      put(out, i, j, v);
    }
  }
}

void build_beam(StampImage& out, float radius, float style) {
  const int n = out.side;
  for (int k = 0; k < out.phases; ++k) {
    for (int j = 0; j < n; ++j) {
      const float y = axis(j, n, radius);
      for (int i = 0; i < n; ++i) {
        const float x = axis(i, n, radius);
        float v = 0;
        if (y <= 0 && std::hypot(x, y) < radius) {
          // Style 1 keeps a constant width; other styles widen away from the centre, from 3 at y =
          // 0 to 4.8 at y = -10.
          const float w = style == 1 ? 5.0f : 3 - 0.18f * y;
          const float h = 1 - smooth(saturate(-y / radius));
          v = h * std::exp(-2 * x * x / (w * w)) *
              (1 - smooth(saturate((std::abs(x) - w) / (0.8f * w))));
          if (out.phases > 1) {
            for (int m = 0; m < 3; ++m) {
              // The three spots run a third of a cycle apart, and each phase advances q by 1/16.
              // Their weight is zero at q = 0 and falls back towards zero near 1, which hides the
              // jump when a spot returns to its start.
              const float q = std::fmod(static_cast<float>(k) / kBeamPhases + m / 3.0f, 1.0f);
              const float along = radius * (0.1f + 0.75f * q);
              const float side = std::sin(2 * std::numbers::pi_v<float> * q + 2.1f * m) *
                                 (3 + 0.18f * along) * 0.55f;
              const float weight = std::sin(std::numbers::pi_v<float> * q);
              const float dx = x - side;
              const float dy = -y - along;
              v += 0.7f * weight * h * std::exp(-(dx * dx + dy * dy) / 0.7f);
            }
          }
        }
        put(out, i, k * n + j, v);
      }
    }
  }
}

// The field is symmetric per axis: each axis's distinct distances are evaluated once.
void build_radial(StampImage& out, int type, float radius, float ex, float ey) {
  // Distances are measured from a rectangle of half size ex by ey, so texels inside it get zero.
  // With radius 10, ex 4 and 28 texels, the last column sits at 13.5 and its distance is 9.5.
  const int n = out.side;
  std::vector<float> dx(static_cast<std::size_t>(n));
  std::vector<float> dy(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    dx[static_cast<std::size_t>(i)] = std::max(std::abs(axis(i, n, radius + ex)) - ex, 0.0f);
    dy[static_cast<std::size_t>(i)] = std::max(std::abs(axis(i, n, radius + ey)) - ey, 0.0f);
  }
  auto distinct = [](std::vector<float> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  };
  const std::vector<float> ux = distinct(dx);
  const std::vector<float> uy = distinct(dy);
  std::vector<std::uint16_t> grid(ux.size() * uy.size());
  for (std::size_t b = 0; b < uy.size(); ++b) {
    for (std::size_t a = 0; a < ux.size(); ++a) {
      const float g = std::hypot(ux[a], uy[b]);
      grid[b * ux.size() + a] = to_half(g >= radius ? 0.0f : light_falloff(type, g, radius));
    }
  }
  auto index = [](const std::vector<float>& u, float d) {
    // The match is exact, because d comes from the same array the distinct list was made from.
    return static_cast<std::size_t>(std::lower_bound(u.begin(), u.end(), d) - u.begin());
  };
  for (int j = 0; j < n; ++j) {
    const std::size_t row = index(uy, dy[static_cast<std::size_t>(j)]) * ux.size();
    for (int i = 0; i < n; ++i) {
      out.pixels[(static_cast<std::size_t>(j) * n + i) * 4] =
          grid[row + index(ux, dx[static_cast<std::size_t>(i)])];
    }
  }
}

}  // namespace

bool animated_stamp(const StampKey& key) {
  return key[0] == kStampBeam && key[4] > 1.5f;
}

StampImage build_influence_stamp(const StampKey& key) {
  StampImage out;
  for (float f : key) {
    // Must precede the integer casts below, which are undefined for NaN and infinity.
    if (!std::isfinite(f)) return {};
  }
  const int type = static_cast<int>(key[0]);
  const float radius = key[1];
  const float ex = key[2];
  const float ey = key[3];
  if (type == static_cast<int>(kStampShadow)) {
    out.side = kShadowSide;
  } else {
    if (radius < 0 || ex < 0 || ey < 0) return {};
    const float side = std::ceil(2 * (radius + std::max(ex, ey)));
    if (side > kLargestSide) return {};
    // Tiny lights still get 8 texels a side: radius 3 without extents asks for only 6.
    out.side = std::max(static_cast<int>(side), 8);
  }
  out.phases = animated_stamp(key) ? kBeamPhases : 1;
  out.pixels.assign(static_cast<std::size_t>(out.side) * out.side * out.phases * 4, 0);
  if (type == static_cast<int>(kStampShadow)) {
    // For a shadow the radius slot is a flag: exactly 1 selects the hard shape.
    build_shadow(out, key[1] == 1);
  } else if (type == static_cast<int>(kStampBeam)) {
    build_beam(out, radius, key[4]);
  } else {
    build_radial(out, type, radius, ex, ey);
  }
  return out;
}

std::uint16_t to_half(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  const std::uint32_t exponent = (bits >> 23) & 0xFFu;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  if (exponent == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0));
  const int e = static_cast<int>(exponent) - 127 + 15;
  if (e >= 0x1F) return static_cast<std::uint16_t>(sign | 0x7C00u);
  // Below the normal half range the implicit leading bit is restored and shifted into a subnormal.
  // Anything under 2^-25 becomes a signed zero, and a rounding carry out of 0x3FF gives 0x400, the
  // smallest normal.
  if (e <= 0) {
    if (e < -10) return static_cast<std::uint16_t>(sign);
    mantissa |= 0x800000u;
    const int shift = 14 - e;
    std::uint32_t half = mantissa >> shift;
    const std::uint32_t rest = mantissa & ((1u << shift) - 1);
    const std::uint32_t halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (half & 1u))) ++half;
    return static_cast<std::uint16_t>(sign | half);
  }
  std::uint32_t half = static_cast<std::uint32_t>(e) << 10 | mantissa >> 13;
  const std::uint32_t rest = mantissa & 0x1FFFu;
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;  // may carry into infinity
  return static_cast<std::uint16_t>(sign | half);
}

float from_half(std::uint16_t h) {
  const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
  const std::uint32_t exponent = (h >> 10) & 0x1Fu;
  const std::uint32_t mantissa = h & 0x3FFu;
  if (exponent == 0) {
    const float v = std::ldexp(static_cast<float>(mantissa), -24);
    return sign ? -v : v;
  }
  if (exponent == 0x1F) {
    return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
  }
  // 112 is the difference between the exponent biases, 127 and 15, so 0x3C00 becomes 1.0.
  return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
}

}  // namespace tamrok
