// Loading translation files into the text table: the byte forms of each kind of row in both
// languages, sharing, names and dialogue runs, every warning, and that a failed load changes
// nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/text/charset.h"
#include "game/text/text_keys.h"
#include "game/text/text_messages.h"
#include "game/text/text_table.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;

// The defaults differ from the results of a good load, so a load that writes nothing cannot pass
// for one that took zero rows: count starts at -1, not 0.
struct Loaded {
  bool ok = false;
  std::string error;
  Strings warnings;
  int count = -1;
};

// The table's optional last argument is left out here, so warnings past the limit come back as one
// closing line in the list. Without overlay a good load replaces what the table held; with it the
// new rows go over the old ones. The two flags are neighbouring bools and easy to swap.
Loaded load(TextTable& table, std::string_view csv, bool english, bool overlay) {
  Loaded result;
  result.ok = table.load(csv, system_charset(), &result.error, &result.warnings, &result.count,
                         english, overlay);
  return result;
}

// The sign is tested first because adding a negative offset to a size_t would wrap. A range
// outside the blob gives an empty vector, so a missing entry fails the comparison instead of
// reading past the end.
Bytes blob_at(const TextTable& table, std::int32_t offset, std::size_t size) {
  if (offset < 0 || offset + size > table.blob.size()) return {};
  return Bytes(table.blob.begin() + offset, table.blob.begin() + offset + size);
}

// A key without a text has -1 stored in the table. The -2 for a key beyond the vector keeps the
// two failures apart in a test's output.
std::int32_t offset_of(const TextTable& table, TextKey key) {
  return key < table.key_offsets.size() ? table.key_offsets[key] : -2;
}

// The expected blob, in file order: six bytes of glyph words at 0, three bytes of menu text at 6,
// one alignment byte at 9, and the 90-byte sheet at 10. A change to the order or size of an
// earlier row moves the offsets checked after it.
TEST(TextTableLoadTest, JapaneseTextsAreStoredInTheGamesForms) {
  TextTable table;
  // Columns are found by their header names: key comes last here, and the extra routine column is
  // ignored. The last row has an empty key and is passed over without a warning or a place in the
  // count.
  const Loaded loaded = load(table,
                             "routine,text,key\n"
                             "x,ＡＢ,announce_battle_action_1\n"  // glyph words
                             "x,あい,draw_item_count_1\n"
                             "x,あい,draw_key_items_1\n"  // same bytes: shared
                             "x,ア,name_entry_sheet_0\n"  // fixed length 90
                             "x,,\n",                     // no key: not a data row
                             false, false);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(loaded.count, 4);
  EXPECT_EQ(offset_of(table, text_keys::announce_battle_action_1), 0);
  // Battle texts are little-endian words, here 0x0142 and 0x0144, closed by the word 0xFFFF. Menu
  // texts such as the next one use one byte a character and a single 0xFF.
  EXPECT_EQ(blob_at(table, 0, 6), (Bytes{0x42, 0x01, 0x44, 0x01, 0xFF, 0xFF}));
  EXPECT_EQ(offset_of(table, text_keys::draw_item_count_1), 6);
  EXPECT_EQ(blob_at(table, 6, 3), (Bytes{0x00, 0x01, 0xFF}));
  EXPECT_EQ(offset_of(table, text_keys::draw_key_items_1), 6) << "identical bytes share";
  const std::int32_t sheet = offset_of(table, text_keys::name_entry_sheet_0);
  EXPECT_EQ(sheet, 10) << "a text-key entry starts at an even offset";
  EXPECT_EQ(table.blob[9], 0xFF) << "the alignment byte";
  ASSERT_EQ(table.blob.size(), 100u);
  EXPECT_EQ(table.blob[sheet + 1], 0xD9) << "padded with blanks, no end mark";
  // With Japanese rows alone the original offsets and those in force are the same. They part once
  // an English text takes over a key.
  EXPECT_EQ(table.original_key_offsets, table.key_offsets);
  EXPECT_EQ(table.translated, 0);
}

