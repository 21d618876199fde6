// Exporting the translation file from a cartridge: the rows of each section, what the export
// leaves out, the file as python3's csv module reads it, and the round trip: the export loaded as
// the Japanese table gives the game exactly the bytes of its ROM, for every byte value.

#include "game/text/translation_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "emu/wsc/wsc.h"
#include "game/rig/game_rig.h"
#include "game/text/reads/export_text.h"
#include "game/text/charset.h"
#include "game/text/csv.h"
#include "game/text/dialogue_runs.h"
#include "game/text/host_texts.h"
#include "game/text/reads/text_reads.h"
#include "game/text/text_keys.h"
#include "game/text/text_messages.h"
#include "game/text/translation_merge.h"
#include "support/temp_home.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The tests write bytes at these addresses and then look the texts up by key, so they must agree
// with the places in the key and dialogue tables.
constexpr std::uint32_t kItemCountText = 0x34BEA8;  // draw_item_count_1
constexpr std::uint32_t kIconText = 0x342BFB;       // inventory_screen_icon (1 byte)
constexpr std::uint32_t kSheets = 0x34B7B8;         // name_entry_sheet_0-2 (3 x 90 bytes)
constexpr std::uint32_t kControlRun = 0x354BD5;     // a dialogue run of 188 bytes
constexpr std::uint32_t kGlyphRun = 0x3566BB;       // a dialogue run of 247 bytes

// A cartridge whose texts use every game byte: the name sheets, the name and description records
// and two dialogue runs (one with every control, one with every glyph byte).
test::CartridgeImage cartridge() {
  // The ordinary test image is the base; what is not overwritten below, such as the title texts,
  // keeps its content.
  test::CartridgeImage rom = test::game_image();
  rom.put(kItemCountText, {0x50, 0x51, 0x52, 0xFF});
  rom.put(kIconText, {0xA0});
  // The cast wraps at 256, so the 270 bytes hold all values from 0x00 to 0xFF and then 0x00 to
  // 0x0D again. One 0xFF therefore lies inside the third sheet, where it is a cell and not an end
  // mark.
  for (std::uint32_t i = 0; i < 270; ++i) rom.put(kSheets + i, {static_cast<std::uint8_t>(i)});
  for (const RecordTable& table : kRecordTables) {
    for (std::uint32_t n = 0; n < table.count; ++n) {
      for (std::uint32_t i = 0; i + 1 < table.record_size; ++i) {
        // The steps of 7 and 3 make neighbouring records and bytes differ: record 2 begins 14, 17,
        // 20. Sums above 255 wrap, and record 36 has 36 * 7 + 3 = 255 as its second byte, so an
        // end mark value also occurs before the end of a record.
        const auto byte = static_cast<std::uint8_t>(n * 7 + i * 3);
        rom.put(table.rom_address + n * table.record_size + i, {byte});
      }
      // The last byte of a record is its end mark, whatever comes before it.
      rom.put(table.rom_address + n * table.record_size + table.record_size - 1, {0xFF});
    }
  }
  Bytes controls;
  for (int b = 0; b < 0x20; ++b) {
    controls.push_back(static_cast<std::uint8_t>(b));
    // These two controls take the byte after them as their argument. Without one of its own, the
    // next control in the loop would be swallowed and not tested as a control.
    if (b == kDialoguePause || b == kDialogueName) controls.push_back(0xE7);
  }
  rom.put(kControlRun, controls);
  Bytes glyphs;
  // These are 224 bytes, which fit the run of 247; the rest of the run keeps what the base image
  // has there.
  for (int b = 0x20; b < 0x100; ++b) glyphs.push_back(static_cast<std::uint8_t>(b));
  rom.put(kGlyphRun, glyphs);
  // The name control with argument 2, then a glyph byte. Dialogue glyphs start at 0x20, so 0x35 is
  // character 0x15 of the charset, as the export test expects.
  rom.put(0x351E3C, {0x19, 0x02, 0x35});
  return rom;
}

