// The host font: the table's order, advances and shapes (the twelve number shapes exactly), the
// glyph lookup's fallbacks, and the rewrite to the game's own glyphs.

#include "game/text/host_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "game/text/host_codes.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

// The 21 records after ASCII, in table order, since the test compares them by index. The last two,
// U+00A9 and U+25B8, lie past the end of the shorter options face.
constexpr char32_t kExtras[] = {0x2026, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00E0, 0x00E2,
                                0x00E4, 0x00F4, 0x00F6, 0x00FB, 0x00FC, 0x00E7, 0x00F1,
                                0x014D, 0x016B, 0x0100, 0x0101, 0x014C, 0x00A9, 0x25B8};

// Works as a list of exceptions: a character found in none of the sets is expected to be 6 pixels
// wide, so a new glyph of another width has to be added to its set here.
int expected_advance(char32_t c) {
  const std::u32string_view two = U"!'.:|", three = U"(),;[]il`", four = U"\"*/<>\\j{}",
                            five = U" =cfkrtç▸", seven = U"&", eight = U"MWmw©";
  const std::pair<std::u32string_view, int> sets[] = {{two, 2},  {three, 3}, {four, 4},
                                                      {five, 5}, {seven, 7}, {eight, 8}};
  for (const auto& [set, advance] : sets) {
    if (set.find(c) != std::u32string_view::npos) return advance;
  }
  return 6;
}

