#pragma once

// The sample's fonts draw the characters the host font has no glyph for (kana, the long-vowel
// mark, brackets) from the pixel font, which is made from GNU Unifont at build time, shrunk to
// the 7 x 7 body both the menu font's tiles and the Game Boy edition's glyphs give a letter.

#include "common/bitmap_reduce.h"

namespace tamrok::cartgen {

inline constexpr int kGlyphBody = 7;

// The pixel font's glyph of `c` (its full-width "?" when it has none) on a 7 x 7 body, rows of
// 0/1 pixels.
tamrok_tools::Bitmap pixel_glyph_body(char32_t c);

}  // namespace tamrok::cartgen
