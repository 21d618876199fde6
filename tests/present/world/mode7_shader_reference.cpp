/*
 * Works out on the CPU, one pixel or texel at a time, the values the tests expect. varied() fills
 * a surface with packed words; atlas() unpacks them into a 1280 x 1280 image that ground()
 * samples, while water_metadata() goes back to the words themselves. The per-pixel ground
 * functions all start from map_pixel(), so they agree on where an output pixel lands. Nothing is
 * kept between calls.
 */
#include "mode7_shader_reference.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tamrok::test {
namespace {

constexpr int kAtlas = 1280;

// Rounds the quotient down, so a negative x still gives a result counted up from 0: floor_mod(-1,
// 32) is 31.
float floor_mod(float x, float m) {
  return x - m * std::floor(x / m);
}

// Repeats a 32-texel band beyond the edges, but the axes differ: x below 0 repeats columns 0..31,
// while y below 32 already repeats rows 32..63, so y = 5 becomes 32 + floor_mod(-27, 32) = 37.
// From 1280 on, both repeat 1248..1279.
std::array<float, 2> edge_repeat(std::array<float, 2> a) {
  std::array<float, 2> r = a;
  if (a[0] < 0)
    r[0] = floor_mod(a[0], 32);
  else if (a[0] >= kAtlas)
    r[0] = 1248 + floor_mod(a[0] - 1248, 32);
  if (a[1] < 32)
    r[1] = 32 + floor_mod(a[1] - 32, 32);
  else if (a[1] >= kAtlas)
    r[1] = 1248 + floor_mod(a[1] - 1248, 32);
  return r;
}

struct Tile {
  std::uint32_t word = 0;
  std::uint32_t tile = 0;
  std::uint32_t palette = 0;
  std::uint32_t px = 0;
  std::uint32_t py = 0;
  std::uint32_t cover = 0;
};

Tile tile_at(const SyntheticSurface& s, int x, int y) {
  x = std::clamp(x, 0, kAtlas - 1);
  y = std::clamp(y, 0, kAtlas - 1);
  const std::uint32_t v = s.words[static_cast<std::size_t>((y / 8) * 160 + x / 8)];
  Tile t;
  // The tile word has its low byte in bits 16..23 and its high byte in bits 8..15, above the cover
  // byte. For v = 0x341214 the word is 0x1234: tile 52, palette 9, no flips, cover 20.
  t.word = ((v >> 16) & 255) | (((v >> 8) & 255) << 8);
  t.tile = (t.word & 511) + ((t.word & 0x2000) != 0 ? 512 : 0);
  t.palette = (t.word >> 9) & 15;
  t.px = static_cast<std::uint32_t>(x & 7);
  t.py = static_cast<std::uint32_t>(y & 7);
  if ((t.word & 0x4000) != 0) t.px = 7 - t.px;
  if ((t.word & 0x8000) != 0) t.py = 7 - t.py;
  t.cover = v & 255;
  return t;
}

std::uint32_t colour_of(const SyntheticSurface& s, const Tile& t) {
  const std::uint32_t row = s.indices[t.tile * 8 + t.py];
  // A row packs eight 4-bit indices, two to a byte from the lowest byte up, the even pixel in the
  // high half. px = 5 reads the low half of byte 2, bits 16..19.
  const std::uint32_t byte = (row >> (8 * (t.px / 2))) & 255;
  const std::uint32_t i = (t.px & 1) == 0 ? byte >> 4 : byte & 15;
  return s.palettes[t.palette * 16 + i] & 0xFFFFFF;
}

// Picture point of output pixel (x, y) and the ground's atlas position there; the footprint
// is one output pixel's step, the same everywhere for the mappings these tests use.
struct Mapping {
  std::array<float, 2> picture{};
  std::array<float, 2> atlas{};
  std::array<float, 2> footprint{};
};

Mapping map_pixel(const Mode7Params& p, int x, int y, int w, int h) {
  Mapping m;
  m.picture = {(x + 0.5f) * 224 / w, (y + 0.5f) * 144 / h};
  std::array<float, 2> g;
  if (p.control[2] > 0) {
    g = {p.scroll[2] + m.picture[0] * p.screen_params[0] / p.control[2],
         p.scroll[3] + m.picture[1] * p.screen_params[1] / p.control[2]};
    m.footprint = {224.0f / w * p.screen_params[0] / p.control[2],
                   144.0f / h * p.screen_params[1] / p.control[2]};
  } else {
    assert(p.camera[1] == 0 && p.camera[2] == 1);  // linear: no pitch
    const std::array<float, 2> ds = table_row(p, y, h);
    // With no pitch, table_row() returns d = e * camera[3] and s = camera[3], so one picture pixel
    // covers camera[3] ground units on both axes. That is what makes the footprint below exact.
    g = {112 + (m.picture[0] - 112) * ds[1], 79 + ds[0]};
    m.footprint = {224.0f / w * p.camera[3], 144.0f / h * p.camera[3]};
  }
  m.atlas = {g[0] + p.scroll[0] + 128, g[1] + p.scroll[1] + 128};
  return m;
}

std::uint32_t ui_at(const std::vector<std::uint32_t>& ui, std::array<float, 2> picture) {
  const int x = std::clamp(static_cast<int>(picture[0]), 0, 223);
  const int y = std::clamp(static_cast<int>(picture[1]), 0, 143);
  return ui[static_cast<std::size_t>(y * 224 + x)];
}

// Bits 4 and 8 are never set together, since both come from blue. Bit 2 is left free for ground(),
// which sets it from the cover byte.
int ui_flags(std::uint32_t m) {
  const int red = static_cast<int>((m >> 16) & 255);
  const int blue = static_cast<int>(m & 255);
  return (red >= 128 ? 1 : 0) | (blue >= 128 ? 4 : 0) | ((blue == 1 || blue == 2) ? 8 : 0);
}

}  // namespace