TEST(TextTableLoadTest, EnglishTextsBecomePlaceholdersWithHostStrings) {
  TextTable table;
  // The Japanese row goes in first so that the overlay below has something to keep and an original
  // offset to remember.
  ASSERT_TRUE(load(table, "key,text\ndraw_item_count_1,あい\n", false, false).ok);
  // These two fields are set by hand between the loads. No row of the next file touches them, so
  // the checks further down show that an overlay load carries such state across.
  table.player_names[0] = U"Rin";
  table.token_flag = 1;
  const Loaded loaded = load(table,
                             "key,text\n"
                             "draw_key_items_1,Items\n"
                             "draw_inventory_screen_1,Items\n"
                             "announce_battle_action_1,hits\n"
                             "itemdesc_3,Heals a little\n",
                             true, true);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // Host strings are looked up by blob offset, so two menu texts at one offset would have to share
  // one string. That is why equal English texts are stored twice, while equal Japanese bytes share
  // a place.
  const std::int32_t items = offset_of(table, text_keys::draw_key_items_1);
  const std::int32_t again = offset_of(table, text_keys::draw_inventory_screen_1);
  EXPECT_NE(items, again) << "English menu texts each keep their own host string";
  // The five letters of Items become five 0xD9 blanks and the end byte. The blob keeps the text's
  // width, and the letters themselves are in host_strings under the offset cut to 16 bits.
  EXPECT_EQ(blob_at(table, items, 6), (Bytes{0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xFF}));
  EXPECT_EQ(table.host_strings.at(static_cast<std::uint16_t>(items)), U"Items");
  const std::int32_t hits = offset_of(table, text_keys::announce_battle_action_1);
  // A battle text refers to its string by number: the word 0x8000 plus an index into string_list,
  // here index 0, then the end word 0xFFFF.
  EXPECT_EQ(blob_at(table, hits, 4), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
  EXPECT_EQ(table.string_list.at(0), U"hits");
  EXPECT_EQ(offset_of(table, text_keys::draw_item_count_1), 0) << "Japanese rows stay";
  // A description is addressed by its record's position, so itemdesc_3 is three record sizes past
  // the start. The result is a pointer that may be null, hence the assertion before it is
  // dereferenced.
  ASSERT_NE(table.record_chars(kDescriptions + 3 * kDescriptionSize), nullptr);
  EXPECT_EQ(*table.record_chars(kDescriptions + 3 * kDescriptionSize), U"Heals a little");
  EXPECT_EQ(table.translated, 1);
  // No Japanese row gave draw_key_items_1, so its original offset stays -1 although it now has an
  // English text. The item count's Japanese text is still the one at offset 0.
  EXPECT_EQ(table.original_key_offsets[text_keys::draw_key_items_1], -1);
  EXPECT_EQ(table.original_key_offsets[text_keys::draw_item_count_1], 0);
  EXPECT_EQ(table.player_names[0], U"Rin");
  EXPECT_EQ(table.token_flag, 1);

  // A Japanese file laid over keeps the translated flag.
  ASSERT_TRUE(load(table, "key,text\ndraw_play_time_1,う\n", false, true).ok);
  EXPECT_EQ(table.translated, 1);
}

// A Japanese menu text with a button name keeps its token-icon string and layout; the English
// text that replaces it takes the layout over.
TEST(TextTableLoadTest, MenuTextsCarryTheirLayoutIntoEnglish) {
  TextTable table;
  ASSERT_TRUE(load(table, "key,text\ndraw_options_screen_1,Ａボタン\ndraw_item_count_1,あいう\n",
                   false, false)
                  .ok);
  // Layouts and icon strings are keyed by the text's blob offset, not by its key. The offset is
  // taken now because the English load gives the same key another one.
  const auto options =
      static_cast<std::uint16_t>(offset_of(table, text_keys::draw_options_screen_1));
  Bytes kana;
  ASSERT_TRUE(system_charset().encode("ボタン", kana));
  // The full-width A becomes the token {A}, and each kana byte b becomes the code point U+E000 +
  // b, which keeps the game's own glyph. The layout's 4 cells are the button and three kana.
  std::u32string icons = U"{A}";
  for (const std::uint8_t b : kana) icons += static_cast<char32_t>(0xE000 + b);
  EXPECT_EQ(table.icon_strings.at(options), icons);
  EXPECT_EQ(table.layouts.at(options).cells, 4u);
  const auto count = static_cast<std::uint16_t>(offset_of(table, text_keys::draw_item_count_1));
  EXPECT_FALSE(table.layouts.contains(count)) << "a text without tokens has no icon string";
  EXPECT_FALSE(table.icon_strings.contains(count));

  ASSERT_TRUE(
      load(table, "key,text\ndraw_options_screen_1,A button\ndraw_item_count_1,Count\n", true, true)
          .ok);
  const auto english =
      static_cast<std::uint16_t>(offset_of(table, text_keys::draw_options_screen_1));
  // The offset must have moved, or the lookup below could find the Japanese text's layout and
  // prove nothing about carrying it over.
  ASSERT_NE(english, options);
  EXPECT_EQ(table.layouts.at(english).cells, 4u);
  const auto english_count =
      static_cast<std::uint16_t>(offset_of(table, text_keys::draw_item_count_1));
  // This key had no layout after the Japanese load, so it cannot merely be copied. It is worked
  // out when the English text replaces あいう, whose three characters give the 3 cells.
  ASSERT_TRUE(table.layouts.contains(english_count)) << "from the Japanese text's token form";
  EXPECT_EQ(table.layouts.at(english_count).cells, 3u);
  EXPECT_EQ(table.host_strings.at(english_count), U"Count");
}

TEST(TextTableLoadTest, NamesAreFixedWidthRecords) {
  TextTable table;
  const Loaded loaded = load(table,
                             "key,text\n"
                             "item_1,あいうえおかきく\n"
                             "item_05,あ\n"
                             "monster_199,[A0][cd]\uE0CE\n"
                             "itemdesc_0,あ☺い\n",
                             false, false);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.count, 4);
  // Names share one map: item N is under N and monster N under 256 + N. The first of the pair is
  // the blob offset read here. Since at() throws on a missing key, a row that was not taken fails
  // the test at once.
  const auto record = [&](std::int32_t key, std::size_t size) {
    return blob_at(table, table.name_entries.at(key).first, size);
  };
  // Eight kana were given, but a name record has seven characters and then 0xFF, so the eighth is
  // dropped. item_05 is read as a number and lands on item 5.
  EXPECT_EQ(record(1, 8), (Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF})) << "cut to 7";
  EXPECT_EQ(record(5, 8), (Bytes{0x00, 0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xFF})) << "padded";
  // Monster 199 is the last one accepted, and its entry is 256 + 199 = 455. The hex digits of an
  // escape may be in either case, and U+E0CE stands for the byte 0xCE.
  EXPECT_EQ(record(256 + 199, 4), (Bytes{0xA0, 0xCD, 0xCE, 0xD9}))
      << "escapes and game-byte code points are their bytes";
  EXPECT_EQ(table.name_entries.at(1).second, -1);
  const Bytes description = blob_at(table, table.description_offsets.at(0), 4);
  // In a description, a character the charset lacks costs one blank. In a menu text the same
  // character makes the load refuse the row, as the warnings test shows.
  EXPECT_EQ(description, (Bytes{0x00, 0xD9, 0x01, 0xD9}))
      << "a character without a glyph is a blank";
  EXPECT_EQ(table.record_byte(kDescriptions + 26), 0xFF);
  EXPECT_EQ(table.original_name_offsets.at(5), table.name_entries.at(5).first);
}

