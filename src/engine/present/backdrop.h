#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tamrok::app {

// The options menu's backdrop: the picture blurred by three rounds of horizontal and vertical
// box filters of 2 x radius + 1 samples (edges clamped), darkened to 90 %. Pixels are 0x00RRGGBB.
std::vector<std::uint32_t> BlurredBackdrop(std::span<const std::uint32_t> pixels, int width,
                                           int height, int radius);

}  // namespace tamrok::app