SyntheticSurface SyntheticSurface::varied() {
  SyntheticSurface s;
  for (int r = 0; r < 160; ++r) {
    for (int c = 0; c < 160; ++c) {
      const std::uint32_t tile = static_cast<std::uint32_t>(r * 7 + c * 13) & 1023;
      const std::uint32_t palette = static_cast<std::uint32_t>(r + 3 * c) & 15;
      const std::uint32_t flips = static_cast<std::uint32_t>(r * 5 + c) & 3;
      const std::uint32_t word = (tile & 511) | palette << 9 | (tile >> 9) << 13 | flips << 14;
      // Covers are 0, 20 or 40, so both sides of ground()'s threshold of 26 occur.
      const std::uint32_t cover = static_cast<std::uint32_t>((r * 31 + c * 17) % 3) * 20;
      s.words[static_cast<std::size_t>(r * 160 + c)] =
          (word & 255) << 16 | (word >> 8) << 8 | cover;
    }
  }
  std::uint32_t h = 0x12345678;
  for (std::uint32_t& v : s.indices) {
    h = h * 1664525u + 1013904223u;
    v = h;
  }
  for (int i = 0; i < 256; ++i) {
    s.palettes[static_cast<std::size_t>(i)] =
        static_cast<std::uint32_t>((i * 37 + 11) & 255) << 16 |
        static_cast<std::uint32_t>((i * 101) & 255) << 8 | static_cast<std::uint32_t>(255 - i);
  }
  for (std::size_t i = 0; i < s.water.size(); ++i) {
    const std::uint32_t k = static_cast<std::uint32_t>(i * 2654435761u) >> 28;
    s.water[i] = k < 4 ? 0x3C0000 : (k < 8 ? 0x1C0000 : 0);
  }
  return s;
}

