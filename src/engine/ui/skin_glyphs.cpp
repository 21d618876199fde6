/*
 * Chooses a glyph for each code point of UTF-8 text. A caller steps through the string with
 * next_code_point and gives each result to skin_glyph, which tries the Latin face through
 * font_record and, when that returns -1, takes a ROM tile from glyph_of.
 */
#include "ui/skin_glyphs.h"

#include "game/text/host_font.h"

namespace tamrok::ui {
namespace {

// The game's alphabet: tiles 0-79 hiragana, 80-159 katakana, in this order.
constexpr std::u32string_view kHiragana =
    U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    U"がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ";
constexpr std::u32string_view kKatakana =
    U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    U"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポァィゥェォッャュョ";
static_assert(kHiragana.size() == 80 && kKatakana.size() == 80);
constexpr int kKatakanaFirstTile = 80;

int font_record(char32_t c) {
  if (c == 0x3000) c = U' ';
  // Full-width A, U+FF21, becomes 0x41 and so record 33.
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
  const auto face = game::m5x7_glyphs();
  // Relies on the face's first 95 records being U+0020 to U+007E in order; later ones are searched
  // by code point.
  if (c >= 0x20 && c <= 0x7E) return static_cast<int>(c - 0x20);
  for (std::size_t i = 0x7F - 0x20; i < face.size(); ++i) {
    if (face[i].code_point == c) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Needs *pos below text.size(). It moves at least one byte, so a loop over the text ends.
char32_t next_code_point(std::string_view text, std::size_t* pos) {
  const auto lead = static_cast<unsigned char>(text[*pos]);
  ++*pos;
  if (lead < 0x80) return lead;
  int more = 1;
  char32_t c = lead & 0x1F;
  if (lead >= 0xF0) {
    more = 3;
    c = lead & 0x07;
  } else if (lead >= 0xE0) {
    more = 2;
    c = lead & 0x0F;
  }
  for (; more > 0 && *pos < text.size(); --more, ++*pos) {
    c = (c << 6) | (static_cast<unsigned char>(text[*pos]) & 0x3F);
  }
  return c;
}

int glyph_of(char32_t c) {
  switch (c) {
    case U'ー':
      return 211;
    case U'♥':
      return 209;
    case U'、':
      return 200;
    case U'。':
      return 201;
    case U'「':
      return 198;
    case U'」':
      return 199;
    default:
      break;
  }
  if (c >= 0xE000 && c <= 0xE0FF) return static_cast<int>(c - 0xE000);
  // The position in the string is the tile number: か is tile 5 and カ, offset by 80, is 85.
  if (const std::size_t at = kHiragana.find(c); at != std::u32string_view::npos) {
    return static_cast<int>(at);
  }
  if (const std::size_t at = kKatakana.find(c); at != std::u32string_view::npos) {
    return kKatakanaFirstTile + static_cast<int>(at);
  }
  return kFallbackTile;
}

SkinGlyph skin_glyph(char32_t c) {
  if (const int record = font_record(c); record >= 0) {
    return {true, record, game::m5x7_glyphs()[record].advance};
  }
  return {false, glyph_of(c), kTileGlyphAdvance};
}

}  // namespace tamrok::ui