TEST(TextTableLoadTest, DialogueRunsEndWithTheWayBack) {
  TextTable table;
  const Loaded loaded =
      load(table, "key,text\ndraw_item_count_1,あ\ndlg_351E3C,{name:1}{wait}\n", false, false);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  const std::int32_t start = table.dialogue_starts.at(0x351E3C);
  // {name:1} gives 0x19 0x01 and {wait} gives 0x13. Then 0xFF and the little-endian word 0x1E3F
  // lead back to where the cartridge's text goes on, three bytes after the run's start at 0x1E3C.
  EXPECT_EQ(blob_at(table, start, 6), (Bytes{0x19, 0x01, 0x13, 0xFF, 0x3F, 0x1E}));
  // The way back is also recorded under the offset of its 0xFF, which is start + 3 because the
  // run's own text takes three bytes.
  EXPECT_EQ(table.dialogue_ends.at(static_cast<std::uint16_t>(start + 3)), 0x1E3F);

  // The key is now in lower-case hex and must still name the same run, 0x351E3C. The English text
  // replaces its start offset.
  ASSERT_TRUE(load(table, "key,text\ndlg_351e3c,Hi[05]{n}あ\n", true, true).ok);
  const std::int32_t english = table.dialogue_starts.at(0x351E3C);
  // The bytes are H, i, the raw control 0x05, the line break 0x0D, then あ. Dialogue uses 0xF9 as
  // its blank, not the 0xD9 of menu texts. In an English file even あ becomes a blank with a glyph,
  // found at offset 4.
  EXPECT_EQ(blob_at(table, english, 6), (Bytes{0xF9, 0xF9, 0x05, 0x0D, 0xF9, 0xFF}))
      << "English characters are blanks with glyphs; [05] is the raw control";
  EXPECT_EQ(table.dialogue_glyphs.at(static_cast<std::uint16_t>(english)), U'H');
  EXPECT_EQ(table.dialogue_glyphs.at(static_cast<std::uint16_t>(english + 4)), U'あ');
}

