/*
 * Packs edited maps back into a synthetic 4 MiB cartridge and checks which ROM bytes change, which
 * parts get a new offset and which messages come out. The fixture's constructor lays out banks
 * 0x20 and 0x21 and keeps the matching contents in originals_; a test edits copies of those and
 * hands them to run(). run() makes a new machine from rom_ at every call, so runs within one test
 * share nothing but the cache file they are given. A moved part shows as a row in the maps table,
 * which offset() reads, while a part rewritten in place leaves no row.
 */
#include "game/data/maps/map_banks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "map_fixture.h"
#include "support/temp_home.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::put_map;
using testing::sample_map;

// Part 0 is the packed cell stream, so its length depends on the contents. The fixture needs the
// real length to place one map's data directly behind another's.
std::uint32_t packed_cells(const MapData& map) {
  return static_cast<std::uint32_t>(map_part_bytes(map, 0).size());
}

// A map whose cells pack a little longer than `map`'s: a few cells break their runs.
MapData grown(MapData map, std::uint32_t cells = 12) {
  // sample_map keeps cells below 40, so each value from 200 up is foreign to the run it lands in.
  // With the default 12 the last index is 500 + 97 * 11 = 1567; the 6400 cells leave room for a
  // count of up to 61.
  for (std::uint32_t i = 0; i < cells; ++i)
    map.cells[500 + 97 * i] = static_cast<std::uint8_t>(200 + i);
  return map;
}

// Bank 0x20 as the game's ROM lays maps out: maps 1 and 2 share one tile table; map 3's cells
// are followed at once by map 4's (map 4 is never supplied here); map 5's cells by filler.
// Bank 0x21 holds map 6 with its parts back to back and its tile table shared with map 7.
class MapBanks : public ::testing::Test {
 protected:
  MapBanks() {
    // All contents must exist before the first put_map, because later offsets are computed from
    // packed sizes and tile tables are copied between maps.
    for (std::uint32_t m = 1; m <= 7; ++m) originals_[m] = sample_map(m);
    put_map(rom_, 1, 0x20, {0x0100, 0x2000, 0x2100, 0x2200}, originals_[1]);
    // Map 2's tile table is map 1's, as the ROM shares it.
    originals_[2].tile = originals_[1].tile;
    // Both records point at 0x2000. Since the tile table was copied first, this call writes the
    // same 256 bytes there again and map 1 stays intact.
    put_map(rom_, 2, 0x20, {0x3000, 0x2000, 0x3800, 0x3900}, originals_[2]);
    // The first byte behind map 3's packed cells. Starting map 4 here leaves map 3 no slack: one
    // byte more would already overwrite map 4's stream.
    const std::uint16_t after3 = static_cast<std::uint16_t>(0x5000 + packed_cells(originals_[3]));
    put_map(rom_, 3, 0x20, {0x5000, 0x4000, 0x4100, 0x4200}, originals_[3]);
    put_map(rom_, 4, 0x20, {after3, 0x6000, 0x6100, 0x6200}, originals_[4]);
    put_map(rom_, 5, 0x20, {0x8000, 0x7000, 0x7100, 0x7200}, originals_[5]);

    const std::uint16_t c6 = 0x0010;
    const std::uint16_t a6 = static_cast<std::uint16_t>(c6 + packed_cells(originals_[6]));
    const std::uint16_t t6 =
        static_cast<std::uint16_t>(a6 + map_part_bytes(originals_[6], 3).size());
    // The parts lie in the order cells, attributes, tile table, mirror table, but PartOffsets
    // lists attributes last, hence a6 at the end. The mirror table starts 256 bytes after t6,
    // right behind the tile table.
    put_map(rom_, 6, 0x21, {c6, t6, static_cast<std::uint16_t>(t6 + 256), a6}, originals_[6]);
    originals_[7].tile = originals_[6].tile;
    put_map(rom_, 7, 0x21, {0x9000, t6, 0x9800, 0x9900}, originals_[7]);
  }

  // What is left of a run once its machine is gone. `hit` stays false for a run without the cache.
  struct Run {
    int moved = 0;
    std::vector<std::string> messages;
    Bytes rom;
    DataTables tables;
    bool hit = false;
  };

  // Packs `supplied` (map number to contents) into a machine made from the fixture's ROM.
  Run run(const std::map<std::uint32_t, MapData>& supplied, const std::string& cache = "",
          bool cached = false) {
    // Indexed by map number, so 211 entries cover maps 0 to 210; null marks a map that isn't
    // supplied. The pointers refer into `supplied`, which has to outlive the build call.
    std::vector<const MapData*> maps(211, nullptr);
    for (const auto& [m, map] : supplied) maps[m] = &map;
    emu::Wsc wsc(rom_.bytes(), 0);
    Run result;
    result.moved = cached ? build_map_banks_cached(wsc, result.tables, maps, cache,
                                                   &result.messages, &result.hit)
                          : build_map_banks(wsc, result.tables, maps, &result.messages);
    result.rom = wsc.rom;
    return result;
  }

