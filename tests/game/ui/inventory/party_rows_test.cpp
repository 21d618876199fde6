// The shared party rows: a member row's layout for every pointer state, its condition and HP
// column, hearts and inset; names from the session and from the game; the gold and stat panes;
// menu texts from the game, the translation's blob and its stored host strings.

#include "game/ui/party_rows/party_rows.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "screen_draws.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;
using test::u32;

constexpr std::uint8_t kA = 0x00;  // あ
constexpr std::uint8_t kI = 0x01;  // い
constexpr int kRowY = 30;

// Fills member m's 31-byte record from 0xD000, so member 2 starts at 0xD03E. HP and max HP are
// stored low byte first: 345 becomes 0x59, 0x01 and 1200 becomes 0xB0, 0x04. Keep hearts below 16,
// since it is OR-ed into 0x60 and a larger count would spill into the high bits.
void member(ChromeScene& s, int m, std::uint8_t status, int hp, int max_hp, int hearts) {
  const int at = 0xD000 + 31 * m;
  s.wsc->ram[at] = status;
  s.wsc->ram[at + 1] = kA;
  s.wsc->ram[at + 2] = kI;
  s.wsc->ram[at + 3] = 0xFF;
  s.wsc->ram[at + 4] = kA;  // after the end mark: never shown
  s.wsc->ram[at + 6] = static_cast<std::uint8_t>(hp);
  s.wsc->ram[at + 7] = static_cast<std::uint8_t>(hp >> 8);
  s.wsc->ram[at + 8] = static_cast<std::uint8_t>(max_hp);
  s.wsc->ram[at + 9] = static_cast<std::uint8_t>(max_hp >> 8);
  s.wsc->ram[at + 10] = static_cast<std::uint8_t>(0x60 | hearts);
}

// Expected labels are looked up by key, so rewording a string needs no change in these tests.
std::u32string text(ChromeScene& s, const char* key) {
  return host_text(*s.wsc, key, U"");
}

