// The store of edited rows and its CSV import: every warning and file-level error as one table
// of cases, the fixed tables' cell rules (bit fields, lists, empty cells, repeated loads), the
// store's own guards and the ROM comparison's lines.

#include "game/data/data_tables.h"

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/data/table_fixture.h"

namespace tamrok::game {
namespace {

using testing::Bytes;

// Runs small CSV texts through load_csv into one DataTables store and compares the stored rows,
// warnings and errors with exact expectations. The fixture builds a cartridge image and a Wsc over
// its bytes, which supplies the ROM row that an edit starts from. Loads in a test add up in the
// same store unless the test clears it, while the warnings are those of the latest load() alone.
// Later tests call the store's setters directly and compare its rows with the ROM.
class DataTablesTest : public ::testing::Test {
 protected:
  // The image must be declared before the Wsc: members are built in declaration order, and the Wsc
  // is constructed from the image's bytes.
  DataTablesTest() : image_(testing::table_image()), wsc_(image_.bytes(), 0) {}

  // Loads `text` as table `name`; the loaded count, failing the test when the file is refused.
  std::size_t load(std::string_view name, std::string_view text) {
    std::string error;
    // Stays 0 when the file is refused, since load_csv writes the count only on success and
    // EXPECT_TRUE lets the helper carry on.
    std::size_t loaded = 0;
    warnings_.clear();
    EXPECT_TRUE(tables_.load_csv(name, text, wsc_, &error, &warnings_, &loaded)) << error;
    return loaded;
  }
  // A table's vector reaches only as far as its highest stored row, so at() throws for a row past
  // that instead of reading outside it.
  const Bytes& row(Table t, std::size_t r) {
    return tables_.records[static_cast<std::size_t>(t)].at(r);
  }
  // Copies record_size bytes straight from the image, giving an expectation that does not pass
  // through the store. It suits only tables whose records all have one size.
  Bytes rom_row(Table t, std::uint32_t r) {
    const TableLayout& layout = table_layout(t);
    const auto at = image_.bytes().begin() + testing::row_address(t, r);
    return Bytes(at, at + layout.record_size);
  }

