#pragma once

// The ROM selection screen's bitmap font. The tables are generated at build time by
// tools/pixel_font from GNU Unifont (see LICENSES/unifont.txt): Latin glyphs reduced to capitals
// 9 pixels high, full-width glyphs (kana, ideographs, full-width forms) reduced from 16 to 12
// pixels.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamrok::app::pixel_font {

// One glyph: its metrics and where its rows start in kRows. Seven 32-bit fields (28 bytes).
struct PixelGlyph {
  std::uint32_t code_point;
  std::int32_t advance;   // pen movement after the glyph
  std::int32_t x_offset;  // bitmap's left edge relative to the pen
  std::int32_t y_offset;  // bitmap's top edge relative to the line's top
  std::int32_t width;     // at most 32
  std::int32_t height;
  std::int32_t first_row;  // index of the bitmap's top row in kRows
};

// Sorted by strictly increasing code point; each glyph's rows follow the previous glyph's.
extern const PixelGlyph kGlyphs[];
extern const std::size_t kGlyphCount;
// Row masks, top row first: bit 31 is the leftmost pixel; bits beyond the width are zero.
extern const std::uint32_t kRows[];
extern const std::size_t kRowCount;

inline std::span<const PixelGlyph> glyphs() {
  return {kGlyphs, kGlyphCount};
}
inline std::span<const std::uint32_t> rows() {
  return {kRows, kRowCount};
}

// The glyph of a code point, or null when the font has none.
inline const PixelGlyph* find(std::uint32_t code_point) {
  const auto all = glyphs();
  const auto it =
      std::lower_bound(all.begin(), all.end(), code_point,
                       [](const PixelGlyph& g, std::uint32_t cp) { return g.code_point < cp; });
  return it != all.end() && it->code_point == code_point ? &*it : nullptr;
}

}  // namespace tamrok::app::pixel_font