TEST(TextTableLoadTest, MessageTemplatesKeepOrTurnTheirLineBreaks) {
  TextTable table;
  const std::string join = kTextMessages[0].join_template;
  ASSERT_TRUE(load(table, "key,text\nmsg_damage,\"あ\nい{count}\"\n", false, false).ok);
  // The template's words are あ, string 0, い and the placeholder for {count}. Glyph words here are
  // twice the byte form, so い, byte 0x01, is 0x0002. The line break inside the quoted cell has
  // become the host string {n}.
  EXPECT_EQ(table.templates.at(text_message("msg_damage")->join_template),
            (std::vector<std::uint16_t>{0x0000, 0x8000, 0x0002, 0x7F02}));
  EXPECT_EQ(table.string_list.at(0), U"{n}");

  // What follows "msg:" is itself the key of the template. Without overlay, string_list starts
  // again, so this text is string 0. English keeps the break as it is in the file, CR included,
  // within one host string, and {1} gives 0x7F01.
  ASSERT_TRUE(load(table, "key,text\nmsg:X+R:D60F,\"a\r\nb{1}\"\n", true, false).ok);
  EXPECT_EQ(table.templates.at("X+R:D60F"), (std::vector<std::uint16_t>{0x8000, 0x7F01}));
  EXPECT_EQ(table.string_list.at(0), U"a\r\nb");
}

