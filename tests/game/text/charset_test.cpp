// The character set: the game's alphabet, the escapes and every encoding fallback, a round trip
// over all 256 game bytes, and extending the set from CSV.

#include "game/text/charset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/text/host_codes.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Buffer of five holds the bracketed two-digit form and its terminating null, so byte must lie in
// 0 to 255: 0xD1 gives "[D1]", while a three-digit value would be cut short of its closing
// bracket.
std::string escape(int byte) {
  char text[5];
  std::snprintf(text, sizeof text, "[%02X]", byte);
  return text;
}

TEST(CharsetTest, DecodesTheGamesAlphabet) {
  const Charset set = Charset::system();
  struct Case {
    std::uint8_t byte;
    const char* text;
  } const cases[] = {
      {0x00, "あ"}, {0x41, "ぼ"},     {0x6A, "ヒ"},   {0xA1, "Ａ"},   {0xBB, "０"},   {0xC9, "。"},
      {0xD3, "ー"}, {0xD9, "\u3000"}, {0xD1, "[D1]"}, {0xA0, "[A0]"}, {0xFF, "[FF]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set.decode(c.byte), c.text) << "game byte 0x" << std::hex << int{c.byte};
  }
}

// Every byte decodes to a text that encodes back to that byte alone, and the bytes without a
// character are exactly the ones that come back as escapes.
TEST(CharsetTest, EveryGameByteSurvivesARoundTrip) {
  const Charset set = Charset::system();
  int escapes = 0;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text = set.decode(static_cast<std::uint8_t>(byte));
    // A fresh vector for each byte, since encode appends to its output; a shared one would still
    // hold the bytes of earlier rounds.
    Bytes back;
    std::string error;
    ASSERT_TRUE(set.encode(text, back, &error)) << "byte " << byte << ": " << error;
    EXPECT_EQ(back, Bytes{static_cast<std::uint8_t>(byte)}) << "text \"" << text << "\"";
    if (text == escape(byte)) ++escapes;
  }
  // Ties the count to the table size: each row of the system charset gives one byte its character,
  // and the rest of the 256 must have come back as escapes.
  EXPECT_EQ(escapes, 256 - static_cast<int>(kSystemCharsetRows));
}

TEST(CharsetTest, EncodesWithEscapesAndFallbacks) {
  const Charset set = Charset::system();
  // Letters encode without regard to case, counted up from A at 0xA1: "H" is 0xA1 + 7 = 0xA8 and
  // "i" is 0xA1 + 8 = 0xA9. Several characters can share a byte, as ":" and ";" do at 0xD4, so
  // encoding and then decoding need not return the original text.
  struct Case {
    const char* what;
    std::string text;
    Bytes bytes;
  } const cases[] = {
      {"empty", "", {}},
      {"escape with lower-case digits", "[d1]", {0xD1}},
      {"English words", "Hi, you.", {0xA8, 0xA9, 0xC8, 0xD9, 0xB9, 0xAF, 0xB5, 0xC9}},
      {"punctuation the game has", "!?@/:", {0xCB, 0xCC, 0xC5, 0xD2, 0xD4}},
      {"hyphen and semicolon", "-;", {0xD3, 0xD4}},
      {"quotes to byte 0xD1", "'\"", {0xD1, 0xD1}},
      {"macron vowels", "Ōō Ūū", {0xAF, 0xAF, 0xD9, 0xB5, 0xB5}},
      {"digits", "09", {0xBB, 0xC4}},
      {"the game's own characters", "ぼヒ　", {0x41, 0x6A, 0xD9}},
  };
  for (const Case& c : cases) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(set.encode(c.text, out, &error)) << c.what << ": " << error;
    EXPECT_EQ(out, c.bytes) << c.what;
  }
}

