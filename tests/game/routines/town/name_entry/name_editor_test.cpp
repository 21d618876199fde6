// The name-entry field: the cleared row on both screens, the label, one cell per pending
// character up to the eighth, a character the game has no byte for, and the caret's column.

#include "game/routines/town/name_entry/name_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rig/game_rig.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kScreen0Row1 = 0x1000 + 64;
constexpr std::uint16_t kScreen1Row1 = 0x1800 + 64;
constexpr std::uint16_t kBlank = 0x01FF;
constexpr std::uint16_t kHostCell = 0x1FE0;
constexpr std::uint8_t kCaretByte = 0x42;

class NameEditorTest : public ::testing::Test {
 protected:
  NameEditorTest() : rig_(test::game_image()) {
    rig_.wsc().ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM, tiles at 0x4000
    rig_.session();
    m_ = rig_.machine();
    m_.regs->ss = 0;
    m_.wr8(0, 0xD85A, kCaretByte);
    m_.wr8(0, 0xD85B, 0xFF);
    // Something on both rows, so that what the editor leaves alone shows.
    for (int column = 0; column < 32; ++column) {
      m_.wr16(0, kScreen0Row1 + 2 * column, 0x1234);
      m_.wr16(0, kScreen1Row1 + 2 * column, 0x1234);
    }
  }

  std::uint16_t cell(std::uint16_t row, int column) {
    return m_.rd16(0, static_cast<std::uint16_t>(row + 2 * column));
  }
  PlayerNames& names() { return rig_.session().player_names; }

  test::GameRig rig_;
  Machine m_{};
};

TEST_F(NameEditorTest, PendingCharactersAndCaretByEntryCount) {
  struct Case {
    int entries;
    int drawn;  // name cells the host draws
    int caret;  // caret column on screen 1
  };
  const std::vector<Case> cases = {{0, 0, 18}, {3, 3, 21}, {7, 7, 25}, {8, 8, 25}, {9, 8, 25}};
  for (const Case& c : cases) {
    rig_.wsc().cell_pixels.clear();
    names().pending.clear();
    for (int i = 0; i < c.entries; ++i) {
      names().pending.push_back(PlayerNames::entry(0x01, static_cast<char32_t>(U'A' + i)));
    }
    draw_player_name_editor(m_);
    for (int column = 18; column <= 27; ++column) {
      const bool name_cell = column < 18 + c.drawn;
      EXPECT_EQ(cell(kScreen0Row1, column), name_cell ? kHostCell : kBlank)
          << c.entries << " entries: screen 0, row 1, column " << column;
      if (name_cell) {
        EXPECT_TRUE(
            rig_.wsc().cell_pixels.contains(static_cast<std::uint16_t>(kScreen0Row1 + 2 * column)))
            << c.entries << " entries: no host pixels at column " << column;
      }
    }
    for (int column = 13; column <= 27; ++column) {
      const std::uint16_t expected = column == c.caret ? 0x1F00 | kCaretByte : kBlank;
      EXPECT_EQ(cell(kScreen1Row1, column), expected)
          << c.entries << " entries: screen 1, row 1, column " << column;
    }
    // Outside the field nothing changes.
    for (const int column : {12, 28}) {
      EXPECT_EQ(cell(kScreen0Row1, column), 0x1234) << "screen 0, column " << column;
      EXPECT_EQ(cell(kScreen1Row1, column), 0x1234) << "screen 1, column " << column;
    }
  }
}

TEST_F(NameEditorTest, LabelFitsFourCellsBeforeTheName) {
  for (const std::uint8_t translated : {0, 1}) {
    rig_.session().text_table.translated = translated;
    draw_player_name_editor(m_);
    EXPECT_EQ(cell(kScreen0Row1, 13), kHostCell)
        << "label's first cell, translated " << +translated;
    EXPECT_EQ(cell(kScreen0Row1, 17), kBlank) << "column 17 after a four-cell label";
  }
}

TEST_F(NameEditorTest, ByteWithoutCharacterShowsTheGameGlyph) {
  // A game byte with no character in the set is drawn as the game's own tile.
  names().pending.push_back(PlayerNames::entry(0xFE, 0));
  const std::u32string draft = names().draft_text();
  ASSERT_EQ(draft.size(), 1u);
  EXPECT_EQ(draft[0], 0xE000u + 0xFE);
  draw_player_name_editor(m_);
  EXPECT_EQ(cell(kScreen0Row1, 18), kHostCell);
  EXPECT_TRUE(rig_.wsc().cell_pixels.contains(kScreen0Row1 + 2 * 18));
  EXPECT_EQ(cell(kScreen1Row1, 19), 0x1F00 | kCaretByte);
}

}  // namespace
}  // namespace tamrok::game
