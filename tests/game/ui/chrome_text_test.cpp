// The toolkit's lettering: glyph grids with their shadow and records, game glyphs from tile
// memory, the room of a line, and the tokens and marks that become icons, orbs and item symbols.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chrome_scene.h"
#include "game/text/host_codes.h"
#include "game/text/token_art.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using Ink = Chrome::Ink;
using Kind = emu::UiText::Kind;

constexpr int kX = 20;
constexpr int kY = 30;
constexpr std::uint16_t kGlyphTile = 0x6020;  // game glyph byte 1 in tile memory

// The input layer's icons, faked: the A button has a 7 × 7 icon, nothing else has one.
TokenIcon fake_icon(const TextToken& token) {
  TokenIcon icon;
  if (token.button != 8) return icon;
  icon.width = 7;
  icon.height = 7;
  icon.pixels.assign(49, 1);
  return icon;
}

class ChromeText : public ::testing::Test {
 protected:
  void SetUp() override { set_token_art({&fake_icon, nullptr}); }
  void TearDown() override { set_token_art({}); }

  // The picture after drawing one line into a fresh scene.
  static Chrome::Picture drawn(std::u32string_view line, int x = kX, Ink ink = Ink::text,
                               int width = Chrome::kWidth, bool shadow = true) {
    ChromeScene s;
    s.chrome().text(line, x, kY, ink, width, Chrome::Window::active, shadow);
    return s.picture;
  }
  // The colours of the ink-record pixels of a drawing, in columns [x0, x1).
  static std::vector<std::uint32_t> ink_colours(const ChromeScene& s, int x0, int x1) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < Chrome::kHeight; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto& p = s.text.pixels[ChromeScene::at(x, y)];
        if (p.kind == Kind::kInk) out.push_back(p.colour);
      }
    }
    return out;
  }
};

TEST_F(ChromeText, LettersCastTheirShadowRightAndDownAndRecordWhatTheyCovered) {
  // "#" ink, "s" shadow; the grid starts at (kX, kY), ink one column in.
  const char* const kGolden[10] = {
      "..###s.#s..", ".#sss#ss...", ".#s..#s#s..", ".#####s#s..", ".#sss#s#s..",
      ".#s..#s#s..", ".#s..#s#s..", ".s...s.s...", "...........", "...........",
  };
  ChromeScene s;
  s.chrome().text(U"Ai", kX, kY);
  for (int r = 0; r < 12; ++r) {
    for (int c = -1; c < 13; ++c) {
      const char want = r < 10 && c >= 0 && c < 11 ? kGolden[r][c] : '.';
      const auto at = ChromeScene::at(kX + c, kY + r);
      const emu::UiText::Pixel& p = s.text.pixels[at];
      SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
      ASSERT_EQ(p.kind, want == '#' ? Kind::kInk : want == 's' ? Kind::kShadow : Kind::kNone);
      if (want == '.') {
        EXPECT_EQ(s.picture[at], test::kBackground);
        continue;
      }
      const std::uint32_t colour = ChromeScene::window_colour(want == '#' ? 2 : 1);
      EXPECT_EQ(s.picture[at], colour);
      EXPECT_EQ(p.colour, colour);
      EXPECT_EQ(p.under, test::kBackground);
      EXPECT_TRUE(p.shadow);
      EXPECT_EQ(p.shadow_colour, 0x111111u);
      EXPECT_EQ(s.mask[at], 255);
    }
  }
  EXPECT_EQ(Chrome::text_width(U"Ai"), 11);
}

