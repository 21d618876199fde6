// The CSV export of the data tables: headers and cell forms, names, lists, gear and groups, and
// the round trip: every table exported and imported again compares equal to the ROM.

#include "game/data/table_export.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "emu/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/table_fixture.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

class TableExport : public ::testing::Test {
 protected:
  TableExport() : image_(testing::table_image()), wsc_(image_.bytes(), 0) {}

  std::vector<CsvRow> rows(std::string_view name) { return parse_csv(export_csv(name, wsc_)); }

  test::CartridgeImage image_;
  emu::Wsc wsc_;
};

TEST_F(TableExport, EveryFileHasItsHeaderARowPerIdAndLineFeedEnds) {
  struct Case {
    const char* name;
    const char* header;
    std::size_t rows;
  };
  const Case cases[] = {
      {"items",
       "id,name,price,flags,target,action,uses,power,passive_bits,byte6,byte7_rest,ai_target_flag",
       256},
      {"shops", "id,items,items_names", 22},
      {"monster_types", "id,name,rank,family,graphics,descriptor", 200},
      {"encounters",
       "id,chance,formation_50pct,formation_25pct,formation_12pct,formation_6pct,formation_3pct,"
       "formation_1pct_a,formation_1pct_b",
       141},
      {"encounter_odds",
       "id,threshold1,threshold2,threshold3,threshold4,threshold5,threshold6,threshold7,mode0,"
       "mode1,mode2,mode3",
       1},
      {"maps",
       "id,tileset,data_bank,data0,data1,data2,data3,terrain0_encounters,terrain0_variant,terrain1_"
       "encounters,terrain1_variant,terrain2_encounters,terrain2_variant,song,running_allowed",
       211},
      {"meat_pairs", nullptr, 25},
      {"meat_results", nullptr, 25},
      {"tilesets", "id,tile_count,tiles,palettes,attributes", 60},
      {"monsters",
       "id,name,meat_drop,unknown_rank_bits,esper_or_mecha,is_monster_row,byte1,gear_count,hp,"
       "strength,defense,agility,magic,gold,gear,gear_names",
       200},
      {"formations",
       "id,cant_run,group1_type,group1_name,group1_min,group1_max,group2_type,group2_name,group2_"
       "min,group2_max,group3_type,group3_name,group3_min,group3_max",
       256},
  };
  for (const Case& c : cases) {
    const std::string text = export_csv(c.name, wsc_);
    ASSERT_FALSE(text.empty()) << c.name;
    EXPECT_EQ(text.back(), '\n') << c.name;
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << c.name << " has a blank line";
    EXPECT_EQ(text.find('\r'), std::string::npos) << c.name;
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(lines, c.rows + 1) << c.name;
    const std::vector<CsvRow> rows = parse_csv(text);
    if (c.header) {
      EXPECT_EQ(text.substr(0, text.find('\n')), c.header) << c.name;
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), rows[0].size()) << c.name << " line " << i + 1;
      ASSERT_EQ(rows[i][0], std::to_string(i - 1)) << c.name << " line " << i + 1;
    }
  }
  EXPECT_EQ(rows("meat_pairs")[0].back(), "f28");
  EXPECT_EQ(rows("meat_results")[0].back(), "rank15");
  EXPECT_EQ(export_csv("weapons", wsc_), "") << "a table name outside the eleven";
}

TEST_F(TableExport, CellsShowTheRomsValues) {
  const std::vector<CsvRow> items = rows("items");
  // Item 5: price 5 x 10 + 65536, byte 7 0x85 split into 5 and the flag 1.
  EXPECT_EQ(items[6], (CsvRow{"5", "", "65586", "5", "1", "2", "3", "4", "5", "6", "5", "1"}));
  EXPECT_EQ(items[2][1], "アイ");
  EXPECT_EQ(rows("shops")[3], (CsvRow{"2", "2 3 4", " /  / "})) << "three nameless items";
  EXPECT_EQ(rows("shops")[22], (CsvRow{"21", "", ""})) << "a shop whose stock begins with 0xFF";
  EXPECT_EQ(rows("monster_types")[4][4], "4660") << "graphics word 0x1234";
  EXPECT_EQ(rows("monster_types")[1][1], "ア　イ");
  EXPECT_EQ(rows("maps")[3][3], "32768") << "data0 of map 2";
  EXPECT_EQ(rows("encounter_odds")[1][7], "70");
}

TEST_F(TableExport, MonsterGearAndFormationGroupsAreWrittenAsLists) {
  const std::vector<CsvRow> m = rows("monsters");
  // Monster 3: 11 bytes from 21, gear count 3, gear 3 4 5.
  EXPECT_EQ(m[4][7], "3");
  EXPECT_EQ(m[4][14], "3 4 5");
  EXPECT_EQ(m[4][15], " /  / ") << "three nameless items joined";
  EXPECT_EQ(m[5][14], "") << "monster 4 has no gear";
  EXPECT_EQ(m[5][15], "");
  const std::vector<CsvRow> f = rows("formations");
  // Formation 1: one group (type 1, min 1, max 1) then two empty groups; cant_run set.
  EXPECT_EQ(f[2], (CsvRow{"1", "1", "1", "アイウエオカキクケ", "1", "1", "", "", "", "", "", "", "",
                          ""}));
  // Formation 4 has four groups: only three are written.
  EXPECT_EQ(f[5][10], "6");
  EXPECT_EQ(f[5][13], "4");
}

TEST_F(TableExport, ReimportingEveryExportComparesEqualToTheRom) {
  DataTables tables;
  std::size_t total = 0;
  for (const std::string& name : table_names()) {
    std::string error;
    std::vector<std::string> warnings;
    std::size_t loaded = 0;
    ASSERT_TRUE(tables.load_csv(name, export_csv(name, wsc_), wsc_, &error, &warnings, &loaded))
        << name << ": " << error;
    EXPECT_TRUE(warnings.empty()) << name << ": " << warnings.front();
    total += loaded;
  }
  // Every row of every table, but shop 21, whose empty stock cell leaves it unedited.
  const std::size_t expected = 256 + 22 - 1 + 200 + 141 + 1 + 211 + 25 + 25 + 60 + 200 + 256;
  EXPECT_EQ(total, expected);
  std::vector<std::string> differences;
  // A row of "items", "monster_types" or "encounter_odds" is stored once per layout. The
  // monster and formation rows rebuild the ROM's records exactly, so they store nothing: the
  // game goes on reading the ROM's own pointer tables.
  EXPECT_EQ(tables.compare_rom(wsc_, &differences), expected + 256 + 3 * 200 + 1 - 200 - 256);
  EXPECT_TRUE(differences.empty())
      << differences.size() << " differ, first: " << differences.front();
  // Formations with four groups keep the fourth through the round trip: a row rebuilt without
  // it would differ from the ROM's record and be stored.
  EXPECT_TRUE(tables.records[static_cast<std::size_t>(Table::monsters)].empty());
  EXPECT_TRUE(tables.records[static_cast<std::size_t>(Table::formations)].empty());
}

}  // namespace
}  // namespace tamrok::game