  // Reads a part's 16-bit offset, low byte first, from the edited record: part 3 sits in bytes 8
  // and 9. The at() calls throw when the map has no row, so check edited() before calling this.
  static std::uint32_t offset(const Run& r, std::uint32_t m, std::uint32_t part) {
    const auto& row = r.tables.records[static_cast<std::size_t>(Table::maps)].at(m);
    return row.at(2 + 2 * part) | row.at(3 + 2 * part) << 8;
  }
  // The row list may end before map m, and a row inside it may be empty; both mean that the ROM's
  // own record still holds.
  static bool edited(const Run& r, std::uint32_t m) {
    const auto& rows = r.tables.records[static_cast<std::size_t>(Table::maps)];
    return m < rows.size() && !rows[m].empty();
  }
  // `address` is linear, bank << 16 plus the offset in the bank. Nothing is bounds-checked, so
  // address + n must stay inside the image.
  static Bytes at(const Bytes& rom, std::uint32_t address, std::size_t n) {
    return Bytes(rom.begin() + address, rom.begin() + address + n);
  }

  test::CartridgeImage rom_{0x400000};
  std::map<std::uint32_t, MapData> originals_;
};

TEST_F(MapBanks, UnchangedMapsLeaveTheBanksAsTheyWere) {
  // The fixture's layout holds: no part of a sample map runs into the next one.
  for (std::uint32_t m = 1; m <= 7; ++m) {
    ASSERT_LT(packed_cells(grown(originals_[m])), 0x0E00u) << "map " << m;
    ASSERT_LT(map_part_bytes(originals_[m], 3).size(), 0x0E00u) << "map " << m;
  }
  // Maps 1 and 2 are both supplied and share a tile table, while map 6 shares its table with map
  // 7, which isn't supplied. Neither kind of sharing may count as a change.
  const Run r = run({{1, originals_[1]}, {2, originals_[2]}, {6, originals_[6]}});
  EXPECT_EQ(r.moved, 0);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(r.rom == rom_.bytes()) << "an unchanged map rewrote ROM bytes";
  EXPECT_FALSE(edited(r, 1));
}

TEST_F(MapBanks, ChangedSharedTileTableMovesAndLeavesTheOtherMapsBytes) {
  MapData changed = originals_[1];
  // Only one byte changes and the table stays 256 bytes long, so size can't be what forces the
  // move; the sharing is.
  changed.tile[0] ^= 0x5A;
  // With the sharing map supplied unchanged and without it: its bytes are never overwritten.
  for (const bool with_other : {true, false}) {
    // Without map 2 in the list its entry is null, and the sharing can be seen only in the ROM's
    // records.
    std::map<std::uint32_t, MapData> supplied = {{1, changed}};
    if (with_other) supplied[2] = originals_[2];
    const Run r = run(supplied);
    ASSERT_EQ(r.moved, 1) << "with map 2 supplied: " << with_other;
    ASSERT_TRUE(edited(r, 1));
    // Bank 0x20 starts at 0x200000, so this is the old table at offset 0x2000. Map 2 still reads
    // it and must find the original bytes.
    EXPECT_EQ(at(r.rom, 0x202000, 256), map_part_bytes(originals_[1], 1));
    const std::uint32_t moved_to = offset(r, 1, 1);
    EXPECT_NE(moved_to, 0x2000u);
    EXPECT_EQ(at(r.rom, 0x200000 + moved_to, 256), map_part_bytes(changed, 1));
    // The map's other parts did not move.
    EXPECT_EQ(offset(r, 1, 0), 0x0100u);
    EXPECT_EQ(offset(r, 1, 2), 0x2100u);
    EXPECT_EQ(offset(r, 1, 3), 0x2200u);
    // Map 2's record still points at the right table, so it needs no new row.
    EXPECT_FALSE(edited(r, 2));
  }
}

