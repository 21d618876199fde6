// The graphics swap's field maps: strips, lookups with and without attribute types, cells and
// hidden cells, every failure's message, and the derived-data cache with its hits, misses and
// damaged payloads.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/derived_cache.h"
#include "core/resource_build_id.h"
#include "core/sha1.h"
#include "game/gb/gfx_swap.h"
#include "gfx_swap_test_support.h"
#include "support/temp_home.h"

namespace tamrok::game {
namespace {

using test::bytes_of;
using test::indexed_png;
using Files = GfxSwap::Files;

// Metatile k's pixel (x, y): never all white, values up to 7 from an eight-entry palette.
int strip_value(int x, int y) {
  // The remainder binds tighter than the OR, so bit 0 is set on the finished value. At each
  // metatile's top-left pixel, x = 16k and y = 0, the formula alone gives 80k % 8 = 0, and the OR
  // turns that into 1.
  return (x * 5 + y * 3 + x * y) % 8 | (x % 16 == 0 && y == 0 ? 1 : 0);
}

// `value` sees x across the whole strip, so metatile k begins at x = 16k. The eight-entry palette
// lets values 4 to 7 in, which the loader has to reduce to two bits.
std::vector<std::uint8_t> strip(int metatiles,
                                const std::function<int(int, int)>& value = strip_value) {
  return indexed_png(16 * metatiles, 16, value, 8);
}

// Map m's files: a strip of `metatiles`, the lookup, and the optional cells and hidden cells.
void add_files(Files& files, int m, int metatiles, const std::string& lookup,
               const std::string& cells = "", const std::string& hidden = "") {
  // The names come in a fixed order that the tests index by number: 0 metatiles, 1 lookup, 2
  // cells, 3 hidden cells.
  const auto names = GfxSwap::field_map_files(m);
  files[names[0]] = strip(metatiles);
  files[names[1]] = bytes_of(lookup);
  // An empty string leaves the name out of the map instead of storing an empty file, so the reader
  // and the cache key both see that file as missing.
  if (!cells.empty()) files[names[2]] = bytes_of(cells);
  if (!hidden.empty()) files[names[3]] = bytes_of(hidden);
}

// The reader keeps a reference, not a copy, so `files` must outlive it. A temporary works only
// while the reader is used within the same full expression.
GfxSwap::Reader reader_of(const Files& files) {
  return [&files](const std::string& name) {
    const auto found = files.find(name);
    return found == files.end() ? GfxSwap::Bytes() : found->second;
  };
}

// Masking comes first because a negative coordinate would otherwise spread its sign bits over the
// whole key. −8 becomes 0xF8, so (0, −8) gives 0xF800 and (−8, −8) gives 0xF8F8, both above (71,
// 71) at 0x4747.
int key(int x, int y) {
  return (y & 0xFF) << 8 | (x & 0xFF);
}

TEST(GfxSwapMaps, StripAndLookupFillTheMap) {
  GfxSwap swap;
  std::string error;
  // The rows mix every accepted form. An empty type cell makes a plain entry, " 9x" is read as 9,
  // and the lone "8" is skipped. Tile 7 has one plain row and two typed ones, and the typed rows
  // must not disturb its plain entry.
  ASSERT_TRUE(
      swap.add_map(4, strip(3), "wsc,gb,type\n5,1,\n7,0,3\n7,1\n 9x,2\n8\n7,2,31\n", &error))
      << error;
  const GfxSwap::Map& map = swap.field_maps.at(4);
  ASSERT_EQ(map.metatiles.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 256; ++i) {
      // Pixels are stored row by row, i = 16 * y + x, and keep their low two bits: the strip's
      // value 5 at (1, 0) is stored as 1.
      ASSERT_EQ(map.metatiles[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                strip_value(16 * k + i % 16, i / 16) & 3)
          << "metatile " << k << " pixel " << i;
    }
  }
  EXPECT_EQ(map.tile_lookup[5], 1);
  EXPECT_EQ(map.tile_lookup[7], 1);
  EXPECT_EQ(map.tile_lookup[9], 2);
  EXPECT_EQ(map.tile_lookup[8], -1);
  // Typed rows are keyed by wsc * 32 + type, which leaves room for types 0 to 31. Here "7,0,3"
  // gives key 227 and "7,2,31" gives key 255, the last one that still belongs to tile 7.
  EXPECT_EQ(map.variants.entries, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                      {7 * 32 + 3, 0}, {7 * 32 + 31, 2}}));
  EXPECT_EQ(GfxSwap::active(), &swap);

