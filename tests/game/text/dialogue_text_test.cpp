// Dialogue from the translation: the script frame's pointer swapped into a translated run and
// back at its end, the text ahead with its controls and names, the party member a name byte
// means, and typed characters drawn as one proportional run that moves the game's next cell.

#include "game/text/reads/dialogue_text.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/runtime/session.h"
#include "game/text/charset.h"
#include "game/text/reads/cell_text.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kFrame = 0xC82C;  // the interpreter's top script frame, in SS = 0
constexpr std::uint16_t kRunA = 0x0100;   // translated runs of the dialogue bank
constexpr std::uint16_t kRunB = 0x0110;
constexpr std::uint16_t kAfterB = 0x0120;  // where the game reads on after run B

// Script bytes: game byte + 0x20.
constexpr std::uint8_t script(std::uint8_t game_byte) {
  return static_cast<std::uint8_t>(game_byte + 0x20);
}

test::CartridgeImage dialogue_cartridge() {
  test::CartridgeImage image = test::game_image();
  // The game's own text of run A: two characters and a page control.
  const std::vector<std::uint8_t> rom = {script(0x01), script(0x02), 0x0C};
  std::copy(rom.begin(), rom.end(), image.bytes().begin() + kDialogueBank + kRunA);
  return image;
}

class DialogueTextTest : public ::testing::Test {
 protected:
  DialogueTextTest() : rig_(dialogue_cartridge()) {
    rig_.wsc().ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM, tiles at 0x4000
    rig_.wsc().ports[0xC0] = 0x03;  // segments 0x4000-0xF000 read ROM banks 0x34-0x3F
    m_ = rig_.machine();
    m_.regs->ss = 0;
    // Run A: "Hi", a line break, "yo", a page control, the end mark and the way back (run B).
    // Run B: one character, the end mark and the way back (0x0120, no run there).
    TextTable& table = s().text_table;
    table.blob = {0x21,         0x22,       0x0A, 0x23, 0x24,           0x0C,        0xFF,
                  kRunB & 0xFF, kRunB >> 8, 0x25, 0xFF, kAfterB & 0xFF, kAfterB >> 8};
    table.dialogue_starts = {{kDialogueBank + kRunA, 0}, {kDialogueBank + kRunB, 9}};
    table.dialogue_ends = {{6, kRunB}, {10, kAfterB}};
    table.dialogue_glyphs = {{0, U'H'}, {1, U'i'}, {3, U'y'}, {4, U'o'}, {9, U'!'}};
    table.translated = 1;
  }

  Session& s() { return rig_.session(); }
  void set_frame(std::uint16_t segment, std::uint16_t offset, std::uint8_t backs_up = 0) {
    m_.wr16(0, kFrame, offset);
    m_.wr16(0, kFrame + 2, segment);
    m_.wr8(0, kFrame + 4, backs_up);
  }
  std::uint32_t frame_pointer() { return far_pointer(m_.rd16(0, kFrame + 2), m_.rd16(0, kFrame)); }

  test::GameRig rig_;
  Machine m_{};
};

TEST_F(DialogueTextTest, FrameMovesIntoARunAndBackAtItsEnd) {
  struct Step {
    std::uint16_t segment, offset;
    std::uint16_t to_segment, to_offset;
    const char* what;
  };
  const std::vector<Step> steps = {
      {0x5000, kRunA, 0x0FFF, 0, "first byte of run A"},
      {0x0FFF, 3, 0x0FFF, 3, "inside run A"},
      {0x0FFF, 6, 0x0FFF, 9, "run A's end, where run B starts"},
      {0x0FFF, 10, 0x5000, kAfterB, "run B's end, no run after it"},
      {0x5000, kRunA + 1, 0x5000, kRunA + 1, "a byte that starts no run"},
      {0x2000, 0x0006, 0x2000, 0x0006, "another segment"},
  };
  std::uint32_t frames = s().dialogue.frames;
  for (const Step& step : steps) {
    set_frame(step.segment, step.offset);
    s().dialogue_frame(m_, kFrame);
    EXPECT_EQ(frame_pointer(), far_pointer(step.to_segment, step.to_offset)) << step.what;
    EXPECT_EQ(s().dialogue.segment, step.to_segment) << step.what;
    EXPECT_EQ(s().dialogue.in_translation, step.to_segment == 0x0FFF ? 1 : 0) << step.what;
    EXPECT_EQ(s().dialogue.next, step.to_offset + 1) << step.what;
    EXPECT_EQ(s().dialogue.pending, step.to_offset) << step.what;
    EXPECT_EQ(s().dialogue.frames, ++frames) << step.what;
  }
  // The byte at +4 set to 1 puts the pending position one back; a glyph is pending for it.
  set_frame(0x0FFF, 3, 1);
  s().dialogue_frame(m_, kFrame);
  EXPECT_EQ(s().dialogue.pending, 2);
  EXPECT_EQ(s().dialogue.pending_glyph, U'y');
  EXPECT_EQ(s().dialogue_character(0x43), U'y');
  // Without a loaded blob the frame stays on the ROM.
  s().text_table.blob.clear();
  set_frame(0x5000, kRunA);
  s().dialogue_frame(m_, kFrame);
  EXPECT_EQ(frame_pointer(), far_pointer(0x5000, kRunA));
  EXPECT_EQ(s().dialogue_character(0x01), game_char(0x01));
}