TEST(HostFontTest, TableOrderAndAdvances) {
  // An ASSERT, because kExtras is indexed by i - 95 below and a longer table would read past its
  // end.
  ASSERT_EQ(kGlyphs.size(), 116u);
  for (std::size_t i = 0; i < kGlyphs.size(); ++i) {
    // Records 0 to 94 are U+0020 to U+007E; record 95 is the first extra, U+2026.
    const char32_t c = i < 95 ? static_cast<char32_t>(0x20 + i) : kExtras[i - 95];
    EXPECT_EQ(kGlyphs[i].code_point, c) << "record " << i;
    EXPECT_EQ(kGlyphs[i].advance, expected_advance(c))
        << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
  EXPECT_EQ(m5x7_glyphs().size(), 114u);
  EXPECT_EQ(m5x7_glyphs().back().code_point, 0x014Cu) << "the options face ends with Ō";
}

TEST(HostFontTest, InkStaysInsideTheAdvanceAndTheDescenderSet) {
  const std::u32string_view descenders = U"(),;[]gjpqy{}ç";
  for (const Glyph& glyph : kGlyphs) {
    // Bit 7 is the leftmost pixel, so shifting 0xFF right by the advance leaves the columns that
    // must stay empty. An advance of 6 gives 0x03, the two rightmost columns; an advance of 8
    // gives 0, as the whole byte may hold ink.
    const std::uint8_t outside = static_cast<std::uint8_t>(0xFF >> glyph.advance);
    for (int row = 0; row < kGlyphRows; ++row) {
      EXPECT_EQ(glyph.rows[row] & outside, 0)
          << "U+" << std::hex << static_cast<std::uint32_t>(glyph.code_point) << " row " << std::dec
          << row << " has ink at or right of its advance " << int{glyph.advance};
    }
    // Rows 7 and 8 lie below the baseline. The comparison works both ways: a listed character must
    // have ink there and any other must not.
    const bool descends = glyph.rows[7] != 0 || glyph.rows[8] != 0;
    EXPECT_EQ(descends, descenders.find(glyph.code_point) != std::u32string_view::npos)
        << "U+" << std::hex << static_cast<std::uint32_t>(glyph.code_point) << " descender rows";
  }
  const Glyph& space = font_glyph(U' ');
  EXPECT_TRUE(std::all_of(space.rows.begin(), space.rows.end(), [](auto r) { return r == 0; }));
}

TEST(HostFontTest, NumberShapesAreExact) {
  // Each byte is one row of pixels with bit 7 at the left: 0x70 sets columns 1 to 3 and 0x88 sets
  // columns 0 and 4, which draws the top and sides of the zero.
  struct Case {
    char32_t c;
    std::array<std::uint8_t, 7> rows;
  } const cases[] = {
      {U'0', {0x70, 0x88, 0x88, 0x88, 0x88, 0x88, 0x70}},
      {U'1', {0x20, 0x60, 0x20, 0x20, 0x20, 0x20, 0xF8}},
      {U'2', {0x70, 0x88, 0x08, 0x10, 0x20, 0x40, 0xF8}},
      {U'3', {0x70, 0x88, 0x08, 0x30, 0x08, 0x88, 0x70}},
      {U'4', {0x10, 0x30, 0x50, 0x90, 0xF8, 0x10, 0x10}},
      {U'5', {0xF8, 0x80, 0xF0, 0x08, 0x08, 0x08, 0xF0}},
      {U'6', {0x70, 0x80, 0xF0, 0x88, 0x88, 0x88, 0x70}},
      {U'7', {0xF8, 0x08, 0x08, 0x10, 0x10, 0x20, 0x20}},
      {U'8', {0x70, 0x88, 0x88, 0x70, 0x88, 0x88, 0x70}},
      {U'9', {0x70, 0x88, 0x88, 0x88, 0x78, 0x08, 0x70}},
      {U'/', {0x20, 0x20, 0x40, 0x40, 0x40, 0x80, 0x80}},
      {U':', {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x80}},
  };
  for (const Case& c : cases) {
    const Glyph& glyph = font_glyph(c.c);
    for (int row = 0; row < 7; ++row) {
      EXPECT_EQ(glyph.rows[row], c.rows[row]) << "'" << static_cast<char>(c.c) << "' row " << row;
    }
    EXPECT_EQ(glyph.rows[7] | glyph.rows[8], 0);
  }
}

TEST(HostFontTest, LookupFallsBackToAGlyph) {
  // Full-width forms map to ASCII by subtracting 0xFEE0: 0xFF21 becomes 0x41, "A", and 0xFF5E
  // becomes 0x7E, "~". Whatever has no glyph after these steps is drawn as "?", so the lookup
  // still returns a glyph.
  struct Case {
    const char* what;
    char32_t c;
    char32_t drawn;
  } const cases[] = {
      {"table glyph", U'é', U'é'},
      {"escaped brace", kEscapedBrace, U'{'},
      {"escaped bracket", kEscapedBracket, U'['},
      {"no-break space", 0x00A0, U' '},
      {"ideographic space", 0x3000, U' '},
      {"full-width A", 0xFF21, U'A'},
      {"full-width tilde", 0xFF5E, U'~'},
      {"kana", U'あ', U'?'},
      {"game glyph code", kGameGlyph + 5, U'?'},
  };
  for (const Case& c : cases) EXPECT_EQ(font_glyph(c.c).code_point, c.drawn) << c.what;
}

TEST(HostFontTest, FontHas) {
  for (const char32_t c : {U'A', U'©', char32_t{0x00A0}, char32_t{0x3000}, char32_t{0xFF01},
                           char32_t{0xFF5E}, kEscapedBrace}) {
    EXPECT_TRUE(font_has(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  // These would be drawn as "?", which font_has does not count as having the character. U+FF5F is
  // the first code point after the full-width range that maps to ASCII.
  for (const char32_t c : {U'あ', char32_t{0xFF5F}, char32_t{0x00FF}, kGameGlyph}) {
    EXPECT_FALSE(font_has(c)) << std::hex << static_cast<std::uint32_t>(c);
  }
}

TEST(HostFontTest, CharactersTheFontLacksBecomeGameGlyphs) {
  // The rewrite does not simply follow font_has: U+3000 could be drawn as a host space, yet it
  // becomes the game's 0xD9. Full-width A stays a host character even though the game has its own
  // at 0xA1.
  struct Case {
    const char* what;
    std::u32string text, drawn;
  } const cases[] = {
      {"ASCII stays", U"abc", U"abc"},
      {"typographic quotes", U"\u201Chi\u201D \u2018x\u2019", U"\"hi\" 'x'"},
      {"the dash becomes the long vowel glyph", U"\u2014", {kGameGlyph + 0xD3}},
      {"kana and the ideographic space", U"ア\u3000", {kGameGlyph + 0x50, kGameGlyph + 0xD9}},
      {"accented letters the font has", U"é", U"é"},
      {"host codes and full-width forms stay",
       {kItemRunEnd, kSealOrb, char32_t{0xFF21}, char32_t{0x00A0}},
       {kItemRunEnd, kSealOrb, char32_t{0xFF21}, char32_t{0x00A0}}},
      {"what neither has stays", U"\u00FF\u4E00", U"\u00FF\u4E00"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_wsc_glyphs(c.text), c.drawn) << c.what;
}

// Every byte that starts no whole character is one U+FFFD and the next byte is read afresh, so
// the ASCII after it (a token's brace, a name) survives.
TEST(HostFontTest, BadUtf8BytesBecomeOneReplacementEachAndTheRestReadsOn) {
  constexpr char32_t R = kReplacementCharacter;
  // A broken sequence gives one replacement for each byte, not one for the whole sequence. E3 82
  // followed by "X" gives two and then the X, and the overlong E0 80 AF gives three. F4 8F BF BF
  // is still valid as U+10FFFF, while F4 90 80 80 is past the limit and gives four.
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string text;
  } const cases[] = {
      {"two, three and four bytes",
       "\xC3\xA9\xE3\x82\xA2\xF0\x9F\x98\x80",
       {0xE9, 0x30A2, 0x1F600}},
      {"0xFF and 0xFE before a token", "\xFF\xFE{Start}", std::u32string{R, R} + U"{Start}"},
      {"a stray continuation byte", "a\x80\x62", {U'a', R, U'b'}},
      {"a lead cut by ASCII", "\xE3\x82X", {R, R, U'X'}},
      {"a lead cut by the end", "Rin\xC3", {U'R', U'i', U'n', R}},
      {"an overlong slash", "\xC0\xAF/", {R, R, U'/'}},
      {"an overlong three-byte form", "\xE0\x80\xAF", {R, R, R}},
      {"a surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_u32(c.bytes), c.text) << c.what;
}

}  // namespace
}  // namespace tamrok::game
