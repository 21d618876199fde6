// The archive builders: the step tables, the extraction machine, the authored Game Boy maps and
// the Game Boy input identity.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/resources/resource_build.h"
#include "core/sha1.h"
#include "emu/wsc/wsc.h"
#include "game/data/maps/map_data.h"
#include "game/data/regions.h"
#include "game/data/table_export.h"
#include "game/data/table_fixture.h"
#include "game/data/table_layout.h"
#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "game/scene/seed_cartridge.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::bytes_of;
using test::text_of;

TEST(ResourceBuildId, IsSixtyFourLowerCaseHexDigits) {
  ASSERT_EQ(kResourceBuildId.size(), 64u);
  // Either range may match, so an upper-case A to F fails. The text matters as well as the length,
  // because gb_resource_id hashes this id in front of the authored files.
  for (const char c : kResourceBuildId) {
    EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << "digit '" << c << "'";
  }
}

// Steps run in table order on one machine over the cartridge; a later step's entry replaces an
// earlier one of the same name.
TEST(BuildWscResources, RunsTheStepsInOrderOnTheCartridge) {
  const WscStep steps[] = {
      {"first",
       [](emu::Wsc& wsc, TmzContent& out) {
         // The first step assigns and the second appends to the same entry, so "first+" shows both
         // the order and the shared content map. Run the other way round, the append would start
         // from an empty entry and this assignment would then overwrite it, leaving "first".
         out["order"] = bytes_of("first");
         out["rom"] = wsc.rom;
       }},
      {"second",
       [](emu::Wsc& wsc, TmzContent& out) {
         out["order"].push_back('+');
         out["sram"] = bytes_of(std::to_string(wsc.sram.size()));
       }},
  };
  test::CartridgeImage image(0x10000);
  image.put(0x1234, {1, 2, 3});
  struct Case {
    std::uint8_t save_type;
    const char* sram;
  };
  // The footer's save type sizes the battery RAM; codes past 5 mean none.
  for (const Case c : {Case{0, "0"}, Case{1, "8192"}, Case{5, "524288"}, Case{6, "0"}}) {
    // The footer is rewritten in the same image each round, so the ROM comparison below includes
    // the current save type. Code 1 gives 8 KiB (8192), code 5 gives 512 KiB (524288), and code 6
    // is the first one past the range.
    image.footer(0x4000, 0, c.save_type);
    const TmzContent content = build_wsc_resources(image.bytes(), steps);
    EXPECT_EQ(text_of(content.at("order")), "first+");
    EXPECT_EQ(content.at("rom"), image.bytes());
    EXPECT_EQ(text_of(content.at("sram")), c.sram) << "save type " << int(c.save_type);
  }
  // 0x18000 is 98304 bytes, which is not a power of two. Either step would have left entries
  // behind, so an empty result shows that neither ran.
  EXPECT_TRUE(build_wsc_resources(Bytes(0x18000, 0), steps).empty())
      << "an image that is no cartridge size still reached the exporters";
}

class AuthoredMaps : public ::testing::Test {
 protected:
  // The name is relative to the fixture's folder. Parent folders are made first, so that a nested
  // name such as sub/c.csv can be written.
  void put(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    test::write_bytes(dir_ / name, text);
  }
  std::string dir() const { return dir_.str(); }
  // Works out the expected identity apart from gb_resource_id: the build id, then for each file a
  // line break, its name, a colon and the SHA-1 of its content, all hashed once more. The order of
  // the list changes the digest, so callers must give the files in name order.
  static std::string id_of(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string text(kResourceBuildId);
    for (const auto& [name, content] : files) text += "\n" + name + ":" + to_hex(sha1(content));
    return to_hex(sha1(text));
  }

  test::TempDir dir_;
};