TEST_F(DialogueTextTest, TextAheadStopsAtPageControlsAndRunEnds) {
  set_frame(0x5000, kRunA);
  s().dialogue_frame(m_, kFrame);
  EXPECT_EQ(name_utf8(s().dialogue_text(m_, 0)), "Hi{n}yo");
  EXPECT_EQ(name_utf8(s().dialogue_tail(m_)), "i{n}yo");
  // At the page control the pending text is what follows it: here the run's end.
  set_frame(0x0FFF, 5);
  s().dialogue_frame(m_, kFrame);
  EXPECT_EQ(s().dialogue_pending(m_), U"");
  // Japanese: the glyph table is not consulted; each byte is the game's character.
  s().text_table.translated = 0;
  EXPECT_EQ(s().dialogue_text(m_, 0), (std::u32string{game_char(0x01), game_char(0x02), U'{', U'n',
                                                      U'}', game_char(0x03), game_char(0x04)}));
  // The game's own bytes of the bank: controls 0x13 and 0x16 skipped, a name byte named.
  s().text_table.blob = {0x13, 0x16, 0x77, 0x21, 0x19, 0x00, 0x0C, 0x21, 0x02, 0x21};
  s().text_table.dialogue_ends.clear();
  s().text_table.dialogue_glyphs.clear();
  s().player_names.names[0] = "Rin";
  s().dialogue.segment = 0x0FFF;
  s().dialogue.in_translation = 1;
  EXPECT_EQ(s().dialogue_text(m_, 0), std::u32string{game_char(0x01)} + U"Rin");
  s().dialogue.pending = 6;
  EXPECT_EQ(s().dialogue_pending(m_), std::u32string{game_char(0x01)});  // stops at 0x02
  // Before any dialogue there is no text.
  s().dialogue.segment = 0;
  EXPECT_EQ(s().dialogue_text(m_, 0), U"");
}

TEST_F(DialogueTextTest, NameByteFallsBackToAFilledSlot) {
  for (int slot = 0; slot < 4; ++slot) {
    m_.wr8(0, static_cast<std::uint16_t>(0xD000 + 31 * slot), 0);
    for (int i = 0; i < 4; ++i) {
      m_.wr8(0, static_cast<std::uint16_t>(0xD001 + 31 * slot + i),
             static_cast<std::uint8_t>(i < 2 ? 0x01 + slot : 0xFF));
    }
  }
  const auto game_name = [](int slot) {
    return std::u32string(2, game_char(static_cast<std::uint8_t>(0x01 + slot)));
  };
  s().player_names.names[2] = "Mira";
  m_.wr8(0, kDialogueOrder, 2);
  EXPECT_EQ(s().dialogue_name(m_, 5), U"Mira") << "member 5 names the order option's member";
  EXPECT_EQ(s().dialogue_name(m_, 1), game_name(1)) << "no host name: the game's bytes";
  m_.wr8(0, 0xD000 + 31 * 3, 0xFF);
  m_.wr8(0, 0xD000 + 31 * 2, 0xFF);
  EXPECT_EQ(s().dialogue_name(m_, 3), game_name(1)) << "slots 3 and 2 empty";
  m_.wr8(0, 0xD000 + 31 * 1, 0xFF);
  EXPECT_EQ(s().dialogue_name(m_, 3), game_name(0)) << "slots 3 to 1 empty";
  EXPECT_EQ(s().dialogue_name(m_, -4), game_name(0)) << "below 0 clamps to slot 0";
}

