// Numbers in the numeral font and value bars: fill lengths, the drop shadow, fading with the
// window palette, the label's contrast and the bar records.

#include <gtest/gtest.h>

#include "chrome_scene.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;

constexpr int kX = 50;
constexpr int kY = 60;
// Three clearly different colours, so that a filled column, an empty one and the label cannot be
// mistaken for each other in the picture.
constexpr Chrome::BarColors kGrey = {0x808080, 0x202020, 0x400000};

TEST(ChromeNumerals, DigitsAndSlashesInTheNumeralFont) {
  // A digit advances by 5 and a slash by 3, and the gap after the last glyph is not counted: 4 * 5
  // + 3 - 1 = 22.
  EXPECT_EQ(Chrome::numerals_width("12/34"), 22);
  EXPECT_EQ(Chrome::numerals_width(""), 0);
  ChromeScene s;
  Chrome c = s.chrome();
  c.numerals("1/2", kX, kY, Chrome::Ink::text);
  const auto kind = [&](int x, int y) { return s.text.pixels[ChromeScene::at(x, y)].kind; };
  EXPECT_EQ(kind(kX + 2, kY), emu::UiText::kInk);          // "1": ..#.
  EXPECT_EQ(kind(kX + 3, kY + 1), emu::UiText::kShadow);   // its shadow, one down and right
  EXPECT_EQ(kind(kX + 5 + 1, kY), emu::UiText::kInk);      // "/" after an advance of 5
  EXPECT_EQ(kind(kX + 8 + 1, kY), emu::UiText::kInk);      // "2" after 3 more
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY)], ChromeScene::window_colour(2));
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 3, kY + 1)], ChromeScene::window_colour(1));
  ChromeScene plain;
  // Without a shadow, the record must hold neither a shadow pixel of its own nor the shadow flag
  // on the ink pixel.
  plain.chrome().numerals("1", kX, kY, 0x123456, Chrome::kNoShadow);
  EXPECT_EQ(plain.text.pixels[ChromeScene::at(kX + 3, kY + 1)].kind, emu::UiText::kNone);
  EXPECT_FALSE(plain.text.pixels[ChromeScene::at(kX + 2, kY)].shadow);
}

TEST(ChromeNumerals, ABarFillsItsShareOfTheWidthRounded) {
  struct Case {
    int value, max, filled;
  };
  // Values outside 0 to max are clamped, and a max of 0 gives an empty bar instead of a division
  // by zero. The rest round to the nearest column: 1/3 of 20 is 6.67 and fills 7, 1/40 is 0.5 and
  // fills 1.
  const Case cases[] = {{20, 20, 20}, {0, 20, 0}, {-5, 20, 0}, {30, 20, 20},
                        {5, 0, 0},    {10, 20, 10}, {1, 3, 7},   {1, 40, 1}};
  for (const Case& k : cases) {
    ChromeScene s;
    s.chrome().bar(kX, kY, 20, 4, k.value, k.max, "", kGrey);
    SCOPED_TRACE(testing::Message() << k.value << "/" << k.max);
    for (int c = 0; c < 20; ++c) {
      ASSERT_EQ(s.picture[ChromeScene::at(kX + c, kY + 2)], c < k.filled ? kGrey.filled : kGrey.empty) << c;
    }
  }
}