std::map<std::string, std::string> texts_of(const std::string& csv) {
  std::map<std::string, std::string> texts;
  const std::vector<CsvRow> rows = parse_csv(csv);
  // Starts at 1 to pass over the header row. Should a key occur twice, the later row would win.
  for (std::size_t r = 1; r < rows.size(); ++r) texts[rows[r].at(0)] = rows[r].at(1);
  return texts;
}

TEST(TranslationExportTest, WritesEverySectionInOrder) {
  const test::CartridgeImage rom = cartridge();
  std::vector<std::string> skipped;
  const std::string csv = export_text(rom.bytes(), &skipped);
  const std::vector<CsvRow> rows = parse_csv(csv);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (CsvRow{"key", "text", "routine", "kind"}));

  // A key without a place is left out unless the host words it itself.
  std::size_t known = 0;
  std::size_t worded = 0;
  // Sorts the keys into three groups: those with a place, those without one that the host words
  // itself, and the rest, which must be missing from the file.
  for (TextKey key = 0; key < kTextKeyCount; ++key) {
    known += text_key_known(key) ? 1 : 0;
    worded += !text_key_known(key) && host_worded(key) ? 1 : 0;
  }
  EXPECT_EQ(worded, 2u) << "save_slot_label_3 and name_entry_alphabet_3 have no place in any cartridge";
  std::size_t messages = 0;
  // The skipped list holds keys and messages together; the prefix tells them apart so that both
  // can be counted.
  for (const std::string& name : skipped) messages += name.starts_with("msg_") ? 1 : 0;
  EXPECT_EQ(skipped.size() - messages, kTextKeyCount - known - worded);
  // The leading 1 is the header. Keys and messages that were left out are subtracted, while the
  // host texts, the three record tables and the dialogue runs must be there in full.
  EXPECT_EQ(rows.size(), 1 + known + worded + (kTextMessageCount - messages) + kHostTextCount +
                             256 + 200 + 256 + kDialogueRunCount);
  std::vector<std::string> unknown;
  for (TextKey key = 0; key < kTextKeyCount; ++key) {
    if (!text_key_known(key) && !host_worded(key)) {
      unknown.emplace_back(kTextKeys[key].name);
    }
  }
  // Must be an ASSERT: with fewer names than this the range built below would run past the end of
  // the vector.
  ASSERT_GE(skipped.size(), unknown.size());
  EXPECT_EQ(std::vector<std::string>(skipped.begin(), skipped.begin() + unknown.size()), unknown)
      << "the keys without an address are named, in key order";

  const std::map<std::string, std::string> texts = texts_of(csv);
  const Charset& set = system_charset();
  // The end mark is not part of the exported text, so just the three characters remain.
  EXPECT_EQ(texts.at("draw_item_count_1"), set.decode(0x50) + set.decode(0x51) + set.decode(0x52));
  // The byte has no character in the charset and is written as its code in brackets, which can be
  // read back.
  EXPECT_EQ(texts.at("inventory_screen_icon"), "[A0]");
  EXPECT_EQ(texts.at("title_new_game"), "はじめから");
  EXPECT_EQ(texts.at("dlg_351E3C"), "{name:2}" + set.decode(0x15));
  // A skipped name must have no row at all; an empty text would be a different thing, namely a
  // text without characters.
  for (const std::string& name : skipped) EXPECT_EQ(texts.count(name), 0u) << name;
  std::map<std::string, CsvRow> by_key;
  for (const CsvRow& row : rows) by_key[row.at(0)] = row;
  EXPECT_EQ(by_key.at("inventory_screen_icon"),
            (CsvRow{"inventory_screen_icon", "[A0]", "inventory_screen", "text"}));
  EXPECT_EQ(by_key.at("draw_item_count_1")[2], "draw_item_count");
  EXPECT_EQ(by_key.at("save_slot_label_3"),
            (CsvRow{"save_slot_label_3", "３", "save_slot_label", "text"}))
      << "the third save row's label, worded by the host, for a translator to find";
  EXPECT_EQ(by_key.at("name_entry_alphabet_3"),
            (CsvRow{"name_entry_alphabet_3", "ＴＵＶ", "name_entry_alphabet", "text"}))
      << "the third sheet's label: its first three characters (bytes 0xB4 to 0xB6)";
  EXPECT_EQ(by_key.at("monster_3")[2], "tables/monsters");
  EXPECT_EQ(by_key.at("itemdesc_255")[3], "name");
  EXPECT_EQ(by_key.at("ui_item_floor")[2], "item travel: the tower floor being chosen");
  EXPECT_EQ(by_key.at("dlg_357A1D")[3], "dialogue");
}