  // Without the type column a third cell means nothing.
  ASSERT_TRUE(swap.add_map(4, strip(1), "wsc,gb\n7,0,3\n", &error)) << error;
  // The row that was a typed variant above is now a plain one, so tile 7 maps to 0. The second
  // add_map replaces map 4 as a whole, and the earlier variants go with it.
  EXPECT_EQ(swap.field_maps.at(4).tile_lookup[7], 0);
  EXPECT_TRUE(swap.field_maps.at(4).variants.entries.empty());
  // 128 metatiles are the most a strip holds.
  EXPECT_TRUE(swap.add_map(4, strip(128), "wsc,gb\n", &error)) << error;
}

TEST(GfxSwapMaps, CellsReachTheMapEdgesAndHiddenCellsShowWhite) {
  GfxSwap swap;
  std::string error;
  // The map has to be there before add_cells, which checks each cell's metatile against the
  // strip's count. With two metatiles, 0 and 1 are valid.
  ASSERT_TRUE(swap.add_map(1, strip(2), "wsc,gb\n", &error));
  // −8 and 71 are the lowest and highest coordinates accepted on either axis. The rows are out of
  // key order on purpose, since the loader has to sort them.
  ASSERT_TRUE(swap.add_cells(1, "x,y,gb\n71,71,1\n-8,-8,0\n0,-8,1\n", &error)) << error;
  // Keys are the coordinates' low bytes, y above x: (0, −8) sorts before (−8, −8).
  EXPECT_EQ(swap.field_maps.at(1).cell_list.entries,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{
                {key(71, 71), 1}, {key(0, -8), 1}, {key(-8, -8), 0}}));

  struct Case {
    const char* what;
    std::function<int(int, int)> value;
    int metatiles;
    int white;  // the white metatile's index
  };
  // In the first case metatiles 1 and 2 are both white, and the lower index is taken without
  // growing the map. strip_value never yields a white metatile, so the other two cases must append
  // one. With 127 metatiles the new one gets index 127, the last that fits.
  const Case cases[] = {
      {"reuses the first all-white metatile", [](int x, int) { return x >= 16 ? 0 : 2; }, 3, 1},
      {"appends one", strip_value, 2, 2},
      {"appends the 128th", strip_value, 127, 127},
  };
  // One swap serves all cases, so each load of map 3 must fully replace the metatiles and cells of
  // the case before.
  for (const Case& c : cases) {
    Files files;
    const auto names = GfxSwap::field_map_files(3);
    files[names[0]] = strip(c.metatiles, c.value);
    files[names[1]] = bytes_of("wsc,gb\n");
    files[names[2]] = bytes_of("x,y,gb\n2,3,0\n5,5,0\n");
    // (5, 5) is also a visible cell, so hiding it must overwrite its metatile and not add a second
    // entry. (−8, 71) has no cell yet and has to be inserted.
    files[names[3]] = bytes_of("x,y\n5,5\n-8,71\n");
    ASSERT_TRUE(swap.load_field_map(3, reader_of(files), &error)) << c.what << ": " << error;
    const GfxSwap::Map& map = swap.field_maps.at(3);
    // The count grows only when white was appended: max(3, 2) stays 3 for the reused one, while
    // max(2, 3) and max(127, 128) add one.
    EXPECT_EQ(map.metatiles.size(), static_cast<std::size_t>(std::max(c.metatiles, c.white + 1)))
        << c.what;
    // White is value 0, so a white metatile equals a zero-filled array of 256 pixels.
    EXPECT_EQ(map.metatiles[static_cast<std::size_t>(c.white)], (std::array<std::uint8_t, 256>{}))
        << c.what;
    // (5, 5) is redirected, (−8, 71) added in key order, (2, 3) kept.
    EXPECT_EQ(map.cell_list.entries,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{
                  {key(2, 3), 0}, {key(5, 5), c.white}, {key(-8, 71), c.white}}))
        << c.what;
  }
}

