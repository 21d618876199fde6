// The CSV import of the monster and formation records: gear lists and their count, formation
// groups carried, left out or replaced, the groups past the third kept, and the segment limit
// of the re-packed records.

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/table_export.h"
#include "game/data/table_fixture.h"

namespace tamrok::game {
namespace {

using testing::Bytes;

class PointerImport : public ::testing::Test {
 protected:
  PointerImport() : image_(testing::table_image()), wsc_(image_.bytes(), 0) {}

  // Loads `text` into a fresh store; the record `id` of `t` afterwards as the game reads it
  // (the ROM's while no row changed anything).
  Bytes load_one(Table t, std::string_view text, std::uint32_t id) {
    tables_.clear();
    warnings_.clear();
    std::string error;
    EXPECT_TRUE(tables_.load_csv(table_layout(t).name, text, wsc_, &error, &warnings_, nullptr))
        << error;
    const auto& list = tables_.records[static_cast<std::size_t>(t)];
    return id < list.size() ? list[id] : list.empty() ? rom_record(t, id, wsc_) : Bytes{};
  }

  test::CartridgeImage image_;
  emu::Wsc wsc_;
  DataTables tables_;
  std::vector<std::string> warnings_;
};

TEST_F(PointerImport, GearCellsReplaceTheListAndSetTheCount) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> gear;
  };
  // Monster 2 has gear 2 3 in the ROM.
  const Case cases[] = {
      {"id,gear\n2,3 7\n", {3, 7}},     {"id,gear,gear_count\n2,3 7,2\n", {3, 7}},
      {"id,gear\n2,  3  7 \n", {3, 7}}, {"id,gear\n2,   \n", {}},
      {"id,gear\n2,\n", {2, 3}},        {"id,gear_count\n2,2\n", {2, 3}},
      {"id,hp\n2,1000\n", {2, 3}},
  };
  for (const Case& c : cases) {
    const Bytes record = load_one(Table::monsters, c.text, 2);
    EXPECT_TRUE(warnings_.empty()) << c.text << warnings_.front();
    ASSERT_EQ(record.size(), kMonsterFixedSize + c.gear.size()) << c.text;
    EXPECT_EQ(record[2], c.gear.size()) << c.text;
    EXPECT_EQ(Bytes(record.begin() + kMonsterFixedSize, record.end()), c.gear) << c.text;
  }
  EXPECT_EQ(load_one(Table::monsters, "id,hp\n2,1000\n", 2)[3], 0xE8);
  EXPECT_EQ(load_one(Table::monsters, "id,hp\n2,1000\n", 2)[4], 0x03);
}