TEST(TranslationExportTest, RecordsDialoguesAndGlyphWordsDecodeAsTheGameStoresThem) {
  test::CartridgeImage rom = test::game_image();
  // Item names are records of 8 bytes, so these two are items 2 and 3. 0xD9 is the blank that
  // fills a name up to its end mark, and the export drops it there.
  rom.put(0x394BE0 + 8 * 2, {0x45, 0x46, 0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xFF});
  rom.put(0x394BE0 + 8 * 3, {0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xFF});
  // One of each kind of control: 0x05 has no token and becomes [05], 0x16 takes the 3 after it as
  // the pause length, and the others up to 0x13 each give their own token. 0x20 is the first glyph
  // byte, character 0.
  rom.put(0x354AAD, {0x05, 0x16, 0x03, 0x0A, 0x0C, 0x0D, 0x0E, 0x13, 0x20});
  // Glyph words are 16 bits, low byte first, and are twice the character's number: 0x0014 is
  // character 0x0A and 0x0016 is 0x0B. The word 0xFFFF ends the text.
  rom.put(0x300000, {0x14, 0x00, 0x16, 0x00, 0xFF, 0xFF});
  const Charset& set = system_charset();
  const std::map<std::string, std::string> texts = texts_of(export_text(rom.bytes()));
  EXPECT_EQ(texts.at("item_2"), set.decode(0x45) + set.decode(0x46));
  EXPECT_EQ(texts.at("item_3"), "") << "a record of blanks is empty";
  EXPECT_EQ(texts.at("dlg_354AAD"), "[05]{pause:3}{lf}{box}{n}{clear}{wait}" + set.decode(0));

  // The row is built by hand so that the glyph word kind can be read from the address filled
  // above, whatever the key table holds.
  const TextKeyRow glyph_words{"glyph_words", kGlyphWordText, 0, 0x8000, 0x300000, 0, true, true};
  EXPECT_EQ(rom_key_text(rom.bytes(), glyph_words), set.decode(0x0A) + set.decode(0x0B));
}

TEST(TranslationExportTest, MessagesJoinTheirPartsWithValueTokens) {
  // Part 5 is left out on purpose: the group message does without it, the other message below
  // needs it.
  const std::map<std::string, std::string> known = {{"announce_battle_action_1", "が"},
                                                    {"announce_battle_action_2", "で"},
                                                    {"announce_battle_action_3", "に"},
                                                    {"announce_battle_action_4", "かい"},
                                                    {"announce_battle_action_6", "！"}};
  // Null says that a key has no text. The pointer leads into the map above, which outlives both
  // calls.
  const auto key_text = [&known](std::string_view key) -> const std::string* {
    const auto found = known.find(std::string(key));
    return found == known.end() ? nullptr : &found->second;
  };
  std::string text;
  ASSERT_TRUE(
      exported_message_text(*text_message("msg_announce_battle_action_group"), key_text, text));
  // The message puts its value tokens and line break between the parts; the parts themselves carry
  // none.
  EXPECT_EQ(text, "{actor}が{item}で{n}{target}に{count}かい！");
  text.clear();
  // One missing part fails the whole message, so no sentence with a gap gets into the file.
  EXPECT_FALSE(
      exported_message_text(*text_message("msg_announce_battle_action_all"), key_text, text))
      << "announce_battle_action_5 has no text";
}