TEST(GfxSwapMaps, LookupOperationsKeepKeysSorted) {
  GfxSwap::Lookup lookup;
  // std::map iterates in key order, so the entries start out sorted although 9 is written first.
  lookup = std::map<int, int>{{9, 1}, {3, 2}};
  // append_sorted takes only a key above the last one. The repeated 10 and the smaller 4 are
  // refused, and the refused 10 must not change the value 4 already stored there.
  EXPECT_TRUE(lookup.append_sorted(10, 4));
  EXPECT_FALSE(lookup.append_sorted(10, 5));
  EXPECT_FALSE(lookup.append_sorted(4, 5));
  // Unlike append_sorted, set works at any position: 5 is inserted between 3 and 9, and the
  // existing 9 gets a new value.
  lookup.set(5, 6);
  lookup.set(9, 7);
  EXPECT_EQ(lookup.entries,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 2}, {5, 6}, {9, 7}, {10, 4}}));
  EXPECT_EQ(lookup.find(9), 7);
  // A miss is −1 both for a key between two entries (4) and for one past the end (11).
  EXPECT_EQ(lookup.find(4), -1);
  EXPECT_EQ(lookup.find(11), -1);
}

TEST(GfxSwapMaps, EveryFailureSaysWhy) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> png;
    // An empty string or picture here means the file is not supplied at all.
    std::string lookup, cells, hidden;
    std::string message;
  };
  const std::string strip_size = "metatiles: 16 px tall, 16 px per metatile (at most 128)";
  const std::string lookup_header = "lookup: needs wsc,gb columns";
  const std::string attribute = "lookup: attribute type out of range";
  const std::string range = "cells: coordinate or metatile out of range";
  const std::string coordinate = "hidden cells: invalid coordinate";
  const std::string ok = "wsc,gb\n";
  const std::vector<std::uint8_t> two = strip(2);
  // Row numbers in the messages count the header as row 1, so the second data row is row 3. `two`
  // has metatiles 0 and 1, which makes index 2 the first invalid one. The last case fails because
  // all 128 places are taken and none of them is white.
  const Case cases[] = {
      {"only a lookup", {}, ok, "", "", "gb/005: incomplete map resources"},
      {"only a strip", two, "", "", "", "gb/005: incomplete map resources"},
      {"not a PNG", bytes_of("nope"), ok, "", "", "not a PNG"},
      {"8 px tall", indexed_png(16, 8, strip_value), ok, "", "", strip_size},
      {"24 px wide", indexed_png(24, 16, strip_value), ok, "", "", strip_size},
      {"129 metatiles", strip(129), ok, "", "", strip_size},
      {"lookup header", two, "gb,wsc\n", "", "", lookup_header},
      {"lookup one column", two, "wsc\n1\n", "", "", lookup_header},
      {"gb equal to n", two, "wsc,gb\n1,1\n2,2\n", "", "", "lookup: row 3 out of range"},
      {"wsc 256", two, "wsc,gb\n256,0\n", "", "", "lookup: row 2 out of range"},
      {"wsc -1", two, "wsc,gb\n-1,0\n", "", "", "lookup: row 2 out of range"},
      {"gb -1", two, "wsc,gb\n1,-1\n", "", "", "lookup: row 2 out of range"},
      {"type 32", two, "wsc,gb,type\n1,0,32\n", "", "", attribute},
      {"type -1", two, "wsc,gb,type\n1,0,-1\n", "", "", attribute},
      {"type 3x", two, "wsc,gb,type\n1,0,3x\n", "", "", attribute},
      {"cells header", two, ok, "x,y\n", "", "cells: needs x,y,gb columns"},
      {"cells two", two, ok, "x,y,gb\n1,2\n", "", "cells: row needs three integers"},
      {"cells word", two, ok, "x,y,gb\na,1,0\n", "", "cells: invalid integer"},
      {"cells x -9", two, ok, "x,y,gb\n-9,0,0\n", "", range},
      {"cells y 72", two, ok, "x,y,gb\n0,72,0\n", "", range},
      {"cells gb n", two, ok, "x,y,gb\n0,0,2\n", "", range},
      {"cells twice", two, ok, "x,y,gb\n3,4,0\n3,4,1\n", "", "cells: duplicate coordinate"},
      {"hidden header", two, ok, "", "y,x\n", "hidden cells: needs x,y columns"},
      {"hidden one cell", two, ok, "", "x,y\n4\n", "hidden cells: needs two integers"},
      {"hidden 72", two, ok, "", "x,y\n72,0\n", coordinate},
      {"hidden -9", two, ok, "", "x,y\n0,-9\n", coordinate},
      {"hidden word", two, ok, "", "x,y\n0,y\n", coordinate},
      {"no room for white", strip(128), ok, "", "x,y\n0,0\n",
       "hidden cells: no room for white art"},
  };
  for (const Case& c : cases) {
    Files files;
    const auto names = GfxSwap::field_map_files(5);
    if (!c.png.empty()) files[names[0]] = c.png;
    if (!c.lookup.empty()) files[names[1]] = bytes_of(c.lookup);
    if (!c.cells.empty()) files[names[2]] = bytes_of(c.cells);
    if (!c.hidden.empty()) files[names[3]] = bytes_of(c.hidden);
    GfxSwap swap;
    // The preset text would show up in the comparison below if a failing load returned without
    // writing its message.
    std::string error = "stale";
    EXPECT_FALSE(swap.load_field_map(5, reader_of(files), &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }

  GfxSwap swap;
  std::string error = "stale";
  // A map with no files also returns false, but clears the message. Callers therefore tell an
  // absent map from a broken one by the empty error.
  EXPECT_FALSE(swap.load_field_map(5, reader_of(Files{}), &error));
  EXPECT_EQ(error, "");  // no Game Boy version, nothing to say
  EXPECT_FALSE(swap.add_cells(5, "x,y,gb\n", &error));
  EXPECT_EQ(error, "cells: load the map's metatiles first");
  // This swap never received a map, and the loop's swaps have already been destroyed.
  EXPECT_EQ(GfxSwap::active(), nullptr);
}

TEST(GfxSwapMaps, AFailedStripKeepsTheMapLoadedBefore) {
  GfxSwap swap;
  std::string error;
  ASSERT_TRUE(swap.add_map(2, strip(2), "wsc,gb\n3,1\n", &error));
  const std::string before = test::fingerprint(swap);
  // The two failures come from different inputs: here the strip is good and lookup index 2 is out
  // of range, below the strip itself is too wide. Neither may leave a half-replaced map.
  EXPECT_FALSE(swap.add_map(2, strip(2), "wsc,gb\n3,2\n", &error));
  EXPECT_FALSE(swap.add_map(2, strip(129), "wsc,gb\n", &error));
  EXPECT_EQ(test::fingerprint(swap), before);
}

// The cache key as the loader documents it: the resource-build identity, the format, and for
// every map's four names the name's length, the name and its file's digest or "missing;".
std::string cache_key(const Files& files) {
  // This has to match the loader's own key byte for byte, because the tests use it to read and
  // write the cache directly. A change of format or order must be made in both places.
  std::string key = std::string(kResourceBuildId) + ":gb-field-maps-v1:";
  for (int m = 0; m < GfxSwap::kFieldMaps; ++m) {
    for (const std::string& name : GfxSwap::field_map_files(m)) {
      const auto found = files.find(name);
      // The length in front keeps neighbouring names and digests from running together, as in
      // "20:gb/005_metatiles.png" followed by the digest. Absent files are written too, so adding
      // an optional file also changes the key. The parentheses are needed because + binds tighter
      // than ?:.
      key += std::to_string(name.size()) + ":" + name +
             (found == files.end() ? "missing;" : to_hex(sha1(found->second)));
    }
  }
  return key;
}

class GfxSwapMapCache : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so every test starts with an empty folder and
  // these three maps. Together they cover typed lookups, cells and hidden cells.
  void SetUp() override {
    add_files(files_, 0, 2, "wsc,gb,type\n1,1,\n2,0,4\n", "x,y,gb\n-8,3,1\n");
    add_files(files_, 5, 3, "wsc,gb\n9,2\n", "", "x,y\n0,0\n");
    add_files(files_, 210, 1, "wsc,gb\n255,0\n");
  }

  std::string path() const { return (dir_ / "gb-field-maps.cache").string(); }

  test::TempDir dir_;
  Files files_;
};