// Every warning a row can give, with what happens to the row.
TEST(TextTableLoadTest, RowsThatCannotBeUsedAreReported) {
  // Some numbers here would be accepted if they wrapped: 18446744073709551621 is 2^64 + 5 and
  // would name item 5, the long dialogue key has 0x00351E3C in its low 32 bits, and the long
  // {name:} number is 2^64 + 1. Keep them when changing how numbers are read.
  struct Case {
    const char* row;
    const char* warning;
  } const cases[] = {
      {"nothing_here,x", "line 2: no key \"nothing_here\" (skipped)"},
      {"item_300,x", "line 2: no name \"item_300\" (skipped)"},
      {"monster_200,x", "line 2: no name \"monster_200\" (skipped)"},
      {"item_18446744073709551621,x", "line 2: no name \"item_18446744073709551621\" (skipped)"},
      {"dlg_351E3D,x", "line 2: no dialogue run \"dlg_351E3D\" (skipped)"},
      {"dlg_10000000351E3C,x", "line 2: no dialogue run \"dlg_10000000351E3C\" (skipped)"},
      {"draw_item_count_1,\u263A",
       "draw_item_count_1: no glyph for \"\u263A\" (kept the original)"},
      {"dlg_351E3C,{foo}", "dlg_351E3C: unknown {foo} (kept the original)"},
      {"dlg_351E3C,{pause:256}", "dlg_351E3C: unknown {pause:256} (kept the original)"},
      {"dlg_351E3C,{name:18446744073709551617}",
       "dlg_351E3C: unknown {name:18446744073709551617} (kept the original)"},
      {"dlg_351E3C,a{wait", "dlg_351E3C: unclosed { (kept the original)"},
      {"inventory_screen_icon,あい", "inventory_screen_icon: more than 1 characters (cut)"},
      {"msg_damage,{x}", "msg_damage: bad placeholder {x} (skipped)"},
      {"msg_damage,{count", "msg_damage: unclosed { (skipped)"},
      {"draw_item_count_1,{key:item_5}",
       "draw_item_count_1: invalid or missing {key:item_N} / {key:item_N:Text} name (skipped)"},
      {"draw_item_count_1,{key:item_256:Rope}",
       "draw_item_count_1: invalid or missing {key:item_N} / {key:item_N:Text} name (skipped)"},
  };
  for (const Case& c : cases) {
    TextTable table;
    const Loaded loaded = load(table, std::string("key,text\n") + c.row + "\n", false, false);
    ASSERT_TRUE(loaded.ok) << c.row << ": " << loaded.error;
    EXPECT_EQ(loaded.warnings, Strings{c.warning}) << c.row;
    // A cut text is still stored and counted. Rows reported as skipped, or as keeping the
    // original, count as not taken.
    const bool taken = std::string_view(c.warning).ends_with("(cut)");
    EXPECT_EQ(loaded.count, taken ? 1 : 0) << c.row;
  }
}

// Warnings name the file's line, past blank lines; past kTextTableWarnings the rest are counted
// in one line, so a file of a million unknown keys fills neither memory nor the terminal.
TEST(TextTableLoadTest, WarningsGiveFileLinesAndEndInACount) {
  TextTable table;
  const Loaded blank = load(table, "key,text\n\n\nnothing_here,x\n", false, false);
  EXPECT_EQ(blank.warnings, Strings{"line 4: no key \"nothing_here\" (skipped)"});

  std::string csv = "key,text\n";
  for (std::size_t i = 0; i < kTextTableWarnings + 50; ++i) csv += "k" + std::to_string(i) + ",x\n";
  const Loaded many = load(table, csv, false, false);
  // The extra entry is the closing line with the number left out. It comes on top of the limit and
  // does not displace a real warning.
  ASSERT_EQ(many.warnings.size(), kTextTableWarnings + 1);
  EXPECT_EQ(many.warnings.front(), "line 2: no key \"k0\" (skipped)");
  EXPECT_EQ(many.warnings.back(), "50 more warnings (not shown)");
  // A caller that asks for the count gets it apart, for a report that says truly how many.
  Strings kept;
  std::size_t unlisted = 0;
  // With the last argument given, the number goes there and the list ends with the last real
  // warning, k99. The error and count pointers may be null.
  ASSERT_TRUE(table.load(csv, system_charset(), nullptr, &kept, nullptr, false, false, &unlisted));
  EXPECT_EQ(kept.size(), kTextTableWarnings);
  EXPECT_EQ(kept.back(), "line 101: no key \"k99\" (skipped)");
  EXPECT_EQ(unlisted, 50u);

  const Loaded open = load(table, "key,text\nitem_3,\"x\n", false, false);
  EXPECT_EQ(open.warnings,
            Strings{"line 2: a quote opened here never closes; the rest of the file is one cell"});
}

