// The "gb" archive from the joined Game Boy steps: the art, the effects and the authored field
// maps stored in gb.tmz and read back under this extraction's stamp; an extraction error stores
// nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/resources/archive_currency.h"
#include "core/sha1.h"
#include "game/gb/gb_cartridge.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

TEST(GbArchive, TheJoinedStepsStoreTheArtEffectsAndFieldMaps) {
  std::vector<std::uint8_t> rom = test::gb_base_cartridge();
  test::set_effect(rom, 2, {});
  test::set_action(rom, 3, 0x80, 2);
  const test::TempDir data;
  const test::TempDir maps;
  test::write_bytes(maps / "001_strip.csv", "set,metatile,flip\n0,0,0\n");
  std::string row = "0";
  for (int c = 1; c < 80; ++c) row += ",-1";
  std::string grid;
  for (int r = 0; r < 80; ++r) grid += row + "\n";
  test::write_bytes(maps / "001_cells.csv", grid);
  const std::string rom_sha1 = to_hex(sha1(rom));
  std::vector<float> progress;
  std::string error;
  test::SessionLog log;
  const bool built = ensure_archives(
      data.str() + "/", rom, rom_sha1, maps.str(), [&progress](float p) { progress.push_back(p); },
      &error, ResourceSteps{{}, gb_steps()});
  EXPECT_NE(log.text().find("GB effect 02: 1 original frames\n"), std::string::npos);
  ASSERT_TRUE(built) << error;
  // The art's 0.15 reaches the caller inside the Game Boy build's share, 0.06-0.90.
  EXPECT_NE(std::find(progress.begin(), progress.end(), 0.06f + 0.84f * 0.15f), progress.end());

  const std::optional<TmzContent> archive =
      read_archive(gb_archive_path(data.str() + "/"), gb_stamp(rom_sha1, maps.str()), &error);
  ASSERT_TRUE(archive.has_value()) << error;
  for (const char* name :
       {"gb/sprites.png", "gb/sprite_types.csv", "gb/objects.png", "gb/object_sets.csv",
        "gb/hand.png", "gb/corpse.png", "gb/font.png", "gb/monsters.png", "gb/monster_pics.csv",
        "gb/monster_types.csv", "gb/title.png", "gb/effect_actions.csv", "gb/effect_2.png",
        "gb/effect_rows.csv", "gb/001_metatiles.png"}) {
    EXPECT_TRUE(archive->count(name)) << name;
  }
  std::string cells = "x,y,gb\n";
  for (int y = -8; y < 72; ++y) cells += "-8," + std::to_string(y) + ",0\n";
  EXPECT_EQ(test::text_of(archive->at("gb/001_cells.csv")), cells);
  EXPECT_EQ(test::text_of(archive->at("gb/effect_rows.csv")),
            "effect,frame,first,last,dx,dy,fill,c0,c1,c2,c3\n2,0,0,63,0,0,-1,0,1,2,3\n");
  // The stamp names this extraction: the Game Boy identity begins with kResourceBuildId.
  EXPECT_NE(test::text_of(archive->at("tmz.json")).find(gb_resource_id(maps.str())),
            std::string::npos);
}

TEST(GbArchive, AnExtractionErrorFailsTheBuildAndStoresNothing) {
  const std::vector<std::uint8_t> rom(0x200000, 0);
  std::string error;
  EXPECT_EQ(build_gb_resources(rom, "", {}, &error), std::nullopt);
  EXPECT_EQ(error, "Game Boy art: the cartridge image is too short (2097152 bytes)");
  const test::TempDir data;
  EXPECT_FALSE(ensure_archives(data.str() + "/", rom, to_hex(sha1(rom)), "", {}, &error,
                               ResourceSteps{{}, gb_steps()}));
  EXPECT_FALSE(std::filesystem::exists(gb_archive_path(data.str() + "/")));
}

}  // namespace
}  // namespace tamrok::app