TEST_F(GfxSwapMapCache, AMissBuildsAndWritesAHitReadsBack) {
  GfxSwap built;
  std::vector<std::string> errors;
  // The return value tells whether the cache was used, not whether loading worked: false with no
  // errors means the maps were built from the files.
  EXPECT_FALSE(built.load_field_maps_cached(files_, path(), &errors));
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(built.field_maps.size(), 3u);
  const auto payload = read_derived_cache(path(), cache_key(files_));
  ASSERT_TRUE(payload.has_value()) << "no cache under the documented key";

  GfxSwap cached;
  EXPECT_TRUE(cached.load_field_maps_cached(files_, path(), &errors));
  EXPECT_EQ(test::fingerprint(cached), test::fingerprint(built));
  EXPECT_EQ(GfxSwap::active(), &cached);

  // Any changed input makes the cache stale.
  files_["gb/210_lookup.csv"] = bytes_of("wsc,gb\n254,0\n");
  GfxSwap stale;
  // The new lookup has another digest, so the key no longer matches the stored one. The rebuild
  // then overwrites the cache, which is why the load after it hits.
  EXPECT_FALSE(stale.load_field_maps_cached(files_, path(), &errors));
  EXPECT_EQ(stale.field_maps.at(210).tile_lookup[254], 0);
  EXPECT_TRUE(GfxSwap().load_field_maps_cached(files_, path(), &errors));
}

