#pragma once

// The stamps of the light-influence buffer: small falloff images computed on the CPU once per
// distinct shape, which the GPU then stretches over each light's rectangle. A stamp is keyed by
// six floats: type (0..5 tile light shapes, 4 the beam, 6 the shared spell and darkness shape,
// -1 the contact shadow), radius, extent x, extent y, style and a spare.

#include <array>
#include <cstdint>
#include <vector>

namespace tamrok {

using StampKey = std::array<float, 6>;

inline constexpr float kStampShadow = -1;
inline constexpr float kStampBeam = 4;
inline constexpr float kStampSpell = 6;

struct StampImage {
  int side = 0;    // width; 0 when the key could not be built
  int phases = 1;  // frames stacked vertically (16 for an animated beam)
  // RGBA 16-bit float, side x (side x phases) texels; the value is in red.
  std::vector<std::uint16_t> pixels;
};

// Whether the key is an animated beam (its 16 phases are interpolated by frame).
bool animated_stamp(const StampKey& key);

StampImage build_influence_stamp(const StampKey& key);

// IEEE half-precision conversion, rounding to nearest even.
std::uint16_t to_half(float value);
float from_half(std::uint16_t half);

}  // namespace tamrok
