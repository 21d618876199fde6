// The toolkit's small pictures: item symbols read through the cartridge's own tables (and their
// Game Boy patterns), seal orbs, button icons, the arrow, the scroll markers and the ink probes.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "chrome_scene.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using Ink = Chrome::Ink;

constexpr int kX = 40;
constexpr int kY = 50;
constexpr std::uint32_t kArrowTile = 0x4000 + 32 * 494;

// A 1 MiB cartridge, so that ROM offsets equal the game's linear addresses, holding the item
// symbol tables: symbols 5, 6, 7 show glyph 40 plain, flipped left-right and flipped upside down
// (glyphs 40-42, tile 3 of the glyph pixels); glyph 1 (symbol 17's) is tile 4; glyph 16 is the
// Game Boy heart. Every other symbol's glyph byte is 0xFF: none.
std::vector<std::uint8_t> symbol_cartridge() {
  test::CartridgeImage rom(0x100000);
  rom.put(0x96EE0 + 5, {40, 41, 42});
  rom.put(0x96EE0 + 9, {16});
  rom.put(0x96EE0 + 17, {40});  // never read: symbols 17-19 have fixed glyphs
  const std::uint16_t palette15 = 15 << 9;
  rom.put16(0x4C0E7 + 2 * 40, palette15 | 3);
  rom.put16(0x4C0E7 + 2 * 41, palette15 | 3 | 0x4000);
  rom.put16(0x4C0E7 + 2 * 42, palette15 | 3 | 0x8000);
  rom.put16(0x4C0E7 + 2 * 1, palette15 | 4);
  rom.put16(0x4C0E7 + 2 * 16, palette15 | 3);
  // Tile 3: index 5 at the top-left, index 3 at the bottom-right; tile 4: index 5 in the middle.
  const auto three = test::tile_bytes({"50000000", "00000000", "00000000", "00000000", "00000000",
                                       "00000000", "00000000", "00000003"});
  const auto four = test::tile_bytes({"00000000", "00000000", "00000000", "00050000", "00000000",
                                      "00000000", "00000000", "00000000"});
  rom.put(0x91480 + 32 * 3, three);
  rom.put(0x91480 + 32 * 4, four);
  return rom.bytes();
}

// The picture pixels that differ from the background.
std::vector<int> touched(const ChromeScene& s) {
  std::vector<int> out;
  for (int p = 0; p < Chrome::kPixels; ++p) {
    if (s.picture[static_cast<std::size_t>(p)] != test::kBackground) out.push_back(p);
  }
  return out;
}

TEST(ChromeIcons, ItemSymbolsAreTheCartridgesGlyphsWithTheirFlips) {
  struct Case {
    int symbol;
    int x, y;  // where index 5 lands
  };
  const Case cases[] = {{5, 0, 0}, {6, 7, 0}, {7, 0, 7}, {17, 3, 3}};
  for (const Case& c : cases) {
    ChromeScene s(symbol_cartridge());
    s.chrome().item_icon(c.symbol, kX, kY);
    SCOPED_TRACE(testing::Message() << "symbol " << c.symbol);
    EXPECT_EQ(s.picture[ChromeScene::at(kX + c.x, kY + c.y)], ChromeScene::window_colour(5));
    EXPECT_EQ(touched(s).size(), c.symbol == 17 ? 1u : 2u);
  }
  for (const int nothing : {-1, 8, 300}) {
    ChromeScene s(symbol_cartridge());
    s.chrome().item_icon(nothing, kX, kY);
    EXPECT_TRUE(touched(s).empty()) << "symbol " << nothing;
  }
}