// A token that nothing draws or fills in is named once for the file, at the first row that has
// it; the row is taken all the same and every known kind of token passes quietly.
TEST(TextTableLoadTest, UnknownTokensAreNamedOnce) {
  const std::string unknown = " (drawn as written)";
  // Names of tokens are case-sensitive: {Start} passes and {start} is reported. In "{a{Select}"
  // the second brace begins a new token, so {Select} is named and "{a" is not. A name that is too
  // long is cut after the brace and 39 characters. An unclosed brace gives no warning here, though
  // it does in a dialogue run.
  struct Case {
    std::string rows;
    Strings warnings;
  } const cases[] = {
      {"title_new_game,{A}{B}{Start}{X}{Y}{X2}{Y4} {icon:key Enter} {hp}/{maxhp} {gold}\n"
       "title_continue,{n}{lf}{box}{clear}{wait}{pause:3}{name:0} {cursor}{tab}\n"
       "title_original,{seal:red}Orb{/seal} {key:item_5:Rope}\n"
       "ui_battle_esper_change,{actor} {new_ability} {Options}{Del}{Fullscreen}{ModeUp}\n",
       {}},
      {"title_new_game,Video {Z}\n", {"line 2: unknown token {Z} in \"title_new_game\"" + unknown}},
      {"title_new_game,{Z} and {Z}\ntitle_continue,\"Again\n{Z}\"\n",
       {"line 2: unknown token {Z} in \"title_new_game\"" + unknown}},
      {"title_new_game,{start}\ntitle_continue,{pause:256} {a{Select}\n",
       {"line 2: unknown token {start} in \"title_new_game\"" + unknown,
        "line 3: unknown token {pause:256} in \"title_continue\"" + unknown,
        "line 3: unknown token {Select} in \"title_continue\"" + unknown}},
      {"title_new_game,{" + std::string(50, 'q') + "}\n",
       {"line 2: unknown token {" + std::string(39, 'q') + "... in \"title_new_game\"" + unknown}},
      {"title_new_game,Video {Z\n", {}},
  };
  for (const Case& c : cases) {
    TextTable table;
    const Loaded loaded = load(table, "key,text\n" + c.rows, true, false);
    ASSERT_TRUE(loaded.ok) << c.rows << ": " << loaded.error;
    EXPECT_EQ(loaded.warnings, c.warnings) << c.rows;
    // Rows are counted by their commas, as each row here has exactly one. Line breaks would not
    // do, because one case has a break inside a quoted cell. A comma added to a text would upset
    // the count.
    EXPECT_EQ(loaded.count, std::count(c.rows.begin(), c.rows.end(), ',')) << c.rows;
  }
}

TEST(TextTableLoadTest, AFailedLoadLeavesTheTableAsItWas) {
  TextTable table;
  ASSERT_TRUE(load(table, "key,text\ndraw_item_count_1,あ\nitem_3,い\n", false, false).ok);
  // Copies are compared, not sizes, so that a failed load which changed bytes in place would also
  // be noticed.
  const Bytes blob = table.blob;
  const std::vector<std::int32_t> offsets = table.key_offsets;

  struct Case {
    std::string file;
    bool english;
    const char* error;
  } const cases[] = {
      {"", false, "text: empty"},
      {"key,words\ndraw_item_count_1,x\n", false, "text: needs \"key\" and \"text\" columns"},
  };
  for (const Case& c : cases) {
    // Both modes matter. Without overlay a good load discards the old contents, so this shows that
    // they are given up only after the file has been accepted.
    for (const bool overlay : {false, true}) {
      const Loaded loaded = load(table, c.file, c.english, overlay);
      EXPECT_FALSE(loaded.ok);
      EXPECT_EQ(loaded.error, c.error);
      EXPECT_EQ(table.blob, blob) << c.error;
      EXPECT_EQ(table.key_offsets, offsets) << c.error;
      EXPECT_EQ(table.key_offsets[text_keys::draw_play_time_1], -1) << c.error;
      EXPECT_EQ(table.name_entries.size(), 1u) << c.error;
    }
  }
  // A header alone loads an empty table.
  const Loaded empty = load(table, "key,text\n", false, false);
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(table.blob.empty());
  EXPECT_EQ(table.key_offsets[text_keys::draw_item_count_1], -1);
}

