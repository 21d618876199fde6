// The layouts and columns of the data tables, and the records and names read from the ROM
// image: pointers resolved in the table's own bank, counted bytes, names decoded and trimmed,
// addresses wrapped at the image size.

#include "game/data/table_layout.h"

#include <gtest/gtest.h>

#include <memory>

#include "emu/wsc.h"
#include "game/data/table_fixture.h"

namespace tamrok::game {
namespace {

using testing::Bytes;

TEST(TableLayout, NamesAreTheElevenTablesInLayoutOrderBuiltOnce) {
  const std::vector<std::string> expected = {
      "items",      "shops",        "monster_types", "encounters", "encounter_odds", "maps",
      "meat_pairs", "meat_results", "tilesets",      "monsters",   "formations"};
  EXPECT_EQ(table_names(), expected);
  EXPECT_EQ(&table_names(), &table_names()) << "the list is rebuilt on every call";
}

TEST(TableLayout, EveryLayoutSitsAtItsGameAddressAndColumnsFitTheirRecords) {
  for (std::size_t i = 0; i < kTableCount; ++i) {
    const TableLayout& layout = table_layout(static_cast<Table>(i));
    EXPECT_EQ(layout.rom_address, table_rom_address(layout.segment, layout.offset)) << layout.name;
    EXPECT_EQ(layout.capacity, layout.rows) << layout.name;
  }
  EXPECT_EQ(table_columns().size(), 97u);
  EXPECT_EQ(record_columns().size(), 13u);
  for (const TableColumn& column : table_columns()) {
    const TableLayout& layout = table_layout(static_cast<Table>(column.layout));
    EXPECT_STREQ(column.table, layout.name) << column.column;
    EXPECT_LE(column.offset + column.bytes, layout.record_size)
        << column.table << "." << column.column;
  }
  // The last tables in CSV column order: meat pairs, then tilesets, then meat results.
  EXPECT_STREQ(table_columns()[76].column, "f28");
  EXPECT_STREQ(table_columns()[77].column, "tile_count");
  EXPECT_STREQ(table_columns()[96].column, "rank15");
}

TEST(TableLayout, RecordSizeCountsOnlyTheMaskedCount) {
  struct Case {
    Table t;
    Bytes head;
    std::size_t size;
  };
  const Case cases[] = {
      {Table::formations, {0xF2}, 5},        // high nibble is flags, not groups
      {Table::formations, {0x13}, 7},        // bit 4 is "cant_run"
      {Table::monsters, {0, 0, 0}, 11},      // no gear
      {Table::monsters, {0, 0, 5}, 16},      //
      {Table::monsters, {0, 0, 0xFF}, 266},  // all eight bits count
      {Table::items, {0, 0, 9}, 0},          // a fixed table
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record_size(table_layout(c.t), c.head), c.size)
        << table_layout(c.t).name << " head byte " << int(c.head.back());
  }
}

TEST(TableLayout, RomRecordsFollowPointersInsideTheTablesOwnBank) {
  const test::CartridgeImage image = testing::table_image();
  const emu::Wsc wsc(image.bytes(), 0);
  for (const std::uint32_t i : {0u, 1u, 3u, 199u}) {
    EXPECT_EQ(rom_record(Table::monsters, i, wsc), testing::monster(i)) << "monster " << i;
  }
  for (const std::uint32_t i : {0u, 1u, 4u, 255u}) {
    EXPECT_EQ(rom_record(Table::formations, i, wsc), testing::formation(i)) << "formation " << i;
  }
  // A pointer is an offset in the table's bank, whatever its value: monster 0 pointed at
  // 0x0010 is read from ROM 0x360010, a formation pointed there from 0x380010.
  test::CartridgeImage moved = image;
  moved.put16(table_layout(Table::monsters).rom_address, 0x0010);
  moved.put(0x360010, {1, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11, 0x42});
  moved.put16(table_layout(Table::formations).rom_address, 0x0010);
  moved.put(0x380010, {0x21, 9, 0x31});
  const emu::Wsc other(moved.bytes(), 0);
  EXPECT_EQ(rom_record(Table::monsters, 0, other),
            (Bytes{1, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11, 0x42}));
  EXPECT_EQ(rom_record(Table::formations, 0, other), (Bytes{0x21, 9, 0x31}));
}

TEST(TableLayout, RomReadsWrapAtTheImageSize) {
  // On a 1 MiB image the monster table's ROM address 0x36D1FB is read at 0x6D1FB.
  test::CartridgeImage small(0x100000);
  small.put(0x6D1FB, {0x8B, 0xD3});
  small.put(0x6D38B, {7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 30, 31});
  small.put(0x94BE0 + 8 * 2, {0x52, 0x53, 0xFF});
  const emu::Wsc wsc(small.bytes(), 0);
  EXPECT_EQ(rom_record(Table::monsters, 0, wsc), (Bytes{7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 30, 31}));
  EXPECT_EQ(fixed_name(wsc, 0x394BE0, 8, 2), "ウエ");
  EXPECT_EQ(rom_byte(wsc, 0x36D1FB), 0x8B);
}

TEST(TableLayout, FixedNamesStopAtTheEndMarkOrWidthAndLoseTrailingIdeographicSpaces) {
  const test::CartridgeImage image = testing::table_image();
  const emu::Wsc wsc(image.bytes(), 0);
  EXPECT_EQ(fixed_name(wsc, 0x394BE0, 8, 1), "アイ");
  EXPECT_EQ(fixed_name(wsc, 0x396FE0, 9, 0), "ア　イ") << "the inner space must stay";
  EXPECT_EQ(fixed_name(wsc, 0x396FE0, 9, 1), "アイウエオカキクケ") << "a full-width name";
  EXPECT_EQ(fixed_name(wsc, 0x394BE0, 8, 0), "") << "a name that begins with 0xFF";
}

}  // namespace
}  // namespace tamrok::game
