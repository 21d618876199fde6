// The party members' host names: accepting the pending name, the display forms, and the rule a
// name read from a save slot must follow.

#include <gtest/gtest.h>

#include <string>

#include "game/data/player_names.h"
#include "game/text/host_font.h"
#include "game/text/text_measure.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

// Character codes of the game's own font. Where a code is shown with the game's glyph, the host
// text holds 0xE000 plus the code, so 0x50 becomes U+E050.
constexpr std::uint8_t kHiraganaA = 0x00;  // あ
constexpr std::uint8_t kKatakanaA = 0x50;  // ア
constexpr std::uint8_t kFullWidthA = 0xA1;
constexpr std::uint8_t kFullWidthB = 0xA2;
constexpr std::uint8_t kNoCharacter = 0xD1;

// Sets the pending name directly, without going through the name entry.
PlayerNames with_pending(std::initializer_list<std::uint64_t> entries) {
  PlayerNames names;
  names.pending = entries;
  return names;
}

TEST(PlayerNames, AcceptKeepsEightCharactersAndTheGamesOwnGlyphs) {
  PlayerNames kana;
  for (int i = 0; i < 10; ++i) kana.pending.push_back(PlayerNames::entry(kHiraganaA, 0));
  kana.accept(2);
  EXPECT_EQ(kana.names[2], "ああああああああ") << "ten kana keep their first eight";
  EXPECT_EQ(kana.pending.size(), 10u) << "the pending name stays";

  // The last entry packs a byte in the low 8 bits and a host character above them. Its byte is the
  // full-width A, yet only the é may come out.
  PlayerNames mixed = with_pending(
      {PlayerNames::entry(kFullWidthA, 0), PlayerNames::entry(kFullWidthB, 0),
       PlayerNames::entry(kNoCharacter, 0), PlayerNames::entry_of_filtered(0xA1 | U'é' << 8)});
  mixed.accept(0);
  EXPECT_EQ(mixed.names[0], "AB\xEE\x83\x91\xC3\xA9")
      << "full-width letters become ASCII, a byte without a character U+E0D1, a host "
         "character wins over its byte";
  // Slots run from 0 to 3, so 4 is the first one out of range. The whole array is compared to show
  // that no neighbouring slot was written.
  mixed.accept(4);
  EXPECT_EQ(mixed.names, (std::array<std::string, 4>{"AB\xEE\x83\x91\xC3\xA9", "", "", ""}))
      << "slot 4 does nothing";
}

TEST(PlayerNames, AcceptDropsCharactersASaveFileCouldNotHold) {
  // The four bad host characters are a tab, a surrogate, a value above U+10FFFF and the control
  // U+0085. Each sits on the byte for A, so the expected "B" also shows that a dropped character
  // doesn't fall back to its byte.
  PlayerNames names =
      with_pending({PlayerNames::entry(kFullWidthA, U'\t'), PlayerNames::entry(kFullWidthA, 0xD800),
                    PlayerNames::entry(kFullWidthA, 0x110000),
                    PlayerNames::entry(kFullWidthA, 0x85), PlayerNames::entry(kFullWidthB, 0)});
  names.accept(1);
  EXPECT_EQ(names.names[1], "B");
  EXPECT_TRUE(valid_player_name(names.names[1]));
}

TEST(PlayerNames, RenderedShowsKanaWithTheGamesGlyphsAndLatinAsItIs) {
  PlayerNames names;
  names.names[0] = "AB";
  names.names[1] = "アいうえおかきくけ";  // nine: a save slot may bring up to ten
  names.names[3] = "\xEE\x83\x91x";
  EXPECT_EQ(names.rendered(0), U"AB");
  const std::u32string kana = names.rendered(1);
  ASSERT_EQ(kana.size(), 8u) << "displayed names show eight characters";
  // The first character is a katakana, and 0xE000 + 0x50 picks its glyph in the game's font.
  EXPECT_EQ(kana[0], 0xE000 + kKatakanaA);
  EXPECT_EQ(names.rendered(3), U"\uE0D1x");
  // A slot past the last one gives an empty text instead of reading outside the array.
  EXPECT_EQ(names.rendered(7), U"");

  PlayerNames draft =
      with_pending({PlayerNames::entry(kKatakanaA, 0), PlayerNames::entry(kFullWidthA, 0),
                    PlayerNames::entry(kNoCharacter, 0), PlayerNames::entry(kFullWidthA, U'z')});
  // The draft keeps the full-width A as it is, whereas accept() turns the same entry into an ASCII
  // letter.
  EXPECT_EQ(draft.draft_text(), std::u32string({0xE000 + kKatakanaA, U'Ａ', 0xE0D1, U'z'}));
}

// A name from a save file or typed at the name entry is drawn letter for letter: braces and
// brackets in it open no token or escape, so it measures as its glyphs do.
TEST(PlayerNames, NamesAreDrawnAsTheirLettersNeverAsMarkup) {
  // Adds up the advances of the single glyphs. It starts at 2 because text_width is expected to
  // give 2 more than that sum.
  const auto letters_width = [](std::u32string_view text) {
    int width = 2;
    for (const char32_t c : text) width += font_glyph(c).advance;
    return width;
  };
  PlayerNames names;
  names.names = {"{A}{B}An", "[41]Bo", "{n}Ann", "{x}"};
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const std::u32string shown = names.rendered(slot);
    const std::u32string written = utf8_to_u32(names.names[slot]);
    // The shown text holds no brace or bracket, yet it must be as wide as the written one.
    // Whatever stands in for them needs the same advance.
    EXPECT_EQ(shown.find_first_of(U"{["), std::u32string::npos) << names.names[slot];
    EXPECT_EQ(text_width(shown), letters_width(written)) << names.names[slot];
  }

  // The same rule for a name still being typed, where each brace arrives as a separate entry.
  PlayerNames typed =
      with_pending({PlayerNames::entry(kFullWidthA, U'{'), PlayerNames::entry(kFullWidthA, U'A'),
                    PlayerNames::entry(kFullWidthA, U'}')});
  EXPECT_EQ(text_width(typed.draft_text()), letters_width(U"{A}"));
}

TEST(PlayerNames, ClearEmptiesTheFourNamesAndThePendingName) {
  PlayerNames names = with_pending({PlayerNames::entry(kHiraganaA, 0)});
  names.names = {"a", "b", "c", "d"};
  // Set to a nonzero value so that a clear() which reset it too would be caught.
  names.in_use = 1;
  names.clear();
  EXPECT_EQ(names.names, (std::array<std::string, 4>{}));
  EXPECT_TRUE(names.pending.empty());
  EXPECT_EQ(names.in_use, 1) << "the host screens stay installed";
}

TEST(PlayerNames, ValidNamesAreShortWellFormedAndFreeOfControls) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The limit is ten characters, not bytes: the ten kana take 30 bytes in UTF-8 and pass, while
  // eleven ASCII letters fail. An empty name is valid, as an unused slot has one.
  const Case cases[] = {
      {"", true},
      {"Ilsabetheo", true},
      {"あいうえおかきくけこ", true},
      {"Ilsabetheon", false},  // eleven
      {"Rin\tX", false},
      {"Rin\xC2\x85", false},       // U+0085
      {"Rin\x7F", false},           // DEL
      {"Rin\xC3", false},           // cut short
      {"\xC0\xAF", false},          // over-long
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_player_name(c.name), c.valid) << "\"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace tamrok::game
