// The game's text reads: far pointers of text keys and name records with an empty, a Japanese
// and an English table (and in original-text mode), the segment restore after a text site, and
// what the game reads through segments 0x0FFF and 0x9000 on the 4 MiB rig cartridge.

#include "game/text/reads/text_reads.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rig/game_rig.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The game sees this address as 0x4000:0xBEA8. The segment and offset add up to 0x4BEA8, and the
// bank setting puts its top digit 4 at ROM 0x34.
constexpr std::uint32_t kItemCountText = 0x34BEA8;                   // draw_item_count_1's ROM text
constexpr std::uint32_t kDescriptionRom = 0x390000 + kDescriptions;  // 0x9000:0x53E0

// Gives each test a rig whose three text sources can be told apart by value: ROM descriptions
// start at 0x80, the English one at 0x40 and the Japanese one at 0x60. A test usually fills the
// session's table first, then takes a Machine, asks for a far pointer and reads through it. The
// table, the last key and the last pointer belong to the session, while the text mode belongs to
// the Machine.
class TextReadsTest : public ::testing::Test {
 protected:
  TextReadsTest() : rig_(image()) {
    rig_.wsc().ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM
    // The port gives the upper digit of the bank: 0x03 with segment digit 4 selects ROM 0x34, and
    // with 9 it selects 0x39.
    rig_.wsc().ports[0xC0] = 0x03;  // the game's bank setting: segments 4-F see ROM 0x34-0x3F
  }

  static test::CartridgeImage image() {
    test::CartridgeImage rom = test::game_image();
    rom.put(kItemCountText, {0x50, 0x51, 0x52, 0xFF});
    // Eight records are filled, and each byte is 0x80 plus its position in the record. A read
    // therefore tells which byte was fetched, but not from which record.
    for (int i = 0; i < kDescriptionSize * 8; ++i) {
      rom.put(kDescriptionRom + i, {static_cast<std::uint8_t>(0x80 + i % kDescriptionSize)});
    }
    return rom;
  }

  // A Japanese load followed by an English one, as the language switch leaves the table: the
  // English text of draw_item_count_1 at blob offset 0, the Japanese at 4; draw_key_items_1 in
  // English only; item description 5 in English at 8 and in Japanese at 35.
  TextTable& english_table() {
    // This is the session's own table, so changes made through the returned reference are seen by
    // later reads.
    TextTable& table = rig_.session().text_table;
    // Offset 2 is the 0xFF that ends the English text. The key pointed there below therefore reads
    // as an empty text.
    table.blob = {0xA1, 0xA2, 0xFF, 0x00, 0x10, 0x11, 0xFF, 0x00};
    // A record has 27 bytes, so the English one fills offsets 8 to 34 and the Japanese one 35 to
    // 61, which makes the blob 62 bytes long.
    for (int i = 0; i < kDescriptionSize; ++i) table.blob.push_back(0x40 + i);
    for (int i = 0; i < kDescriptionSize; ++i) table.blob.push_back(0x60 + i);
    // An offset of -1 marks a key without a translation. Zero cannot serve for that, since it is a
    // valid blob position.
    table.key_offsets.assign(kTextKeyCount, -1);
    table.original_key_offsets.assign(kTextKeyCount, -1);
    table.key_offsets[text_keys::draw_item_count_1] = 0;
    table.original_key_offsets[text_keys::draw_item_count_1] = 4;
    table.key_offsets[text_keys::draw_key_items_1] = 2;
    table.description_offsets[5] = 8;
    table.original_description_offsets[5] = 35;
    // Names are indexed by table number times 256 plus record, here monster 7. The entry holds the
    // blob offset 3 and the value that name_run returns.
    table.name_entries[1 * 256 + 7] = {3, 0x7FF1};
    table.original_name_offsets[1 * 256 + 7] = 6;
    table.translated = 1;
    return table;
  }

  // The bytes the game reads from a far pointer up to its 0xFF, as its text loops do.
  Bytes read_text(Machine& m, std::uint32_t pointer) {
    Bytes bytes;
    // The limit of 64 bytes stops the loop if a wrong pointer leads to memory without an end mark.
    for (std::uint16_t at = pointer_offset(pointer); bytes.size() < 64; ++at) {
      bytes.push_back(m.rd8(pointer_segment(pointer), at));
      if (bytes.back() == 0xFF) break;
    }
    return bytes;
  }