TEST_F(MapBanks, ChangedCellsStayInPlaceUnlessTheyWouldCoverAnotherMap) {
  struct Case {
    const char* what;
    std::uint32_t map;
    MapData cells;
    bool moves;
  };
  MapData flat = originals_[3];
  // A single value across the grid packs into far less than the original, so the new stream fits
  // where the old one was.
  flat.cells.fill(1);
  const Case cases[] = {
      {"map 3 packs shorter", 3, flat, false},
      {"map 5 grows over filler", 5, grown(originals_[5]), false},
      {"map 3 grows over map 4's cells", 3, grown(originals_[3]), true},
  };
  for (const Case& c : cases) {
    const Bytes packed = map_part_bytes(c.cells, 0);
    const Run r = run({{c.map, c.cells}});
    EXPECT_EQ(r.moved, c.moves ? 1 : 0) << c.what;
    EXPECT_TRUE(r.messages.empty()) << c.what;
    const MapRecord rom_record = rom_map_record(c.map, emu::Wsc(rom_.bytes(), 0));
    // A stream rewritten in place leaves no row in the maps table, and offset() would throw. The
    // old place therefore comes from the ROM's record, low byte first.
    const std::uint32_t old_place = rom_record[2] | rom_record[3] << 8;
    const std::uint32_t place = c.moves ? offset(r, c.map, 0) : old_place;
    EXPECT_EQ(edited(r, c.map), c.moves) << c.what;
    EXPECT_EQ(at(r.rom, 0x200000 + place, packed.size()), packed) << c.what;
  }
  // Map 4's cells, right after map 3's, are untouched by the move.
  const Run r = run({{3, grown(originals_[3])}});
  // Offset 0x5000 of bank 0x20 plus the length of map 3's original stream, the same sum the
  // constructor used for after3.
  const std::uint32_t map4 = 0x205000 + packed_cells(originals_[3]);
  EXPECT_EQ(at(r.rom, map4, packed_cells(originals_[4])), map_part_bytes(originals_[4], 0));
}

TEST_F(MapBanks, ThreeMovedPartsOfOneMapCountOnce) {
  // Each edit forces a move for its own reason: the longer cells would run into the attributes,
  // the longer attributes into the tile table, and the tile table is shared with map 7.
  MapData changed = grown(originals_[6]);
  // Sample attributes are 0 to 3, so a 9 breaks a run and lengthens the packed stream.
  changed.attributes[100] = 9;
  changed.attributes[2000] = 9;
  changed.tile[5] ^= 1;
  const Run r = run({{6, changed}});
  // The result counts maps, not parts, so three moves in one map give 1.
  EXPECT_EQ(r.moved, 1);
  ASSERT_TRUE(edited(r, 6));
  // Part 2, the mirror table, is left out because it wasn't changed.
  for (const std::uint32_t part : {0u, 1u, 3u}) {
    const Bytes bytes = map_part_bytes(changed, part);
    EXPECT_EQ(at(r.rom, 0x210000 + offset(r, 6, part), bytes.size()), bytes) << "part " << part;
  }
}

TEST_F(MapBanks, ProblemsKeepTheROMsDataAndSaySo) {
  // Bank 0x23 without filler: a changed part that grows finds no room.
  rom_.put(0x230000, Bytes(0x10000, 0x00));
  put_map(rom_, 8, 0x23, {0x0100, 0x2000, 0x2100, 0x2200}, originals_[1]);
  put_map(rom_, 9, 0x24, {0x0100, 0x2000, 0x2100, 0x2200}, originals_[2]);
  // Only the record is written; the bank number alone must get this map refused.
  put_map(rom_, 10, 0x05, {0x0100, 0x2000, 0x2100, 0x2200}, originals_[3], 0, true);
  MapData noise = originals_[2];
  // The fixed seed gives the same noise on every run. Random bytes hold hardly any repeats, so the
  // 6400 cells barely shrink when packed.
  std::mt19937 random(9);
  for (std::uint8_t& cell : noise.cells) cell = static_cast<std::uint8_t>(random());
  const Run r = run({{8, grown(originals_[1])}, {9, noise}, {10, originals_[3]}});
  // The order is part of the check: maps 9 and 10 fail on their own data or record and are
  // reported before map 8, which fails only when a place in its bank is sought.
  EXPECT_EQ(r.messages, (std::vector<std::string>{
                            "map 9: cells pack to more than the loader reads (the ROM's data kept)",
                            "map 10: data bank outside 0x20-0x26 (the ROM's data kept)",
                            "map 8: no room in its bank (the ROM's data kept)"}));
  EXPECT_EQ(r.moved, 0);
  EXPECT_EQ(at(r.rom, 0x230100, packed_cells(originals_[1])), map_part_bytes(originals_[1], 0));
  EXPECT_EQ(at(r.rom, 0x240100, packed_cells(originals_[2])), map_part_bytes(originals_[2], 0));
}

