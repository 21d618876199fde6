/*
 * Chooses what to draw for a character. Drawing goes through font_glyph, which undoes the brace
 * and bracket escapes, looks in kGlyphs and then falls back to an ASCII form. The with_wsc
 * functions run on text beforehand and swap characters for codes from kGameGlyph up, asking
 * system_charset for the game byte. Both paths share table_glyph, so what the table holds decides
 * both what is drawn here and what is handed over.
 */
#include "game/text/host_font.h"

#include <algorithm>
#include <vector>

#include "game/text/charset.h"
#include "game/text/host_codes.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

char32_t unescaped(char32_t c) {
  if (c == kEscapedBrace) return U'{';
  if (c == kEscapedBracket) return U'[';
  return c;
}

const Glyph* table_glyph(char32_t c) {
  // The table is short and the ASCII run is in code order: index it directly.
  if (c >= 0x20 && c <= 0x7E) return &kGlyphs[c - 0x20];
  // Entries 0-94 are U+0020 to U+007E, so the search for the rest starts at 95. A new glyph must
  // go after them, or the direct index above breaks.
  const auto found = std::find_if(kGlyphs.begin() + 95, kGlyphs.end(),
                                  [c](const Glyph& g) { return g.code_point == c; });
  return found == kGlyphs.end() ? nullptr : &*found;
}

bool full_width_form(char32_t c) {
  return c >= 0xFF01 && c <= 0xFF5E;
}

// U+E000 + the game byte of a character the game's alphabet has, or the character unchanged.
char32_t to_game_glyph(char32_t c) {
  std::vector<std::uint8_t> bytes;
  // Only a one-byte encoding fits the single code kGameGlyph + byte; a failed or longer one leaves
  // the character as it was.
  if (system_charset().encode(name_utf8(std::u32string(1, c)), bytes) && bytes.size() == 1) {
    return kGameGlyph + bytes[0];
  }
  return c;
}

}  // namespace

const Glyph& font_glyph(char32_t c) {
  c = unescaped(c);
  if (const Glyph* glyph = table_glyph(c)) return *glyph;
  if (c == 0x00A0 || c == 0x3000) return kGlyphs[0];
  // U+FF21 minus 0xFEE0 is U+0041, "A". The range check keeps the result within U+0021 to U+007E,
  // so the dereferenced pointer is never null.
  if (full_width_form(c)) return *table_glyph(c - 0xFEE0);
  return *table_glyph(U'?');
}

bool font_has(char32_t c) {
  if (c == 0x00A0 || c == 0x3000 || full_width_form(c)) return true;
  return table_glyph(unescaped(c)) != nullptr;
}

char32_t with_wsc_glyph(char32_t c) {
  if (c == 0x201C || c == 0x201D) return U'"';
  if (c == 0x2018 || c == 0x2019) return U'\'';
  if (c == 0x2014) return to_game_glyph(0x30FC);
  // The table is consulted only below U+3000: a character from there up to U+DFFF goes to the
  // game's glyph even if the table has it.
  if (c < 0x80 || c == 0x00A0 || c >= 0xE000 || (c < 0x3000 && table_glyph(c) != nullptr)) return c;
  return to_game_glyph(c);
}

std::u32string with_wsc_glyphs(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (const char32_t c : text) out += with_wsc_glyph(c);
  return out;
}

}  // namespace tamrok::game