TEST(CharsetTest, FailsAtTheFirstCharacterWithoutAGlyph) {
  const Charset set = Charset::system();
  // A malformed escape is not skipped or guessed at: its "[" is read as an ordinary character,
  // which has no glyph, so the error names the bracket alone. In "A[D1" the A has already been
  // written as 0xA1 and stays in the output.
  struct Case {
    const char* what;
    std::string text;
    Bytes kept;
    std::string error;
  } const cases[] = {
      {"parenthesis", "AB(C", {0xA1, 0xA2}, "no glyph for \"(\""},
      {"escape with a non-hex digit", "[G1]", {}, "no glyph for \"[\""},
      {"escape without its closing bracket", "A[D1", {0xA1}, "no glyph for \"[\""},
      {"UTF-8 cut at the end", "A\xE3\x81", {0xA1}, "no glyph for \"\xE3\x81\""},
      {"ampersand", "&", {}, "no glyph for \"&\""},
  };
  for (const Case& c : cases) {
    Bytes out = {};
    std::string error;
    EXPECT_FALSE(set.encode(c.text, out, &error)) << c.what;
    EXPECT_EQ(out, c.kept) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  Bytes out = {0x99};
  // The error pointer is left out here, so callers that don't want the message may omit it.
  EXPECT_TRUE(set.encode("A", out)) << "the output is appended to, not cleared";
  EXPECT_EQ(out, (Bytes{0x99, 0xA1}));
}

TEST(CharsetTest, CsvRowsExtendTheSet) {
  Charset set = Charset::system();
  std::string error;
  // The rows start after a "code,text" header, but the later call on the same set passes a row
  // without one, so the header is optional.
  ASSERT_TRUE(set.add_csv("code,text\nD1,'\n41,X\n00,A\n", &error)) << error;
  EXPECT_EQ(set.decode(0xD1), "'") << "a code without a character takes the row's";
  Bytes out;
  // Row texts win over the built-in mapping when encoding: "A" would be 0xA1 in the system set but
  // gives 0x00 after the row "00,A". Decoding is more conservative, as the next checks show.
  ASSERT_TRUE(set.encode("'XA", out));
  EXPECT_EQ(out, (Bytes{0xD1, 0x41, 0x00})) << "the texts encode to the rows' codes";
  EXPECT_EQ(set.decode(0x41), "ぼ") << "a code of the game's alphabet keeps its character";
  EXPECT_EQ(set.decode(0x00), "あ");

  ASSERT_TRUE(set.add_csv("e0,あ\n"));
  // Decoding 0x00 to あ would no longer encode back to 0x00, so the byte falls back to its escape
  // and the round trip still holds.
  EXPECT_EQ(set.decode(0x00), "[00]") << "あ now encodes to 0xE0";
  EXPECT_EQ(set.decode(0xE0), "あ");
}

TEST(CharsetTest, BadCodesStopTheCsvAtThatRow) {
  for (const char* bad : {"7", "123", "G1", "Code"}) {
    // The set is rebuilt for each bad code because a failed add_csv keeps the rows it has already
    // read; a shared set would carry D1 over from the previous round.
    Charset set = Charset::system();
    std::string error;
    EXPECT_FALSE(set.add_csv(std::string("D1,'\n") + bad + ",Z\nA0,Q\n", &error)) << bad;
    EXPECT_EQ(error, std::string("charset: bad code \"") + bad + "\"");
    EXPECT_EQ(set.decode(0xD1), "'") << "rows before the bad one stay";
    EXPECT_EQ(set.decode(0xA0), "[A0]") << "rows after the bad one are not read";
  }
}

TEST(CharsetTest, GameCharactersAsHostCodePoints) {
  EXPECT_EQ(game_char(0x00), U'あ');
  EXPECT_EQ(game_char(0xD1), kGameGlyph + 0xD1) << "no character: the game-byte code point";
  // plain_char goes the other way: a game-byte code point becomes its character if the byte has
  // one, and anything else comes back unchanged.
  EXPECT_EQ(plain_char(kGameGlyph + 0x50), U'ア');
  EXPECT_EQ(plain_char(kGameGlyph + 0xFF), kGameGlyph + 0xFF);
  EXPECT_EQ(plain_char(U'x'), U'x');
}

}  // namespace
}  // namespace tamrok::game