// A plain name stands at x 25, moves to 35 beside the 8-wide cursor of a picked row, and to 45
// beside the 16-wide hand. When a row is both pointed and picked, the hand wins and no cursor is
// drawn.
TEST(PartyRows, PointerAndIndentFollowTheRowsState) {
  struct Case {
    const char* what;
    bool empty, current, pointed, picked;
    int name_x;                                // -1: no name drawn
    std::vector<std::array<int, 3>> pointers;  // x, y from the row's top, width
  };
  // The cursor's arrow sits one row below the top of its centred 8-row cell; the hand is drawn
  // at the row's top + 4 when the sprite has no ink.
  const Case cases[] = {
      {"empty", true, false, false, false, -1, {}},
      {"empty, current", true, true, false, false, -1, {{4, 6, 16}}},
      {"empty, pointed", true, false, true, false, -1, {{4, 6, 16}}},
      {"plain", false, false, false, false, 25, {}},
      {"current", false, true, false, false, 45, {{4, 4, 16}}},
      {"current and picked", false, true, false, true, 35, {{6, 3, 8}}},
      {"pointed", false, false, true, false, 45, {{4, 4, 16}}},
      {"pointed and picked", false, true, true, true, 45, {{4, 4, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChromeScene s;
    // Status 0xFF makes the row empty although the name bytes are still written, so the check for
    // a missing name proves that the status decides, not blank data.
    member(s, 1, c.empty ? 0xFF : 0, 30, 40, 3);
    ScreenDraws draws;
    Chrome chrome = s.chrome();
    party_rows::member_row(chrome, *s.wsc, 1, kRowY, c.current, false, c.pointed, false, c.picked,
                           0);
    std::vector<std::array<int, 3>> expected;
    // The table keeps y relative to the row: the hand of "current" at 4 is expected at 30 + 4 =
    // 34.
    for (auto p : c.pointers) expected.push_back({p[0], kRowY + p[1], p[2]});
    // The whole list is compared, so an extra pointer or a different drawing order fails too.
    EXPECT_EQ(draws.pointers(), expected);
    EXPECT_TRUE(draws.has(test::kWindowDraw, 0, kRowY));
    const auto name = draws.text(U"あい");
    if (c.name_x < 0) {
      EXPECT_FALSE(name.has_value());
      const auto empty = draws.text(text(s, "ui_battle_empty_member"));
      ASSERT_TRUE(empty.has_value());
      EXPECT_EQ(empty->x, 25);
      // The empty label is the row's sole text: no HP column and no heart count. It also keeps x
      // 25 when a hand is drawn beside it.
      EXPECT_EQ(draws.of(test::kTextDraw).size(), 1u);
    } else {
      ASSERT_TRUE(name.has_value());
      EXPECT_EQ(name->x, c.name_x);
      EXPECT_EQ(name->y, kRowY + 4);
    }
  }
}

// The hand is lowered by the number of blank rows above the sprite's ink: 30 + 4 for the row, plus
// 3 blank rows, gives y 37.
TEST(PartyRows, HandFollowsTheSpritesFirstInkedRow) {
  ChromeScene s;
  member(s, 0, 0, 1, 1, 0);
  // Member 0's sprite tiles are tiles 0-3; ink in row 3 of the top-right one (tile 1).
  s.wsc->ram[0x4000 + 32 * 1 + 4 * 3] = 0x10;
  ScreenDraws draws;
  Chrome chrome = s.chrome();
  draw_party_row(chrome, *s.wsc, 0, kRowY, true, false, false);
  EXPECT_EQ(draws.pointers(), (std::vector<std::array<int, 3>>{{4, kRowY + 4 + 3, 16}}));
}

// The lowest set status bit picks the label, and it takes the place of max HP after the slash. The
// right edge stays fixed, so a longer label grows to the left and takes room from the name.
TEST(PartyRows, RightColumnShowsTheLowestConditionOrMaxHp) {
  struct Case {
    std::uint8_t status;
    const char* condition;  // null: max HP
  };
  // 0x05 has bits 0 and 2 set and shows dead; 0x06 has bits 1 and 2 and shows stone; 0x0C has bits
  // 2 and 3 and shows curse. 0x10 alone names no condition here, so max HP stays.
  const Case cases[] = {{0x00, nullptr},           {0x05, "ui_status_dead"},
                        {0x06, "ui_status_stone"}, {0x0C, "ui_status_curse"},
                        {0x08, "ui_status_blind"}, {0x10, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    for (const int inset : {0, 12}) {
      ChromeScene s;
      member(s, 2, c.status, 345, 1200, 7);
      ScreenDraws draws;
      Chrome chrome = s.chrome();
      party_rows::member_row(chrome, *s.wsc, 2, kRowY, false, false, false, false, false, inset);
      const std::u32string column =
          U"345/" + (c.condition != nullptr ? text(s, c.condition) : U"1200");
      const auto drawn = draws.text(column);
      ASSERT_TRUE(drawn.has_value());
      EXPECT_EQ(drawn->x + drawn->width, 159 - inset);
      EXPECT_EQ(drawn->y, kRowY + 4);
      // Hearts: the heart tile, the multiplication sign and the count, moved by the inset.
      EXPECT_TRUE(draws.has(test::kTileDraw, 135 - inset, kRowY + 13));
      EXPECT_TRUE(draws.text_at(143 - inset, kRowY + 13).has_value());
      // The look-up matches whole texts, so the 7 cannot be confused with a digit inside the HP
      // column.
      const auto hearts = draws.text(U"7");
      ASSERT_TRUE(hearts.has_value());
      EXPECT_EQ(hearts->x, 153 - inset);
      EXPECT_EQ(hearts->y, kRowY + 14);
      // The name's room shrinks by the column and the inset.
      const auto name = draws.text(U"あい");
      ASSERT_TRUE(name.has_value());
      // The name gets at most 68. A column 70 wide leaves 60 without an inset and 48 with an inset
      // of 12; a column of 62 or less leaves the full 68 when there is no inset.
      EXPECT_EQ(name->limit, std::min(130 - inset - Chrome::text_width(column), 68));
    }
  }
}

TEST(PartyRows, NamesComeFromTheSessionBeforeTheGame) {
  ChromeScene s;
  member(s, 3, 0, 1, 1, 0);
  member(s, 2, 0, 1, 1, 0);
  EXPECT_EQ(party_name(*s.wsc, 3), U"あい");
  // Only entry 3 is set, so member 2 below must fall back to its own record although its game name
  // is the same.
  Session::of(*s.wsc).player_names.names[3] = "Ria";
  EXPECT_EQ(party_name(*s.wsc, 3), U"Ria");
  EXPECT_EQ(party_name(*s.wsc, 2), U"あい") << "member 2's own bytes: still the game's";
}

// Amounts above 999999 are shown as 999999. 0x01000005 has its top byte set, so a reader that
// dropped that byte would show 5 instead of the cap.
TEST(PartyRows, GoldIsCappedAndStatsStandInTheirPane) {
  struct Case {
    std::uint32_t gold;
    bool compact;
    const char32_t* shown;
    int y;
  };
  const Case cases[] = {{1234567, false, U"999999", 118},
                        {999999, true, U"999999", 120},
                        {0, true, U"0", 120},
                        {0x01000005, false, U"999999", 118}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    ChromeScene s;
    // The multiplication binds before the shift, so byte i is bits 8i and up: 1234567 is 0x12D687
    // and is stored as 87 D6 12 00.
    for (int i = 0; i < 4; ++i) s.wsc->ram[0xD0A2 + i] = static_cast<std::uint8_t>(c.gold >> 8 * i);
    ScreenDraws draws;
    Chrome chrome = s.chrome();
    party_gold(chrome, *s.wsc, c.compact);
    const auto amount = draws.text(c.shown);
    ASSERT_TRUE(amount.has_value());
    // The amount is right-aligned to x 218 whatever its length, which "0" and "999999" both check.
    EXPECT_EQ(amount->x + amount->width, 218);
    EXPECT_EQ(amount->y, c.y);
    EXPECT_TRUE(draws.has(test::kWindowDraw, 164, c.compact ? 116 : 112));
  }
  ChromeScene s;
  // Member 1's four stats become 7, 17, 27 and 37. They differ so that each can be found by its
  // text and a swapped pair would land on the wrong line.
  for (int k = 0; k < 4; ++k)
    s.wsc->ram[0xD000 + 31 + 11 + k] = static_cast<std::uint8_t>(10 * k + 7);
  ScreenDraws draws;
  Chrome chrome = s.chrome();
  party_stats(chrome, *s.wsc, 1);
  const char* labels[] = {"ui_party_str", "ui_party_def", "ui_party_agi", "ui_party_mag"};
  for (int k = 0; k < 4; ++k) {
    const auto label = draws.text(text(s, labels[k]));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->x, 5);
    EXPECT_EQ(label->y, 55 + 12 * k);
    const auto value = draws.text(u32(std::to_string(10 * k + 7)));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->x + value->width, 55);
    EXPECT_EQ(value->y, 55 + 12 * k);
  }
}

// The text comes from the cartridge while the key has no offset, and otherwise from the
// translation, where the offset is either a position in the blob or the index of a stored host
// string.
TEST(PartyRows, MenuTextReadsTheGameTheBlobOrAStoredString) {
  const TextKey key = 0;  // a key whose site is known
  const TextKeyRow& row = kTextKeys[key];
  // A 1 MiB cartridge: ROM offsets are the game's linear addresses.
  test::CartridgeImage rom(0x100000);
  // The site's linear address is segment * 16 plus the low 16 bits of the text field. The byte
  // after 0xFF must not appear in the result.
  rom.put(row.segment * 16u + (row.text & 0xFFFF), {kA, kI, kA, 0xFF, kI});
  ChromeScene s(rom.bytes());
  TextTable& table = Session::of(*s.wsc).text_table;
  EXPECT_EQ(menu_text(*s.wsc, key), U"あいあ") << "no translation: the game's text at the site";
  // -1 marks a key without an offset. Sizing the table to all keys also covers a translation that
  // is loaded but lacks this key.
  table.key_offsets.assign(kTextKeys.size(), -1);
  EXPECT_EQ(menu_text(*s.wsc, key), U"あいあ") << "a key without an offset keeps the game's text";

  struct Case {
    const char* what;
    std::vector<std::uint8_t> blob;
    std::int32_t offset;
    std::u32string expected;
  };
  // Longer than the 255-byte limit and without an end mark, so neither 0xFF nor the blob's end can
  // be what stops the reading.
  std::vector<std::uint8_t> long_blob(300, kI);
  const Case cases[] = {
      {"stops at 0xFF", {kA, kI, 0xFF, kA}, 0, U"あい"},
      {"stops at the blob's end", {kA, kA, kI}, 1, U"あい"},
      {"stops after 255 bytes", long_blob, 0, std::u32string(255, U'い')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table.blob = c.blob;
    table.key_offsets[key] = c.offset;
    EXPECT_EQ(menu_text(*s.wsc, key), c.expected);
  }
  // The blob still holds the 300 bytes of the last case, so offset 1 would be valid there too: a
  // host string stored under that number goes first. The double and trailing spaces must survive.
  table.host_strings[1] = U"Keep  me ";
  table.key_offsets[key] = 1;
  EXPECT_EQ(menu_text(*s.wsc, key), U"Keep  me ") << "a stored host string comes back as it is";
}

}  // namespace
}  // namespace tamrok::game