  test::GameRig rig_;
};

TEST_F(TextReadsTest, AnEmptyTableReadsTheRomText) {
  // Creates the session with its empty table. Without this call there would be nothing to hold the
  // last key and pointer checked below.
  rig_.session();
  Machine m = rig_.machine();
  const std::uint32_t pointer = text(m, text_keys::draw_item_count_1);
  // A far pointer has the offset in its upper 16 bits and the segment in the lower 16.
  EXPECT_EQ(pointer, 0xBEA84000u) << "segment 0x4000, offset 0xBEA8";
  EXPECT_EQ(read_text(m, pointer), (Bytes{0x50, 0x51, 0x52, 0xFF}));
  EXPECT_EQ(rig_.session().last_text_key, text_keys::draw_item_count_1);
  EXPECT_EQ(rig_.session().last_text_pointer, pointer);
  EXPECT_EQ(text_at(m, text_keys::name_entry_sheet_1), 0xB8124000u);
  EXPECT_EQ(text(m, text_keys::item_obtained_suffix), 0x82605000u);
}

TEST_F(TextReadsTest, WithoutASessionNothingIsRecorded) {
  Machine m = rig_.machine();
  EXPECT_EQ(text(m, text_keys::draw_item_count_1), 0xBEA84000u);
  // Asking for a text must not create a session as a side effect.
  EXPECT_EQ(Session::find(rig_.wsc()), nullptr);
}

TEST_F(TextReadsTest, TranslatedKeysPointIntoTheBlob) {
  english_table();
  struct Case {
    const char* what;
    std::uint8_t text_mode;
    TextKey key;
    Bytes read;
  } const cases[] = {
      {"English text", 0, text_keys::draw_item_count_1, {0xA1, 0xA2, 0xFF}},
      {"Japanese text in original-text mode", 1, text_keys::draw_item_count_1, {0x10, 0x11, 0xFF}},
      {"English-only key", 0, text_keys::draw_key_items_1, {0xFF}},
  };
  for (const Case& c : cases) {
    Machine m = rig_.machine();
    m.text_mode = c.text_mode;
    const std::uint32_t pointer = text(m, c.key);
    EXPECT_EQ(pointer_segment(pointer), kTextBlobSegment) << c.what;
    EXPECT_EQ(read_text(m, pointer), c.read) << c.what;
    EXPECT_EQ(rig_.session().last_text_pointer, pointer) << c.what;
  }

  Machine original = rig_.machine();
  original.text_mode = 1;
  EXPECT_TRUE(text_available(original, text_keys::draw_item_count_1));
  // The mode is original-text, whose copy lies at offset 4, yet the English offset 0 comes back.
  const std::uint32_t item_count = text_at(original, text_keys::draw_item_count_1);
  EXPECT_EQ(item_count, far_pointer(kTextBlobSegment, 0)) << "text_at ignores the mode";
  const std::int32_t recorded = rig_.session().last_text_key;
  // This key differs from the one recorded last; asking for the same key again would hide an
  // unwanted recording.
  text_at(original, text_keys::draw_party_overview_1);
  EXPECT_EQ(rig_.session().last_text_key, recorded) << "text_at records nothing";
}

TEST_F(TextReadsTest, OriginalModeFallsBackToTheRomOfTheOriginalTable) {
  english_table();
  // Keys translated by the English load only read the ROM in original-text mode; with an
  // unknown ROM address the routine must decline instead of asking.
  Machine m = rig_.machine();
  m.text_mode = 1;
  // The key has an English text only and its ROM address is unknown, so original-text mode has no
  // source left.
  EXPECT_FALSE(text_available(m, text_keys::draw_key_items_1));
  rig_.session().text_table.original_key_offsets[text_keys::draw_party_overview_1] = -1;
  EXPECT_EQ(text(m, text_keys::draw_party_overview_1), 0xB9354000u)
      << "the ROM text although the English table could translate it";
}