// The export, loaded as the Japanese table, gives the game the ROM's own bytes.
TEST(TranslationExportTest, LoadedBackItGivesTheGameItsOwnBytes) {
  const test::CartridgeImage rom = cartridge();
  const std::string csv = export_text(rom.bytes());
  // The rig runs on the same cartridge that was exported, so a difference found below comes from
  // the export or the load.
  test::GameRig rig(rom);
  TextTable& table = rig.session().text_table;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(table.load(csv, system_charset(), &error, &warnings, nullptr, false, false)) << error;
  // The message is built only when the check fails, and then there is a first warning to show.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  Machine m = rig.machine();
  const auto rom_at = [&rom](std::uint32_t address) { return rom.bytes()[address]; };

  for (TextKey key = 0; key < kTextKeyCount; ++key) {
    const TextKeyRow& row = kTextKeys[key];
    // Keys without a place have no ROM bytes to compare with, including the two that the host
    // words.
    if (!text_key_known(key)) continue;
    const std::uint32_t pointer = text(m, key);
    // Shows that the text comes from the loaded table. A pointer into the ROM would make the
    // comparison below compare the ROM with itself.
    EXPECT_EQ(pointer_segment(pointer), kTextBlobSegment) << row.name;
    for (std::uint32_t i = 0;; ++i) {
      const std::uint8_t byte = m.rd8(pointer_segment(pointer), pointer_offset(pointer) + i);
      ASSERT_EQ(byte, rom_at(row.text + i)) << row.name << ", byte " << i;
      // A row with a length ends by count, since its bytes may include 0xFF, as in the third name
      // sheet; other rows end with their end mark, which is compared too. The ASSERT above leaves
      // the test at the first difference, so the loop does not run on in wrong bytes.
      if (row.length > 0 ? i + 1 == row.length : byte == 0xFF) break;
    }
  }
  // Whole records are compared, not just the text up to the first 0xFF, so bytes behind an early
  // end mark must survive as well.
  for (const RecordTable& records : kRecordTables) {
    for (std::uint32_t n = 0; n < records.count; ++n) {
      const std::uint32_t at = records.rom_address + n * records.record_size;
      Bytes read;
      Bytes stored;
      for (std::uint32_t i = 0; i < records.record_size; ++i) {
        // The record size tells the tables apart. Descriptions are read at their fixed place in
        // the record segment, names through the pointer that the game's own lookup returns.
        if (records.record_size == kDescriptionSize) {
          read.push_back(m.rd8(kRecordSegment, kDescriptions + n * kDescriptionSize + i));
        } else {
          const std::uint32_t pointer = name_record(
              m, records.record_size == kItemNameSize ? NameTable::items : NameTable::monsters,
              static_cast<std::uint8_t>(n));
          read.push_back(m.rd8(pointer_segment(pointer), pointer_offset(pointer) + i));
        }
        stored.push_back(rom_at(at + i));
      }
      EXPECT_EQ(read, stored) << records.prefix << "_" << n;
    }
  }
  for (const DialogueRun& run : kDialogueRuns) {
    // A run is found by the ROM address of its first byte; at() throws if the load made no entry
    // for it.
    const std::int32_t start = table.dialogue_starts.at(run.first);
    // The end address is exclusive, so the copy has end minus first bytes.
    const Bytes stored(rom.bytes().begin() + run.first, rom.bytes().begin() + run.end);
    const Bytes loaded(table.blob.begin() + start, table.blob.begin() + start + stored.size());
    EXPECT_EQ(loaded, stored) << "dialogue run 0x" << std::hex << run.first;
    // The end mark after the run is added by the load; it is not part of the ROM's run.
    EXPECT_EQ(table.blob.at(start + stored.size()), 0xFF);
  }
}

