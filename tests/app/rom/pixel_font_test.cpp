/*
 * Pins down the pixel font's glyph table and the code that decodes, measures and draws text with
 * it. Glyph records point into one shared array of row masks through first_row and height, and the
 * first test walks both together to show that they agree. The next tests compare chosen glyphs and
 * the capitals' baseline, then look up the code points of the screen's texts. The last ones call
 * the text code itself: UTF-8 becomes code points, and the advances move the pen from glyph to
 * glyph.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/rom/pixel_font.h"
#include "app/rom/rom_screen_picture.h"

namespace tamrok::app {
namespace {

using pixel_font::PixelGlyph;

// Scans from the front instead of relying on the table's order, so lookups still work when the
// sorting test fails. Returns null for a code point without an entry; tests that go on to read the
// glyph assert on that first.
const PixelGlyph* glyph(std::uint32_t cp) {
  for (const PixelGlyph& g : pixel_font::glyphs()) {
    if (g.code_point == cp) return &g;
  }
  return nullptr;
}

// A glyph's rows as text, '#' for a set pixel.
std::vector<std::string> picture(const PixelGlyph& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.height; ++r) {
    const std::uint32_t mask = pixel_font::rows()[static_cast<std::size_t>(g.first_row + r)];
    std::string row;
    // Column 0 is the mask's top bit, so column c is reached by shifting right by 31 - c. At width
    // 5 the mask 0x20000000 has bit 29 set, which is column 2, and reads "..#..".
    for (int c = 0; c < g.width; ++c) row += (mask >> (31 - c)) & 1u ? '#' : '.';
    out.push_back(row);
  }
  return out;
}

TEST(PixelFont, TableIsSortedContiguousAndWithinTheFormatsBounds) {
  const auto glyphs = pixel_font::glyphs();
  ASSERT_GT(glyphs.size(), 9000u);
  std::int64_t next_row = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const PixelGlyph& g = glyphs[i];
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << g.code_point);
    if (i > 0) {
      ASSERT_LT(glyphs[i - 1].code_point, g.code_point) << "not strictly increasing";
    }
    // first_row must equal the sum of the heights so far. A glyph of height 0 adds nothing, so its
    // successor starts at the same row index.
    EXPECT_EQ(g.first_row, next_row) << "row blocks must follow each other without gaps";
    EXPECT_TRUE(g.advance >= 0 && g.advance <= 20) << g.advance;
    EXPECT_TRUE(g.x_offset >= -8 && g.x_offset <= 8) << g.x_offset;
    EXPECT_TRUE(g.y_offset >= -3 && g.y_offset <= 14) << g.y_offset;
    EXPECT_TRUE(g.width >= 0 && g.width <= 18) << g.width;
    EXPECT_TRUE(g.height >= 0 && g.height <= 19) << g.height;
    for (int r = 0; r < g.height; ++r) {
      const std::uint32_t mask = pixel_font::rows()[static_cast<std::size_t>(g.first_row + r)];
      // Ones for the columns right of the glyph: width 5 gives 0x07FFFFFF. Shifting a 32-bit value
      // by 32 is undefined, hence the separate case; the width check above records a failure but
      // lets the loop go on.
      const std::uint32_t beyond = g.width >= 32 ? 0 : (0xFFFFFFFFu >> g.width);
      EXPECT_EQ(mask & beyond, 0u) << "bits beyond the width in row " << r;
    }
    next_row += g.height;
  }
  // The heights must use up the row array exactly, so no rows are left over behind the last glyph.
  EXPECT_EQ(static_cast<std::size_t>(next_row), pixel_font::rows().size());
}

TEST(PixelFont, TellingGlyphsHaveTheScreensMetrics) {
  const PixelGlyph* space = glyph(0x20);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->advance, 5);
  EXPECT_EQ(space->width, 0);
  EXPECT_EQ(space->height, 0);

  const PixelGlyph* bang = glyph(0x21);
  ASSERT_NE(bang, nullptr);
  // The order is advance, x offset, y offset, width. The picture below fixes the height: nine rows
  // starting at line row 3 put the dot on row 11.
  EXPECT_EQ((std::vector<int>{bang->advance, bang->x_offset, bang->y_offset, bang->width}),
            (std::vector<int>{4, 2, 3, 1}));
  EXPECT_EQ(picture(*bang),
            (std::vector<std::string>{"#", "#", "#", "#", "#", "#", ".", ".", "#"}));

  const PixelGlyph* a = glyph(0x41);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ((std::vector<int>{a->advance, a->x_offset, a->y_offset}), (std::vector<int>{6, 0, 3}));
  EXPECT_EQ(picture(*a), (std::vector<std::string>{"..#..", "..#..", ".#.#.", ".#.#.", ".#.#.",
                                                   "#####", "#...#", "#...#", "#...#"}));

  const PixelGlyph* hiragana_a = glyph(0x3042);
  ASSERT_NE(hiragana_a, nullptr);
  EXPECT_EQ((std::vector<int>{hiragana_a->advance, hiragana_a->x_offset, hiragana_a->y_offset,
                              hiragana_a->width, hiragana_a->height}),
            (std::vector<int>{12, 1, 1, 10, 11}));
}

// Capitals stand 9 pixels high on one baseline: their bottom row is the line's row 11 (Q's
// tail goes below it).
TEST(PixelFont, CapitalsShareTheBaseline) {
  for (std::uint32_t cp = 'A'; cp <= 'Z'; ++cp) {
    if (cp == 'Q') continue;
    const PixelGlyph* g = glyph(cp);
    ASSERT_NE(g, nullptr);
    // For A this is 3 + 9 - 1 = 11. The height check after it allows lower capitals but none that
    // start above row 3.
    EXPECT_EQ(g->y_offset + g->height - 1, 11) << static_cast<char>(cp);
    EXPECT_LE(g->height, 9) << static_cast<char>(cp);
  }
}

// Every character the screen writes has a glyph, so none of its texts silently loses one.
TEST(PixelFont, CoversEveryTextOfTheScreen) {
  // The list is kept by hand: a text added to the screen is covered here once it is entered too.
  const std::vector<std::string> texts = {rom_text::kFoundRom.en,
                                          rom_text::kFoundRom.ja,
                                          rom_text::kSettingUp.en,
                                          rom_text::kSettingUp.ja,
                                          rom_text::kRebuilding.en,
                                          rom_text::kRebuilding.ja,
                                          rom_text::kSetupFailed.en,
                                          rom_text::kSetupFailed.ja,
                                          rom_text::kCopyFailed.en,
                                          rom_text::kCopyFailed.ja,
                                          rom_text::kGameBoy.en,
                                          rom_text::kGameBoy.ja,
                                          rom_text::kInvalid.en,
                                          rom_text::kInvalid.ja,
                                          rom_text::kNoRomInArchive.en,
                                          rom_text::kNoRomInArchive.ja,
                                          rom_text::kUnreadable.en,
                                          rom_text::kUnreadable.ja,
                                          "Yes",
                                          "はい",
                                          "No",
                                          "いいえ",
                                          "Expected SHA-1 / 正しいSHA-1",
                                          "Choose File or Drag and Drop ROM",
                                          "ファイルを選ぶか ROMをドラッグ＆ドロップ",
                                          "Expected ROM: Ondrevast (WonderSwan Color)",
                                          "必要なROM：オンドレヴァスト（ワンダースワンカラー版）",
                                          "! 0123456789abcdef"};
  for (const std::string& text : texts) {
    for (std::uint32_t cp : rom_screen_code_points(text)) {
      EXPECT_NE(glyph(cp), nullptr) << "U+" << std::hex << cp << " of \"" << text << "\"";
    }
  }
}

TEST(PixelFont, CodePointsReadUtf8Forgivingly) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> expected;
  };
  // Whole sequences join their payload bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A lead byte
  // cut off by the end of the text still yields one code point, made of its own payload bits, so
  // 0xC3 alone gives 0x03.
  const Case cases[] = {
      {"A\xE3", {0x41, 0x03}},  // a lone three-byte lead at the end: 0xE3 & 0x0F
      {"あ", {0x3042}},
      {"\xC3\xA9!", {0xE9, 0x21}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {0x03}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rom_screen_code_points(c.text), c.expected) << "\"" << c.text << "\"";
  }
}

TEST(PixelFont, WidthSumsAdvancesAndSkipsMissingGlyphs) {
  // A advances 6 and "!" advances 4; the last glyph counts with its full advance, not just its
  // inked width.
  EXPECT_EQ(silver_width("A!"), 10);
  EXPECT_EQ(silver_width(""), 0);
  EXPECT_EQ(silver_width("A\xEE\x80\x80!"), 10) << "U+E000 has no glyph and takes no room";
  EXPECT_EQ(silver_width("あ"), 12);
}

TEST(PixelFont, DrawsGlyphsAtPenAndOffsetClosingUpOverMissingOnes) {
  constexpr int kW = 20, kH = 16;
  std::vector<std::uint32_t> with_gap(kW * kH, 0);
  std::vector<std::uint32_t> plain(kW * kH, 0);
  silver_draw(with_gap, kW, kH, 2, 1, "A\xEE\x80\x80!", 0xABCDEF);
  silver_draw(plain, kW, kH, 2, 1, "A!", 0xABCDEF);
  // Comparing whole canvases shows that the missing glyph neither draws a pixel nor moves the pen.
  EXPECT_EQ(with_gap, plain);
  // "A" at pen 2, line top 1: its top row (y 4) has its apex at column 4.
  EXPECT_EQ(plain[4 * kW + 4], 0xABCDEFu);
  EXPECT_EQ(plain[4 * kW + 3], 0u);
  // "!" after A's advance of 6: pen 8, x offset 2, rows 4-9 and 12.
  for (int y : {4, 9, 12}) EXPECT_EQ(plain[y * kW + 10], 0xABCDEFu) << "y " << y;
  // Rows 6 and 7 of "!" are its blank gap: 1 + 3 + 6 = 10 and 1 + 3 + 7 = 11.
  for (int y : {10, 11}) EXPECT_EQ(plain[y * kW + 10], 0u) << "y " << y;
}

TEST(PixelFont, DrawingClipsAtTheCanvasEdges) {
  constexpr int kW = 8, kH = 6;
  std::vector<std::uint32_t> pixels(kW * kH, 0);
  // The pens are -2, 4 and 10, so the third A falls wholly outside the 8 columns. The two calls
  // use different colours so that the checks below can tell their pixels apart.
  silver_draw(pixels, kW, kH, -2, -4, "AAA", 1);  // partly left of and above the canvas
  silver_draw(pixels, kW, kH, 5, 2, "AAA", 2);    // partly right of and below it
  int set = 0;
  for (std::uint32_t p : pixels) set += p != 0;
  EXPECT_GT(set, 0);
  // The first A's bar (its row 5) lies at y -4 + 3 + 5 = 4, columns -2 to 2: 0 to 2 remain.
  EXPECT_EQ(pixels[4 * kW + 0], 1u);
  EXPECT_EQ(pixels[4 * kW + 2], 1u);
  // Column 3 is the blank column between the first A, which ends at 2, and the second, which
  // starts at 4.
  EXPECT_EQ(pixels[4 * kW + 3], 0u);
  // The second A's apex (row 0, column 2) lies at (7, 5); the rest is clipped away.
  EXPECT_EQ(pixels[5 * kW + 7], 2u);
}

}  // namespace
}  // namespace tamrok::app
