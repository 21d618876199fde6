#pragma once

// The water pattern the enhanced shader samples: 32 animation frames stacked vertically, each a
// 64x64 tile with a one-texel border repeating the opposite edge (66x66), so that linear
// filtering wraps inside the tile. Red is the caustic highlight, green the wave offset.

#include <cstdint>
#include <vector>

namespace tamrok {

inline constexpr int kWaterTile = 64;
inline constexpr int kWaterFrameSide = kWaterTile + 2;
inline constexpr int kWaterFrames = 32;
inline constexpr int kWaterPatternWidth = kWaterFrameSide;
inline constexpr int kWaterPatternHeight = kWaterFrameSide * kWaterFrames;

// 66 x 2112 XRGB texels; frame t occupies rows 66t to 66t + 65.
std::vector<std::uint32_t> build_water_pattern();

}  // namespace tamrok