// The save and load lists' third row label and the name entry's third sheet's label come from
// keys no cartridge gives: the export's own rows make them available to the game in Japanese,
// and an English file that leaves them out keeps them, so that the lists and the sheet need not
// fall back to the cartridge's screens.
TEST(TranslationExportTest, TheHostWordedLabelsAreAvailableFromTheExport) {
  const test::CartridgeImage rom = cartridge();
  const struct {
    TextKey key;
    Bytes bytes;
    const char* what;
  } kLabels[] = {
      {text_keys::save_slot_label_3, {0xBE, 0xFF}, "the third save row's digit 3"},
      {text_keys::name_entry_alphabet_3, {0xB4, 0xB5, 0xB6, 0xFF}, "the third sheet's first three"},
  };
  test::GameRig rig(rom);
  TextTable& table = rig.session().text_table;
  std::string error;
  ASSERT_TRUE(table.load(export_text(rom.bytes()), system_charset(), &error, nullptr, nullptr,
                         false, false))
      << error;
  Machine m = rig.machine();
  // Reads a fixed number of bytes, end mark included, so a label that is too long fails just like
  // a wrong one.
  const auto label = [&m](TextKey key, std::size_t size) {
    const std::uint32_t pointer = text(m, key);
    Bytes bytes;
    for (std::size_t i = 0; i < size; ++i) {
      bytes.push_back(m.rd8(pointer_segment(pointer), static_cast<std::uint16_t>(pointer_offset(pointer) + i)));
    }
    return bytes;
  };
  for (const auto& l : kLabels) {
    // The case means something only while the cartridge gives no place for the key; otherwise the
    // text could come from there.
    ASSERT_FALSE(text_key_known(l.key)) << l.what;
    // The labels must be the same in both text modes, as just the Japanese export has been loaded
    // so far.
    for (const std::uint8_t mode : {0, 1}) {
      m.text_mode = mode;
      EXPECT_TRUE(text_available(m, l.key)) << l.what << ", text mode " << int{mode};
      EXPECT_EQ(label(l.key, l.bytes.size()), l.bytes) << l.what << ", text mode " << int{mode};
    }
  }
  m.text_mode = 0;
  // Loads over the same table a file that names one other key. The labels are not in it, so if
  // they are still available they come from the export loaded before.
  ASSERT_TRUE(table.load("key,text\ndraw_item_count_1,Items\n", system_charset(), &error,
                         nullptr, nullptr, true, true))
      << error;
  for (const auto& l : kLabels) {
    EXPECT_TRUE(text_available(m, l.key)) << l.what << ", an English file without it";
  }
}

