/*
 * Works out on the CPU the colour that composite gives at one texture coordinate. A picture texel
 * is graded, brightened by the glow and passed through water_step, all in the mixed colour space
 * of panel, and unpanel then brings it back. The mask next decides whether that result, the
 * ungraded texel or the original is kept, and the fade and the gb picture come last. The order
 * matters, because the water colours are blended in the mixed space.
 */
#include "scene_shader_reference.h"

#include <algorithm>
#include <cmath>

#include "present/enhanced/water_pattern.h"

namespace tamrok::test {
namespace {

constexpr float kW = 224;
constexpr float kH = 144;

float sat(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
Rgb sat(const Rgb& c) {
  return {sat(c[0]), sat(c[1]), sat(c[2])};
}
float mixf(float a, float b, float t) {
  return a + (b - a) * t;
}
Rgb mix(const Rgb& a, const Rgb& b, float t) {
  return {mixf(a[0], b[0], t), mixf(a[1], b[1], t), mixf(a[2], b[2], t)};
}

// Red comes first and the top byte is ignored: 0x806040 gives about 0.502, 0.376, 0.251.
Rgb unpack(std::uint32_t p) {
  return {((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f};
}

// The clamp keeps u = 1 inside the picture: floor(224) would be one column too far and becomes
// 223.
Rgb nearest(const std::vector<std::uint32_t>& t, float u, float v) {
  const int x = std::clamp(static_cast<int>(std::floor(u * kW)), 0, 223);
  const int y = std::clamp(static_cast<int>(std::floor(v * kH)), 0, 143);
  return unpack(t[static_cast<std::size_t>(y * 224 + x)]);
}

// Texel centres lie at half coordinates, hence the - 0.5: on a width of 66, u = 1.5 / 66 gives x =
// 1, so column 1 is read unmixed.
Rgb bilinear(const std::vector<std::uint32_t>& t, int w, int h, float u, float v) {
  const float x = u * w - 0.5f;
  const float y = v * h - 0.5f;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0;
  const float fy = y - y0;
  auto at = [&](int xi, int yi) {
    xi = std::clamp(xi, 0, w - 1);
    yi = std::clamp(yi, 0, h - 1);
    return unpack(t[static_cast<std::size_t>(yi * w + xi)]);
  };
  return mix(mix(at(x0, y0), at(x0 + 1, y0), fx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// Each row of weights sums to 16, so greys stay grey; divided by 17, white becomes 16/17, about
// 0.94.
Rgb panel(const Rgb& c) {
  return {13 * c[0] + 2 * c[1] + c[2], 12 * c[1] + 4 * c[2], 3 * c[0] + 2 * c[1] + 11 * c[2]};
}
Rgb plain(const Rgb& c) {
  const Rgb p = panel(c);
  return {p[0] / 17, p[1] / 17, p[2] / 17};
}
// The inverse of plain(), up to rounding: each row sums to 1.0625, which is 17/16, so white comes
// back as 1. A change to the weights in panel() needs new numbers here.
Rgb unpanel(const Rgb& c) {
  return {1.3175f * c[0] - 0.2125f * c[1] - 0.0425f * c[2],
          0.1275f * c[0] + 1.4875f * c[1] - 0.5525f * c[2],
          -0.3825f * c[0] - 0.2125f * c[1] + 1.6575f * c[2]};
}

Rgb water_step(const ShaderInputs& in, const Rgb& c, float u, float v) {
  const EnhancedUniforms& U = *in.u;
  const Rgb code = nearest(*in.water, u, v);
  const float R = std::round(code[0] * 255);
  const float G = std::round(code[1] * 255);
  const float B = std::round(code[2] * 255);
  if (U.water[0] <= 0 || B < 1) return c;
  // Blue packs two values: 53 is 3 * 16 + 5, so kind 3 and depth 5.
  const float kind = std::floor(B / 16);
  const float depth = std::fmod(B, 16.0f);
  const float time = U.water[1] * (kind == 3 ? 0.5f : 1.0f);
  // The 32 frames last 960 units of time, 30 each. Time 1000 gives phase 1.33, a third of the way
  // from frame 1 to frame 2; frame 31 blends into frame 0.
  const float phase = (time / 960 - std::floor(time / 960)) * 32;
  const float f0 = std::floor(phase);
  const float f1 = std::fmod(f0 + 1, 32.0f);
  // The offset 1.5 skips the border texel. R = 255 lands at column 64.75, between column 64 and
  // the border column 65, which repeats column 1, so the tile wraps without a seam.
  const float tx = ((R / 256 - std::floor(R / 256)) * 64 + 1.5f) / 66;
  const float ty = ((G / 256 - std::floor(G / 256)) * 64 + 1.5f) / 66;
  const Rgb w0 = bilinear(*in.pattern, kWaterPatternWidth, kWaterPatternHeight, tx, (ty + f0) / 32);
  const Rgb w1 = bilinear(*in.pattern, kWaterPatternWidth, kWaterPatternHeight, tx, (ty + f1) / 32);
  const Rgb w = mix(w0, w1, phase - f0);
  const float b = std::min(U.scene[3], sat(2 * std::max({c[0], c[1], c[2]})));
  const float s = std::min(U.water[0], 3.0f) * b;
  const Rgb deep = mix({0.10f, 0.48f, 0.76f}, {0.055f, 0.24f, 0.50f}, sat(depth / 12));
  Rgb c1 = mix(c, {b * deep[0], b * deep[1], b * deep[2]}, sat(0.24f * s));
  if (depth <= 8) {
    float dx = (2 * w[1] - 1) * 1.2f;
    if (U.control[1] > 0.5f) dx = std::floor(dx + 0.5f);
    const float qx = u + dx / kW;
    // Depth d looks 2d - 1 rows up, so depth 3 reads 5 rows above, like a mirror at the water's
    // edge. The share falls with depth and is down to a ninth at 8.
    const float qy = v + (1 - 2 * depth) / kH;
    if (qy >= 0 && qx >= 0 && qx < 1 && nearest(*in.mask, qx, qy)[0] < 0.5f) {
      const Rgb o = panel(nearest(*in.original, qx, qy));
      c1 = mix(c1, {o[0] * 0.65f / 17, o[1] * 0.82f / 17, o[2] / 17},
               sat(0.12f * s * (1 - depth / 9)));
    }
  }
  const float k = s * (kind == 3 ? 0.5f : 1.0f) * 0.32f * w[0];
  return sat({c1[0] + 0.19f * k, c1[1] + 0.32f * k, c1[2] + 0.38f * k});
}

}  // namespace

Rgb grade(const EnhancedUniforms& U, const Rgb& c) {
  const Rgb p = panel(c);
  Rgb q = {p[0] * 1.15f / 17, p[1] * 1.045f / 17, p[2] * 0.85f / 17};
  const float lift[3] = {1, 0.6f, 0};
  for (int i = 0; i < 3; ++i) q[i] = sat(q[i] + (1 - q[i]) * 0.045f * U.scene[3] * lift[i]);
  // The contrast term vanishes at 0, 0.5 and 1, so those values stay put, while 0.75 rises to
  // 0.7725.
  for (int i = 0; i < 3; ++i)
    q[i] = sat(q[i] + (q[i] - 0.5f) * 0.18f * (1 - std::abs(2 * q[i] - 1)));
  return mix(plain(c), q, U.control[2]);
}

Rgb composite(const ShaderInputs& in, float u, float v) {
  const EnhancedUniforms& U = *in.u;
  float us = u;
  float vs = v;
  if (U.control[1] > 0.5f) {
    us = (std::floor(u * U.effect_grid[0]) + 0.5f) / U.effect_grid[0];
    vs = (std::floor(v * U.effect_grid[1]) + 0.5f) / U.effect_grid[1];
  }
  const Rgb g = U.control[3] > 0 && U.scene[3] > 0 ? in.glow : Rgb{};
  const Rgb orig = nearest(*in.original, u, v);
  const Rgb c = nearest(*in.picture, us, vs);
  const Rgb o = nearest(*in.mask, us, vs);
  const Rgb base = o[0] > 0.5f ? plain(c) : grade(U, c);  // no contact shadows here
  Rgb lit;
  // A screen blend, which cannot pass 1: base 0.5 with a glow term of 0.2 gives 1 - 0.5 * 0.8 =
  // 0.6.
  for (int i = 0; i < 3; ++i) lit[i] = 1 - (1 - base[i]) * (1 - sat(g[i] * 1.35f * U.control[3]));
  if (o[0] < 0.5f) lit = water_step(in, lit, us, vs);
  const Rgb uu = sat(unpanel(lit));
  const Rgb o3 = nearest(*in.mask, u, v);
  Rgb result = uu;
  // The middle band must be tested first; a stored 128 is 0.502 and would otherwise also pass the
  // green test below and show the original.
  if (o3[1] > 0.49f && o3[1] < 0.51f && o3[0] < 0.5f) {
    result = c;
  } else if (o3[0] > 0.5f || o3[1] > 0.5f) {
    result = orig;
  }
  const float lo = U.palette_fade[0];
  const float hi = U.palette_fade[1];
  Rgb clamped{std::clamp(result[0], lo, hi), std::clamp(result[1], lo, hi),
              std::clamp(result[2], lo, hi)};
  // When lo and hi meet, the weight hi - lo is 0 and the original shows; with 0 and 1 the clamp
  // changes nothing and the weight is full. std::clamp needs lo <= hi.
  Rgb out = mix(orig, mix(orig, clamped, hi - lo), U.water[2]);
  const float qx = (u * U.effect_grid[0] + U.effect_grid[2]) / kW;
  const float qy = (v * U.effect_grid[1] + U.effect_grid[3]) / kH;
  if (qx >= 0 && qy >= 0 && qx < 1 && qy < 1) out = mix(out, nearest(*in.gb, qx, qy), U.scene[1]);
  return out;
}

}  // namespace tamrok::test