TEST(ChromeIcons, TheGameBoyLookDrawsItemPatternsOrGreys) {
  ChromeScene heart(symbol_cartridge());
  Chrome h = heart.chrome(true);
  h.item_icon(9, kX, kY);  // glyph 16: the heart pattern, not the cartridge tile
  EXPECT_EQ(heart.picture[ChromeScene::at(kX + 2, kY + 1)], 0x000000u);
  EXPECT_EQ(heart.picture[ChromeScene::at(kX + 7, kY + 7)], test::kBackground);
  EXPECT_EQ(touched(heart).size(), 34u);

  ChromeScene greys(symbol_cartridge());
  Chrome g = greys.chrome(true);
  g.item_icon(5, kX, kY);  // glyph 40: the cartridge tile in four greys
  const auto grey = [&](int index) {
    const std::uint32_t l = Chrome::luma(g.rgb(15, index));
    return g.shown(l >= 221 ? 0xFFF : l >= 136 ? 0xAAA : l >= 51 ? 0x555 : 0x000);
  };
  EXPECT_EQ(greys.picture[ChromeScene::at(kX, kY)], grey(5));
  EXPECT_EQ(greys.picture[ChromeScene::at(kX + 7, kY + 7)], grey(3));
  EXPECT_NE(grey(5), grey(3));
  EXPECT_EQ(Chrome::gb_item_icon(32), nullptr);
  EXPECT_EQ(*Chrome::gb_item_icon(10), *Chrome::gb_item_icon(11));
}

TEST(ChromeIcons, TheWhiteOrbDimsItsBodySoItsHighlightStandsOut) {
  ChromeScene s;
  s.chrome().seal_orb(2, kX, kY);
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY)], 0xE6D6B4u);      // body: 0.9, halves to even
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY + 1)], 0xFFFFFFu);  // highlight
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 3, kY + 1)], 0xF2EADAu);  // light: halfway to white
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY + 6)], 0x8F8570u);  // shade: 0.62
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 6, kY + 6)], 0x101010u);  // drop shadow
  ChromeScene gb;
  gb.chrome(true).seal_orb(2, kX, kY);
  EXPECT_EQ(gb.picture[ChromeScene::at(kX + 6, kY + 6)], test::kBackground);
  EXPECT_EQ(gb.picture[ChromeScene::at(kX + 2, kY)], 0xA0A0A0u);
}

TEST(ChromeIcons, ButtonIconsKeepTheirOwnColoursUnlessFadedOrGrey) {
  TokenIcon icon;
  icon.width = 3;
  icon.height = 1;
  icon.pixels = {1, 2, 3};
  struct Case {
    const char* what;
    Ink ink;
    bool gb;
    bool own_colours;
  };
  const Case cases[] = {
      {"own colours", Ink::text, false, true},
      {"no colours of its own", Ink::text, false, false},
      {"faded title", Ink::title_fade, false, true},
      {"Game Boy look", Ink::text, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TokenIcon drawn = icon;
    if (c.own_colours) {
      drawn.body = 0x102030;
      drawn.accent = 0x405060;
      drawn.shadow = 0x708090;
      drawn.second = 0xA0B0C0;
    }
    ChromeScene s;
    Chrome chrome = s.chrome(c.gb);
    chrome.hint_fade = 50;
    chrome.button_icon(drawn, kX, kY, c.ink, Chrome::Window::active, true);
    const bool own = c.own_colours && c.ink != Ink::title_fade && !c.gb;
    std::uint32_t light = 0;
    std::uint32_t second = 0;
    chrome.window_greys(light, second);
    if (c.ink == Ink::title_fade) second = chrome.title_hint_faded(second);
    EXPECT_EQ(s.picture[ChromeScene::at(kX, kY)], own ? 0x102030u : chrome.color(c.ink));
    EXPECT_EQ(s.picture[ChromeScene::at(kX + 1, kY)],
              own ? 0xA0B0C0u : c.own_colours ? second : chrome.color(c.ink));
    EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY)], own ? 0x405060u : test::kBackground);
    const Ink shadow = c.ink == Ink::title_fade ? Ink::title_fade_shadow : Ink::shadow;
    EXPECT_EQ(s.picture[ChromeScene::at(kX + 1, kY + 1)], own ? 0x708090u : chrome.color(shadow));
    EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY + 1)], test::kBackground);  // only the body casts
  }
}

