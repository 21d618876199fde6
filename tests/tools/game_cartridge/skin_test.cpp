// The sample cartridge's menu font and skin as the options overlay's skin reads them from the
// cartridge: the palette, the alphabet's glyphs, the window frames and the hand.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/text/charset.h"
#include "game/text/host_font.h"
#include "skin.h"
#include "ui/skin.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;

std::vector<std::uint8_t> skin_image() {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  write_menu_font_and_skin(rom);
  return rom;
}

// Skin pixel (x, y) of ROM tile t's variant A cell (its 8 x 8 tile from (1, 1)).
std::uint32_t tile_pixel(const ui::SkinArt& art, int t, int x, int y) {
  const int column = t % 16, row = t / 16;
  return art.pixels[static_cast<std::size_t>((row * ui::kSkinCellPixels + 1 + y) * ui::kSkinPixels +
                                             column * ui::kSkinCellPixels + 1 + x)];
}

TEST(SampleSkin, LettersAreTheFontsInkOnTheWindow) {
  const ui::SkinArt art = ui::skin_art(skin_image());
  const std::uint32_t ink = art.colours[kMenuInk];
  const std::uint32_t window = art.colours[kMenuWindow];
  ASSERT_NE(ink, window);
  struct Letter {
    std::uint8_t code;
    char ascii;
  };
  for (const Letter l : {Letter{0xA1, 'A'}, Letter{0xBA, 'Z'}, Letter{0xBB, '0'}, Letter{0xCC, '?'},
                         Letter{0xC9, '.'}}) {
    SCOPED_TRACE(l.ascii);
    const game::Glyph& glyph = game::font_glyph(static_cast<char32_t>(l.ascii));
    int inked = 0;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 7; ++x) {
        const bool font_ink = (glyph.rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
        inked += font_ink;
        if (font_ink) EXPECT_EQ(tile_pixel(art, l.code, x + 1, y), ink) << x << "," << y;
      }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(tile_pixel(art, l.code, 0, 0), window) << "the window shows round the letter";
  }
}

// The options overlay draws its labels (Japanese by default) with this font: a kana, mark or
// bracket drawn as "?" leaves the overlay a row of question marks.
TEST(SampleSkin, EveryCharacterOfTheAlphabetHasAGlyphOfItsOwn) {
  const std::vector<std::uint8_t> rom = skin_image();
  const ui::SkinArt art = ui::skin_art(rom);
  const auto tile = [&rom](int code) {
    const auto at = rom.begin() + 0x390080 + 32 * code;
    return std::vector<std::uint8_t>(at, at + 32);
  };
  const auto inked = [&art](int code) {
    int count = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) count += tile_pixel(art, code, x, y) == art.colours[kMenuInk];
    }
    return count;
  };
  const game::Charset charset = game::Charset::system();
  const std::vector<std::uint8_t> question = tile(0xCC);
  int checked = 0;
  for (const game::CharsetRow& row : game::kSystemCharset) {
    const std::string text = row.text;
    if (text == "？" || text == "\xE3\x80\x80") continue;  // "?" itself and the blank
    SCOPED_TRACE(text);
    EXPECT_NE(tile(row.code), question) << "code 0x" << std::hex << int{row.code} << " draws \"?\"";
    EXPECT_GT(inked(row.code), 0) << "code 0x" << std::hex << int{row.code} << " draws nothing";
    ++checked;
  }
  EXPECT_EQ(checked, 208);
  // Kana told apart, the sound marks too: あ/い, か/が, ア/イ, ハ/パ.
  const std::pair<int, int> pairs[] = {{0x00, 0x01}, {0x05, 0x2E}, {0x50, 0x51}, {0x69, 0x92}};
  for (const auto& [a, b] : pairs) {
    EXPECT_NE(tile(a), tile(b)) << charset.decode(static_cast<std::uint8_t>(a)) << " and "
                                << charset.decode(static_cast<std::uint8_t>(b)) << " look the same";
  }
}