// A key whose ROM address is not known yet and that the table does not translate: a routine
// asks `text_available` and declines; asking anyway is a fault caught in checked builds, and
// reads an empty text otherwise.
TEST_F(TextReadsTest, AnUnknownUntranslatedKeyIsRefused) {
  english_table();
  Machine m = rig_.machine();
  EXPECT_FALSE(text_available(m, text_keys::draw_party_overview_2));
  EXPECT_TRUE(text_available(m, text_keys::draw_key_items_1)) << "translated";
  EXPECT_TRUE(text_available(m, text_keys::draw_party_overview_1)) << "known ROM text";
#ifdef NDEBUG
  EXPECT_EQ(read_text(m, text(m, text_keys::draw_party_overview_2)), Bytes{0xFF});
#else
  // The death check runs the call in a child process, so the test goes on afterwards.
  EXPECT_DEATH(text(m, text_keys::draw_party_overview_2), "not known");
#endif
  rig_.session().text_table.key_offsets[text_keys::draw_party_overview_2] = 0;
  EXPECT_TRUE(text_available(m, text_keys::draw_party_overview_2))
      << "translated at the blob's first byte";
}

TEST_F(TextReadsTest, TextDoneRestoresOnlyTheBlobSegment) {
  struct Case {
    std::uint16_t ds, es, ds_after, es_after;
  } const cases[] = {
      {0x0FFF, 0x0FFF, 0x4000, 0x4000},
      {0x4000, 0x0FFF, 0x4000, 0x4000},
      {0x0FFF, 0x1234, 0x4000, 0x1234},
      {0x2000, 0x3000, 0x2000, 0x3000},
  };
  // DS and ES are judged separately: one that holds 0x0FFF gets the key's segment, and one with
  // another value is kept.
  for (const Case& c : cases) {
    Machine m = rig_.machine();
    m.regs->ds = c.ds;
    m.regs->es = c.es;
    // SI and the flags get recognisable values, because text_done must leave them as they were.
    m.regs->si = 0x1111;
    m.regs->flags = 0x0803;
    text_done(m, text_keys::draw_item_count_1);
    EXPECT_EQ(m.regs->ds, c.ds_after) << std::hex << c.ds << ":" << c.es;
    EXPECT_EQ(m.regs->es, c.es_after) << std::hex << c.ds << ":" << c.es;
    EXPECT_EQ(m.regs->si, 0x1111);
    EXPECT_EQ(m.regs->flags, 0x0803);
  }
  Machine m = rig_.machine();
  m.regs->ds = 0x0FFF;
  // This key lives in segment 0x5000, which rules out a fixed 0x4000 as the restored value.
  text_done(m, text_keys::item_obtained_suffix);
  EXPECT_EQ(m.regs->ds, 0x5000) << "the key's own segment";
}

TEST_F(TextReadsTest, BlobSegmentReads) {
  TextTable& table = rig_.session().text_table;
  Machine m = rig_.machine();
  // This is the linear address of 0x0FFF:100, since 0xFFF0 + 0x64 = 0x10054. The bus value is read
  // back and compared rather than assumed.
  rig_.wsc().write8(0x10054, 0x00);  // no battery RAM: the bus answers open-bus
  const std::uint8_t bus = rig_.wsc().read8(0x10054);
  EXPECT_EQ(m.rd8(kTextBlobSegment, 100), bus) << "an empty blob leaves the read to the bus";

  for (int i = 0; i < 100; ++i) table.blob.push_back(static_cast<std::uint8_t>(i));
  m = rig_.machine();
  EXPECT_EQ(m.rd8(kTextBlobSegment, 99), 99);
  // The blob's last index is 99. The end mark answers from there up to offset 0xFFFF, so a text
  // loop that runs off the blob stops at once.
  EXPECT_EQ(m.rd8(kTextBlobSegment, 100), 0xFF) << "past the blob: the end mark";
  EXPECT_EQ(m.rd8(kTextBlobSegment, 0xFFFF), 0xFF);
}

