// Host text drawn into screen cells: cell counts and clipping, the ink, shadow and blank tile of
// a cell, descenders into the cell below, kept overlays, layout stops, table texts with values
// and byte escapes, popup lines, and the text pointer helpers.

#include "game/text/reads/cell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/text/host_codes.h"
#include "game/text/host_font.h"
#include "game/text/reads/text_values.h"
#include "game/text/text_measure.h"
#include "game/text/token_art.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kBlankTile = 0x4000 + 0x1D9 * 32;  // bank 0, tile 0x1D9
constexpr std::uint16_t kRow2 = 0x1000 + 2 * 64;           // screen 0, row 2, column 0

class CellTextTest : public ::testing::Test {
 protected:
  CellTextTest() : rig_(test::game_image()) {
    rig_.wsc().ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM, tiles at 0x4000
    rig_.wsc().ports[0xC0] = 0x03;
    rig_.session();
    m_ = rig_.machine();
    // The blank tile: colour 3 everywhere but its top-left pixel.
    for (int i = 0; i < 32; ++i) m_.wr8(0, kBlankTile + i, i == 0 ? 0x03 : 0x33);
  }

  std::uint16_t word(std::uint16_t address) { return m_.rd16(0, address); }
  const emu::CellPixels* cell(std::uint16_t address) {
    const auto found = rig_.wsc().cell_pixels.find(address);
    return found == rig_.wsc().cell_pixels.end() ? nullptr : &found->second;
  }
  static bool any(const std::array<std::uint8_t, 64>& pixels, int first_row, int rows) {
    for (int i = first_row * 8; i < (first_row + rows) * 8; ++i) {
      if (pixels[i] != 0) return true;
    }
    return false;
  }

  test::GameRig rig_;
  Machine m_{};
};

TEST_F(CellTextTest, CellCountsFollowWidthLayoutAndLimits) {
  struct Case {
    std::u32string text;
    int max_cells;
    int layout_cells;  // -1: no layout
    int expected;
  };
  const std::vector<Case> cases = {
      {U"", -1, -1, 0},      {U"", -1, 5, 5},   {U"A", -1, -1, 1}, {U"Hello", 1, -1, 1},
      {U"Hello", -1, -1, 4}, {U"Hi", 0, -1, 0}, {U"Hi", -1, 6, 6}, {U"Hello", -1, 1, 4},
  };
  for (const Case& c : cases) {
    rig_.wsc().cell_pixels.clear();
    for (int i = 0; i < 16; ++i) m_.wr16(0, kRow2 + 2 * i, 0x1234);
    TextLayout layout{static_cast<std::uint32_t>(std::max(c.layout_cells, 0)), {}};
    const int drawn = draw_text_pixels(m_, kRow2, 0x1F00, c.text, c.max_cells,
                                       c.layout_cells >= 0 ? &layout : nullptr);
    EXPECT_EQ(drawn, c.expected) << "cells of \"" << name_utf8(c.text) << "\"";
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(word(kRow2 + 2 * i), i < c.expected ? 0x1FE0 : 0x1234)
          << "cell word " << i << " after \"" << name_utf8(c.text) << "\"";
    }
    // A limit cuts the text: its cells hold the whole text's first ones, nothing wrapped.
    if (c.expected > 0 && c.layout_cells < 0) {
      const std::uint16_t whole = kRow2 + 4 * 64;
      draw_text_pixels(m_, whole, 0x1F00, c.text, -1, nullptr);
      for (int i = 0; i < c.expected; ++i) {
        EXPECT_EQ(cell(kRow2 + 2 * i)->marks, cell(whole + 2 * i)->marks)
            << "cell " << i << " of \"" << name_utf8(c.text) << "\"";
      }
    }
  }
}