  test::CartridgeImage image_;
  emu::Wsc wsc_;
  DataTables tables_;
  std::vector<std::string> warnings_;
};

TEST_F(DataTablesTest, EveryRejectedRowGivesItsWarningAndTheNextRowStillLoads) {
  struct Case {
    const char* table;
    const char* text;  // the bad row on line 2, a good row on line 3
    const char* warning;
  };
  // Limits are tried from just outside: 256 for a byte, 65536 for hp, and 18446744073709551616,
  // which is 2^64 and would wrap to 0 in 64 bits. Where a file has gear_count but no gear column,
  // the count is held against the gear the row already has: monster 1 has one id, so 5 is refused
  // and 1 loads.
  const Case cases[] = {
      {"items", "id,price,target\n300,1,\n1,1,2\n", "line 2: id 300 past the 256 rows of items"},
      {"items", "id,price\nx,1\n1,1\n", "line 2: bad id"},
      {"items", "price,id\n1\n1,1\n", "line 2: bad id"},
      {"items", "id,price\n12,12x\n1,1\n", "line 2: price: bad value '12x'"},
      {"items", "id,uses\n5,256\n1,1\n", "line 2: uses: bad value '256'"},
      {"items", "id,ai_target_flag\n5,2\n1,1\n", "line 2: ai_target_flag: bad value '2'"},
      {"items", "id,price\n5,+1\n1,1\n", "line 2: price: bad value '+1'"},
      {"items", "id,price\n5,0x10\n1,1\n", "line 2: price: bad value '0x10'"},
      {"items", "id,price\n5,1.5\n1,1\n", "line 2: price: bad value '1.5'"},
      {"items", "id,price\n5,  \n1,1\n", "line 2: price: bad value '  '"},
      {"items", "id,price\n5,18446744073709551616\n1,1\n",
       "line 2: price: bad value '18446744073709551616'"},
      {"shops", "id,items\n0,12 300\n1,1\n", "line 2: items: bad value '300'"},
      {"shops", "id,items\n0,1 2 3 4 5 6 7 8 9 10 11\n1,1\n", "line 2: items: more than 10 values"},
      {"shops", "id,items\n22,1\n1,1\n", "line 2: id 22 past the 22 rows of shops"},
      {"monsters", "id,gear\n200,\n1,\n", "line 2: id 200 past the 200 rows of monsters"},
      {"formations", "id\n256\n1\n", "line 2: id 256 past the 256 rows of formations"},
      {"monsters", "id,gear\n0,3 256\n1,1\n", "line 2: gear: bad value '3 256'"},
      {"monsters", "id,gear,gear_count\n0,3 7,3\n1,1,1\n",
       "line 2: gear_count is 3 but gear has 2 ids"},
      {"monsters", "id,gear_count\n1,5\n1,1\n", "line 2: gear_count is 5 but gear has 1 ids"},
      {"monsters", "id,hp\n0,65536\n1,1\n", "line 2: hp: bad value '65536'"},
      {"monsters", "id,gear_count\n0,x\n1,1\n", "line 2: gear_count: bad value 'x'"},
      {"formations", "id,cant_run\n0,2\n1,1\n", "line 2: cant_run: bad value '2'"},
      {"formations", "id,group3_type,group3_min\n1,5,2\n1,,\n",
       "line 2: group3: type 0-255, min and max 0-15"},
      {"formations", "id,group1_type,group1_min\n1,5,16\n1,5,2\n",
       "line 2: group1: type 0-255, min and max 0-15"},
      {"formations", "id,group1_type\n1,256\n1,255\n",
       "line 2: group1: type 0-255, min and max 0-15"},
  };
  for (const Case& c : cases) {
    tables_.clear();
    EXPECT_EQ(load(c.table, c.text), 1u) << c.table << ": " << c.text;
    EXPECT_EQ(warnings_, std::vector<std::string>{c.warning}) << c.table << ": " << c.text;
  }
}

// A cell of a megabyte (a mod's table gone wrong) is quoted by its first 64 bytes: the warning is
// a line, not a megabyte.
TEST_F(DataTablesTest, ALongBadCellIsQuotedByItsFirstBytes) {
  const std::string cell(1'000'000, 'x');
  const struct {
    const char* table;
    std::string text;
    std::string warning;
  } kCases[] = {
      {"items", "id,price\n5," + cell + "\n1,1\n",
       "line 2: price: bad value '" + std::string(64, 'x') + "... (1000000 bytes)'"},
      {"shops", "id,items\n0,1 " + cell + "\n1,1\n",
       "line 2: items: bad value '" + std::string(64, 'x') + "... (1000000 bytes)'"},
      {"monsters", "id,gear\n0," + cell + "\n1,1\n",
       "line 2: gear: bad value '" + std::string(64, 'x') + "... (1000000 bytes)'"},
      {"items", "id," + cell + "\n1\n",
       "line 1: unknown column '" + std::string(64, 'x') + "... (1000000 bytes)' (its cells are "
       "ignored)"},
  };
  for (const auto& c : kCases) {
    tables_.clear();
    load(c.table, c.text);
    // Must be an ASSERT, because front() on an empty vector is undefined. Only the first warning
    // is compared.
    ASSERT_FALSE(warnings_.empty()) << c.table;
    EXPECT_EQ(warnings_.front(), c.warning) << c.table;
  }
}

// Warnings name the file's line, past blank lines and quoted line ends, and an unclosed quote is
// named where it opened.
TEST_F(DataTablesTest, WarningsGiveTheFileLine) {
  struct Case {
    const char* table;
    std::string text;
    std::vector<std::string> warnings;
  } const cases[] = {
      {"items", "id,price\n\n\n1,1\n\n2,x\n", {"line 6: price: bad value 'x'"}},
      {"monsters",
       "id,hp\n\r\n0,1\n1,\"6\n5\"\n2,1\n\n3,x\n",
       {"line 4: hp: bad value '6\n5'", "line 8: hp: bad value 'x'"}},
      {"formations", "\xEF\xBB\xBFid\n\n256\n", {"line 3: id 256 past the 256 rows of formations"}},
      {"items",
       "id,price\n1,1\n2,\"3\n",
       {"line 3: price: bad value '3\n'",
        "line 3: a quote opened here never closes; the rest of the file is one cell"}},
  };
  for (const Case& c : cases) {
    tables_.clear();
    warnings_.clear();
    load(c.table, c.text);
    EXPECT_EQ(warnings_, c.warnings) << c.table << ": " << c.text;
  }
}

TEST_F(DataTablesTest, AFileWithNoRowsOrNoIdColumnIsRefusedWhole) {
  struct Case {
    const char* table;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"items", "", "empty file"},
      {"items", "\n\n", "empty file"},
      {"items", "name,flags\n1,2\n", "no id column"},
      {"monsters", "", "empty file"},
      {"monsters", "name,gear\n1,2\n", "no id column"},
      {"formations", "cant_run\n1\n", "no id column"},
  };
  for (const Case& c : cases) {
    std::string error;
    // A starting value that no case here could load, so an unwanted write of 0 would show as well.
    std::size_t loaded = 99;
    // Passes no warning list, so a refusal has to be reported through the error text alone. The
    // store is not cleared between cases; it must still be empty after each one.
    EXPECT_FALSE(tables_.load_csv(c.table, c.text, wsc_, &error, nullptr, &loaded)) << c.text;
    EXPECT_EQ(error, c.error) << c.table << ": " << c.text;
    EXPECT_EQ(loaded, 99u) << "loaded is written only on success";
    EXPECT_TRUE(tables_.empty());
  }
}

TEST_F(DataTablesTest, CellsChangeOnlyTheirFieldsOfTheRomRow) {
  EXPECT_EQ(load("items", "id,price\n"), 0u) << "a header alone";
  // The empty price cell leaves the price row unedited; target is byte 1.
  EXPECT_EQ(load("items", "id,price,target\n5,,3\n"), 1u);
  // One items file feeds two tables: target goes into the items row and price into item_prices.
  // Here only the first gets an edit, and the rest of its bytes come from the ROM.
  Bytes expected = rom_row(Table::items, 5);
  expected[1] = 3;
  EXPECT_EQ(row(Table::items, 5), expected);
  EXPECT_TRUE(tables_.records[static_cast<std::size_t>(Table::item_prices)].empty());
  // byte7_rest and ai_target_flag share byte 7 (0x85 in the ROM).
  load("items", "id,byte7_rest\n5,9\n");
  EXPECT_EQ(row(Table::items, 5)[7], 0x89) << "the flag bit must stay";
  load("items", "id,byte7_rest,ai_target_flag\n5,127,0\n");
  EXPECT_EQ(row(Table::items, 5)[7], 0x7F);
  // The low bits are now 127 from the load before, not the ROM's 5. A result of 0xFF, not 0x85,
  // shows that a load builds on the stored row.
  load("items", "id,ai_target_flag\n5,1\n");
  EXPECT_EQ(row(Table::items, 5)[7], 0xFF) << "the low seven bits must stay";
  // The later "id" column wins; the largest price and a padded number are taken.
  load("items", "id,price,id\n1,4294967295,2\n3, 42 ,3\n");
  // Prices are four bytes, lowest first, so 42 is stored as 42, 0, 0, 0.
  EXPECT_EQ(row(Table::item_prices, 2), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(row(Table::item_prices, 3), (Bytes{42, 0, 0, 0}));
  // A second load over the first keeps the first load's other columns.
  load("items", "id,uses\n5,9\n");
  // Byte 1 is the target from the first edit, byte 3 the new uses, and byte 7 the result of the
  // flag loads.
  expected = {5, 3, 2, 9, 4, 5, 6, 0xFF};
  EXPECT_EQ(row(Table::items, 5), expected);
  // The streamed front() is evaluated only when the check fails, so an empty list is not touched
  // here.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(DataTablesTest, ListCellsFillTheirPlacesAndEndWith0xFF) {
  // Spaces and nothing differ: row 1's spaces write an empty list, while row 22's empty cell is no
  // edit, so its id past the end draws no warning. In a monsters file an id past the end is warned
  // about even when its cell is empty.
  load("shops", "id,items\n0,12 13  14\n1,   \n22,\n");
  EXPECT_EQ(row(Table::shops, 0), (Bytes{12, 13, 14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(row(Table::shops, 1), Bytes(10, 0xFF)) << "a cell of spaces is an empty list";
  EXPECT_TRUE(warnings_.empty()) << "id 22 with no cell is skipped silently: " << warnings_.front();
}

TEST_F(DataTablesTest, TheStoreRefusesRowsThatDoNotFitItsLayout) {
  // Items has 256 rows of 8 bytes, so the first call fails on the row and the second on the size.
  tables_.set_row(Table::items, 256, Bytes(8));
  tables_.set_row(Table::items, 3, Bytes(7));
  tables_.set_row(Table::monsters, 3, Bytes(2));
  EXPECT_TRUE(tables_.empty());
  tables_.set_row(Table::items, 3, Bytes(8, 1));
  EXPECT_EQ(tables_.records[0].size(), 4u) << "rows below an edit stay empty entries";
  // Eight bytes fit an items row, yet set_record refuses them: fixed-size rows go in through
  // set_row.
  EXPECT_FALSE(tables_.set_record(Table::items, 0, Bytes(8), wsc_));
  EXPECT_FALSE(tables_.set_record(Table::monsters, 200, Bytes(11), wsc_));
  EXPECT_FALSE(tables_.set_record(Table::monsters, 0, Bytes(10), wsc_));
  EXPECT_FALSE(
      tables_.set_record(Table::monsters, 0, Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}, wsc_))
      << "a record shorter than its gear count";
  EXPECT_TRUE(tables_.records[static_cast<std::size_t>(Table::monsters)].empty());
  // With no monster record stored there is no pointer byte to give, and -1 lies outside the range
  // of a byte.
  EXPECT_EQ(tables_.pointer_table_byte(Table::monsters, 0xD1FB), -1);
}

TEST_F(DataTablesTest, ComparisonListsRowsThatDifferAndRecordsThatMoved) {
  load("items", "id,uses\n5,99\n4,3\n");  // row 4's uses is already 3
  load("monsters", "id,gear\n0,1 2 3\n");
  std::vector<std::string> differences;
  // The return value counts rows compared, not rows that differ: two items rows, and all 200
  // monsters although one was edited. Items row 4 is counted but not listed, because its stored
  // bytes equal the ROM's.
  EXPECT_EQ(tables_.compare_rom(wsc_, &differences), 2u + 200u);
  ASSERT_EQ(differences.size(), 1u + 200u) << "monster 0 grew, so every record after it moved";
  EXPECT_EQ(differences[0], "items (rom 3752928) row 5 byte 3");
  EXPECT_EQ(differences[1], "monsters (pointers rom 3592699) row 0");
  // Index 0 is the items line, so monster r stands at index r + 1 and the last, 199, at 200.
  EXPECT_EQ(differences[200], "monsters (pointers rom 3592699) row 199");
  // The list is optional, and leaving it out does not change the count.
  EXPECT_EQ(tables_.compare_rom(wsc_, nullptr), 202u);
}

}  // namespace
}  // namespace tamrok::game