TEST_F(ChromeText, GameGlyphsComeFromTileMemoryWithTheirOwnShading) {
  for (const bool shadow : {true, false}) {
    ChromeScene s;
    const auto tile = test::tile_bytes({"22100000", "21000000", "00000000", "00000000", "00000000",
                                        "00000000", "00000000", "00000002"});
    for (int i = 0; i < 32; ++i) s.wsc->ram[kGlyphTile + i] = tile[i];
    s.chrome().text(std::u32string(1, kGameGlyph + 1), kX, kY, Ink::text, Chrome::kWidth,
                    Chrome::Window::active, shadow);
    SCOPED_TRACE(shadow ? "shadow on" : "shadow off");
    const auto kind = [&](int c, int r) { return s.text.pixels[ChromeScene::at(kX + 1 + c, kY + r)].kind; };
    EXPECT_EQ(kind(0, 0), Kind::kInk);
    EXPECT_EQ(kind(7, 7), Kind::kInk);
    EXPECT_EQ(kind(2, 0), shadow ? Kind::kShadow : Kind::kNone);
    EXPECT_EQ(kind(1, 1), shadow ? Kind::kShadow : Kind::kNone);
    EXPECT_EQ(kind(0, 2), Kind::kNone);  // game glyphs cast no shadow of their own
    EXPECT_EQ(kind(8, 7), Kind::kNone);
    EXPECT_EQ(Chrome::text_width(std::u32string(1, kGameGlyph + 1)), 10);
  }
}

TEST_F(ChromeText, ALineIsCutAtTheLastWholeGlyphThatFits) {
  // x 220 leaves four columns: the first "i" (advance 3) fits, the second does not.
  ChromeScene s;
  s.chrome().text(U"ii", 220, kY);
  EXPECT_EQ(ink_colours(s, 220, 224).size(), 6u);
  EXPECT_EQ(s.text.pixels[ChromeScene::at(221, kY)].kind, Kind::kInk);
  EXPECT_EQ(s.text.pixels[ChromeScene::at(222, kY)].kind, Kind::kShadow);
  // The same cut by a width limit.
  EXPECT_EQ(drawn(U"ii", kX, Ink::text, 5), drawn(U"i"));
  // A line feed is no line break: it is a character the font lacks.
  EXPECT_EQ(drawn(U"A\nB"), drawn(U"A?B"));
  EXPECT_EQ(Chrome::text_width(U"A\nB"), Chrome::text_width(U"A?B"));
}

TEST_F(ChromeText, TokensAreIconsTheirTextOrNoRoomAndMalformedOnesAreLiteral) {
  const std::u32string brace(1, kEscapedBrace);
  const std::u32string long_name(34, U'x');  // "icon:" and 34 characters: 39 is the most
  struct Case {
    const char* what;
    std::u32string line;
    std::u32string same_as;
  };
  const Case cases[] = {
      {"an empty icon name", U"{icon:}", brace + U"icon:}"},
      {"a 40-character name", U"{icon:" + long_name + U"x}", brace + U"icon:" + long_name + U"x}"},
      {"a non-ASCII name", U"{icon:\u00e9}", brace + U"icon:\u00e9}"},
      {"a button without an icon", U"{Start}", U"Start"},
      {"an unknown button", U"{Select}", brace + U"Select}"},
      {"a cursor stop takes no room", U"ON{cursor}OFF", U"ONOFF"},
      {"a tab stop takes no room", U"a{tab}b{tab}", U"ab"},
      {"a stop between icons", U"{A}{cursor}{A}i", U"{A}{A}i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(drawn(c.line), drawn(c.same_as));
    EXPECT_EQ(Chrome::text_width(c.line), Chrome::text_width(c.same_as));
  }
}

TEST_F(ChromeText, AnIconTokenAdvancesItsWidthAndOneOrIsSkippedWhenItDoesNotFit) {
  ChromeScene s;
  s.chrome().text(U"{A}i", kX, kY);
  const Chrome::Picture alone = drawn(U"i", kX + 8);
  for (int y = 0; y < Chrome::kHeight; ++y) {
    for (int x = kX + 9; x < Chrome::kWidth; ++x) {
      ASSERT_EQ(s.picture[ChromeScene::at(x, y)], alone[ChromeScene::at(x, y)]) << x << "," << y;
    }
  }
  // The icon's body, one column in and one row up, in the ink; its shadow one down and right.
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 1, kY - 1)], ChromeScene::window_colour(2));
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 8, kY + 6)], ChromeScene::window_colour(1));
  EXPECT_EQ(Chrome::text_width(U"{A}i"), 8 + 3 + 2);
  // Five columns hold the "i" but not the icon: the text starts where the icon would have.
  EXPECT_EQ(drawn(U"{A}i", kX, Ink::text, 5), drawn(U"i", kX, Ink::text, 5));
}