TEST_F(CellTextTest, InkShadowAndBlankTileOfACell) {
  ASSERT_EQ(draw_text_pixels(m_, kRow2, 0x1F00, U"A", -1, nullptr), 1);
  const emu::CellPixels* a = cell(kRow2);
  ASSERT_NE(a, nullptr) << "no override for the drawn cell";
  EXPECT_EQ(a->entry, 0x1FE0);
  const Glyph& glyph = font_glyph(U'A');
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 7; ++c) {
      const bool ink = (glyph.rows[r] >> (7 - c)) & 1;
      const int x = 1 + c;
      if (ink) EXPECT_EQ(a->marks[r * 8 + x], 2) << "ink of A at row " << r << " column " << x;
      const bool left_ink = c > 0 && ((glyph.rows[r] >> (8 - c)) & 1);
      if (!ink && left_ink) {
        EXPECT_EQ(a->marks[r * 8 + x], 1) << "shadow right of the ink at row " << r;
      }
    }
  }
  EXPECT_EQ(a->marks[0], 0) << "column 0 is left blank";
  EXPECT_EQ(a->under[0], 0);
  EXPECT_EQ(a->under[1], 3) << "the blank tile lies under the text";
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(a->base[i], a->marks[i] != 0 ? a->marks[i] : a->under[i]) << "pixel " << i;
  }
}

TEST_F(CellTextTest, DescendersReachTheCellBelowOfTheSamePalette) {
  const std::uint16_t last_row = 0x1000 + 31 * 64;  // screen 0, row 31
  struct Case {
    std::uint16_t address;
    std::uint16_t word_below;
    bool expected;
    const char* what;
  };
  const std::vector<Case> cases = {
      {kRow2, 0x1F05, true, "same palette"},
      {kRow2, 0x0F05, false, "another palette"},
      {last_row, 0x1F05, false, "last map row"},
  };
  for (const Case& c : cases) {
    rig_.wsc().cell_pixels.clear();
    const auto below = static_cast<std::uint16_t>(c.address + 64);
    m_.wr16(0, below, c.word_below);
    draw_text_pixels(m_, c.address, 0x1F00, U"g", -1, nullptr);
    const emu::CellPixels* under = cell(below);
    EXPECT_EQ(under != nullptr && any(under->overlay, 0, 2), c.expected) << c.what;
    if (under != nullptr) {
      EXPECT_EQ(under->entry, c.word_below);
      EXPECT_FALSE(any(under->overlay, 2, 6)) << "only two rows hang below";
    }
    EXPECT_EQ(word(below), c.word_below) << "the cell below keeps its word";
  }
  // Under a later cell: "g" moved to cell 1 by a stop hangs the same two rows there.
  rig_.wsc().cell_pixels.clear();
  m_.wr16(0, kRow2 + 64, 0x1F05);
  m_.wr16(0, kRow2 + 66, 0x1F05);
  draw_text_pixels(m_, kRow2, 0x1F00, U"g", -1, nullptr);
  ASSERT_NE(cell(kRow2 + 64), nullptr);
  const std::array<std::uint8_t, 64> first = cell(kRow2 + 64)->overlay;
  rig_.wsc().cell_pixels.clear();
  const TextLayout layout{2, {1}};
  draw_text_pixels(m_, kRow2, 0x1F00, U"{cursor}g", -1, &layout);
  ASSERT_NE(cell(kRow2 + 66), nullptr);
  EXPECT_EQ(cell(kRow2 + 66)->overlay, first);
}

TEST_F(CellTextTest, RedrawingKeepsOverlaysWhileTheWordsStay) {
  const auto below = static_cast<std::uint16_t>(kRow2 + 64);
  m_.wr16(0, below, 0x1F05);
  draw_text_pixels(m_, kRow2, 0x1F00, U"g", -1, nullptr);
  // The next line goes into the row below: the descender of the line above survives.
  draw_text_pixels(m_, below, 0x1F00, U"x", -1, nullptr);
  const emu::CellPixels* second = cell(below);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(any(second->overlay, 0, 2)) << "the descender of the line above was lost";
  // A game write into the cell drops the override; a new drawing starts with a clear overlay.
  m_.wr16(0, below, 0x1F05);
  EXPECT_EQ(cell(below), nullptr);
  draw_text_pixels(m_, below, 0x1F00, U"x", -1, nullptr);
  EXPECT_FALSE(any(cell(below)->overlay, 0, 8));
}