TEST(ChromeNumerals, ABarCastsAOnePixelShadowAndLeavesItsRecords) {
  ChromeScene s;
  s.chrome().bar(kX, kY, 20, 4, 10, 20, "", kGrey);
  const std::uint32_t shade = ChromeScene::window_colour(1);
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 20, kY + 1)], shade);
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 20, kY + 4)], shade);
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 1, kY + 4)], shade);
  // The shadow is the bar's rectangle moved one pixel right and down, so it misses the top of the
  // right-hand column and the left end of the row below.
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 20, kY)], test::kBackground);
  EXPECT_EQ(s.picture[ChromeScene::at(kX, kY + 4)], test::kBackground);

  ASSERT_EQ(s.text.bars.rects.size(), 1u);
  const emu::UiBars::Rect& rect = s.text.bars.rects[0];
  EXPECT_EQ(rect.x, kX);
  EXPECT_EQ(rect.w, 20);
  EXPECT_FLOAT_EQ(rect.shadow, 1.0f);
  const auto bar = [&](int x, int y) { return s.text.bars.pixels[ChromeScene::at(x, y)]; };
  // The pixel records reach three pixels beyond the bar on each side: columns kX - 3 to kX + 22
  // and rows kY - 3 to kY + 6. The number is 1 for the first rectangle, and 0 means no bar. What
  // the picture held before the bar was drawn is kept in `under`.
  EXPECT_EQ(bar(kX - 3, kY - 3).bar, 1u);
  EXPECT_EQ(bar(kX - 3, kY - 3).under, test::kBackground);
  EXPECT_EQ(bar(kX + 22, kY + 6).bar, 1u);
  EXPECT_EQ(bar(kX + 23, kY).bar, 0u);
  EXPECT_EQ(bar(kX - 4, kY).bar, 0u);
  const emu::UiBars::Pixel shadow = bar(kX + 20, kY + 2);
  EXPECT_TRUE(shadow.shadow);
  EXPECT_EQ(shadow.colour, shade);
  EXPECT_EQ(shadow.under, test::kBackground);
  EXPECT_FALSE(bar(kX + 5, kY + 2).shadow);

  // Inside a clip the records stop at its edge; a bar one pixel wide has only its shadow column.
  ChromeScene clipped;
  Chrome c = clipped.chrome();
  // The clip ends after column kX, so column kX + 1 gets no record although it is within the
  // three-pixel reach.
  c.clip(0, 0, kX + 1, Chrome::kHeight, [&] { c.bar(kX, kY, 1, 4, 1, 1, "", kGrey); });
  EXPECT_EQ(clipped.text.bars.pixels[ChromeScene::at(kX, kY)].bar, 1u);
  EXPECT_EQ(clipped.text.bars.pixels[ChromeScene::at(kX + 1, kY)].bar, 0u);
  ChromeScene thin;
  thin.chrome().bar(kX, kY, 1, 4, 1, 1, "", kGrey);
  EXPECT_EQ(thin.picture[ChromeScene::at(kX + 1, kY + 4)], shade);
  EXPECT_EQ(thin.picture[ChromeScene::at(kX, kY + 4)], test::kBackground);
}

TEST(ChromeNumerals, TheLabelTakesTheBarsColourWhereTheTextColourWouldVanish) {
  // The window text colour (0xEEEEEE) stands out from the party bar; not from a light grey one.
  struct Case {
    Chrome::BarColors colours;
    bool in_text_colour;
  };
  // The grey bar's channels are 200 against the text's 238, too close to read.
  const Case cases[] = {{Chrome::kPartyHp, true}, {{0xC8C8C8, 0x202020, 0x400000}, false}};
  for (const Case& k : cases) {
    ChromeScene s;
    s.chrome().bar(kX, kY, 20, 8, 20, 20, "1", k.colours);
    const std::uint32_t text = ChromeScene::window_colour(2);
    // The two colours swap roles: whichever one is not used for the digits becomes their shadow,
    // so both appear in either case.
    const std::uint32_t main = k.in_text_colour ? text : k.colours.label;
    const std::uint32_t shadow = k.in_text_colour ? k.colours.label : text;
    // "1" is 4 wide without its trailing gap, which leaves 16 columns and puts the label 8 from
    // the bar's left edge.
    const int left = kX + (20 - 5 + 1) / 2;  // centred by the advance
    const emu::UiText::Pixel ink = s.text.pixels[ChromeScene::at(left + 2, kY + 1)];
    EXPECT_EQ(ink.colour, main);
    EXPECT_EQ(ink.shadow_colour, shadow);
    EXPECT_EQ(s.picture[ChromeScene::at(left + 3, kY + 2)], shadow);
  }
}

TEST(ChromeNumerals, ABarFadesWithTheWindowPalette) {
  ChromeScene s;
  // An all-black palette is the end of a fade. Columns 0 and 19, checked below, are one filled and
  // one empty, and both lie clear of the centred label.
  s.palette(15, {});
  s.chrome().bar(kX, kY, 20, 4, 10, 20, "12", kGrey);
  EXPECT_EQ(s.picture[ChromeScene::at(kX, kY)], 0u);
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 19, kY)], 0u);
  ASSERT_EQ(s.text.bars.rects.size(), 1u);
  // The rectangle is still recorded when fully faded, but with a shadow strength of 0.
  EXPECT_FLOAT_EQ(s.text.bars.rects[0].shadow, 0.0f);

  // The Game Boy look draws only the label, at the palette's strength: here not at all.
  ChromeScene gb;
  gb.palette(15, {});
  gb.chrome(true).bar(kX, kY, 20, 4, 10, 20, "12", kGrey);
  // Comparing the whole picture also catches a stray shadow or frame pixel.
  EXPECT_EQ(gb.picture, Chrome::Picture(Chrome::kPixels, test::kBackground));
  ChromeScene lit;
  // With the normal palette the label does appear, in the window text colour, yet this look still
  // leaves no bar rectangle.
  lit.chrome(true).bar(kX, kY, 20, 8, 10, 20, "1", kGrey);
  EXPECT_EQ(lit.picture[ChromeScene::at(kX + (20 - 4) / 2 + 2, kY + 1)], ChromeScene::window_colour(2));
  EXPECT_TRUE(lit.text.bars.rects.empty());
}

}  // namespace
}  // namespace tamrok::game