std::uint32_t atlas_texel(const SyntheticSurface& s, int x, int y) {
  const std::array<float, 2> e = edge_repeat({x + 0.5f, y + 0.5f});
  const Tile t = tile_at(s, static_cast<int>(std::floor(e[0])), static_cast<int>(std::floor(e[1])));
  return t.cover << 24 | colour_of(s, t);
}

std::vector<std::uint32_t> atlas(const SyntheticSurface& s) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kAtlas * kAtlas));
  for (int y = 0; y < kAtlas; ++y) {
    for (int x = 0; x < kAtlas; ++x)
      out[static_cast<std::size_t>(y * kAtlas + x)] = atlas_texel(s, x, y);
  }
  return out;
}

std::vector<std::array<float, 4>> reduce(const std::vector<std::uint32_t>& level, int side) {
  const int half = side / 2;
  std::vector<std::array<float, 4>> out(static_cast<std::size_t>(half * half));
  for (int y = 0; y < half; ++y) {
    for (int x = 0; x < half; ++x) {
      std::array<float, 4> sum{};
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t v =
            level[static_cast<std::size_t>((2 * y + k / 2) * side + 2 * x + k % 2)];
        constexpr int kShift[4] = {16, 8, 0, 24};  // red, green, blue, alpha
        for (std::size_t c = 0; c < 4; ++c) sum[c] += static_cast<float>((v >> kShift[c]) & 255);
      }
      for (float& c : sum) c /= 4;
      out[static_cast<std::size_t>(y * half + x)] = sum;
    }
  }
  return out;
}

std::array<float, 2> table_row(const Mode7Params& p, int row, int rows) {
  const auto& c = p.camera;
  // e is the row centre's distance from picture row 79, negative above it. With camera[1] = 0,
  // camera[2] = 1 and camera[3] = 2, row 0 of 144 gives e = -78.5, d = -157 and s = 2.
  const float e = (row + 0.5f) / rows * 144 - 79;
  const float d = e * c[0] * c[3] / (c[0] * c[2] + e * c[1]);
  return {d, (c[0] * c[3] - d * c[1]) / c[0]};
}

float grid_factor(std::array<float, 2> q, std::array<float, 2> f, float strength) {
  if (strength <= 0) return 1;
  float factor = 1;
  for (int i = 0; i < 2; ++i) {
    const float a = std::max(f[static_cast<std::size_t>(i)], 0.00001f);
    const float w = std::min(1.0f, f[static_cast<std::size_t>(i)]);
    // Running total of line up to t, where a line fills the last w of each unit cell. The
    // difference across the footprint, divided by its width, is the covered share: with f = 0.25,
    // q = 0.875 gives (0.25 - 0) / 0.25 = 1 and q = 1 gives 0.5.
    auto L = [&](float t) {
      return std::floor(t) * w + std::max(0.0f, (t - std::floor(t)) - (1 - w));
    };
    const float qi = q[static_cast<std::size_t>(i)];
    const float fi = f[static_cast<std::size_t>(i)];
    const float coverage = std::clamp((L(qi + fi / 2) - L(qi - fi / 2)) / a, 0.0f, 1.0f);
    // 1 / a is the number of output pixels per unit. The grid fades out smoothly as that falls
    // from 2.5 to 1.5; at a = 0.5 it has half its strength.
    const float t = std::clamp((1 / a - 1.5f) / (2.5f - 1.5f), 0.0f, 1.0f);
    factor *= 1 - coverage * 0.3006536f * (t * t * (3 - 2 * t)) * strength;
  }
  return factor;
}