TEST_F(CellTextTest, ClipsAtTheEndOfTheRow) {
  const std::uint16_t column30 = kRow2 + 30 * 2;
  m_.wr16(0, kRow2 + 64, 0x4321);
  const int drawn =
      draw_text_pixels(m_, column30, 0x1F00, U"A rather long English text", -1, nullptr);
  EXPECT_EQ(drawn, 2) << "columns 30 and 31 only";
  EXPECT_EQ(word(column30 + 2), 0x1FE0);
  EXPECT_EQ(word(kRow2 + 64), 0x4321) << "the text ran into the next row";
  EXPECT_EQ(cell(kRow2 + 64), nullptr);
}

// The shapes among the letters, each after a space: a key item's key, the game's own symbol of
// a key item, a token's icon and a seal's orb, ink (#) and shadow (+) over the cells' eight rows,
// nothing left of the shape.
TEST_F(CellTextTest, ShapesAmongTheLettersAreDrawnAtTheirPen) {
  struct Case {
    const char* what;
    std::u32string text;
    std::vector<std::string> rows;
  };
  // Item 18's game symbol (8): tile 2 mirrored left to right, a bar in the tile's left column;
  // the word before it, symbol 0's, is of another tile and not mirrored.
  std::vector<std::uint8_t>& rom = rig_.wsc().rom;
  const std::size_t symbol_words = 0x340000 + 0xC0E7;  // segment 0x4000
  const std::size_t symbol_tiles = 0x391480;           // segment 0x9000
  rom[symbol_words + 0] = 0x05;
  rom[symbol_words + 1] = 0x00;
  rom[symbol_words + 2 * 8] = 0x02;
  rom[symbol_words + 2 * 8 + 1] = 0x40;
  for (int i = 0; i < 32; ++i) rom[symbol_tiles + 2 * 32 + i] = i % 4 == 0 ? 0x30 : 0x00;
  // Every token's icon: one ink pixel, one of ink that casts no shadow, one that only takes none.
  set_token_art({[](const TextToken&) { return TokenIcon{3, 1, 0, 0, {1, 2, 3}}; }, nullptr});
  struct ArtOff {
    ~ArtOff() { set_token_art({}); }
  } art_off;
  const Case cases[] = {
      {"a key",
       {U' ', kKeyItemMark + 20, kItemRunEnd},
       {".....###+.......", "....##+##+......", "....#####+......", "....++#++.......",
        ".....##+........", ".....+#+........", ".....##+........", ".....++........."}},
      {"item 18's symbol",
       {U' ', kKeyItemMark + 18, kItemRunEnd},
       {"...........#+...", "...........#+...", "...........#+...", "...........#+...",
        "...........#+...", "...........#+...", "...........#+...", "...........#+..."}},
      {"a token's icon",
       U" {A}",
       {"......##........", "......+.........", "................", "................",
        "................", "................", "................", "................"}},
      {"an orb",
       {U' ', kSealOrb + 2, kSealEnd},
       {"........###+....", ".......#####+...", "......#######+..", "......#######+..",
        "......#######+..", "......+#####+...", ".......+###+....", "........+++....."}},
  };
  for (const Case& c : cases) {
    rig_.wsc().cell_pixels.clear();
    const int cells = draw_text_pixels(m_, kRow2, 0x1F00, c.text, 2, nullptr);
    ASSERT_EQ(cells, 2) << c.what;
    std::vector<std::string> rows(8);
    for (int cell = 0; cell < cells; ++cell) {
      const auto& marks = this->cell(kRow2 + 2 * cell)->marks;
      for (int i = 0; i < 64; ++i) rows[i / 8] += ".+#"[std::min<int>(marks[i], 2)];
    }
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rows[r], c.rows[r]) << c.what << ", row " << r;
  }
}