TEST_F(MapBanks, AnImageWithoutTheMapBanksIsLeftAlone) {
  // 1 MiB ends at 0x100000, well below bank 0x20 at 0x200000. The test builds its own machine
  // because run() always uses the 4 MiB rom_.
  test::CartridgeImage small(0x100000);
  std::vector<const MapData*> maps(211, nullptr);
  maps[1] = &originals_[1];
  emu::Wsc wsc(small.bytes(), 0);
  DataTables tables;
  std::vector<std::string> messages;
  EXPECT_EQ(build_map_banks(wsc, tables, maps, &messages), 0);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(wsc.rom == small.bytes());
}

TEST_F(MapBanks, TypeTablesAreWrittenAndNeverTakenForFreeSpace) {
  // Map 11 in bank 0x26, whose only filler before 0x4F00 lies inside the type tables.
  rom_.put(0x264F00, Bytes(0xB100, 0x00));
  // Must follow the zero fill, which runs to the end of the bank (0x4F00 + 0xB100 = 0x10000).
  // These 0x1000 bytes become the only filler outside the type tables, so the moved cells have one
  // possible place.
  rom_.put(0x26C000, Bytes(0x1000, 0xFF));
  put_map(rom_, 11, 0x26, {0xA000, 0xB000, 0xB100, 0xB200}, originals_[1]);
  MapData changed = grown(originals_[1]);
  changed.word_flags[31] = 0xBEEF;
  changed.byte_flags[0] = 0x77;
  const Run r = run({{11, changed}});
  EXPECT_EQ(r.moved, 1);
  EXPECT_EQ(offset(r, 11, 0), 0xC000u) << "the cells went into the type tables' 0xFF bytes";
  // Each map has 64 bytes of word flags starting with map 1, so map 11 begins at 64 * 10, and type
  // 31 is at 2 * 31 = 62. Words are stored low byte first.
  EXPECT_EQ(at(r.rom, 0x260000 + 64 * 10 + 62, 2), (Bytes{0xEF, 0xBE}));
  // Byte flags take 32 bytes per map. For 210 maps that is 0x1A40 bytes, so the tables end at
  // 0x34C0 + 0x1A40 = 0x4F00, where the zero fill begins.
  EXPECT_EQ(r.rom[0x2634C0 + 32 * 10], 0x77);
}

TEST_F(MapBanks, CacheHitsOnTheSameInputsAndMissesAfterAnEdit) {
  test::TempDir dir;
  const std::string cache = (dir / "map-banks.cache").string();
  MapData changed = originals_[1];
  changed.tile[0] ^= 0x5A;

  // Map 1 moves its shared tile table and map 3 its grown cells, which gives two moved maps.
  const Run first = run({{1, changed}, {3, grown(originals_[3])}}, cache, true);
  ASSERT_FALSE(first.hit);
  ASSERT_EQ(first.moved, 2);
  ASSERT_TRUE(std::filesystem::exists(cache));
  const Run second = run({{1, changed}, {3, grown(originals_[3])}}, cache, true);
  EXPECT_TRUE(second.hit);
  EXPECT_EQ(second.moved, 2);
  EXPECT_TRUE(second.rom == first.rom);
  // A hit has to bring back the edited records along with the ROM bytes; otherwise the maps would
  // still point at their old places.
  EXPECT_EQ(second.tables.records[static_cast<std::size_t>(Table::maps)],
            first.tables.records[static_cast<std::size_t>(Table::maps)]);

  // One changed cell is enough to make the stored result stale.
  changed.cells[4000] ^= 1;
  const Run edited_run = run({{1, changed}, {3, grown(originals_[3])}}, cache, true);
  EXPECT_FALSE(edited_run.hit);

  // A damaged file is ignored and rebuilt.
  std::ofstream(cache, std::ios::binary | std::ios::trunc) << "tamrok-derived-v1\nnonsense";
  // This miss also writes a good file again, which the same input then hits in the next line.
  EXPECT_FALSE(run({{1, changed}}, cache, true).hit);
  EXPECT_TRUE(run({{1, changed}}, cache, true).hit);
}

TEST_F(MapBanks, ARunWithMessagesWritesNoCache) {
  test::TempDir dir;
  const std::string cache = (dir / "map-banks.cache").string();
  rom_.put(0x230000, Bytes(0x10000, 0x00));
  put_map(rom_, 8, 0x23, {0x0100, 0x2000, 0x2100, 0x2200}, originals_[1]);
  // Both rounds use the same cache path. Had the first stored its result, the second could hit and
  // the player would no longer see the message.
  for (int start = 0; start < 2; ++start) {
    const Run r = run({{8, grown(originals_[1])}}, cache, true);
    EXPECT_FALSE(r.hit);
    EXPECT_EQ(r.messages.size(), 1u) << "the message comes again at every start";
  }
  EXPECT_FALSE(std::filesystem::exists(cache));
}

}  // namespace
}  // namespace tamrok::game
