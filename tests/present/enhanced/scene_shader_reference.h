#pragma once

// The `enhanced` shader's composite and final draw, written again in C++ for the tests that
// compare it with what the GPU drew. It samples the scene instance's 224x144 textures as the
// GPU does (nearest; the water pattern bilinear) and leaves out what those tests do not
// light: the influence fields read as zero, and the bloom glow is given.

#include <array>
#include <cstdint>
#include <vector>

#include "present/enhanced/enhanced_parameters.h"

namespace tamrok::test {

using Rgb = std::array<float, 3>;

struct ShaderInputs {
  const EnhancedUniforms* u = nullptr;
  const std::vector<std::uint32_t>* picture = nullptr;   // the scene input
  const std::vector<std::uint32_t>* original = nullptr;  // the unaltered picture
  const std::vector<std::uint32_t>* gb = nullptr;        // the Game Boy picture
  const std::vector<std::uint32_t>* mask = nullptr;      // the ownership mask
  const std::vector<std::uint32_t>* water = nullptr;     // water codes
  const std::vector<std::uint32_t>* pattern = nullptr;   // the water pattern
  Rgb glow{};                                            // the bloom glow, uniform over the picture
};

// Mode 2 of the scene instance at texture coordinate (u, v).
Rgb composite(const ShaderInputs& in, float u, float v);

// The warm grade G(c).
Rgb grade(const EnhancedUniforms& u, const Rgb& c);

}  // namespace tamrok::test
