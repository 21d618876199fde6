// The toolkit's construction and colours: what it reads from the window art and the font, the
// inks in both looks, and the lowest drawing operations (pixels, clip, tiles, fills).

#include <gtest/gtest.h>

#include "chrome_scene.h"

namespace tamrok {
namespace {

using game::Chrome;
using Ink = Chrome::Ink;
using test::ChromeScene;

TEST(ChromeConstruction, ReadsWindowArtAndFont) {
  ChromeScene s;
  {
    const Chrome c = s.chrome();
    EXPECT_TRUE(c.art_ready());
    EXPECT_EQ(c.window_colours(), (1 << 1) | (1 << 3));
    EXPECT_EQ(c.window_ground(), 1);
  }
  // A tie between 3 and 5 goes to the lower index; index 0 takes part in the count.
  for (int i = 0; i < 32; ++i) s.wsc->ram[test::kArtAddress + 4 * 32 + i] = i < 16 ? 0x33 : 0x55;
  EXPECT_EQ(s.chrome().window_ground(), 3);
  for (int i = 0; i < 32; ++i) s.wsc->ram[test::kArtAddress + 4 * 32 + i] = i < 20 ? 0x00 : 0x11;
  EXPECT_EQ(s.chrome().window_ground(), 0);
  EXPECT_EQ(s.chrome().window_colours(), 1 << 1);

  // Blank corner art: nothing is ready, and windows and fills leave the picture alone.
  for (int i = 0; i < 32; ++i) s.wsc->ram[test::kArtAddress + i] = 0;
  Chrome blank = s.chrome();
  EXPECT_FALSE(blank.art_ready());
  blank.window(10, 10, 40, 30);
  blank.window_fill(10, 10, 40, 30, Chrome::Window::active);
  blank.tabbed_window(10, 10, 100, 60, 16, 30, 0);
  blank.speaker_window(10, 10, 100, 60, 30);
  EXPECT_EQ(std::count(s.picture.begin(), s.picture.end(), test::kBackground), Chrome::kPixels);
  EXPECT_EQ(std::count(s.mask.begin(), s.mask.end(), 0), Chrome::kPixels);
}

TEST(ChromeConstruction, FontShadowFollowsTheCountAndItsCache) {
  struct Case {
    int ones, twos;
    bool shadow;
  };
  for (const Case c : {Case{400, 800, false}, Case{401, 800, true}, Case{0, 0, false},
                       Case{1, 0, true}}) {
    ChromeScene s;
    s.font(c.ones, c.twos);
    EXPECT_EQ(s.chrome().font_shadow(), c.shadow) << c.ones << " ones, " << c.twos << " twos";
    EXPECT_EQ(s.chrome().font_shadow(), c.shadow) << "again, from the cache";
  }
  // Nine fonts evict the first; the first counted again still gives its own answer.
  ChromeScene s;
  for (int i = 0; i < 9; ++i) {
    s.font(401 + i, 800);
    EXPECT_TRUE(s.chrome().font_shadow());
  }
  s.font(400, 800);
  EXPECT_FALSE(s.chrome().font_shadow());
}

TEST(ChromeInks, ContrastRuleAndFixedColours) {
  ChromeScene s;
  const std::uint32_t text = ChromeScene::window_colour(2);
  {
    const Chrome c = s.chrome();
    // Ground 0x236: luma 45. Dim 0x567 (luma 99) is within 95 of it, highlight 0xFD0 is not.
    EXPECT_EQ(c.color(Ink::text), text);
    EXPECT_EQ(c.color(Ink::shadow), ChromeScene::window_colour(1));
    EXPECT_EQ(c.color(Ink::dim), text);
    EXPECT_EQ(c.color(Ink::highlight), ChromeScene::window_colour(12));
    EXPECT_EQ(c.color(Ink::heal), ChromeScene::window_colour(15));
    EXPECT_EQ(c.color(Ink::text, Chrome::Window::inactive), ChromeScene::plain(test::kPalette7[2]));
    EXPECT_EQ(c.color(Ink::better), 0x91E061u);
    EXPECT_EQ(c.color(Ink::worse), 0xFF7860u);
    EXPECT_EQ(c.color(Ink::seal_red), 0xE83830u);
    // Muted: two parts text, one part shadow.
    const std::uint32_t a = text;
    const std::uint32_t b = ChromeScene::window_colour(1);
    const auto third = [&](int shift) { return (2 * (a >> shift & 0xFF) + (b >> shift & 0xFF)) / 3; };
    EXPECT_EQ(c.color(Ink::muted), third(16) << 16 | third(8) << 8 | third(0));
  }
  // A dim ink far from the ground keeps its own colour.
  auto palette = test::kPalette15;
  palette[7] = 0xCCC;
  s.palette(15, palette);
  EXPECT_EQ(s.chrome().color(Ink::dim), ChromeScene::plain(0xCCC));
}

TEST(ChromeInks, GameBoyForms) {
  ChromeScene s;
  const Chrome c = s.chrome(true);
  const std::uint32_t text = c.color(Ink::text);
  EXPECT_EQ(c.color(Ink::better), text);
  EXPECT_EQ(c.color(Ink::worse), text);
  EXPECT_EQ(c.color(Ink::special_item), 0x505050u);
  for (const Ink seal : {Ink::seal_black, Ink::seal_blue, Ink::seal_white, Ink::seal_red,
                         Ink::seal_fourfold}) {
    EXPECT_EQ(c.color(seal), 0xA0A0A0u);
    EXPECT_EQ(c.seal_ink(seal, 3), 0xA0A0A0u);
  }
  // Muted mixes with the ground colour in this look.
  const std::uint32_t ground = ChromeScene::window_colour(1);
  const auto third = [&](int shift) {
    return (2 * (text >> shift & 0xFF) + (ground >> shift & 0xFF)) / 3;
  };
  EXPECT_EQ(c.color(Ink::muted), third(16) << 16 | third(8) << 8 | third(0));
}

TEST(ChromeInks, SealLevelsHintFadesAndTitleDim) {
  ChromeScene s;
  auto title = test::kPalette15;
  title[5] = 0xF10;  // palette 14 colour 5: the title
  s.palette(14, title);
  const Chrome colour = s.chrome();
  EXPECT_EQ(colour.seal_ink(Ink::seal_fourfold, 0), 0xFFF6C4u);
  EXPECT_EQ(colour.seal_ink(Ink::seal_fourfold, 3) >> 16, 244u) << "243.5 goes to the even 244";
  EXPECT_EQ(colour.seal_ink(Ink::seal_fourfold, 6), 0xE8A028u);
  EXPECT_EQ(colour.seal_ink(Ink::seal_fourfold, 99), 0xE8A028u) << "levels clamp to 6";
  EXPECT_EQ(colour.seal_ink(Ink::seal_fourfold, -4), 0xFFF6C4u);
  EXPECT_EQ(colour.seal_ink(Ink::seal_blue, 6), 0x78B8FFu);

  struct Case {
    bool gb;
    int fade;
    std::uint32_t in, out;
  };
  for (const Case c : {Case{false, 0, 0x80FF40, 0x000000}, Case{false, 100, 0x80FF40, 0x80FF40},
                       Case{false, 50, 0x80FF41, 0x407F20}, Case{true, 0, 0x102030, 0xFFFFFF},
                       Case{true, 100, 0x102030, 0x102030}, Case{true, 60, 0x102030, 0x555555},
                       Case{true, 99, 0x102030, 0x102030}}) {
    Chrome ch = s.chrome(c.gb);
    ch.hint_fade = c.fade;
    EXPECT_EQ(ch.title_hint_faded(c.in), c.out) << (c.gb ? "Game Boy" : "colour") << " " << c.fade;
  }
  Chrome faded = s.chrome();
  faded.hint_fade = 0;
  EXPECT_EQ(faded.color(Ink::title_fade), 0u);
  EXPECT_EQ(colour.color(Ink::title), 0xFF1100u);
  // Colour mode halves the title (255 → 128, 17 → 8); the Game Boy look raises each channel.
  EXPECT_EQ(colour.color(Ink::title_dim), 0x800800u);
  EXPECT_EQ(s.chrome(true).color(Ink::title_dim), 0xFF5555u);
  EXPECT_EQ(s.chrome(true, emu::kColorCorrected).color(Ink::title_dim) & 0xFF, 0x50u);
}

TEST(ChromePixels, OpacityAlphaAndRecords) {
  ChromeScene s;
  Chrome c = s.chrome();
  c.pixel(0, 0, 0xFFFFFF);
  EXPECT_EQ(s.picture[0], 0xFFFFFFu);
  c.opacity = 50;
  c.pixel(1, 0, 0x0000FF);  // over 0x204080: (0 + 0x20) / 2, (0 + 0x40) / 2, (0xFF + 0x80) / 2
  EXPECT_EQ(s.picture[1], 0x1020BFu);
  c.opacity = 0;
  c.pixel(2, 0, 0xFFFFFF);
  EXPECT_EQ(s.picture[2], test::kBackground);
  EXPECT_EQ(s.mask[2], 0) << "opacity 0 writes nothing, not even the mask";
  c.opacity = 100;
  c.pixel(3, 0, 0xFFFFFF, 0);
  EXPECT_EQ(s.picture[3], test::kBackground) << "alpha 0 keeps the colour";
  EXPECT_EQ(s.mask[3], 255) << "... but the pixel is the host's";

  // Off the picture nothing is written anywhere.
  for (const auto& [x, y] : {std::pair{-1, 0}, {224, 0}, {0, -1}, {0, 144}, {-100000, 99999}}) {
    c.pixel(x, y, 0xFFFFFF);
    c.text_pixel(x, y, 0xFFFFFF, false, true);
    c.icon_pixel(x, y, 15, 1, false);
  }
  EXPECT_EQ(std::count(s.mask.begin(), s.mask.end(), 255), 3);
}

TEST(ChromePixels, ClipOnlyShrinksAndIsRestored) {
  ChromeScene s;
  Chrome c = s.chrome();
  c.clip(10, 10, -5, 20, [&] { c.pixel(10, 15, 0xFFFFFF); });
  EXPECT_EQ(s.picture[ChromeScene::at(10, 15)], test::kBackground);
  c.clip(10, 10, 20, 20, [&] {
    c.clip(0, 0, 224, 144, [&] { c.pixel(5, 5, 0xFFFFFF); });
    c.pixel(29, 29, 0xFFFFFF);
    c.pixel(30, 29, 0xFFFFFF);
  });
  EXPECT_EQ(s.picture[ChromeScene::at(5, 5)], test::kBackground) << "an inner clip cannot widen";
  EXPECT_EQ(s.picture[ChromeScene::at(29, 29)], 0xFFFFFFu);
  EXPECT_EQ(s.picture[ChromeScene::at(30, 29)], test::kBackground);
  c.pixel(5, 5, 0xFFFFFF);
  EXPECT_EQ(s.picture[ChromeScene::at(5, 5)], 0xFFFFFFu) << "the clip is back after the call";

  // A picture of another size is never written.
  Chrome::Picture small(100, 0);
  Chrome other(*s.wsc, small, emu::kColorPlain, false);
  other.pixel(0, 0, 0xFFFFFF);
  other.window(0, 0, 50, 50);
  EXPECT_EQ(std::count(small.begin(), small.end(), 0u), 100);
}

TEST(ChromePixels, TilesFromMemoryAndAsData) {
  ChromeScene s;
  // Tile 5 and tile 517 at palette 15: distinct patterns.
  const auto put_tile = [&](int t, int value) {
    for (int i = 0; i < 32; ++i) s.wsc->ram[0x4000 + 32 * t + i] = static_cast<std::uint8_t>(value);
  };
  put_tile(5, 0x22);
  put_tile(517, 0xCC);
  s.wsc->ram[0x4000 + 32 * 5] = 0x20;  // pixel (1, 0) is transparent
  Chrome c = s.chrome();
  const std::uint16_t word = 5 | 15 << 9 | 0x2000;
  c.tile(word, 0, 0, false, false, false);  // bank bit: tile 517
  EXPECT_EQ(s.picture[0], ChromeScene::window_colour(12));
  c.tile(word, 8, 0, false, true, false);  // a sprite ignores the bank: tile 5
  EXPECT_EQ(s.picture[8], ChromeScene::window_colour(2));
  EXPECT_EQ(s.picture[9], test::kBackground) << "index 0 is transparent";
  c.tile(word | 0x4000, 16, 0, true, true, false);  // flipped and opaque: index 0 is drawn too
  EXPECT_EQ(s.picture[ChromeScene::at(22, 0)], ChromeScene::window_colour(0));
  EXPECT_EQ(s.picture[ChromeScene::at(23, 0)], ChromeScene::window_colour(2));

  std::array<std::uint8_t, 32> data{};
  data[0] = 0x12;
  std::array<std::uint16_t, 16> colours{};
  colours[1] = 0xF00F;  // masked to 12 bits
  colours[2] = 0x0F0;
  c.tile(data, colours, 3, 40, 0, true, false);
  EXPECT_EQ(s.picture[ChromeScene::at(47, 0)], 0x0000FFu) << "h_flip: the first pixel lands right";
  EXPECT_EQ(s.picture[ChromeScene::at(46, 0)], 0x00FF00u);
  EXPECT_EQ(s.picture[ChromeScene::at(45, 0)], test::kBackground) << "index 0 is transparent";
}

TEST(ChromeFills, WindowFillPatternOwnersAndGameBoyBackdrop) {
  ChromeScene s;
  Chrome c = s.chrome();
  c.window_fill(3, 5, 10, 4, Chrome::Window::active);
  // Anchored to the picture's grid: pixel (px, py) is tile 473 at (px mod 8, py mod 8).
  for (int y = 5; y < 9; ++y) {
    for (int x = 3; x < 13; ++x) {
      const int k = ChromeScene::art_index(4, x % 8, y % 8);
      ASSERT_EQ(s.picture[ChromeScene::at(x, y)], ChromeScene::window_colour(k)) << x << "," << y;
      EXPECT_EQ(s.fill.owner[ChromeScene::at(x, y)], 1u);
      EXPECT_EQ(s.fill.colour[ChromeScene::at(x, y)], s.picture[ChromeScene::at(x, y)]);
    }
  }
  c.window_fill(40, 5, 10, 4, Chrome::Window::active);
  c.window_fill(40, 5, 10, 5, Chrome::Window::active);
  ASSERT_EQ(s.fill.windows.size(), 2u) << "same rows share an owner; one row more is another";
  const emu::UiFill::Window& w = s.fill.windows[0];
  EXPECT_EQ(w.top, 5);
  EXPECT_EQ(w.bottom, 9);
  EXPECT_EQ(w.alpha, 100);
  EXPECT_EQ(w.top_colour, ChromeScene::window_colour(3));  // 0x347 is brighter than 0x236
  const std::uint32_t dark = ChromeScene::window_colour(1);
  const auto scaled = [&](int shift) { return ((dark >> shift & 0xFF) * 58'986 >> 16) << shift; };
  EXPECT_EQ(w.bottom_colour, scaled(16) | scaled(8) | scaled(0));

  // Opacity 0 paints nothing but still records the fill.
  c.opacity = 0;
  c.window_fill(100, 100, 4, 4, Chrome::Window::active);
  EXPECT_EQ(s.picture[ChromeScene::at(101, 101)], test::kBackground);
  EXPECT_NE(s.fill.owner[ChromeScene::at(101, 101)], 0u);

  ChromeScene g;
  const emu::UiText text_before = g.text;
  Chrome gb = g.chrome(true);
  gb.window_fill(0, 0, 8, 8, Chrome::Window::active);
  EXPECT_EQ(g.picture[0], ChromeScene::window_colour(2)) << "the brightest colour, flat";
  EXPECT_EQ(g.picture[ChromeScene::at(7, 7)], ChromeScene::window_colour(2));
  EXPECT_EQ(g.mask[0], 255);
  EXPECT_TRUE(g.fill.windows.empty());
  EXPECT_EQ(g.text.pixels, text_before.pixels);
  g.chrome().backdrop(20, 20, 4, 4);
  EXPECT_EQ(g.picture[ChromeScene::at(21, 21)], test::kBackground) << "no backdrop in colour";
}

TEST(ChromeFills, IconPixelsKeepWindowFills) {
  ChromeScene s;
  Chrome c = s.chrome();
  c.window(0, 0, 40, 40);
  c.window(50, 0, 40, 40, Chrome::Window::active, 50);
  const std::size_t opaque = ChromeScene::at(20, 20);
  const std::size_t translucent = ChromeScene::at(70, 20);
  const std::uint32_t owner = s.fill.owner[opaque];
  ASSERT_NE(owner, 0u);
  const std::uint32_t seen = s.picture[translucent];
  c.icon_pixel(20, 20, 15, 3, false);  // an interior colour over the window's fill
  EXPECT_EQ(s.picture[opaque], ChromeScene::window_colour(3));
  EXPECT_EQ(s.fill.owner[opaque], owner);
  EXPECT_EQ(s.fill.colour[opaque], ChromeScene::window_colour(3));
  c.icon_pixel(70, 20, 15, 3, false);
  EXPECT_EQ(s.picture[translucent], seen) << "a translucent window shows through";
  c.icon_pixel(21, 20, 15, 2, false);  // not an interior colour: a plain pixel
  EXPECT_EQ(s.fill.owner[ChromeScene::at(21, 20)], 0u);
}

}  // namespace
}  // namespace tamrok
