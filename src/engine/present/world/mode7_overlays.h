#pragma once

// The minimap's pure parts: where it reads atlas level 3 and how its marker is coloured.

#include <SDL3/SDL_rect.h>

#include <cstdint>

namespace tamrok {

// The part of `mip3` (one texel per 8x8 world pixels) showing the 1024x1024-pixel map area,
// cropped by crop_x 16-pixel cells on the left and right and crop_y at the top and bottom.
SDL_FRect minimap_source(int crop_x, int crop_y);

// A 0..1 amount as a colour byte: clamped, rounded half away from zero.
std::uint8_t marker_byte(float amount);

}  // namespace tamrok