// A row that would take the strings past their 64 KB, or the host strings past their count, is
// skipped and named; the rows before and after it still load. One oversized cell used to drop
// the whole translation.
TEST(TextTableLoadTest, RowsThatDoNotFitAreSkippedAndNamed) {
  std::string many_strings;
  // The breaks of a message go into the list of host strings, so this row meets the limit on their
  // count before the one on bytes. With 0x7FF0 strings the highest reference is 0x8000 + 0x7FEF =
  // 0xFFEF, which stays below the end word 0xFFFF.
  for (int i = 0; i < 0x7FF0; ++i) many_strings += "{n}";
  // The figures in the warnings follow from the storage forms. あ and い take two bytes each with
  // their end byte, so 65536 - 4 = 65532 are left. 96 KB of letters plus an end byte is 98305, and
  // a dialogue run adds three bytes for its way back: 1048576 + 3 = 1048579.
  struct Case {
    const char* what;
    bool english;
    std::string big_row;
    std::string warning;
  } const cases[] = {
      {"a Japanese text of 96 KB", false, "draw_key_items_1," + std::string(3 * 0x8000, 'a'),
       "line 3: \"draw_key_items_1\" does not fit in the 64 KB of strings (98305 bytes, 65532 "
       "left; skipped)"},
      {"an English menu text of 1 MB", true, "draw_key_items_1," + std::string(0x100000, 'a'),
       "line 3: \"draw_key_items_1\" does not fit in the 64 KB of strings (1048577 bytes, 65532 "
       "left; skipped)"},
      {"an English dialogue run of 1 MB", true, "dlg_351E3C," + std::string(0x100000, 'a'),
       "line 3: \"dlg_351E3C\" does not fit in the 64 KB of strings (1048579 bytes, 65532 left; "
       "skipped)"},
      {"a message of 32752 host strings", true, "msg_damage," + many_strings,
       "line 3: \"msg_damage\" does not fit: more than 32752 host strings (skipped)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextTable table;
    ASSERT_TRUE(load(table, "key,text\ndraw_item_count_1,あ\n", false, false).ok);
    // The large row stands between two small ones. The one after it fits only if the skipped row
    // has given back whatever space it took.
    const Loaded loaded = load(
        table, "key,text\ndraw_play_time_1,い\n" + c.big_row + "\ndraw_inventory_screen_1,う\n",
        c.english, true);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.warnings, Strings{c.warning});
    // The count covers this load alone, so the item count's row from the first load is not in it.
    EXPECT_EQ(loaded.count, 2) << "the rows around it are taken";
    EXPECT_NE(offset_of(table, text_keys::draw_play_time_1), -1);
    EXPECT_NE(offset_of(table, text_keys::draw_inventory_screen_1), -1);
    EXPECT_EQ(offset_of(table, text_keys::draw_key_items_1), -1) << "the big row left no entry";
    EXPECT_EQ(offset_of(table, text_keys::draw_item_count_1), 0) << "what was loaded stays";
    EXPECT_LE(table.blob.size(), kMaxBlob);
    EXPECT_TRUE(table.dialogue_starts.empty());
    EXPECT_TRUE(table.templates.empty());
    // The limit of two allows one string for each small row. The message case would leave
    // thousands here if its strings were not taken out again.
    EXPECT_LE(table.string_list.size(), 2u) << "a skipped row leaves no host string behind";
  }
}

// Of many rows of one key only the last is taken, and the repeat is named once: a file of
// 100,000 copies of one row loads in full where each copy used to store its text anew.
TEST(TextTableLoadTest, ARepeatedKeyTakesItsLastRowOnce) {
  std::string csv = "key,text\ntitle_new_game,Begin\n";
  for (int i = 0; i < 100000; ++i) csv += "draw_key_items_1,Items " + std::to_string(i) + "\n";
  csv += "dlg_351E3C,{wait}\n";
  // The flag serves for both arguments, so the English pass is also an overlay, here on an empty
  // table.
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Japanese");
    TextTable table;
    const Loaded loaded = load(table, csv, english, english);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.warnings, Strings{"line 3: \"draw_key_items_1\" is on 100000 rows; only the "
                                       "last, line 100002, is taken"});
    // The three rows are the title, the last copy and the dialogue run after it. Repeats do not
    // count as taken.
    EXPECT_EQ(loaded.count, 3);
    // In English the kept copy needs 12 bytes, eleven blanks and the end byte. Storing all the
    // copies would have run past 64 KB long before the last one.
    EXPECT_LT(table.blob.size(), 64u);
    if (english) {
      const std::int32_t items = offset_of(table, text_keys::draw_key_items_1);
      EXPECT_EQ(table.host_strings.at(static_cast<std::uint16_t>(items)), U"Items 99999");
    }
  }
}