// The third sheet's label is what the sheet begins with, whatever its place: blanks passed over,
// a byte without a character written as its code, the digit 3 for a sheet of blanks only; blanks
// follow up to the length of the longer of the first two labels, where their places are known.
TEST(TranslationExportTest, TheThirdSheetIsLabelledByItsFirstCharacters) {
  constexpr std::uint32_t kMovedSheet = 0x340100;
  // The gap of 16 is wider than the longest label below, 6 bytes with its end mark, so the two do
  // not overlap.
  constexpr std::uint32_t kFirstLabels = 0x340200;  // the first two sheets' labels, 16 bytes apart
  // Blanks are skipped between characters too, so a start of blank, blank, Ａ, blank, Ｂ, Ｃ gives
  // "ＡＢＣ". In the fifth case the first two labels have 3 and 5 characters, and the three found are
  // filled to 5 with two blanks. In the last case the one known label has a single character, so
  // nothing is added or cut.
  const struct {
    Bytes start;
    Bytes first, second;  // the first two labels, end mark included; empty: no place known
    const char* label;
  } kCases[] = {
      {{0x50, 0x51, 0x52, 0x53}, {}, {}, "アイウ"},
      {{0xD9, 0xD9, 0xA1, 0xD9, 0xA2, 0xA3}, {}, {}, "ＡＢＣ"},
      {{0xA1, 0xFE, 0xA2}, {}, {}, "Ａ[FE]Ｂ"},
      {Bytes(90, 0xD9), {}, {}, "３"},
      {{0x50, 0x51, 0x52}, {0xA1, 0xA2, 0xA3, 0xFF}, {0x00, 0x01, 0x02, 0x03, 0x04, 0xFF},
       "アイウ　　"},
      {{0x50, 0x51, 0x52}, {0xA1, 0xFF}, {}, "アイウ"},
  };
  for (const auto& c : kCases) {
    test::CartridgeImage rom = test::game_image();
    // Blanks fill the rest of the sheet, so what a case does not list adds nothing to the label.
    Bytes sheet(90, 0xD9);
    std::copy(c.start.begin(), c.start.end(), sheet.begin());
    rom.put(kMovedSheet, sheet);
    // This is a copy; moving places in it does not touch the places that other tests use.
    TextKeyPlaces places = text_key_places_in_force();
    places[text_keys::name_entry_sheet_2].text = kMovedSheet;
    const std::pair<TextKey, const Bytes*> labels[] = {
        {text_keys::draw_name_entry_alphabet_1, &c.first},
        {text_keys::draw_name_entry_alphabet_2, &c.second}};
    for (std::uint32_t i = 0; i < 2; ++i) {
      // Cleared first, because the place in force would lead to a label of the base image, and its
      // length would then decide how many blanks follow.
      places[labels[i].first].text = kUnknownAddress;
      if (labels[i].second->empty()) continue;
      rom.put(kFirstLabels + 16 * i, *labels[i].second);
      places[labels[i].first].text = kFirstLabels + 16 * i;
    }
    EXPECT_EQ(host_worded_text(rom.bytes(), places, text_keys::name_entry_alphabet_3), c.label);
    // The same label must also reach the file through the whole export with the moved places.
    EXPECT_EQ(texts_of(export_text(rom.bytes(), places)).at("name_entry_alphabet_3"), c.label);
  }
  EXPECT_EQ(host_worded_text(test::game_image().bytes(), text_key_places_in_force(),
                             text_keys::draw_item_count_1),
            "")
      << "a key with a place of its own";
}

// Mods' translations merge over the export in mod order; the merged file loads like the export.
TEST(TranslationExportTest, ModTranslationsMergeOverTheExport) {
  const std::string base = export_text(cartridge().bytes());
  // The columns are the other way round here, and the next file has an extra one: columns are
  // found by their header names, not by position.
  const std::string first = "text,key\nいい,draw_item_count_1\nう,item_3\n";
  const std::string second = "key,text,routine\ndraw_item_count_1,え,mine\n";
  // The merges are nested in mod order, so the second file is laid over the result of the first
  // and its え replaces いい.
  const std::string merged = merge_text(merge_text(base, first), second);
  const std::map<std::string, std::string> texts = texts_of(merged);
  EXPECT_EQ(texts.size(), texts_of(base).size()) << "no key is added or lost";
  EXPECT_EQ(texts.at("draw_item_count_1"), "え") << "the later mod wins";
  EXPECT_EQ(texts.at("item_3"), "う");
  EXPECT_EQ(texts.at("title_new_game"), "はじめから");
  // The merged file has just the two columns that loading needs; routine and kind are dropped.
  EXPECT_EQ(merged.substr(0, merged.find('\n')), "key,text");

  TextTable table;
  std::string error;
  ASSERT_TRUE(table.load(merged, system_charset(), &error, nullptr, nullptr, false, false))
      << error;
  const std::int32_t count = table.key_offsets[text_keys::draw_item_count_1];
  // A key without a text has a negative offset, which must not be used as an index into the blob.
  ASSERT_GE(count, 0);
  Bytes expected;
  ASSERT_TRUE(system_charset().encode("え", expected));
  // The text is one byte long, so the end mark follows directly; anything left of the longer いい
  // would show there.
  EXPECT_EQ(table.blob.at(count), expected.at(0));
  EXPECT_EQ(table.blob.at(count + 1), 0xFF);
}