TEST_F(GfxSwapMapCache, DamagedPayloadsAreRebuilt) {
  GfxSwap built;
  ASSERT_FALSE(built.load_field_maps_cached(files_, path(), nullptr));
  const std::string key = cache_key(files_);
  // The optional is dereferenced unchecked, so it relies on the load above having written the
  // cache under this key.
  const std::vector<std::uint8_t> good = *read_derived_cache(path(), key);
  // Returns a copy of the good payload with one 32-bit word replaced, lowest byte first: 129 is
  // written as 129, 0, 0, 0.
  const auto with_word = [&good](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  // Map 0 comes first: count, id, n = 2 at byte 8, its metatiles, then its tile lookup.
  const std::size_t lookup = 12 + 2 * 256;
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<std::uint8_t> short_by_one = good;
  short_by_one.pop_back();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;
  };
  // The lookup's entries take four bytes each, so tile 1's entry is at 524 + 4 = 528. Its new
  // value 2 equals the metatile count and is one past the last valid index.
  const Case cases[] = {
      {"a trailing byte", trailing},
      {"one byte short", short_by_one},
      {"0 metatiles", with_word(8, 0)},
      {"129 metatiles", with_word(8, 129)},
      {"a lookup equal to n", with_word(lookup + 4 * 1, 2)},
      {"map count 212", with_word(0, 212)},
      {"map id 211", with_word(4, 211)},
  };
  for (const Case& c : cases) {
    // The damaged bytes are stored under the right key, so the key check passes and only the
    // payload's own checks can turn them down.
    write_derived_cache(path(), key, c.payload);
    GfxSwap swap;
    EXPECT_FALSE(swap.load_field_maps_cached(files_, path(), nullptr)) << c.what;
    EXPECT_EQ(test::fingerprint(swap), test::fingerprint(built)) << c.what;
  }
  // The rebuild wrote the good payload back.
  EXPECT_TRUE(GfxSwap().load_field_maps_cached(files_, path(), nullptr));
}

TEST_F(GfxSwapMapCache, FailingMapsAreReportedAndNeverCached) {
  // Map 5 keeps its lookup and hidden cells, so it counts as incomplete and not as absent.
  files_.erase("gb/005_metatiles.png");
  GfxSwap swap;
  std::vector<std::string> errors;
  // The second start would return true if the first had cached the two maps that did load.
  for (int start = 0; start < 2; ++start) {
    errors.clear();
    EXPECT_FALSE(swap.load_field_maps_cached(files_, path(), &errors));
    EXPECT_EQ(errors,
              std::vector<std::string>{"GB field map 005: gb/005: incomplete map resources"});
  }
  EXPECT_FALSE(std::filesystem::exists(path()));
  // One broken map does not stop the others: 0 and 210 are still loaded.
  EXPECT_EQ(swap.field_maps.size(), 2u);
}

TEST_F(GfxSwapMapCache, WithoutACachePathEveryStartRebuilds) {
  GfxSwap swap;
  EXPECT_FALSE(swap.load_field_maps_cached(files_, "", nullptr));
  // A second load shows that nothing was remembered from the first one.
  EXPECT_FALSE(swap.load_field_maps_cached(files_, "", nullptr));
  EXPECT_EQ(swap.field_maps.size(), 3u);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(GfxSwapMapCache, AFolderServesTheSameFiles) {
  for (const auto& [name, bytes] : files_) {
    // The names contain a folder, such as "gb/", which must exist before the file is written.
    // Creating it again for the next file does no harm.
    std::filesystem::create_directories((dir_ / name).parent_path());
    test::write_bytes(dir_ / name, test::text_of(bytes));
  }
  GfxSwap from_folder;
  GfxSwap from_files;
  std::string error;
  // One swap takes its maps from disk and the other from memory, so equal fingerprints mean both
  // overloads of load_field_map build the same data.
  for (const int m : {0, 5, 210}) {
    EXPECT_TRUE(from_folder.load_field_map(m, dir_.str(), &error)) << m << ": " << error;
    EXPECT_TRUE(from_files.load_field_map(m, reader_of(files_), &error)) << m << ": " << error;
  }
  EXPECT_EQ(test::fingerprint(from_folder), test::fingerprint(from_files));
}

}  // namespace
}  // namespace tamrok::game
