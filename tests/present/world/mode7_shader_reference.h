#pragma once

// The `mode7` shader written again in C++ for the tests that compare it with what the GPU drew:
// the atlas build and reduction, the ground table, the ground in colour and as water metadata
// (in flat zoom, or through the table with no pitch, where every footprint is known exactly),
// the grid factor and the minimap's grade. Colours are 0x00RRGGBB words with the flag or cover
// byte in the top byte where the shader writes one.

#include <array>
#include <cstdint>
#include <vector>

#include "present/world/mode7_renderer.h"

namespace tamrok::test {

// A small synthetic world surface in the renderer's encodings.
struct SyntheticSurface {
  std::vector<std::uint32_t> words = std::vector<std::uint32_t>(160 * 160);
  std::vector<std::uint32_t> indices = std::vector<std::uint32_t>(128 * 64);
  std::vector<std::uint32_t> palettes = std::vector<std::uint32_t>(256);
  std::vector<std::uint32_t> water = std::vector<std::uint32_t>(256 * 1024);
  // Every tile, palette, flip and cover value appears somewhere.
  static SyntheticSurface varied();
};

// Mode 3: atlas texel (x, y) as 0xAARRGGBB (alpha = the cover byte).
std::uint32_t atlas_texel(const SyntheticSurface& s, int x, int y);
std::vector<std::uint32_t> atlas(const SyntheticSurface& s);
// Mode 4: one level down (2x2 box), channels as floats 0..255.
std::vector<std::array<float, 4>> reduce(const std::vector<std::uint32_t>& level, int side);

// Mode 8: the table's (d, s) for output row `row` of `rows`.
std::array<float, 2> table_row(const Mode7Params& p, int row, int rows);

// The grid factor of coordinate q with footprint f (one axis at a time, multiplied).
float grid_factor(std::array<float, 2> q, std::array<float, 2> f, float strength);

// Modes 0 and 2 for full-screen ground at output pixel (x, y) of a w x h target. Ground mapping
// is flat zoom (control.z > 0) or the table with pitch 0 (sin 0, cos 1), where it is linear.
struct GroundPixel {
  std::array<float, 3> rgb{};  // 0..1
  int flags = 0;
};
GroundPixel ground(const SyntheticSurface& s, const std::vector<std::uint32_t>& atlas_level0,
                   const std::vector<std::uint32_t>& ui, const Mode7Params& p, int x, int y, int w,
                   int h);
std::uint32_t water_metadata(const SyntheticSurface& s, const std::vector<std::uint32_t>& ui,
                             const Mode7Params& p, int x, int y, int w, int h);
// Mode 6's factor at output pixel (x, y) over a scene target with flag bytes `scene_flags`.
float field_grid(const std::vector<std::uint32_t>& ui, const std::vector<int>& scene_flags,
                 const Mode7Params& p, int x, int y, int w, int h);

// Mode 9 of one texel.
std::array<float, 4> grade(std::uint32_t argb, const Mode7Params& p);

}  // namespace tamrok::test