TEST_F(PointerImport, FormationGroupsAreCarriedLeftOutOrReplaced) {
  struct Case {
    const char* text;
    std::uint32_t id;
    Bytes record;
  };
  const Case cases[] = {
      // Formation 4 (0x04: four groups) without group columns: only cant_run changes, and the
      // fourth group, which the file cannot show, stays.
      {"id,cant_run\n4,1\n", 4, {0x14, 4, 0x41, 5, 0x42, 6, 0x43, 7, 0x44}},
      // Group 2 left empty, group 3 given: two groups, the row's group 3 second.
      {"id,group1_type,group1_min,group1_max,group2_type,group3_type,group3_min,group3_max\n"
       "3,9,1,2,,8,3,4\n",
       3,
       {0x32, 9, 0x21, 8, 0x43}},
      // An existing group 3 with no maximum keeps the ROM's (3 groups, max 3).
      {"id,group3_type,group3_min\n3,255,7\n", 3, {0x33, 3, 0x31, 4, 0x32, 255, 0x37}},
      // A one-group formation gains groups 2 and 3.
      {"id,group2_type,group2_min,group2_max,group3_type,group3_min,group3_max\n1,10,0,15,11,1,1\n",
       1,
       {0x13, 1, 0x11, 10, 0xF0, 11, 0x11}},
      // Four groups with group 1 removed: groups 2, 3 move up, group 4 is kept after them.
      {"id,group1_type\n4,\n", 4, {0x03, 5, 0x42, 6, 0x43, 7, 0x44}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(load_one(Table::formations, c.text, c.id), c.record) << c.text;
    EXPECT_TRUE(warnings_.empty()) << c.text << warnings_.front();
  }
}

TEST_F(PointerImport, ARowThatWouldPassTheSegmentEndIsRefusedAndEarlierRowsStay) {
  // Every monster asks for 255 gear ids: the records fill the segment from 0xD38B.
  std::string text = "id,gear\n";
  std::string gear;
  for (int i = 0; i < 255; ++i) gear += (i ? " " : "") + std::to_string(i);
  for (int id = 0; id < 60; ++id) text += std::to_string(id) + "," + gear + "\n";
  tables_.clear();
  std::size_t loaded = 0;
  ASSERT_TRUE(tables_.load_csv("monsters", text, wsc_, nullptr, &warnings_, &loaded));
  ASSERT_FALSE(warnings_.empty());
  const std::string first = "line " + std::to_string(loaded + 2) +
                            ": the monsters records would pass offset FFFFh of their segment";
  EXPECT_EQ(warnings_.front(), first);
  EXPECT_EQ(warnings_.size() + loaded, 60u);
  const auto& offsets = tables_.offsets[static_cast<std::size_t>(Table::monsters)];
  EXPECT_LE(offsets.back(), 0x10000u);
  EXPECT_EQ(tables_.records[static_cast<std::size_t>(Table::monsters)][loaded - 1].size(), 266u);
  EXPECT_EQ(tables_.records[static_cast<std::size_t>(Table::monsters)][loaded],
            testing::monster(loaded))
      << "the refused row stored nothing";
}

// A cartridge whose pointer tables do not pack into their segment (here every pointer names one
// record of 255 gear ids, or 15 groups): the archive exports the tables as the ROM reads them,
// and that export loads back without a warning and without moving a record. An edited row
// that needs room still meets the segment's end.
TEST_F(PointerImport, AnOddCartridgesOwnExportLoadsBackUntouched) {
  test::CartridgeImage odd = testing::table_image();
  for (const Table t : {Table::monsters, Table::formations}) {
    const TableLayout& layout = table_layout(t);
    const std::uint32_t shared = (layout.rom_address & 0xFFFF0000u) | layout.data_offset;
    Bytes record(layout.base_size, 0);
    record[layout.count_index] = layout.count_mask;
    record.resize(record_size(layout, record), 7);
    odd.put(shared, record);
    for (std::uint32_t row = 0; row < layout.rows; ++row) {
      odd.put16(layout.rom_address + 2 * row, static_cast<std::uint16_t>(layout.data_offset));
    }
  }
  const emu::Wsc wsc(odd.bytes(), 0);
  for (const Table t : {Table::monsters, Table::formations}) {
    const std::string name = table_layout(t).name;
    const std::string text = export_csv(name, wsc);
    tables_.clear();
    warnings_.clear();
    std::size_t loaded = 0;
    std::string error;
    ASSERT_TRUE(tables_.load_csv(name, text, wsc, &error, &warnings_, &loaded)) << error;
    EXPECT_TRUE(warnings_.empty()) << name << ": " << warnings_.size() << " warnings, first "
                                   << warnings_.front();
    EXPECT_EQ(loaded, table_layout(t).rows) << name;
    EXPECT_TRUE(tables_.records[static_cast<std::size_t>(t)].empty())
        << name << ": the ROM's records were re-packed for rows that change nothing";
    EXPECT_EQ(tables_.pointer_table_byte(t, table_layout(t).offset), -1) << name;
  }
  // One real edit on that cartridge: the records no longer fit, and the row says so.
  tables_.clear();
  warnings_.clear();
  ASSERT_TRUE(tables_.load_csv("monsters", "id,hp\n5,1234\n", wsc, nullptr, &warnings_, nullptr));
  EXPECT_EQ(warnings_, std::vector<std::string>{
                           "line 2: the monsters records would pass offset FFFFh of their segment"});
  EXPECT_TRUE(tables_.records[static_cast<std::size_t>(Table::monsters)].empty())
      << "a refused row leaves the game reading the ROM's records";
}

}  // namespace
}  // namespace tamrok::game