TEST_F(DialogueTextTest, TypedGlyphsRedrawOneRunAndMoveTheNextCell) {
  constexpr std::uint16_t kStart = 0xF000 + 2 * 64 + 4;  // + 0x2000: screen 0, row 2, column 2
  set_frame(0x5000, kRunA);
  s().dialogue_frame(m_, kFrame);
  s().text_table.translated = 0;
  m_.wr16(0, kDialogueCell, kStart);
  EXPECT_FALSE(s().dialogue_glyph(m_, 0x01)) << "Japanese: the game draws its own tile";
  EXPECT_EQ(m_.rd16(0, kDialogueCell), kStart);

  s().text_table.translated = 1;
  std::u32string typed;
  for (std::uint16_t offset = 0; offset < 5; ++offset) {
    set_frame(0x0FFF, offset);
    s().dialogue_frame(m_, kFrame);
    const std::uint8_t byte = static_cast<std::uint8_t>(s().text_table.blob[offset] - 0x20);
    if (offset == 2) continue;  // the line break is no glyph
    typed += s().dialogue_character(byte);
    ASSERT_TRUE(s().dialogue_glyph(m_, byte)) << "offset " << offset;
    EXPECT_EQ(s().dialogue.run_text, typed);
    // The run's cells, as drawing the whole run again counts them.
    const int cells = draw_text_pixels(m_, 0x1000 + 2 * 64 + 4, 0x1F00, typed, -1, nullptr);
    EXPECT_EQ(m_.rd16(0, kDialogueCell), kStart + 2 * cells)
        << "after \"" << name_utf8(typed) << "\"";
  }
  EXPECT_EQ(typed, U"Hiyo");
  // The game moving to another cell (a new line) starts a new run there.
  m_.wr16(0, kDialogueCell, kStart + 64);
  set_frame(0x0FFF, 9);
  s().dialogue_frame(m_, kFrame);
  ASSERT_TRUE(s().dialogue_glyph(m_, 0x05));
  EXPECT_EQ(s().dialogue.run_text, U"!");
  EXPECT_EQ(s().dialogue.run_start, kStart + 64);
  EXPECT_EQ(m_.rd16(0, kDialogueCell), kStart + 64 + 2);
}

// The field window's fourth line: the game copies rows 15 and 16 a row up, blanks row 16 and
// types on from row 16, column 1. Copying the map words drops the pixels drawn for them, so the
// two lines that moved up are drawn again where they now stand.
TEST_F(DialogueTextTest, TheWindowsScrollRedrawsTheLinesThatMovedUp) {
  constexpr std::uint16_t kRow = 0x40;
  constexpr std::uint16_t kRow15 = 0x03C6;  // column 3 of rows 15 and 16, then 16's column 1
  constexpr std::uint16_t kRow16 = 0x0406;
  constexpr std::uint16_t kScrolled = 0x0402;
  const auto type = [&](std::uint16_t cell, std::uint16_t offset) {
    m_.wr16(0, kDialogueCell, cell);
    set_frame(0x0FFF, offset);
    s().dialogue_frame(m_, kFrame);
    const auto byte = static_cast<std::uint8_t>(s().text_table.blob[offset] - 0x20);
    ASSERT_TRUE(s().dialogue_glyph(m_, byte));
  };
  type(kRow15, 0);  // "H" on row 15
  type(kRow16, 3);  // "y" on row 16
  // The pixels each line shows where it stands now.
  const auto pixels_at = [&](std::uint16_t cell) {
    const auto found = m_.wsc->cell_pixels.find(static_cast<std::uint16_t>(0x2000 + cell));
    const bool shown = found != m_.wsc->cell_pixels.end() &&
                       found->second.entry == m_.rd16(0, static_cast<std::uint16_t>(0x2000 + cell));
    return shown ? found->second.base : std::array<std::uint8_t, 64>{};
  };
  constexpr std::array<std::uint8_t, 64> kNone{};
  const std::array<std::uint8_t, 64> h = pixels_at(kRow15);
  const std::array<std::uint8_t, 64> y = pixels_at(kRow16);
  ASSERT_NE(h, kNone) << "no pixels drawn for the first line";
  // The game's scroll, as its new-line code does it.
  for (std::uint16_t at = 0x23C0; at < 0x2440; at += 2) {
    m_.wr16(0, static_cast<std::uint16_t>(at - kRow), m_.rd16(0, at));
  }
  for (std::uint16_t at = 0x2402; at < 0x2436; at += 2) m_.wr16(0, at, 0x1FD9);
  type(kScrolled, 4);  // "o" on the new row 16
  EXPECT_EQ(pixels_at(kRow15 - kRow), h) << "row 14 should show the line that was on row 15";
  EXPECT_EQ(pixels_at(kRow16 - kRow), y) << "row 15 should show the line that was on row 16";
  EXPECT_NE(pixels_at(kScrolled), kNone) << "the new line on row 16";
}

}  // namespace
}  // namespace tamrok::game