TEST_F(CellTextTest, LayoutStopsPlaceTheTextAfterThem) {
  const TextLayout layout{10, {7}};
  ASSERT_EQ(draw_text_pixels(m_, kRow2, 0x1F00, U"ON{cursor}OFF", -1, &layout), 10);
  // "OFF" starts at pixel 57: cell 7 holds ink, cells 3-6 none.
  for (int c = 3; c < 7; ++c) {
    EXPECT_FALSE(any(cell(kRow2 + 2 * c)->marks, 0, 8)) << "ink in cell " << c;
  }
  const auto& marks = cell(kRow2 + 14)->marks;
  EXPECT_TRUE(any(marks, 0, 8)) << "no ink where OFF begins";
  for (int r = 0; r < 8; ++r) EXPECT_EQ(marks[r * 8], 0) << "OFF starts one pixel in";
}

TEST_F(CellTextTest, TableTextsFillValuesAndByteEscapes) {
  // Game glyph 0x10 (tile 0x110): colour 1 in its top-left pixel, blank elsewhere.
  for (int i = 0; i < 32; ++i) m_.wr8(0, 0x4000 + 0x110 * 32 + i, i == 0 ? 0x13 : 0x33);
  const auto cells_of = [](std::u32string_view text) { return (text_width(text) + 7) / 8; };
  struct Case {
    std::u32string text;
    int expected;
  };
  TextValues values;
  values.set(U"gold", U"12345");
  const std::vector<Case> cases = {
      {U"[10]", 2},  // one game glyph: 8 pixels and the two margins
      {U"[0A]", 2},
      {U"[1a]", cells_of(U"[1a]")},
      {U"{gold} G", cells_of(U"12345 G")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(draw_table_text(m_, kRow2, 0x1F00, c.text, -1), c.expected) << name_utf8(c.text);
  }
  draw_table_text(m_, kRow2, 0x1F00, U"[10]", -1);
  EXPECT_EQ(cell(kRow2)->marks[0], 1) << "the game glyph's own pixel";
  EXPECT_EQ(cell(kRow2)->marks[1], 0) << "pixels as the blank tile's are left out";

  TextTable& table = rig_.session().text_table;
  table.layouts[0x20] = TextLayout{8, {}};
  m_.regs->ds = kTextBlobSegment;
  m_.regs->si = 0x20;
  EXPECT_EQ(draw_table_text(m_, kRow2, 0x1F00, U"A", 3), 3) << "the layout lowered to 3";
  m_.regs->si = 0x21;
  const std::u32string wide(16, U'A');
  EXPECT_EQ(draw_table_text(m_, kRow2, 0x1F00, wide, 3), cells_of(wide))
      << "without a layout the limit does not apply";
  EXPECT_GT(cells_of(wide), 3);
}

TEST_F(CellTextTest, PopupLinesDrawHostRunsAndGameWords) {
  TextTable& table = rig_.session().text_table;
  table.string_list = {U"Slime"};
  table.player_names[0] = U"Rin";
  m_ = rig_.machine();
  m_.regs->ds = 0x0000;
  m_.wr16(0, 0x2080 + 4, 0x0123);  // the glyph word of game word 4
  const auto put_line = [&](const std::vector<std::uint16_t>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) m_.wr16(0, 0x3000 + 2 * i, words[i]);
  };
  const std::uint16_t start = screen_map_offset(1, 0x0203);
  EXPECT_EQ(start, 0x1800 + 2 * 64 + 6);

  put_line({4, 4, 0xFFFF});
  EXPECT_EQ(draw_popup_line(m_, 0, 0x3000, 1, 0x0203, 0x0F00, 8), 0);
  EXPECT_EQ(word(start), 0) << "a line without host words is the game's to draw";

  put_line({0x8000, 0xFFF1, 4, 0xFFFF});  // untranslated: only set player names count
  EXPECT_EQ(draw_popup_line(m_, 0, 0x3000, 1, 0x0203, 0x0F00, 8), 0);
  put_line({0xFFF0, 4, 0xFFFF});
  EXPECT_EQ(draw_popup_line(m_, 0, 0x3000, 1, 0x0203, 0x0F00, 8), 1);
  const int name_cells = draw_text_pixels(m_, 0x1000, 0x0F00, U"Rin", -1, nullptr);
  EXPECT_EQ(word(start), 0x0FE0);
  EXPECT_EQ(word(start + 2 * name_cells), 0x0F00 + 0x0123) << "the game word after the name";

  // Game words after a run that filled the row stay in the row.
  put_line({0xFFF0, 4, 4, 4, 0xFFFF});
  m_.wr16(0, 0x1800 + 3 * 64, 0x5555);
  EXPECT_EQ(draw_popup_line(m_, 0, 0x3000, 1, 0x021E, 0x0F00, 8), 1);
  EXPECT_EQ(word(0x1800 + 3 * 64), 0x5555) << "a game word ran into the next row";

  m_.text_mode = 1;
  EXPECT_EQ(draw_popup_line(m_, 0, 0x3000, 1, 0x0203, 0x0F00, 8), 0) << "original-text mode";
}

