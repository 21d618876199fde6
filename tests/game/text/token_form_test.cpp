// Token forms of the game's menu texts: value, layout and button rules, the fixed-width and
// leading keys, and the button form the host screens take.

#include "game/text/token_form.h"

#include <gtest/gtest.h>

#include "game/text/text_table.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

// "_" in these cases stands for the game's blank U+3000.
std::string blanks(std::string_view text) {
  // Blanks written as "_" can be seen and counted in the cases. Going byte by byte is sound in
  // UTF-8, since the byte of an ASCII character never occurs inside a longer one.
  std::string out;
  for (const char c : text) {
    if (c == '_') {
      out += "\u3000";
    } else {
      out += c;
    }
  }
  return out;
}

TEST(TokenFormTest, CellsAndPadding) {
  // A bracketed two-character code is one cell, like a character of several bytes. The last "["
  // has too little after it to be a code and so stands as a cell of its own.
  EXPECT_EQ(cells_of("a[D1]\u3042[x"), (std::vector<std::string>{"a", "[D1]", "\u3042", "[", "x"}));
  EXPECT_EQ(cells_of("[zz]"), (std::vector<std::string>{"[zz]"}))
      << "any two bytes between the brackets";
  // These are the first two bytes of a three-byte character; they stay together as one cell and
  // nothing past the end is read.
  EXPECT_EQ(cells_of("\xE3\x81"), (std::vector<std::string>{"\xE3\x81"})) << "cut at the end";
  // An empty text is not padding, although it holds no cell that differs from a blank.
  EXPECT_FALSE(padding_key(""));
  EXPECT_TRUE(padding_key(blanks("___")));
  EXPECT_FALSE(padding_key(blanks("_a_")));
}

TEST(TokenFormTest, RulesTurnGameTextIntoTokens) {
  struct Case {
    const char* what;
    const char* key;
    std::string text;
    // True leaves the value slots as blanks; button names are still turned into tokens, as the
    // next test shows.
    bool keep;
    std::string form;
    // The cells at which {cursor} and {tab} stand, counted from 0 in the game's text: in
    // "ＯＮ__／__ＯＦＦ" seven cells come before ＯＦＦ, so the stop is at 7. Value tokens add no entry.
    std::vector<int> columns;
    // The width in the game's cells, not the length of the form. Dropped blanks still count, so
    // "やど___" is 5. A key with a fixed visible width gives that width instead; plain text is cut
    // to it, while "ＨＰ{hp}" stays whole at 2. The leading {generation} adds six cells to the three
    // of "だいめ", which makes 9.
    int cells;
  } const cases[] = {
      {"HP slot", "draw_party_overview_2", "ＨＰ___", false, "ＨＰ{hp}", {}, 5},
      {"HP over max HP",
       "draw_party_overview_4",
       "ＨＰ___／____",
       false,
       "ＨＰ{hp}／{maxhp}",
       {},
       10},
      {"an on/off stop",
       "draw_option_values_1",
       "ＯＮ__／__ＯＦＦ",
       false,
       "ＯＮ__／{cursor}ＯＦＦ",
       {7},
       10},
      {"a tab between two labels",
       "draw_member_summary_1",
       "ステータス___のうりょく",
       false,
       "ステータス{tab}のうりょく",
       {8},
       13},
      {"gold in a sentence",
       "draw_inn_screen_2",
       "それなら______ケロだ！",
       false,
       "それなら{gold}ケロだ！",
       {},
       14},
      {"anchored rule needs the first cell",
       "draw_inn_screen_3",
       "_______ケロ",
       false,
       "_______ケロ",
       {},
       9},
      {"trailing blanks dropped", "draw_inn_screen_4", "やど___", false, "やど", {}, 5},
      {"keep leaves values alone", "draw_party_overview_2", "ＨＰ___", true, "ＨＰ___", {}, 5},
      {"name entry sheets are never touched", "name_entry_sheet_0", "Ａ_Ｂ", false, "Ａ_Ｂ", {}, 3},
      {"code outside routines: only the stereo stop",
       "L_347531_1",
       "ＨＰ___ステレオ／__モノラル",
       false,
       "ＨＰ___ステレオ／{cursor}モノラル",
       {12},
       16},
      {"code outside routines keeps button letters", "L_347531_1", "Ａ", true, "Ａ", {}, 1},
      {"all padding gives no text", "draw_save_menu_1", "___", false, "", {}, 3},
      {"a fixed visible width with a token text",
       "draw_creation_type_preview_1",
       "ＨＰ___",
       false,
       "ＨＰ{hp}",
       {},
       2},
      {"a fixed visible width without one",
       "draw_save_slot_summary_6",
       "ＡＢＣＤＥＦＧ",
       false,
       "ＡＢＣＤＥ",
       {},
       5},
      {"a leading value",
       "draw_monster_history_screen_1",
       "だいめ",
       false,
       "{generation}だいめ",
       {},
       9},
  };
  for (const Case& c : cases) {
    // Both the input and the expected form go through blanks, so a "_" left in a form is a blank
    // that the rules must keep.
    const TokenForm form = text_tokens(c.key, blanks(c.text), c.keep);
    EXPECT_EQ(form.text, blanks(c.form)) << c.what;
    EXPECT_EQ(form.columns, c.columns) << c.what;
    EXPECT_EQ(form.cells, c.cells) << c.what;
  }
}

TEST(TokenFormTest, ButtonNamesBecomeTokens) {
  struct Case {
    // A button letter counts only when it stands free of other letters: ＡＢＣ and Ｙ１Ｚ stay, and so
    // does the ＳＴＡＲＴ inside ＲＥＳＴＡＲＴ. A digit joins the letter only if the pair names a button, so
    // Ｘ２ becomes {X2} but Ｘ５ becomes {X}５.
    std::string text, form;
  } const cases[] = {
      {"ＡＢＣ", "ＡＢＣ"},
      {"Ａボタン", "{A}ボタン"},
      {"Ｂで_もどる", "{B}で_もどる"},
      {"Ｘ２", "{X2}"},
      {"Ｘ５", "{X}５"},
      {"Ｙ１Ｚ", "Ｙ１Ｚ"},
      {"ＳＴＡＲＴ_ボタン", "{Start}_ボタン"},
      {"ＲＥＳＴＡＲＴ", "ＲＥＳＴＡＲＴ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_tokens("draw_options_screen_1", blanks(c.text), true).text, blanks(c.form))
        << c.text;
  }
}

TEST(TokenFormTest, ButtonFormFollowsTheTokenFlag) {
  TextTable table;
  const std::u32string text = utf8_to_u32("Ａボタン");
  // With the flag at its default the text comes back untouched, letter and all.
  EXPECT_EQ(with_button_tokens(table, text_keys::draw_options_screen_1, text), text);
  table.token_flag = 1;
  EXPECT_EQ(with_button_tokens(table, text_keys::draw_options_screen_1, text),
            utf8_to_u32("{A}ボタン"));
  // The flag is still set here; it is the key, one of code outside routines, that keeps its
  // letter.
  EXPECT_EQ(with_button_tokens(table, text_keys::L_347531_1, text), text);
}

}  // namespace
}  // namespace tamrok::game