class ChromeArrow : public ::testing::Test {
 protected:
  // The game's arrow: a right-pointing wedge of indices 2 with a tip of 6.
  void SetUp() override {
    const auto arrow = test::tile_bytes({"00200000", "00220000", "22222200", "22222226",
                                         "22222226", "22222200", "00220000", "00200000"});
    for (int i = 0; i < 32; ++i) s.wsc->ram[kArrowTile + i] = arrow[i];
  }
  ChromeScene s;
};

TEST_F(ChromeArrow, ScrollMarkersAreTheArrowTurnedAndFlippedRowForRow) {
  ChromeScene above;
  for (int i = 0; i < 32; ++i) above.wsc->ram[kArrowTile + i] = s.wsc->ram[kArrowTile + i];
  s.chrome().more_below(kX, kY);
  above.chrome().more_above(kX, kY);
  int drawn = 0;
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(s.picture[ChromeScene::at(kX + j, kY + r)], above.picture[ChromeScene::at(kX + j, kY + 3 - r)]);
      drawn += s.picture[ChromeScene::at(kX + j, kY + r)] != test::kBackground;
    }
  }
  // Marker row 3 is tile column 7: only the tip's two pixels.
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 3, kY + 3)], s.chrome().rgb(15, 6, true));
  EXPECT_EQ(drawn, 4 + 8 + 4 + 2);

  // The trend mark recolours all but the darkest index.
  ChromeScene trend;
  for (int i = 0; i < 32; ++i) trend.wsc->ram[kArrowTile + i] = s.wsc->ram[kArrowTile + i];
  Chrome t = trend.chrome();
  t.trend_mark(kX, kY, false);
  const bool six_darker = Chrome::luma(t.rgb(15, 6, true)) < Chrome::luma(t.rgb(15, 2, true));
  EXPECT_EQ(trend.picture[ChromeScene::at(kX + 3, kY + 3)], six_darker ? t.rgb(15, 6, true) : 0xFF7860u);
  EXPECT_EQ(trend.picture[ChromeScene::at(kX + 2, kY)], six_darker ? 0xFF7860u : t.rgb(15, 2, true));
}

TEST_F(ChromeArrow, CursorsAndInkProbes) {
  Chrome c = s.chrome();
  c.cursor(kX, kY, true, 16);  // centred on a 16-pixel row: tile at y + 4 + 1
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY + 5)], c.rgb(15, 2, true));
  EXPECT_EQ(s.picture[ChromeScene::at(kX + 2, kY + 4)], test::kBackground);
  EXPECT_EQ(c.arrow()[3 * 8 + 7], 6);
  EXPECT_EQ(c.sprite_ink(494, 220, 0).size(), 22u);  // the ink of tile columns 0-3 only

  ChromeScene gb;
  gb.chrome(true).cursor(kX, kY, false, 16);  // the Game Boy arrow, unmoved
  EXPECT_EQ(gb.picture[ChromeScene::at(kX + 4, kY)], ChromeScene::window_colour(2));
  EXPECT_EQ(gb.picture[ChromeScene::at(kX, kY)], test::kBackground);

  struct Case {
    std::uint16_t word;
    bool ignore_bank;
    int top;
  };
  // Tile 500 holds ink only in its stored row 7; tile 500 + 512 is empty.
  for (int i = 0; i < 4; ++i) s.wsc->ram[0x4000 + 32 * 500 + 28 + i] = 0x01;
  const Chrome probe = s.chrome();
  const Case cases[] = {{500, false, 7}, {500 | 0x8000, false, 0}, {500 | 0x4000, false, 7},
                        {500 | 0x2000, false, 8}, {500 | 0x2000, true, 7}, {501, false, 8}};
  for (const Case& k : cases) {
    EXPECT_EQ(probe.tile_ink_top(k.word, k.ignore_bank), k.top) << std::hex << k.word;
  }
}

}  // namespace
}  // namespace tamrok::game