GroundPixel ground(const SyntheticSurface&, const std::vector<std::uint32_t>& atlas_level0,
                   const std::vector<std::uint32_t>& ui, const Mode7Params& p, int x, int y, int w,
                   int h) {
  const Mapping m = map_pixel(p, x, y, w, h);
  assert(std::max(m.footprint[0], m.footprint[1]) <= 1);  // no reduced level is read
  const std::uint32_t mask = ui_at(ui, m.picture);
  const std::array<float, 2> e = edge_repeat(m.atlas);
  const int ex = std::clamp(static_cast<int>(std::floor(std::clamp(e[0], 0.0f, 1279.0f))), 0, 1279);
  const int ey = std::clamp(static_cast<int>(std::floor(std::clamp(e[1], 0.0f, 1279.0f))), 0, 1279);
  const std::uint32_t base = atlas_level0[static_cast<std::size_t>(ey * kAtlas + ex)];
  const int flags = ui_flags(mask);
  const float grid = (flags & 1) != 0 ? 1 : grid_factor(m.atlas, m.footprint, p.screen_params[2]);
  GroundPixel out;
  for (int c = 0; c < 3; ++c) {
    out.rgb[static_cast<std::size_t>(c)] =
        static_cast<float>((base >> (16 - 8 * c)) & 255) / 255 * grid;
  }
  out.flags = flags | ((base >> 24) >= 26 ? 2 : 0);
  return out;
}

std::uint32_t water_metadata(const SyntheticSurface& s, const std::vector<std::uint32_t>& ui,
                             const Mode7Params& p, int x, int y, int w, int h) {
  const Mapping m = map_pixel(p, x, y, w, h);
  if ((ui_at(ui, m.picture) >> 16 & 255) >= 128) return 0;
  const std::array<float, 2> e = edge_repeat(m.atlas);
  const int ex = static_cast<int>(std::floor(std::clamp(e[0], 0.0f, 1279.0f)));
  const int ey = static_cast<int>(std::floor(std::clamp(e[1], 0.0f, 1279.0f)));
  const Tile t = tile_at(s, ex, ey);
  // The water sheet is 256 wide, 32 tiles to a row, with one 256-row block for each of the four
  // flip combinations. Tile 33 with px = 2, py = 0 and word >> 14 = 1 reads column 10, row 264.
  const std::uint32_t tx = (t.tile % 32) * 8 + t.px;
  const std::uint32_t ty = (t.tile / 32) * 8 + t.py + 256 * (t.word >> 14);
  const std::uint32_t value = (s.water[ty * 256 + tx] >> 16) & 255;
  if (value == 0) return 0;
  // Takes off the 128 that map_pixel() added and wraps at 256: ex = 100 gives -28 & 255 = 228. A
  // result of 0 means no water, since value is not 0 here.
  return static_cast<std::uint32_t>((ex - 128) & 255) << 16 |
         static_cast<std::uint32_t>((ey - 128) & 255) << 8 | value;
}

float field_grid(const std::vector<std::uint32_t>& ui, const std::vector<int>& scene_flags,
                 const Mode7Params& p, int x, int y, int w, int h) {
  const Mapping m = map_pixel(p, x, y, w, h);
  const bool ui_pixel = ((ui_at(ui, m.picture) >> 16) & 255) >= 128;
  if (ui_pixel || (scene_flags[static_cast<std::size_t>(y * w + x)] & 8) != 0) return 1;
  return grid_factor(m.atlas, m.footprint, p.screen_params[2]);
}

std::array<float, 4> grade(std::uint32_t argb, const Mode7Params& p) {
  const std::array<float, 3> rgb = {((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f,
                                    (argb & 255) / 255.0f};
  const float grey = rgb[0] * 0.299f + rgb[1] * 0.587f + rgb[2] * 0.114f;
  std::array<float, 4> out{};
  // Here control[2] scales colour against grey (0 gives grey, 1 leaves the colour as it was),
  // unlike its use as a divisor in map_pixel(). Results are not clamped, so they can pass 1.
  for (std::size_t c = 0; c < 3; ++c)
    out[c] = (grey + (rgb[c] - grey) * p.control[2]) * p.control[1];
  out[3] = p.control[3];
  return out;
}

}  // namespace tamrok::test