TEST_F(TextReadsTest, DescriptionRecordReads) {
  Machine m = rig_.machine();
  // Record 5 starts at 0x53E0 + 5 * 27 = 0x5467, and record 6 at 0x5482.
  const std::uint16_t record5 = kDescriptions + kDescriptionSize * 5;
  const std::uint16_t record6 = record5 + kDescriptionSize;
  EXPECT_EQ(m.rd8(kRecordSegment, record5), 0x80) << "no table: the ROM record";

  const TextTable& table = english_table();
  m = rig_.machine();
  struct Case {
    const char* what;
    std::uint8_t text_mode;
    std::uint16_t offset;
    std::uint8_t read;
  } const cases[] = {
      {"translated record 5, first byte", 0, record5, 0x40},
      {"translated record 5, last byte", 0, static_cast<std::uint16_t>(record5 + 26), 0x40 + 26},
      {"original record 5", 1, static_cast<std::uint16_t>(record5 + 1), 0x61},
      {"record 6 is not in the table: ROM", 0, record6, 0x80},
      {"below the records: ROM", 0, kDescriptions - 1, 0xFF},
      {"item names are never served", 0, kItemNames, 0xFF},
  };
  for (const Case& c : cases) {
    // Changing the mode on the same Machine is enough to switch between the two descriptions.
    m.text_mode = c.text_mode;
    EXPECT_EQ(m.rd8(kRecordSegment, c.offset), c.read) << c.what;
  }
  // -1 means that the table has no answer. It lies outside the range of a byte, so a stored 0xFF
  // stays distinct from it.
  EXPECT_EQ(table.record_byte(kDescriptions - 1), -1);
  EXPECT_EQ(table.record_byte(kDescriptionsLast + 1), -1);
  EXPECT_EQ(table.record_byte(record5 + 26), 0x40 + 26);
}

TEST_F(TextReadsTest, ARecordPastTheBlobAnswersNothing) {
  TextTable& table = english_table();
  // The record starts at 62 - 3 = 59, so its bytes 0 to 2 are the last of the blob and byte 3
  // would be at 62, past the end.
  table.description_offsets[6] = static_cast<std::int32_t>(table.blob.size()) - 3;
  const std::uint16_t record6 = kDescriptions + kDescriptionSize * 6;
  EXPECT_EQ(table.record_byte(record6 + 2), table.blob.back());
  EXPECT_EQ(table.record_byte(record6 + 3), -1);
  Machine m = rig_.machine();
  // Unlike the blob segment, which answers 0xFF past its end, a record read falls back to the ROM,
  // where byte 3 is 0x80 + 3.
  EXPECT_EQ(m.rd8(kRecordSegment, record6 + 3), 0x83) << "the read goes to the ROM record";
}

TEST_F(TextReadsTest, RecordCharsOnlyForTheFirstByteOfAnEnglishRecord) {
  TextTable& table = english_table();
  // Host strings are keyed by blob offset, and 8 is where the English description 5 starts.
  table.host_strings[8] = U"Heals a little.";
  const std::uint16_t record5 = kDescriptions + kDescriptionSize * 5;
  ASSERT_NE(table.record_chars(record5), nullptr);
  EXPECT_EQ(*table.record_chars(record5), U"Heals a little.");
  EXPECT_EQ(table.record_chars(record5 + 1), nullptr);
  EXPECT_EQ(table.record_chars(kDescriptions + 1), nullptr);
  EXPECT_EQ(table.record_chars(record5 + kDescriptionSize), nullptr) << "record 6: none";
  // The string and the offset are still in place, so the flag alone must withhold the characters.
  table.translated = 0;
  EXPECT_EQ(table.record_chars(record5), nullptr) << "a Japanese-only table";
}

TEST_F(TextReadsTest, NameRecords) {
  Machine m = rig_.machine();
  EXPECT_EQ(name_record(m, NameTable::monsters, 199), 0x76DF9000u);
  // Item names take 8 bytes each: item 7 is at 0x4C18, and 248 records later item 255 is at
  // 0x53D8, right before the descriptions at 0x53E0.
  EXPECT_EQ(name_record(m, NameTable::items, 255), 0x53D89000u);
  EXPECT_EQ(name_run(m, NameTable::monsters, 7), -1) << "no table";

  english_table();
  m = rig_.machine();
  EXPECT_EQ(name_record(m, NameTable::monsters, 7), far_pointer(kTextBlobSegment, 3));
  EXPECT_EQ(name_record(m, NameTable::items, 7), 0x4C189000u) << "item 7 is not translated";
  // Table 2 looks for entry 2 * 256 + 7 and finds none. It must not pick up the translation of
  // monster 7, although it falls back to that monster's ROM address.
  EXPECT_EQ(name_record(m, static_cast<NameTable>(2), 7),
            far_pointer(kRecordSegment, kMonsterNames + kMonsterNameSize * 7))
      << "any table but 0 reads the monster names; its name key is its own";
  EXPECT_EQ(name_run(m, NameTable::monsters, 7), 0x7FF1);
  EXPECT_EQ(name_run(m, NameTable::items, 7), -1) << "item 7 is not translated";
  m.text_mode = 1;
  EXPECT_EQ(name_record(m, NameTable::monsters, 7), far_pointer(kTextBlobSegment, 6));
  // The Japanese name has a blob offset but no run, so callers must accept a blob pointer together
  // with -1.
  EXPECT_EQ(name_run(m, NameTable::monsters, 7), -1) << "original-text mode";
}

