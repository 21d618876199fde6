/*
 * Covers both directions of a map's data: the four CSV texts a map is written to and read from,
 * and the reading of maps out of a cartridge image. The file tests write a sample map with
 * files_of(), change one line or value, and compare the exact error text that map_from_files
 * gives. The ROM tests put records and parts into an otherwise unused image, build a machine from
 * it and check extraction, the choice between edited and ROM records, and the rendered picture.
 * Expected numbers follow from the formulas in sample_map, so changing those means updating the
 * literals here.
 */
#include "game/data/maps/map_data.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/png.h"
#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/lz.h"
#include "map_fixture.h"

namespace tamrok::game {
namespace {

using testing::map_record_address;
using testing::put_map;
using testing::sample_map;

// getline drops the "\n" and gives no extra empty line after the last one, so 80 terminated rows
// count as 80. A missing final newline would go unnoticed here.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Undoes lines_of and ends every line, the last included, with "\n".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct Files {
  std::string cells, attributes, metatiles, types;
};

Files files_of(const MapData& map) {
  return {map_cells_csv(map), map_attributes_csv(map), map_metatiles_csv(map), map_types_csv(map)};
}

// The four texts go in a fixed order and are all plain strings, so swapping two would still
// compile. `error` may be null.
bool read(const Files& f, MapData* out, std::string* error) {
  return map_from_files(f.cells, f.attributes, f.metatiles, f.types, out, error);
}

// Line `line` (1-based) of `text` replaced.
std::string with_line(const std::string& text, std::size_t line, const std::string& replacement) {
  std::vector<std::string> lines = lines_of(text);
  lines.at(line - 1) = replacement;
  return joined(lines);
}

TEST(MapFiles, WrittenFilesReadBackIntoTheSameMap) {
  const MapData map = sample_map(9);
  const Files files = files_of(map);
  EXPECT_EQ(map_file_names(7),
            (std::array<std::string, 4>{"maps/007.csv", "maps/007_attributes.csv",
                                        "maps/007_metatiles.csv", "maps/007_types.csv"}));
  EXPECT_EQ(map_file_names(210)[0], "maps/210.csv");

  // The layout modders edit: decimal values, no spaces, every line ending in "\n".
  const std::vector<std::string> cells = lines_of(files.cells);
  ASSERT_EQ(cells.size(), 80u);
  // With seed 9 the first cell is 9, and the value goes up by one every five columns. The cut at
  // 20 characters falls inside the fourth 10, hence the lone 1.
  EXPECT_EQ(cells[0].substr(0, 20), "9,9,9,9,9,10,10,10,1");
  EXPECT_EQ(files.cells.back(), '\n');
  EXPECT_EQ(lines_of(files.attributes).size(), 64u);
  EXPECT_EQ(lines_of(files.metatiles)[0], "id,tile,mirror");
  // Index 2 is metatile 1, because the header takes index 0: tile 1 * 3 + 9 = 12, mirror (1 + 9) %
  // 4 = 2.
  EXPECT_EQ(lines_of(files.metatiles)[2], "1,12,2");
  EXPECT_EQ(lines_of(files.types)[0], "type,word_flags,byte_flags");
  // Type 31 with seed 9: word flags 31 * 1000 + 9 = 31009, byte flags 31 + 9 = 40.
  EXPECT_EQ(lines_of(files.types)[32], "31,31009,40");

  MapData back;
  std::string error;
  ASSERT_TRUE(read(files, &back, &error)) << error;
  EXPECT_TRUE(back == map);
}

TEST(MapFiles, EditedFilesAreCheckedValueByValue) {
  const Files good = files_of(sample_map(1));
  const std::string row2 = lines_of(good.cells)[1];
  // Returns row 2 with the text between its second and third comma replaced, which is column 3 in
  // the error messages. Working on the raw text lets a case insert blanks or nothing at all.
  const auto cell_row = [&](const std::string& third) {
    std::string row = row2;
    const std::size_t first = row.find(',');
    const std::size_t second = row.find(',', first + 1);
    const std::size_t third_end = row.find(',', second + 1);
    return row.replace(second + 1, third_end - second - 1, third);
  };
  // Index 4 is row 5, the row the error must name; the added ",0" makes it 81 values long.
  std::string row81 = lines_of(good.cells)[4] + ",0";
  std::string cells81 = good.cells + lines_of(good.cells)[0] + "\n";

  // An empty `error` also means that the read must succeed, so one field carries both
  // expectations.
  struct Case {
    const char* what;
    Files files;
    const char* error;  // empty: accepted
  };
  // Applies one change to a copy of the good files, so a case can fail only for the part it edits.
  const auto edit = [&](auto change) {
    Files f = good;
    change(f);
    return f;
  };
  // The checks after the loop pick accepted cases by position, 2 and 9. Put new cases at the end
  // or adjust those indices.
  const Case cases[] = {
      {"81 cell rows", edit([&](Files& f) { f.cells = cells81; }), "cells: 81 rows, not 80"},
      {"a cell row of 81 values", edit([&](Files& f) { f.cells = with_line(f.cells, 5, row81); }),
       "cells: row 5: 81 values, not 80"},
      {"a blank before a value",
       edit([&](Files& f) { f.cells = with_line(f.cells, 2, cell_row(" 7")); }), ""},
      {"a blank after a value",
       edit([&](Files& f) { f.cells = with_line(f.cells, 2, cell_row("7 ")); }),
       "cells: row 2, column 3: \"7 \" isn't 0-255"},
      {"an empty value", edit([&](Files& f) { f.cells = with_line(f.cells, 2, cell_row("")); }),
       "cells: row 2, column 3: \"\" isn't 0-255"},
      {"a negative value", edit([&](Files& f) { f.cells = with_line(f.cells, 2, cell_row("-1")); }),
       "cells: row 2, column 3: \"-1\" isn't 0-255"},
      {"a value above a byte",
       edit([&](Files& f) { f.cells = with_line(f.cells, 2, cell_row("256")); }),
       "cells: row 2, column 3: \"256\" isn't 0-255"},
      {"63 attribute rows", edit([&](Files& f) {
         // Dropping the last row leaves the others as they were, so only the row count can be at
         // fault.
         std::vector<std::string> lines = lines_of(f.attributes);
         lines.pop_back();
         f.attributes = joined(lines);
       }),
       "attributes: 63 rows, not 64"},
      {"metatiles without their header",
       edit([&](Files& f) { f.metatiles = with_line(f.metatiles, 1, "id,tile"); }),
       "metatiles: needs id,tile,mirror and 256 rows"},
      {"a metatile row with junk after a number, in its place",
       edit([&](Files& f) { f.metatiles = with_line(f.metatiles, 5, "3,12x,1,note"); }), ""},
      {"a metatile row out of order",
       edit([&](Files& f) { f.metatiles = with_line(f.metatiles, 5, "4,12,1"); }),
       "metatiles: row 5 (ids 0-255 in order, tile 0-255, mirror 0-3)"},
      {"mirror 4", edit([&](Files& f) { f.metatiles = with_line(f.metatiles, 5, "3,12,4"); }),
       "metatiles: row 5 (ids 0-255 in order, tile 0-255, mirror 0-3)"},
      {"tile -1", edit([&](Files& f) { f.metatiles = with_line(f.metatiles, 257, "255,-1,0"); }),
       "metatiles: row 257 (ids 0-255 in order, tile 0-255, mirror 0-3)"},
      {"a types header with a comment column", edit([&](Files& f) {
         f.types = with_line(f.types, 1, "type,word_flags,byte_flags,comment");
       }),
       ""},
      {"31 types", edit([&](Files& f) {
         std::vector<std::string> lines = lines_of(f.types);
         lines.pop_back();
         f.types = joined(lines);
       }),
       "types: needs type,word_flags,byte_flags and 32 rows"},
      {"a word above 16 bits",
       edit([&](Files& f) { f.types = with_line(f.types, 2, "0,65536,0"); }),
       "types: row 2 (types 0-31 in order, words 0-65535, bytes 0-255)"},
      {"a row of two cells", edit([&](Files& f) { f.types = with_line(f.types, 33, "31,5"); }),
       "types: row 33 (types 0-31 in order, words 0-65535, bytes 0-255)"},
  };
  for (const Case& c : cases) {
    MapData out;
    std::string error;
    const bool ok = read(c.files, &out, &error);
    EXPECT_EQ(ok, c.error[0] == '\0') << c.what << ": " << error;
    EXPECT_EQ(error, c.error) << c.what;
  }

  // What the accepted edits read as.
  MapData out;
  ASSERT_TRUE(read(cases[2].files, &out, nullptr));
  // Row 2, column 3 of an 80-wide grid is index 80 + 2. The blank before the 7 is skipped, while
  // the case with a blank after it is refused.
  EXPECT_EQ(out.cells[80 + 2], 7);
  ASSERT_TRUE(read(cases[9].files, &out, nullptr));
  EXPECT_EQ(out.tile[3], 12);
  EXPECT_EQ(out.mirror[3], 1);
}

class MapRom : public ::testing::Test {
 protected:
  test::CartridgeImage rom_{0x400000};
};

TEST_F(MapRom, ExtractReadsTheFourPartsAndTheTypeTables) {
  const MapData map = sample_map(3);
  // The mirror table at the end of its bank: the read wraps to offset 0 of the same bank.
  put_map(rom_, 7, 0x21, {0x0100, 0x2000, 0xFFE0, 0x3000}, map);
  emu::Wsc wsc(rom_.bytes(), 0);
  EXPECT_TRUE(extract_map(7, wsc) == map);
  // The last mirror entry lies past the wrap: 0xFFE0 + 255 = 0x100DF, so it is read from offset
  // 0x00DF. The 224 wrapped bytes end below the cells at 0x0100 and overlap nothing.
  EXPECT_EQ(extract_map(7, wsc).mirror[255], map.mirror[255]);
}

TEST_F(MapRom, StreamsAreCutOrPaddedToTheGrid) {
  // 600 bytes more than the 6400 cells. The value rises every 100 bytes from 1 to 70, so a stream
  // read from the wrong position would show.
  std::vector<std::uint8_t> longer(7000);
  for (std::size_t i = 0; i < longer.size(); ++i)
    longer[i] = static_cast<std::uint8_t>(i / 100 + 1);
  const std::vector<std::uint8_t> shorter(100, 0x33);
  // Packed by hand at offsets 0 and 0x1000 of bank 0x22, where the record below points its cells
  // and attributes. map_part_bytes couldn't supply streams of the wrong length.
  rom_.put(0x220000, lz_pack(longer));
  rom_.put(0x221000, lz_pack(shorter));
  put_map(rom_, 1, 0x22, {0x0000, 0x2000, 0x2100, 0x1000}, MapData{}, 0, true);
  emu::Wsc wsc(rom_.bytes(), 0);
  const MapData map = extract_map(1, wsc);
  EXPECT_TRUE(std::equal(map.cells.begin(), map.cells.end(), longer.begin()));
  EXPECT_EQ(map.attributes[99], 0x33);
  // The stream ends after 100 bytes; the rest of the 4096 attributes must be zero.
  EXPECT_EQ(map.attributes[100], 0);
  EXPECT_EQ(map.attributes[4095], 0);
}

TEST_F(MapRom, WhichMapsHaveData) {
  // Maps 0 and 211 get a record with a nonzero data bank, so only their numbers, just outside 1 to
  // 210, can rule them out.
  rom_.put(map_record_address(0), {0, 0x21});
  put_map(rom_, 1, 0x21, {0, 0x100, 0x200, 0x300}, MapData{}, 0, true);
  put_map(rom_, 2, 0, {0, 0, 0, 0}, MapData{}, 0, true);
  rom_.put(map_record_address(211), {0, 0x21});
  emu::Wsc wsc(rom_.bytes(), 0);
  EXPECT_FALSE(map_has_data(0, wsc, nullptr));
  EXPECT_TRUE(map_has_data(1, wsc, nullptr));
  EXPECT_FALSE(map_has_data(2, wsc, nullptr));
  EXPECT_FALSE(map_has_data(211, wsc, nullptr));

  // An edited record wins over the ROM's, both ways.
  DataTables tables;
  // An all-zero record has data bank 0, which means no data. Set for map 1 it hides the ROM's map;
  // with bank 0x22 it gives map 2 data that the ROM lacks.
  std::vector<std::uint8_t> record(kMapRecordSize, 0);
  tables.set_row(Table::maps, 1, record);
  record[1] = 0x22;
  tables.set_row(Table::maps, 2, record);
  EXPECT_FALSE(map_has_data(1, wsc, &tables));
  EXPECT_TRUE(map_has_data(2, wsc, &tables));
  EXPECT_EQ(header_row(2, wsc, &tables)[1], 0x22);
  EXPECT_EQ(header_row(2, wsc, nullptr)[1], 0);
}

// Metatile 255 flipped both ways shows tile 4g + 3 in its top-left quadrant, turned around, in
// the colours of that tile's palette.
TEST_F(MapRom, PictureDrawsFlippedMetatilesFromTheTileset) {
  constexpr std::uint32_t kTileset = 5;  // its tiles lie in bank 5 / 4 = 1
  const std::uint16_t tiles = 0x1000, palettes = 0x0200, attributes = 0x0400;
  // The tileset record holds its three offsets low byte first: tiles in bytes 2 and 3, palettes in
  // 4 and 5, attributes in 6 and 7.
  rom_.put(table_layout(Table::tilesets).rom_address + 8 * kTileset,
           {0, 0, tiles & 0xFF, tiles >> 8, palettes & 0xFF, palettes >> 8, attributes & 0xFF,
            attributes >> 8});
  MapData map;
  // The 80 by 80 grid has a border of 8 cells around the 64 by 64 that are drawn, so row 8, column
  // 8 is the picture's top-left corner.
  map.cells[80 * 8 + 8] = 255;  // inner cell (0, 0)
  map.tile[255] = 2;
  map.mirror[255] = 3;
  // Metatile tile number 2 covers tiles 8 to 11. Flipping both ways brings the bottom-right one,
  // 11, to the top left.
  const std::uint32_t n = 4 * 2 + 3;
  // Gives tile 11 palette 1, which is where the 16 added to every expected pixel comes from.
  rom_.put(0x0F0000 + attributes + n, {1});
  // The pattern differs in all four corners: 0, 14, 3 and 1. A missing or single flip therefore
  // can't pass for the double one.
  const auto value = [](std::uint32_t x, std::uint32_t y) { return (x * 2 + y * 5) % 16; };
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; x += 2) {
      // One byte holds two pixels, the left one in the high four bits, so a row takes 4 bytes and
      // a tile 32.
      rom_.put(0x010000 + tiles + 32 * n + 4 * y + x / 2,
               {static_cast<std::uint8_t>(value(x, y) << 4 | value(x + 1, y))});
    }
  }
  put_map(rom_, 4, 0x20, {0, 0x100, 0x200, 0x300}, map, kTileset, true);
  emu::Wsc wsc(rom_.bytes(), 0);

  IndexedImage image;
  std::string error;
  ASSERT_TRUE(decode_indexed_png(render_map_png(4, map, wsc, nullptr), {}, &image, 1024 * 1024, &error))
      << error;
  // 64 cells of 16 pixels each.
  ASSERT_EQ(image.width, 1024);
  ASSERT_EQ(image.height, 1024);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      // Pixel (0, 0) shows the tile's (7, 7): (14 + 35) % 16 = 1, plus 16 for palette 1, is 17.
      EXPECT_EQ(image.pixels[1024 * y + x], 16 + value(7 - x, 7 - y)) << "pixel " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tamrok::game
