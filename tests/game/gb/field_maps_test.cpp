// The Game Boy field maps built from authored files: the metatile decoder, the strip and its
// flips, the sparse cell list, the copied files, and every fault the authored files can have.

#include <gtest/gtest.h>

#include "game/gb/field_maps.h"
#include "gb_cartridge.h"

namespace tamrok::game {
namespace {

using test::tile_value;

// Tileset 3 at bank-2 address 0x5000 with slot groups 1, 2, 3, 4; metatile m's quadrant q names
// slot q's tile (2m + q) mod 64. Group g's tile i is test tile 64g + i.
std::vector<std::uint8_t> tileset_cartridge() {
  // The image starts as zeros, so a table entry or record that is not written below reads as 0.
  std::vector<std::uint8_t> rom(test::kGbCartridgeSize, 0);
  for (int g = 0; g < 16; ++g) {
    // A group is 64 tiles of 16 bytes, 0x400 in all, so the sixteen groups end at 0x328000, below
    // the tables written next.
    for (int i = 0; i < 64; ++i)
      test::put_test_tile(rom, 0x324000 + 0x400u * g + 16u * i, 64 * g + i);
  }
  // Two bytes per tileset, low byte first, put tileset 3 at offset 6. The address 0x5000 lies
  // 0x1000 into the bank window that starts at 0x4000, and 0x328000 + 0x1000 gives the record at
  // 0x329000.
  rom[0x328820 + 6] = 0x00;
  rom[0x328820 + 7] = 0x50;
  const std::uint32_t record = 0x329000;
  // Each nibble names one slot's group, high nibble first, so slots 0 to 3 get groups 1, 2, 3 and
  // 4.
  rom[record] = 0x12;
  rom[record + 1] = 0x34;
  for (int m = 0; m < 32; ++m) {
    for (int q = 0; q < 4; ++q) {
      // The slot sits in the top two bits and the tile in the low six. Metatile 31, quadrant 3
      // gives 65, which wraps to tile 1, so its byte is 0xC1.
      rom[record + 2 + 4u * m + q] = static_cast<std::uint8_t>(q << 6 | ((2 * m + q) & 63));
    }
  }
  rom[0x3298D0 + 4] = 0x00;  // room 2's record at bank-2 address 0x6000
  rom[0x3298D0 + 5] = 0x60;
  // The room's tileset is the third byte of its record; 0x6000 in the bank window is 0x32A000 in
  // the image.
  rom[0x32A000 + 2] = 9;
  return rom;
}

// Works out the expected pixel without the decoder. Quadrants run left to right, then down:
// metatile 5 at (9, 2) is quadrant 1, so group 2's tile 11, which is test tile 139, at its pixel
// (1, 2).
int metatile_pixel(int m, int x, int y) {
  const int q = (y / 8) * 2 + x / 8;
  return tile_value(64 * (q + 1) + ((2 * m + q) & 63), x % 8, y % 8);
}

TEST(GbFieldMaps, TilesetMetatilesAndRoomTilesetsComeFromTheirRecords) {
  const std::vector<std::uint8_t> rom = tileset_cartridge();
  const auto metatiles = gb_tileset_metatiles(rom, 3);
  for (int m = 0; m < 32; ++m) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Metatiles lie one after another, 256 pixels each, row by row, not side by side as in the
        // finished sheet.
        ASSERT_EQ(metatiles[static_cast<std::size_t>(256 * m + 16 * y + x)],
                  metatile_pixel(m, x, y))
            << "metatile " << m << " pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(gb_room_tileset(rom, 2), 9);
}

// An 80-column grid of `rows` rows: value(r, c) per cell.
std::string grid(int rows, const std::function<std::string(int, int)>& value, int columns = 80) {
  std::string text;
  for (int r = 0; r < rows; ++r) {
    // The text from `value` is inserted as it is, so a cell that returns "-1,-1" adds a field to
    // its row, and an empty one leaves two commas together.
    for (int c = 0; c < columns; ++c) text += (c ? "," : "") + value(r, c);
    text += "\n";
  }
  return text;
}

// It ends with a line feed so that a case can append its own row, which then is row 2: strip rows
// are counted from 1, without the header.
const std::string kStrip = "set,metatile,flip\n3,0,0\n";
const auto kMinusOne = [](int, int) { return std::string("-1"); };

TEST(GbFieldMaps, AuthoredFilesGiveTheirOutputsOrTheFirstFault) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> sources;
    std::string error;                 // empty: succeeds
    std::vector<std::string> outputs;  // every name added
  };
  // Each faulty value is the first one past its range: sets stop at 15, metatiles at 31 and flips
  // at 3. The fault in a cells row is named by its index from 0, unlike a strip's.
  const std::vector<Case> cases = {
      {"nothing", {}, "", {}},
      {"names that start no map",
       {{"05_strip.csv", kStrip},
        {"0005_strip.csv", kStrip},
        {"005_STRIP.csv", kStrip},
        {"007_cells.csv", "x"},
        {"007_lookup.csv", "x"}},
       "",
       {}},
      {"a strip alone, with its copied files",
       {{"005_strip.csv", kStrip},
        {"005_lookup.csv", "wsc,gb\n1,2\n"},
        {"005_hidden.csv", "x,y\n"}},
       "",
       {"gb/005_hidden.csv", "gb/005_lookup.csv", "gb/005_metatiles.png"}},
      {"header only",
       {{"005_strip.csv", "set,metatile,flip\n"}},
       "005_strip.csv: needs set,metatile,flip rows",
       {}},
      {"another header",
       {{"005_strip.csv", "set,tile,flip\n3,0,0\n"}},
       "005_strip.csv: needs set,metatile,flip rows",
       {}},
      {"set 16", {{"005_strip.csv", kStrip + "16,0,0\n"}}, "005_strip.csv: invalid row 2", {}},
      {"metatile 32", {{"005_strip.csv", kStrip + "3,32,0\n"}}, "005_strip.csv: invalid row 2", {}},
      {"flip 4", {{"005_strip.csv", kStrip + "3,0,4\n"}}, "005_strip.csv: invalid row 2", {}},
      {"negative set",
       {{"005_strip.csv", kStrip + "-1,0,0\n"}},
       "005_strip.csv: invalid row 2",
       {}},
      {"two fields", {{"005_strip.csv", kStrip + "3,0\n"}}, "005_strip.csv: invalid row 2", {}},
      {"four fields", {{"005_strip.csv", kStrip + "3,0,0,\n"}}, "005_strip.csv: invalid row 2", {}},
      {"not a number",
       {{"005_strip.csv", kStrip + "3,0x1,0\n"}},
       "005_strip.csv: invalid row 2",
       {}},
      {"79 rows",
       {{"005_strip.csv", kStrip}, {"005_cells.csv", grid(79, kMinusOne)}},
       "005_cells.csv: needs 80 rows",
       {}},
      {"81 rows",
       {{"005_strip.csv", kStrip}, {"005_cells.csv", grid(81, kMinusOne)}},
       "005_cells.csv: needs 80 rows",
       {}},
      {"81 values",
       {{"005_strip.csv", kStrip},
        {"005_cells.csv",
         grid(80, [](int r, int) { return std::string(r == 3 ? "-1,-1" : "-1"); })}},
       "005_cells.csv: row 3 needs 80 values",
       {}},
      {"empty field",
       {{"005_strip.csv", kStrip},
        {"005_cells.csv",
         grid(80, [](int r, int c) { return std::string(r == 9 && c == 9 ? "" : "0"); })}},
       "005_cells.csv: invalid value",
       {}},
      {"a later map fails, the earlier stays",
       {{"004_strip.csv", kStrip}, {"005_strip.csv", "set,metatile,flip\n"}},
       "005_strip.csv: needs set,metatile,flip rows",
       {"gb/004_metatiles.png"}},
  };
  const std::vector<std::uint8_t> rom = tileset_cartridge();
  for (const Case& c : cases) {
    // Fresh outputs and a fresh error for each case, so nothing left by the one before can satisfy
    // a check.
    GbFiles out;
    std::string error;
    EXPECT_EQ(build_gb_field_maps(rom, c.sources, out, &error), c.error.empty()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    std::vector<std::string> names;
    for (const auto& entry : out) names.push_back(entry.first);
    if (c.error.empty()) EXPECT_EQ(names, c.outputs) << c.what;
    // A failing case compares names only if it lists some; an empty list there does not claim that
    // nothing was added.
    if (!c.error.empty() && !c.outputs.empty()) EXPECT_EQ(names, c.outputs) << c.what;
  }
}

TEST(GbFieldMaps, StripEntriesAreFlippedMetatilesAndCellsASparseList) {
  const std::vector<std::uint8_t> rom = tileset_cartridge();
  // CR LF line ends and blank lines; cells: 0 at grid (0, 0), 7 at (79, 79), 2147483647 at
  // (10, 8), -5 at (1, 1), everything else -1.
  const std::string strip = "set,metatile,flip\r\n\r\n3,0,0\r\n3,31,3\n\n3,5,1\n3,6,2\n";
  const std::string cells = grid(80, [](int r, int c) {
    if (r == 0 && c == 0) return std::string("0");
    if (r == 79 && c == 79) return std::string("7");
    if (r == 8 && c == 10) return std::string("2147483647");
    if (r == 1 && c == 1) return std::string("-5");
    return std::string("-1");
  });
  std::string crlf_cells;
  // Each line feed becomes CR LF and a blank line. If blank lines counted, the grid would have 160
  // rows and be refused.
  for (const char ch : cells) crlf_cells += ch == '\n' ? std::string("\r\n\n") : std::string(1, ch);
  GbFiles out;
  std::string error;
  ASSERT_TRUE(build_gb_field_maps(rom, {{"012_strip.csv", strip}, {"012_cells.csv", crlf_cells}},
                                  out, &error))
      << error;
  // Both coordinates are the grid index less 8, so column 10 of row 8 becomes (2, 0). The list
  // goes row by row, and -5 is left out just as -1 is.
  EXPECT_EQ(test::text_of(out["gb/012_cells.csv"]), "x,y,gb\n-8,-8,0\n2,0,2147483647\n71,71,7\n");
  EXPECT_EQ(test::png_palette(out["gb/012_metatiles.png"]),
            (std::vector<std::uint32_t>{0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000}));
  // Four strip entries of 16 × 16 pixels stand in one row, in strip order, hence 64 × 16.
  const IndexedImage image = test::decode_sheet(out["gb/012_metatiles.png"]);
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 16);
  struct Entry {
    int metatile;
    bool mirror;
    bool flip;
  };
  const Entry entries[] = {{0, false, false}, {31, true, true}, {5, true, false}, {6, false, true}};
  for (int e = 0; e < 4; ++e) {
    const Entry& entry = entries[e];
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // A flip is checked by reading the metatile from the far side: the first pixel of entry 1
        // is pixel (15, 15) of metatile 31.
        ASSERT_EQ(
            image.pixels[static_cast<std::size_t>(y * 64 + 16 * e + x)],
            metatile_pixel(entry.metatile, entry.mirror ? 15 - x : x, entry.flip ? 15 - y : y))
            << "entry " << e << " pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(GbFieldMaps, CsvRowsSplitLinesAndFieldsOnly) {
  using Rows = std::vector<std::vector<std::string>>;
  // Blank lines vanish, but empty fields at either end of a row stay. Quotes have no meaning, so
  // the comma between them still splits, and a last CR without LF is dropped.
  EXPECT_EQ(gb::csv_rows("a,b\r\n\r\n,c,\n\"q,r\"\r"),
            (Rows{{"a", "b"}, {"", "c", ""}, {"\"q", "r\""}}));
  EXPECT_EQ(gb::csv_rows("\n\r\n"), Rows{});
}

}  // namespace
}  // namespace tamrok::game