TEST_F(TextReadsTest, ClearingKeepsThePlayerNamesAndTheTokenFlag) {
  TextTable& table = english_table();
  table.player_names[1] = U"Rin";
  table.token_flag = 1;
  table.joined_message = U"x";
  table.clear();
  EXPECT_TRUE(table.blob.empty());
  // After clearing, the key offsets are an empty list and not a list of -1. Lookups must accept
  // both as untranslated, as the ROM pointer at the end of this test shows.
  EXPECT_TRUE(table.key_offsets.empty());
  EXPECT_TRUE(table.description_offsets.empty());
  EXPECT_TRUE(table.joined_message.empty());
  EXPECT_EQ(table.translated, 0);
  EXPECT_EQ(table.player_names[1], U"Rin");
  EXPECT_EQ(table.token_flag, 1);
  Machine m = rig_.machine();
  EXPECT_EQ(text(m, text_keys::draw_item_count_1), 0xBEA84000u);
}

TEST(TextKeysTest, TableRowsAndNames) {
  EXPECT_EQ(kTextKeys.size(), 588u);
  struct Case {
    TextKey key;
    const char* name;
    std::uint8_t kind;
    std::uint16_t segment;
  } const cases[] = {
      {0, "draw_party_overview_1", kByteText, 0x4000},
      {151, "draw_item_count_1", kByteText, 0x4000},
      {246, "L_351AA0_1", kByteText, 0x5000},
      {275, "battle_target_menu_input_1", kByteText, 0x8000},
      {283, "draw_actor_item_list_5", kByteText, 0x8000},
      {340, "announce_battle_action_1", kGlyphWordText, 0x8000},
      {0x1DD, "L_36BA34_1", kGlyphWordText, 0x8000},
      {529, "L_36C477_2", kGlyphWordText, 0x8000},
      {530, "field_menu_label_0", kByteText, 0x4000},
      {571, "save_slot_label_3", kByteText, 0x4000},
      {577, "item_obtained_suffix", kByteText, 0x5000},
      {587, "menu_error_9", kByteText, 0x4000},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(kTextKeys[c.key].name, c.name) << "key " << c.key;
    EXPECT_EQ(kTextKeys[c.key].kind, c.kind) << c.name;
    EXPECT_EQ(kTextKeys[c.key].segment, c.segment) << c.name;
    EXPECT_EQ(text_key_named(c.name), c.key);
  }
  EXPECT_EQ(text_key_named("no_such_key"), -1);
  for (TextKey key = 0; key < kTextKeyCount; ++key) {
    // If two rows shared a name, the lookup could return only one of them and the other row would
    // fail here.
    EXPECT_EQ(text_key_named(kTextKeys[key].name), key) << "names are unique";
    // Rows 530 to 587, the last 58 of the table, are the ones with a known site, so a new row must
    // respect this split.
    EXPECT_EQ(kTextKeys[key].site_known, key >= 530) << kTextKeys[key].name;
  }
  EXPECT_EQ(kTextKeys[text_keys::name_entry_sheet_2].length, 90);
  EXPECT_EQ(kTextKeys[text_keys::inventory_screen_icon].length, 1);
  EXPECT_EQ(kTextKeys[text_keys::inventory_screen_icon].text, 0x342BFBu);
  // The race labels are 8 bytes apart, which puts label 24 at 0x34BD4A + 192 = 0x34BE0A.
  EXPECT_EQ(kTextKeys[text_keys::creation_race_label_24].text, 0x34BD4Au + 8 * 24);
  EXPECT_EQ(kTextKeys[text_keys::draw_party_overview_7].text, 0x34B935u);
  EXPECT_FALSE(kTextKeys[text_keys::draw_party_overview_2].text_known);
}

}  // namespace
}  // namespace tamrok::game
