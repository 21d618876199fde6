#pragma once

// The host font (`kGlyphs`): 116 glyphs of a proportional 5x7 face, drawn with nine rows (seven
// body rows and two descender rows), the glyph lookup with its fallback chain, and the rewrite
// that sends characters the font lacks to the game's own glyphs.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamrok::game {

inline constexpr std::size_t kGlyphCount = 116;
inline constexpr int kGlyphRows = 9;

struct Glyph {
  char32_t code_point;
  std::uint8_t advance;  // pen advance in pixels, spacing included; no ink at or right of it
  std::array<std::uint8_t, kGlyphRows> rows;  // top first; bit 7 is the leftmost pixel
};

// A glyph as it is written in the source: rows as text art, "#" ink and "." empty, each row
// exactly `advance` characters; rows left out are empty.
struct GlyphArt {
  char32_t code_point;
  std::uint8_t advance;
  const char* rows[kGlyphRows];
};

consteval std::array<Glyph, kGlyphCount> glyphs_of(const GlyphArt (&art)[kGlyphCount]) {
  std::array<Glyph, kGlyphCount> glyphs{};
  for (std::size_t g = 0; g < kGlyphCount; ++g) {
    glyphs[g].code_point = art[g].code_point;
    glyphs[g].advance = art[g].advance;
    if (art[g].advance > 8) throw "a glyph is at most eight pixels wide";
    for (int r = 0; r < kGlyphRows; ++r) {
      const char* row = art[g].rows[r];
      std::uint8_t bits = 0;
      int width = 0;
      for (; row != nullptr && row[width] != '\0'; ++width) {
        if (row[width] == '#') {
          bits |= static_cast<std::uint8_t>(0x80 >> width);
        } else if (row[width] != '.') {
          throw "glyph rows hold only '#' and '.'";
        }
      }
      if (row != nullptr && width != art[g].advance) throw "a glyph row is as wide as its advance";
      glyphs[g].rows[r] = bits;
    }
  }
  return glyphs;
}

extern const std::array<Glyph, kGlyphCount> kGlyphs;

// The options skin's Latin face: the first 114 glyphs (everything before © and ▸).
inline constexpr std::size_t kM5x7Count = 114;
inline std::span<const Glyph> m5x7_glyphs() {
  return std::span<const Glyph>(kGlyphs).first(kM5x7Count);
}

// The glyph drawn for a code point: escaped "{" and "[" as themselves; a code point the table
// lacks as its ASCII form (no-break and ideographic space as space, U+FF01-U+FF5E as ASCII),
// and anything else as "?". Never fails.
const Glyph& font_glyph(char32_t c);

// True when the host font draws the code point itself (escaped "{" and "[", the table's code
// points, U+00A0, U+3000 and the full-width forms U+FF01-U+FF5E).
bool font_has(char32_t c);

// The text rewritten for host drawing: typographic quotes to ASCII, the dash to "ー", and
// characters the font lacks (kana, the game's punctuation) to the game's own glyph
// U+E000 + byte wherever the game's alphabet has them. ASCII, U+00A0 and everything from
// U+E000 up (host text codes, full-width forms) stay as they are.
std::u32string with_wsc_glyphs(std::u32string_view text);
// The same rewrite of one character.
char32_t with_wsc_glyph(char32_t c);

}  // namespace tamrok::game
