/*
 * Tests the chain from UTF-8 text to its width on screen: the glyph table, the reading of code
 * points, the choice of a glyph, and button tokens in braces. The tests lean on one another's
 * numbers, since the record order and advances fixed first are what the later indexes and widths
 * are worked out from. The measuring test also installs an icon lookup, which it has to clear
 * before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/text/host_font.h"
#include "game/text/text_token.h"
#include "ui/button_icons.h"
#include "ui/skin.h"
#include "ui/skin_glyphs.h"

namespace tamrok::ui {
namespace {

TEST(SkinFace, TheLatinFaceIsTheHostFontsFirstGlyphs) {
  const auto face = game::m5x7_glyphs();
  ASSERT_EQ(face.size(), 114u);
  const char32_t extra[] = {0x2026, 0xE9, 0xE8, 0xEA, 0xEB,  0xE0,  0xE2,  0xE4,  0xF4, 0xF6,
                            0xFB,   0xFC, 0xE7, 0xF1, 0x14D, 0x16B, 0x100, 0x101, 0x14C};
  for (std::size_t i = 0; i < face.size(); ++i) {
    // Records 0 to 94 run from space to tilde, so 'A' (0x41) is record 0x21. The other 19 follow
    // in list order: record 96 is extra[1], é, and record 113 is extra[18].
    const char32_t want = i < 95 ? static_cast<char32_t>(0x20 + i) : extra[i - 95];
    EXPECT_EQ(face[i].code_point, want) << "record " << i;
  }
  // Advances by character; every other character advances 6.
  const std::string by_advance[9] = {"",        "", "!'.:|", "(),;[]il`", "*/<>j{}\"\\",
                                     " =cfkrt", "", "&",     "MWmw"};
  // A string's position in the list is the advance of its characters: 'M' is in entry 8, 'i' in
  // entry 3. Characters found in no entry keep 6, so entry 6 can stay empty.
  for (std::size_t i = 0; i < 95; ++i) {
    int want = 6;
    for (int a = 0; a < 9; ++a) {
      if (by_advance[a].find(static_cast<char>(0x20 + i)) != std::string::npos) want = a;
    }
    EXPECT_EQ(face[i].advance, want) << "'" << static_cast<char>(0x20 + i) << "'";
  }
  EXPECT_EQ(face[107].advance, 5) << "ç";
  EXPECT_EQ(face[95].advance, 6) << "…";
  // Ink stays inside the advance and the seven columns the atlas cell carries.
  for (const game::Glyph& g : face) {
    const int columns = std::min<int>(g.advance, 7);
    // The leftmost column is the high bit of a row. An advance of 6 gives 0xFF >> 6 = 0x03, the
    // two columns that must stay blank; 'M', 8 wide, is capped at 7 and gives 0x01.
    const std::uint8_t outside = static_cast<std::uint8_t>(0xFF >> columns);
    for (int r = 0; r < game::kGlyphRows; ++r) {
      EXPECT_EQ(g.rows[r] & outside, 0) << "U+" << std::hex << static_cast<unsigned>(g.code_point)
                                        << " row " << std::dec << r << " inks past its advance";
    }
  }
}

TEST(SkinText, Utf8IsReadWithoutValidation) {
  struct Case {
    std::string text;
    std::vector<char32_t> code_points;
  };
  // "\x80" is split from "A" because a hex escape takes in any hex digits that follow it. The
  // cut-off 0xC3 yields its low five bits, 3.
  const Case cases[] = {
      {"A", {U'A'}},
      {"\xC3\xA9", {0xE9}},
      {"\xC3", {0x03}},  // cut off: the bits read so far
      {"\x80"
       "A",
       {0x01}},  // a stray continuation leads two bytes: 0, then 'A'&0x3F
      {"\xE3\x81\x82", {0x3042}},
      {"\xF0\x9F\x98\x80!", {0x1F600, U'!'}},
      {"\xE3\x41\x42", {(0x3u << 12) | (0x01u << 6) | 0x02u}},  // low six bits, whatever the high
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // next_code_point moves pos itself, so the loop ends only if it goes forward even on broken
    // input.
    for (std::size_t pos = 0; pos < c.text.size();) got.push_back(next_code_point(c.text, &pos));
    EXPECT_EQ(got, c.code_points) << "bytes of \"" << c.text << "\"";
  }
}

