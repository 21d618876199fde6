// Measuring host text: glyph advances, host text codes, layout stops, seal tokens, and button
// tokens with and without the input layer's icons; the button token reader.

#include "game/text/text_measure.h"

#include <gtest/gtest.h>

#include "game/text/host_codes.h"
#include "game/text/host_font.h"
#include "game/text/text_token.h"

namespace tamrok::game {
namespace {

// Pins the pixel widths of host text and the token readers that measuring relies on. A width is
// the sum of the glyph advances plus 2 for the whole text, so Mi gives 8 + 3 + 2 = 13, while an
// empty text gives 0. Stops add no advance of their own, and a token that is not recognised is
// measured character by character. Button tokens take their width from the installed token art,
// which is state shared between tests.
TEST(TextWidthTest, MeasuresGlyphsCodesAndStops) {
  struct Case {
    const char* what;
    std::u32string text;
    int width;
  } const cases[] = {
      {"empty", U"", 0},
      {"A", U"A", 6 + 2},
      {"Mi", U"Mi", 8 + 3 + 2},
      {"a cursor stop alone", U"{cursor}", 2},
      {"a tab between words", U"a{tab}b", 6 + 6 + 2},
      {"a seal orb", U"{seal:red}", 10 + 2},
      {"a seal span", U"{seal:blue}x{/seal}", 10 + 6 + 2},
      {"an unknown seal kind is characters", U"{seal:green}",
       4 + 6 + 6 + 6 + 3 + 2 + 6 + 5 + 6 + 6 + 6 + 4 + 2},
      {"full-width A measures as A", U"\uFF21", 6 + 2},
      {"kana measures as the game's glyph it is drawn with", U"あ", 8 + 2},
      {"a character neither font has falls back to ?", U"\u0416", 6 + 2},
      {"a game glyph", {kGameGlyph + 0x02}, 8 + 2},
      {"item run lead, mark and end",
       {kItemRunLead + 4, kKeyItemMark + 18, kKeyItemMark + 20, kItemRunEnd},
       10 + 8 + 5 + 0 + 2},
      {"escaped brace as {", {kEscapedBrace}, 4 + 2},
      {"value token left in a text", U"{gold}", 4 + 6 + 6 + 3 + 6 + 4 + 2},
  };
  for (const Case& c : cases) EXPECT_EQ(text_width(c.text), c.width) << c.what;
  // Text already converted to game glyphs must be as wide as the raw kana, or a layout would
  // depend on when the conversion ran.
  EXPECT_EQ(text_width(with_wsc_glyphs(U"あ")), 8 + 2) << "kana drawn with the game's glyph";
  EXPECT_EQ(text_width(U"Mi"), 13);
}

TEST(TextWidthTest, ButtonTokensMeasureAsIconsOrTheirText) {
  EXPECT_EQ(text_width(U"{A}"), 6 + 2) << "no icon installed: the button's name";
  EXPECT_EQ(text_width(U"{Start}"), 6 + 5 + 6 + 5 + 5 + 2);

  // The first callback supplies the icon and the second the text used when there is none. An icon
  // left at its defaults, as for every button but 8 here, counts as none.
  set_token_art({
      [](const TextToken& token) {
        TokenIcon icon;
        if (token.button == 8) {  // "A" has an icon 9 pixels wide
          icon.width = 9;
          icon.height = 9;
          icon.pixels.assign(81, 2);
        }
        return icon;
      },
      [](const TextToken& token) { return token.button == 9 ? std::string("Esc") : token.name; },
  });
  // The icon advances by its width plus 1: 9 + 1, then the 2 for the text.
  EXPECT_EQ(text_width(U"{A}"), 9 + 1 + 2);
  EXPECT_EQ(text_width(U"{B}!"), 6 + 6 + 5 + 2 + 2) << "B has no icon: its text \"Esc\"";
  // The length counts the three source characters of {B}, not the drawn text Esc, so a caller can
  // step over the token.
  const DrawnToken b = drawn_token(U"x{B}", 1);
  EXPECT_EQ(b.length, 3u);
  EXPECT_EQ(b.text, U"Esc");
  // The art outlives this test, so it is reset here. The checks above are EXPECT and not ASSERT,
  // so a failed one still reaches this line.
  set_token_art({});
}

TEST(TextTokenTest, ReadsButtonAndIconTokens) {
  struct Case {
    std::u32string text;
    bool token;
    int button;
    std::string name;
    std::size_t length;
  } const cases[] = {
      {U"{A} now", true, 8, "", 3},
      {U"{Start}", true, 10, "", 7},
      {U"{X3}", true, 2, "", 4},
      {U"{Y}", true, 12, "", 3},
      {U"{icon:key Enter}", true, -1, "key Enter", 16},
      {U"{icon:}", false, -1, "", 0},
      {U"{start}", false, -1, "", 0},
      {U"{A", false, -1, "", 0},
      {U"x{A}", false, -1, "", 0},
      {U"{icon:\u00E9}", false, -1, "", 0},
      {U"{icon:" + std::u32string(34, U'n') + U"}", true, -1, std::string(34, 'n'), 41},
      {U"{icon:" + std::u32string(35, U'n') + U"}", false, -1, "", 0},
  };
  // The token must start at the first character. An icon name may have up to 34 characters: 6 + 34
  // + 1 = 41 in all, and 35 is refused.
  for (const Case& c : cases) {
    TextToken token;
    EXPECT_EQ(text_token_at(std::u32string_view(c.text), &token), c.token) << c.text.size();
    if (c.token) {
      EXPECT_EQ(token.button, c.button);
      EXPECT_EQ(token.name, c.name);
      EXPECT_EQ(token.length, c.length);
    }
  }
}

TEST(TextTokenTest, DrawnTokensAreStopsButtonsOrNothing) {
  EXPECT_TRUE(drawn_token(U"{cursor}x", 0).stop);
  EXPECT_EQ(drawn_token(U"{cursor}x", 0).length, 8u);
  EXPECT_EQ(drawn_token(U"a{tab}", 1).length, 5u);
  EXPECT_EQ(drawn_token(U"{gold}", 0).length, 0u) << "a value token is an ordinary brace";
  EXPECT_EQ(drawn_token(U"A", 0).length, 0u);
}

TEST(ItemSymbolTest, KeyItemsTakeTheKeyShape) {
  // Ids 17 to 19 override the symbol passed in; id 20 returns it unchanged.
  EXPECT_EQ(item_symbol(17, 4), 1);
  EXPECT_EQ(item_symbol(18, 4), 8);
  EXPECT_EQ(item_symbol(19, 4), 9);
  EXPECT_EQ(item_symbol(20, 4), 4);
}

}  // namespace
}  // namespace tamrok::game