TEST_F(AuthoredMaps, OnlyTopLevelCsvFilesCountInNameOrder) {
  put("b.csv", "bee");
  put("a.csv", "ay");
  put("MAP.CSV", "capitals");
  put("notes.txt", "text");
  put("sub/c.csv", "nested");
  fs::create_directory(dir_ / "folder.csv");
  // A link to a file counts under its own name with its target's content, hence link.csv with
  // "bee". The folder made above is passed over although its name ends in .csv.
  fs::create_symlink(dir_ / "b.csv", dir_ / "link.csv");
  const std::map<std::string, std::string> want = {
      {"a.csv", "ay"}, {"b.csv", "bee"}, {"link.csv", "bee"}};
  EXPECT_EQ(read_authored_maps(dir()), want);
  // A std::map sorts its keys whatever order the files were read in, so it is this digest that
  // shows the names are taken in order.
  EXPECT_EQ(gb_resource_id(dir()), id_of({{"a.csv", "ay"}, {"b.csv", "bee"}, {"link.csv", "bee"}}));
}

TEST_F(AuthoredMaps, TheIdentityFollowsNamesAndContentOnly) {
  put("a.csv", "ay");
  put("b.csv", "bee");
  const std::string first = gb_resource_id(dir());
  EXPECT_EQ(first, id_of({{"a.csv", "ay"}, {"b.csv", "bee"}}));

  test::TempDir copy;  // another folder, other times, same files
  test::write_bytes(copy / "b.csv", "bee");
  // Written after b.csv, the reverse of the first folder, so the order of creation must not count
  // either.
  test::write_bytes(copy / "a.csv", "ay");
  EXPECT_EQ(gb_resource_id(copy.str()), first);

  fs::rename(dir_ / "a.csv", dir_ / "c.csv");
  EXPECT_NE(gb_resource_id(dir()), first) << "renaming a file kept the identity";
  // The old name comes back before the edit, so that the next check differs from the first
  // identity by content alone. "aY" has the same length as "ay", so comparing sizes would not
  // notice it.
  fs::rename(dir_ / "c.csv", dir_ / "a.csv");
  put("a.csv", "aY");
  EXPECT_NE(gb_resource_id(dir()), first) << "editing a file kept the identity";

  // With no authored files the hashed text is the build id alone. An empty path, a missing folder
  // and a path that names a file all count as having none.
  const std::string none = to_hex(sha1(kResourceBuildId));
  EXPECT_EQ(gb_resource_id(""), none);
  EXPECT_EQ(gb_resource_id((dir_ / "missing").string()), none);
  EXPECT_EQ(gb_resource_id((dir_ / "a.csv").string()), none);
}

// The Game Boy steps see the cartridge, the authored maps and the progress; a failing step fails
// the whole build even after others produced entries.
TEST_F(AuthoredMaps, GameBoyStepsShareTheInputAndFailTogether) {
  put("m.csv", "1,2");
  const GbStep produce = {"shared", [](const GbInput& in, TmzContent& out, std::string*) {
                            // The callback may be empty, as in the later calls that pass {}, and
                            // calling an empty std::function throws.
                            if (in.progress) in.progress(0.5f);
                            out["gb/rom_size"] = bytes_of(std::to_string(in.rom.size()));
                            for (const auto& [name, text] : in.authored) {
                              out["gb/" + name] = bytes_of(text);
                            }
                            return true;
                          }};
  const GbStep refuse = {"field maps", [](const GbInput&, TmzContent&, std::string* error) {
                           *error = "m.csv: row 1 needs 3 cells";
                           return false;
                         }};
  const Bytes rom(0x10000, 0xFF);
  std::vector<float> seen;
  std::string error;
  const GbStep good[] = {produce};
  const std::optional<TmzContent> built = build_gb_resources(
      rom, dir(), [&](float p) { seen.push_back(p); }, &error, good);
  ASSERT_TRUE(built) << error;
  // The whole map is compared, so an entry beyond the two that the step made would fail too. 65536
  // is the ROM's 0x10000 bytes.
  EXPECT_EQ(*built,
            (TmzContent{{"gb/m.csv", bytes_of("1,2")}, {"gb/rom_size", bytes_of("65536")}}));
  EXPECT_EQ(seen, std::vector<float>{0.5f});

  // The producing step comes first, so its entries already exist when the second refuses. The
  // result is still nullopt, not a partial map, and the step's message arrives unchanged, without
  // its "field maps" label.
  const GbStep bad[] = {produce, refuse};
  EXPECT_EQ(build_gb_resources(rom, dir(), {}, &error, bad), std::nullopt);
  EXPECT_EQ(error, "m.csv: row 1 needs 3 cells");
  EXPECT_EQ(build_gb_resources(rom, dir(), {}, nullptr, bad), std::nullopt);
}