// A cell that is not UTF-8 still loads, but its bad bytes show as "?": the row is named with
// the first such byte, so that the translator can save the file as UTF-8.
TEST(TextTableLoadTest, AnEnglishCellThatIsNotUtf8IsNamed) {
  TextTable table;
  const Loaded loaded = load(table,
                             "key,text\n"
                             "draw_key_items_1,Caf\xE9 \xE9\n"
                             "title_new_game,Begin \xE2\x98\xBA\n"  // well-formed
                             "draw_play_time_1,\xC3\n",
                             true, false);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // Positions in the text count from 1: the first 0xE9 follows the three letters of Caf and is
  // byte 4. The second bad byte of that row adds no warning. 0xC3 opens a two-byte character that
  // the end of the cell cuts short.
  EXPECT_EQ(loaded.warnings,
            (Strings{"line 2: \"draw_key_items_1\" is not UTF-8 (byte 0xE9 at byte 4 of the text; "
                     "each such byte shows as \"?\")",
                     "line 4: \"draw_play_time_1\" is not UTF-8 (byte 0xC3 at byte 1 of the text; "
                     "each such byte shows as \"?\")"}));
  EXPECT_EQ(loaded.count, 3) << "the rows are still taken";
  const std::int32_t items = offset_of(table, text_keys::draw_key_items_1);
  // Each bad byte becomes one U+FFFD. 0xE9 would begin a three-byte sequence, but the space after
  // it is kept and not swallowed as part of one.
  EXPECT_EQ(table.host_strings.at(static_cast<std::uint16_t>(items)), U"Caf\uFFFD \uFFFD");
}

TEST(TextTableLoadTest, KeyItemTextsFollowTheEnglishItemNames) {
  TextTable table;
  ASSERT_TRUE(load(table,
                   "key,text\n"
                   "item_5,あいう\n"
                   "draw_item_count_1,{key:item_5}\n"
                   "draw_key_items_1,{key:item_5}\n",
                   false, false)
                  .ok);
  // The text is kept unresolved under the key's name, so that a later load can fill in another
  // item name. The blob has the resolved form, checked next.
  EXPECT_EQ(table.key_item_texts.at("draw_item_count_1"), "{key:item_5}");
  EXPECT_EQ(blob_at(table, offset_of(table, text_keys::draw_item_count_1), 4),
            (Bytes{0x00, 0x01, 0x02, 0xFF}));

  // A copy is taken so that both English loads, with and without a name for item 5, start from the
  // same Japanese table.
  TextTable english = table;
  ASSERT_TRUE(load(english, "key,text\nitem_5,Rope\ndraw_key_items_1,Bag\n", true, true).ok);
  EXPECT_EQ(english.host_strings.at(
                static_cast<std::uint16_t>(offset_of(english, text_keys::draw_item_count_1))),
            U"Rope")
      << "the row the English file lacks comes back with the English name";
  // The English file gave this key a text of its own, so its reference is dropped. Otherwise a
  // later load could put the item name back over Bag.
  EXPECT_FALSE(english.key_item_texts.contains("draw_key_items_1"));

  // This file mentions neither the item nor the text, yet the text is still resolved again as an
  // English host string, with the Japanese name's characters in it.
  ASSERT_TRUE(load(table, "key,text\ndraw_play_time_1,Time\n", true, true).ok);
  EXPECT_EQ(table.host_strings.at(
                static_cast<std::uint16_t>(offset_of(table, text_keys::draw_item_count_1))),
            U"あいう")
      << "without an English name the Japanese one stands";
}

}  // namespace
}  // namespace tamrok::game
