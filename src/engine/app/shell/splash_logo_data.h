#pragma once

// The logo pictures, 1848×706 8-bit RGBA PNGs drawn at build time by tools/logo: one for black
// backgrounds (the ROM selection screen), one for white (the splash); and the window icon, the
// logo's tile alone as a 128×128 RGBA PNG.

#include <cstddef>
#include <cstdint>

namespace tamrok::app {

extern const std::uint8_t kOnBlackPng[];
extern const std::size_t kOnBlackPngSize;
extern const std::uint8_t kOnWhitePng[];
extern const std::size_t kOnWhitePngSize;
extern const std::uint8_t kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

}  // namespace tamrok::app
