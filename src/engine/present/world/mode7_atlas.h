#pragma once

// The ground atlas's CPU side: which palette colours each 16x16-texel cell uses, and the few
// rectangles that cover the cells touched by a palette change.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "present/world/mode7_renderer.h"

namespace tamrok {

// Per atlas cell (80x80, row-major), per palette, the colour indices its tiles use. Word rows
// 0-3 read rows 4-7, as the atlas's top band repeats rows 32-63.
std::vector<PaletteUsage> palette_usage_of(std::span<const std::uint32_t> words,
                                           std::span<const std::uint32_t> indices);

// The dirty cells (those using a colour set in `masks`) as atlas rectangles: maximal runs per
// cell row, a run equal in start and width to one ending on the row above growing it instead.
std::vector<AtlasRect> palette_rects(const std::vector<PaletteUsage>& usage,
                                     const std::array<std::uint16_t, 16>& masks);

}  // namespace tamrok