TEST(SampleSkin, FramesAreWindowInsideAndBorderOutside) {
  const ui::SkinArt art = ui::skin_art(skin_image());
  EXPECT_EQ(art.background[0xD9], ~std::uint64_t{0}) << "the blank is all window";
  // Each frame's tiles in order: top-left, top, top-right, left, (centre), right, bottom-left,
  // bottom, bottom-right; a window pixel two in from the place's outer edges, border on them.
  for (const int first : {0xD5, 0xDE, 0xE6}) {
    SCOPED_TRACE(first);
    for (int place = 0; place < 9; ++place) {
      if (place == 4) continue;
      const int t = first == 0xD5 ? first + place : first + place - (place > 4 ? 1 : 0);
      const int x = place % 3 == 0 ? 0 : 7, y = place / 3 == 0 ? 0 : 7;  // an outer corner
      const int ix = place % 3 == 0 ? 2 : place % 3 == 2 ? 5 : 3;
      const int iy = place / 3 == 0 ? 2 : place / 3 == 2 ? 5 : 3;
      const std::uint64_t mask = art.background[static_cast<std::size_t>(t)];
      if (place != 1 && place != 7 && place != 3 && place != 5) {
        EXPECT_EQ(mask >> (y * 8 + x) & 1, 0u) << "tile " << place << " corner is border";
      }
      EXPECT_EQ(mask >> (iy * 8 + ix) & 1, 1u) << "tile " << place << " inside is window";
    }
  }
  // The hand cursor has ink on all four of its tiles' variant B cells.
  for (int t = 0xFB; t <= 0xFE; ++t) {
    int opaque = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) opaque += (tile_pixel(art, t, x, y) >> 24) != 0;
    }
    EXPECT_GT(opaque, 4) << "hand tile " << t;
  }
}

// The host screens draw the game's heart, selection arrow (their cursor and, turned, their
// scroll markers) and up arrow from the menu tiles: none of them may be the "?" a code without a
// character gets, the heart is red on the window, the selection arrow a sprite (colour 0 round
// it) pointing right.
TEST(SampleSkin, TheSymbolsTheHostScreensDrawAreArtOfTheirOwn) {
  const std::vector<std::uint8_t> rom = skin_image();
  const auto pixel = [&rom](int code, int x, int y) {
    const std::uint8_t byte = rom[0x390080 + 32 * code + 4 * y + x / 2];
    return x % 2 == 0 ? byte >> 4 : byte & 15;
  };
  const auto count = [&](int code, int colour) {
    int n = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) n += pixel(code, x, y) == colour;
    }
    return n;
  };
  const struct {
    const char* what;
    int code, ink, ground;
  } kSymbols[] = {{"heart", 0xD1, 15, kMenuWindow}, {"selection arrow", 0xEE, kMenuInk, 0},
                  {"up arrow", 0xF0, kMenuInk, kMenuWindow}};
  for (const auto& s : kSymbols) {
    SCOPED_TRACE(s.what);
    EXPECT_NE(std::vector<std::uint8_t>(rom.begin() + 0x390080 + 32 * s.code,
                                        rom.begin() + 0x390080 + 32 * s.code + 32),
              std::vector<std::uint8_t>(rom.begin() + 0x390080 + 32 * 0xCC,
                                        rom.begin() + 0x390080 + 32 * 0xCC + 32))
        << "drawn as \"?\"";
    EXPECT_GT(count(s.code, s.ink), 8) << "ink of the symbol";
    EXPECT_EQ(pixel(s.code, 0, 0), s.ground) << "ground at the corner";
  }
  // The arrow narrows to the right: its first column holds more ink than its fourth.
  EXPECT_GT(pixel(0xEE, 1, 0) + pixel(0xEE, 1, 6), 0);
  EXPECT_EQ(pixel(0xEE, 4, 0) + pixel(0xEE, 4, 6), 0);
}

// The game fills screen 1 behind the title picture with glyph 0xEF's cells and screen 2 over the
// title and the field with glyph 0xFF's: any colour but 0 in them would cover the picture.
TEST(SampleSkin, TheScreenFillGlyphsAreSeeThrough) {
  const std::vector<std::uint8_t> rom = skin_image();
  for (const std::uint32_t code : {0xEFu, 0xFFu}) {
    const std::uint32_t at = 0x390080 + 32 * code;
    int coloured = 0;
    for (std::uint32_t i = 0; i < 32; ++i) coloured += (rom[at + i] >> 4 != 0) + ((rom[at + i] & 15) != 0);
    EXPECT_EQ(coloured, 0) << "glyph 0x" << std::hex << code
                           << " has pixels that would cover the title picture and the field";
  }
}

}  // namespace
}  // namespace tamrok::test