// The window's instant line drawer passes no word limit (-1): the whole line up to its end mark.
TEST_F(CellTextTest, APopupLineWithoutALimitIsDrawnToItsEndMark) {
  rig_.session().text_table.player_names[1] = U"Rin";
  m_ = rig_.machine();
  m_.regs->ds = 0x0000;
  m_.wr16(0, 0x2080 + 4, 0x0123);
  const std::uint16_t line[] = {4, 0xFFF1, 4, 0xFFFF};
  for (std::size_t i = 0; i < std::size(line); ++i) m_.wr16(0, 0x3000 + 2 * i, line[i]);
  const std::uint16_t start = screen_map_offset(0, 0x0B04);
  ASSERT_EQ(draw_popup_line(m_, 0, 0x3000, 0, 0x0B04, 0x1F00, -1), 1);
  EXPECT_EQ(word(start), 0x1F00 + 0x0123) << "the game word before the name";
  EXPECT_EQ(word(start + 2), 0x1FE0) << "the name's first cell";
  ASSERT_NE(cell(start + 2), nullptr) << "the name's lettering";

  // A line whose last word is a host word: the run ends with the line.
  const std::uint16_t ending[] = {4, 0xFFF1, 0xFFFF};
  for (std::size_t i = 0; i < std::size(ending); ++i) m_.wr16(0, 0x3100 + 2 * i, ending[i]);
  const std::uint16_t next = screen_map_offset(0, 0x0C04);
  ASSERT_EQ(draw_popup_line(m_, 0, 0x3100, 0, 0x0C04, 0x1F00, -1), 1);
  EXPECT_EQ(word(next), 0x1F00 + 0x0123);
  EXPECT_EQ(word(next + 2), 0x1FE0) << "the name's first cell";
}

TEST_F(CellTextTest, ProportionalTextAndSkip) {
  TextTable& table = rig_.session().text_table;
  table.blob = {0x10, 0x11, 0xFF, 0x12, 0x13};
  table.host_strings[0] = U"Herb";
  table.icon_strings[0] = U"{A} Herb";
  m_.regs->ds = kTextBlobSegment;
  m_.regs->si = 0;
  EXPECT_EQ(proportional_text(m_), nullptr) << "the Japanese table draws game bytes";
  table.translated = 1;
  ASSERT_NE(proportional_text(m_), nullptr);
  EXPECT_EQ(*proportional_text(m_), U"Herb");
  table.token_flag = 1;
  EXPECT_EQ(*proportional_text(m_), U"{A} Herb");
  m_.regs->si = 1;
  EXPECT_EQ(proportional_text(m_), nullptr);

  skip_text(m_);
  EXPECT_EQ(m_.regs->si, 2) << "SI on the end byte";
  m_.regs->si = 3;
  skip_text(m_);
  EXPECT_EQ(m_.regs->si, 5) << "the blob's end stops the skip";
}

}  // namespace
}  // namespace tamrok::game
