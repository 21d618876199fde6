#pragma once

// How the options skin reads its text: UTF-8 one code point at a time without validation, and
// the glyph each code point draws with: a record of the Latin face `kM5x7` (the host font's
// first 114 glyphs), or else one of the game's own 8×8 menu tiles from the ROM.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamrok::ui {

// The code point at *pos, which moves past it. Bytes below 0x80 stand alone; 0xF0 and up lead
// four bytes, 0xE0-0xEF three, any other byte from 0x80 (a stray continuation included) two;
// following bytes add their low six bits whatever their high bits; a sequence cut by the end
// keeps the bits read so far.
char32_t next_code_point(std::string_view text, std::size_t* pos);

struct SkinGlyph {
  bool font = false;  // a `kM5x7` record (10×10 with its shadow), else a ROM tile (8×8)
  int index = 0;      // record 0-113, or ROM tile 0-255
  int advance = 0;    // pixels
};

inline constexpr int kTileGlyphAdvance = 8;
inline constexpr int kFallbackTile = 204;

// The ROM tile for a code point without a font record: kana by their place in the game's
// alphabet, a few symbols, U+E000-U+E0FF as any tile, and tile 204 for the rest.
int glyph_of(char32_t c);

// The glyph for a code point: its font record after mapping the ideographic space to a space
// and the full-width forms to ASCII, else the tile glyph_of gives for it as read.
SkinGlyph skin_glyph(char32_t c);

}  // namespace tamrok::ui
