#pragma once

// The logo pictures, 1848×706 8-bit RGBA PNGs drawn at build time by tools/logo: one for black
// backgrounds (the ROM selection screen), one for white (the splash).

#include <cstddef>
#include <cstdint>

namespace tamrok::app {

extern const std::uint8_t kOnBlackPng[];
extern const std::size_t kOnBlackPngSize;
extern const std::uint8_t kOnWhitePng[];
extern const std::size_t kOnWhitePngSize;

}  // namespace tamrok::app