TEST(WscResources, HoldEveryDataTableAsItsCsvExport) {
  const test::CartridgeImage image = game::testing::table_image();
  const TmzContent content = build_wsc_resources(image.bytes());
  // The expected exports come from a separate machine over the same image, not from the one the
  // build's steps ran on.
  const emu::Wsc wsc(image.bytes(), 0);
  for (const std::string& name : game::table_names()) {
    const auto entry = content.find("tables/" + name + ".csv");
    // ASSERT rather than EXPECT, because the next line dereferences the iterator and a missing
    // entry would leave it at end().
    ASSERT_NE(entry, content.end()) << "no tables/" << name << ".csv in the archive";
    EXPECT_EQ(text_of(entry->second), game::export_csv(name, wsc)) << name;
  }
}

// The region files and the four files of every map that has data, as their exporters make them.
TEST(WscResources, HoldEveryRegionAndTheFilesOfEveryMapWithData) {
  test::CartridgeImage image = game::testing::table_image();
  // 18 * 3 + 1 is 55, the second byte of record 18 when records are three bytes long. It is
  // changed before the build, so the build and the comparing machine below read the same table.
  image.put(game::table_layout(game::Table::maps).rom_address + 18 * 3 + 1, {0});  // no data
  const TmzContent content = build_wsc_resources(image.bytes());
  const emu::Wsc wsc(image.bytes(), 0);
  for (const game::ResourceRegion& region : game::resource_regions()) {
    const auto entry = content.find(region.path);
    ASSERT_NE(entry, content.end()) << "no " << region.path << " in the archive";
    EXPECT_EQ(entry->second, game::extract_region(region, wsc)) << region.path;
  }
  const game::MapData map = game::extract_map(2, wsc);
  // The texts are paired by index with map_file_names(2), so their order here must match the order
  // of those names.
  const std::array<std::string, 4> texts = {game::map_cells_csv(map), game::map_attributes_csv(map),
                                            game::map_metatiles_csv(map), game::map_types_csv(map)};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto entry = content.find(game::map_file_names(2)[i]);
    ASSERT_NE(entry, content.end()) << "no " << game::map_file_names(2)[i] << " in the archive";
    EXPECT_EQ(text_of(entry->second), texts[i]);
  }
  EXPECT_EQ(content.count("maps/003.csv"), 0u) << "a map without data was exported";
  EXPECT_EQ(content.count("maps/000.csv"), 0u);
}

// The materials steps: a tag file for every seeded tileset and the landmark file, each of which
// its reader takes back.
TEST(BuildWscResources, MaterialsHoldEveryTagFileAndTheLandmarks) {
  std::vector<WscStep> steps;
  for (const WscStep& step : wsc_steps()) {
    const std::string what = step.what;
    if (what == "light tags" || what == "landmarks") steps.push_back(step);
  }
  // The steps are picked by their labels, so a renamed label would drop its step without a word.
  // This stops the test there.
  ASSERT_EQ(steps.size(), 2u);
  const TmzContent content = build_wsc_resources(game::test::seed_cartridge(), steps);
  // 64 tag files, one for each tileset from 0 to 63, and the landmark file.
  EXPECT_EQ(content.size(), 65u);
  for (int t = 0; t < 64; ++t) {
    // A new object each round, so nothing loaded for one tileset can help the next one pass.
    game::LightTags tags;
    const auto entry = content.find(tags.file(t));
    ASSERT_NE(entry, content.end()) << tags.file(t);
    std::string error;
    EXPECT_TRUE(tags.load(t, text_of(entry->second), &error)) << tags.file(t) << ": " << error;
  }
  const auto landmarks = content.find("materials/landmarks.csv");
  ASSERT_NE(landmarks, content.end());
  game::LandmarkTags table;
  std::string error;
  EXPECT_TRUE(table.load(text_of(landmarks->second), &error)) << error;
}

}  // namespace
}  // namespace tamrok::app