TEST(SkinText, GlyphsComeFromTheFaceOrTheGamesTiles) {
  struct Case {
    char32_t c;
    bool font;
    int index;
    int advance;
  };
  // With font set, index is a record of the face; otherwise it is a tile number, and the advance
  // is 8. Full-width letters share the ASCII record: 0xFF21 - 0xFEE0 = 0x41, record 0x21.
  const Case cases[] = {
      {U'A', true, 0x21, 6},   {0xFF21, true, 0x21, 6},  {0xFF22, true, 0x22, 6},
      {0x3000, true, 0, 5},    {U' ', true, 0, 5},       {0xE9, true, 96, 6},
      {0x14C, true, 113, 6},   {0xE0D5, false, 0xD5, 8}, {0xE000, false, 0, 8},
      {0x30A2, false, 80, 8},  {0x30FC, false, 211, 8},  {0x3042, false, 0, 8},
      {0x3093, false, 45, 8},  {0x30E7, false, 159, 8},  {0x2665, false, 209, 8},
      {0x3001, false, 200, 8}, {0x300D, false, 199, 8},  {U'\n', false, 204, 8},
      {0xA9, false, 204, 8},  // the host font's © is not part of the skin's face
  };
  for (const Case& c : cases) {
    const SkinGlyph g = skin_glyph(c.c);
    EXPECT_EQ(g.font, c.font) << "U+" << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(g.index, c.index) << "U+" << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(g.advance, c.advance) << "U+" << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(SkinText, MeasuresGlyphsAndTokens) {
  set_button_token_icons([](int token) {
    return token == 8 ? keycap_icon("X") : ButtonIcon{};  // A is bound to X; nothing else
  });
  struct Case {
    std::string text;
    float scale;
    float width;
  };
  const std::string long_name(40, 'a');
  // Widths are summed advances times the scale: "Mi" is (8 + 3) × 1.25 = 13.75. A name standing in
  // for an icon is measured without its braces, so {Start} is 6 + 5 + 6 + 5 + 5 = 27, while
  // {start} adds two braces of 4 and gives 35.
  const Case cases[] = {
      {"", 1, 0},
      {"Mi", 1.25f, 13.75f},
      {"\xEF\xBC\xA1\xEF\xBC\xA2", 1, 12},  // full-width A B
      {"\xE3\x80\x80", 1, 5},               // ideographic space
      {"\n", 1, 8},
      {"{A}", 1, 9},  // a 7-wide keycap and 2
      {"{A}", 2, 18},
      {"{B}", 1, 6},       // no icon: its name, "B"
      {"{Start}", 1, 27},  // no icon: "Start"
      {"{start}", 1, 35},  // not a token: seven characters
      {"{icon:key:ESC}", 1, 17},
      {"{icon:nothing}", 1, 38},  // unknown icon: "nothing" as text
      {"{icon:}", 1, 30},         // not a token
      {"{A", 1, 4 + 6},
      {"{\xC3\xA9}", 1, 4 + 6 + 4},
      {"{icon:" + long_name + "}", 1, 30 + 40 * 6},  // "}" 46 bytes on
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Skin::text_width(c.text, c.scale), c.width)
        << "\"" << c.text << "\" at scale " << c.scale;
  }
  // Keeps the binding of A to X from reaching tests that run later in the same process. The checks
  // above are EXPECT, so a failed case still gets here.
  set_button_token_icons({});
}

TEST(SkinText, TokensInUtf8Text) {
  struct Case {
    std::string text;
    bool valid;
    int button;
    std::string name;
    std::size_t length;
  };
  // The length counts both braces, and an icon token has button -1. Length can be non-zero without
  // a token, as for {start}, so the return value decides.
  const Case cases[] = {
      {"{A} rest", true, 8, "", 3},
      {"{Y4}", true, 7, "", 4},
      {"{Start}", true, 10, "", 7},
      {"{icon:key:ESC}", true, -1, "key:ESC", 14},
      {"{icon:" + std::string(34, 'a') + "}", true, -1, std::string(34, 'a'), 41},  // "}" at 40
      {"{icon:" + std::string(35, 'a') + "}", false, -1, "", 0},                    // "}" at 41
      {"{start}", false, -1, "", 7},  // read, but no such button: reset, not a token
      {"{icon:}", false, -1, "", 7},
      {"{A", false, -1, "", 0},
      {"A}", false, -1, "", 0},
      {"{\xC3\xA9}", false, -1, "", 0},
      {"", false, -1, "", 0},
  };
  for (const Case& c : cases) {
    // A new token for each case keeps fields from the previous one out of the comparison.
    TextToken token;
    EXPECT_EQ(text_token_at(std::string_view(c.text), &token), c.valid) << c.text;
    EXPECT_EQ(token.button, c.button) << c.text;
    EXPECT_EQ(token.name, c.name) << c.text;
    EXPECT_EQ(token.length, c.length) << c.text;
  }
}

}  // namespace
}  // namespace tamrok::ui