TEST_F(ChromeText, SealSpansAndItemRunsSwitchInksAndBackAgain) {
  ChromeScene dim_scene;
  Chrome c = dim_scene.chrome();
  const std::uint32_t dim = c.color(Ink::dim);
  const std::uint32_t red = c.color(Ink::seal_red);
  c.text(U"{seal:red}i{/seal}i", kX, kY, Ink::dim);
  // The orb fills columns 1-7 (and its shadow), the sealed "i" follows at 10, the plain one at 13.
  EXPECT_EQ(dim_scene.picture[ChromeScene::at(kX + 1 + 3, kY)], red);
  EXPECT_EQ(ink_colours(dim_scene, kX + 11, kX + 12), std::vector<std::uint32_t>(6, red));
  EXPECT_EQ(ink_colours(dim_scene, kX + 14, kX + 15), std::vector<std::uint32_t>(6, dim));
  EXPECT_EQ(Chrome::text_width(U"{seal:red}i{/seal}i"), 10 + 3 + 3 + 2);

  // The fourfold seal's letters warm from row to row.
  ChromeScene gold;
  Chrome g = gold.chrome();
  g.text(U"{seal:fourfold}l", kX, kY);
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(gold.text.pixels[ChromeScene::at(kX + 11, kY + r)].colour, g.seal_ink(Ink::seal_fourfold, r))
        << "row " << r;
  }

  // An item run of a key symbol: the key, then the name in the special ink for text and
  // highlight, in the caller's ink otherwise.
  for (const Ink ink : {Ink::text, Ink::dim}) {
    ChromeScene s;
    Chrome k = s.chrome();
    k.item(22, U"i", kX, kY, ink);
    EXPECT_EQ(s.picture[ChromeScene::at(kX + 1 + 1, kY)], 0xFFEC96u);  // the key's highlight
    const std::uint32_t name = ink == Ink::text ? 0xFFD664u : k.color(Ink::dim);
    EXPECT_EQ(ink_colours(s, kX + 11, kX + 12), std::vector<std::uint32_t>(6, name));
  }
  EXPECT_EQ(Chrome::item_run(22, U"i", false), std::u32string{kKeyItemMark + 22} + U"i" + kItemRunEnd);
  EXPECT_EQ(Chrome::item_run(300, U"i", true), std::u32string{kItemRunGap} + U"i" + kItemRunEnd);
}

TEST_F(ChromeText, NothingIsDrawnWithoutWindowArtAndTheGameBoyLookRecordsOnlyTheMask) {
  ChromeScene bare;
  for (int i = 0; i < 32; ++i) bare.wsc->ram[test::kArtAddress + i] = 0;
  bare.chrome().text(U"Ai", kX, kY);
  EXPECT_EQ(bare.picture, Chrome::Picture(Chrome::kPixels, test::kBackground));

  ChromeScene gb;
  Chrome c = gb.chrome(true);
  c.text(U"{seal:white}A", kX, kY, Ink::title);
  EXPECT_EQ(ink_colours(gb, 0, Chrome::kWidth).size(), 0u);
  EXPECT_EQ(gb.mask[ChromeScene::at(kX + 11, kY + 1)], 255);
  EXPECT_EQ(gb.picture[ChromeScene::at(kX + 11, kY + 1)], 0xA0A0A0u);  // seal inks are grey

  // Title lettering has no shadow in the Game Boy look; other inks follow the font.
  for (const Ink ink : {Ink::title, Ink::text}) {
    ChromeScene s;
    s.chrome(true).text(U"A", kX, kY, ink);
    EXPECT_EQ(s.mask[ChromeScene::at(kX + 2, kY + 1)], ink == Ink::title ? 0 : 255);
  }
}

TEST_F(ChromeText, CanDrawWhatEitherFontHas) {
  EXPECT_TRUE(Chrome::can_draw(U'A'));
  EXPECT_TRUE(Chrome::can_draw(U'\u3042'));  // hiragana: the game's glyph
  EXPECT_FALSE(Chrome::can_draw(U'\u0416'));
}

}  // namespace
}  // namespace tamrok::game