TEST(TranslationExportTest, PythonsCsvModuleReadsTheFile) {
  const std::string csv = export_text(cartridge().bytes());
  // Both files are written through temporary streams, which close at the end of their statement,
  // so their content is on disk before python3 starts.
  test::TempDir dir;
  { std::ofstream(dir / "ja.csv", std::ios::binary) << csv; }
  // Opening with newline='' leaves line breaks inside quoted cells to the csv module. Keys and
  // texts are printed as hex of their UTF-8 bytes, so neither such breaks nor the console's
  // encoding can disturb the comparison.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
      "assert rows[0]==['key','text','routine','kind'],rows[0]\n"
      "assert all(len(r)==4 for r in rows),'a row without four cells'\n"
      "print(len(rows)-1)\n"
      "for r in rows[1:]: print(r[0].encode().hex(),r[1].encode().hex())\n";
  { std::ofstream(dir / "check.py") << script; }
  // Error output is joined to the normal output, because the check for a traceback below looks for
  // it there.
  const std::string command =
      "python3 '" + (dir / "check.py").string() + "' '" + (dir / "ja.csv").string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) GTEST_SKIP() << "python3 cannot be started";
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  // A failure without a traceback means that the script did not run, as when the shell finds no
  // python3, and skips the test. A traceback comes from the script itself, such as a failed
  // assert, and fails it.
  if (status != 0 && output.find("Traceback") == std::string::npos) {
    GTEST_SKIP() << "python3 is not available";
  }
  ASSERT_EQ(status, 0) << output;

  const auto hex = [](const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned; a negative char would give a negative index into the
    // digits. For 0xE3 the two lookups are 14 and 3, "e3".
    for (const unsigned char b : bytes) {
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    return out;
  };
  const std::vector<CsvRow> rows = parse_csv(csv);
  // Built in the shape the script prints: first the number of rows without the header, then key
  // and text in hex. An empty text leaves the space at the end of its line, as print does.
  std::string expected = std::to_string(rows.size() - 1) + "\n";
  for (std::size_t r = 1; r < rows.size(); ++r) {
    expected += hex(rows[r][0]) + " " + hex(rows[r][1]) + "\n";
  }
  EXPECT_EQ(output, expected);
}

// Keys whose text address is not known are many (hundreds before the recovery runs): the terminal
// gets their count in one short line, the log their names.
TEST(TranslationExportTest, KeysLeftOutAreCountedOnTheTerminalAndNamedInTheLog) {
  test::TempDir dir;
  ASSERT_TRUE(debug_log::start(dir.path(), "tamrok"));
  const test::CartridgeImage rom = cartridge();
  const emu::Wsc wsc(rom.bytes(), 0x8000);
  TextKeyPlaces places;  // none known
  // The capture encloses just the export, so the comparison below can demand the one line and
  // nothing else.
  testing::internal::CaptureStderr();
  export_text(wsc, places);
  const std::string said = testing::internal::GetCapturedStderr();
  // The path is asked for while the log is still running, and the log is stopped before the file
  // is read.
  const std::string log_path = debug_log::current_file();
  debug_log::stop();
  std::vector<std::string> skipped;
  // A second export with the same places collects the names in a list, which gives the count and
  // the names that the first one must have reported.
  export_text(rom.bytes(), places, &skipped);
  // Besides showing that many keys are missing, this makes sure that front() and back() below have
  // an element.
  ASSERT_GT(skipped.size(), 100u);
  EXPECT_EQ(said, "tamrok: text/ja.csv: " + std::to_string(skipped.size()) +
                      " rows left out, their ROM address is not known (see the log)\n");
  const std::string log = test::read_text(log_path);
  // The first name must follow the message and the last must end the line, which together show
  // that the list in the log is not cut short.
  EXPECT_NE(log.find("their ROM address is not known: " + skipped.front() + ", "),
            std::string::npos)
      << log.substr(0, 2000);
  EXPECT_NE(log.find(", " + skipped.back() + "\n"), std::string::npos) << "every name is in the log";
}

}  // namespace
}  // namespace tamrok::game
