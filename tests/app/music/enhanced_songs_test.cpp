// The arranged songs by sound key, the voices' pan and where the default soundfont is found.

#include "app/music/enhanced_songs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_home.h"

namespace tamrok::app {
namespace {

TEST(EnhancedSong, KeysMapToTheirRowsOfTheArrangementTable) {
  const struct {
    int key;
    int row;  // -1: no arrangement
  } cases[] = {{134, -1}, {135, 1},  {136, 20}, {137, 21}, {138, 0},  {140, 17},
               {154, 16}, {155, -1}, {162, -1}, {163, 18}, {164, -1}, {177, -1},
               {178, 19}, {179, -1}, {0, -1},   {-5, -1}};
  for (const auto& c : cases) {
    const Song* song = enhanced_song(c.key);
    if (c.row < 0) {
      EXPECT_EQ(song, nullptr) << "key " << c.key;
    } else {
      ASSERT_NE(song, nullptr) << "key " << c.key;
      EXPECT_EQ(song - songs, c.row) << "key " << c.key;
      EXPECT_EQ(song->key, c.key);
      EXPECT_FALSE(song->off);
    }
  }
}

TEST(EnhancedPan, RoundsHalvesToEvenAndClamps) {
  EXPECT_EQ(enhanced_pan(64, 50.0), 96) << "95.5 rounds to the even 96";
  EXPECT_EQ(enhanced_pan(64, -50.0), 32) << "32.5 rounds to the even 32";
  EXPECT_EQ(enhanced_pan(0, -10.0), 0);
  EXPECT_EQ(enhanced_pan(120, 100.0), 127);
  EXPECT_EQ(enhanced_pan(64, 0.0), 64);
}

class DefaultSoundfont : public testing::Test {
 protected:
  void SetUp() override {
    base = std::filesystem::path(dir.path()) / "bin";
    data = std::filesystem::path(dir.path()) / "data";
    std::filesystem::create_directories(base / "soundfonts");
    std::filesystem::create_directories(data / "sounds" / "sf2");
  }
  static void touch(const std::filesystem::path& path) { std::ofstream(path) << "sf2"; }
  std::string base_dir() const { return base.string() + "/"; }

  test::TempDir dir;
  std::filesystem::path base;
  std::filesystem::path data;
};

TEST_F(DefaultSoundfont, PrefersTheFontBesideTheProgramThenTheSystemsGeneralMidiFont) {
  const std::string dirs = "/nonexistent:" + data.string();
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()), "") << "neither exists";
  touch(data / "sounds/sf2/default-GM.sf2");
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()),
            (data / "sounds/sf2/default-GM.sf2").string());
  EXPECT_EQ(default_soundfont("", dirs.c_str()), (data / "sounds/sf2/default-GM.sf2").string())
      << "the program's folder unknown";
  touch(base / "soundfonts/GeneralUser-GS.sf2");
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()),
            base_dir() + "soundfonts/GeneralUser-GS.sf2");
}

TEST_F(DefaultSoundfont, ADirectoryIsNoSoundfont) {
  std::filesystem::create_directories(base / "soundfonts/GeneralUser-GS.sf2");
  std::filesystem::create_directories(data / "sounds/sf2/default-GM.sf2");
  const std::string dirs = data.string();
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()), "");
}

}  // namespace
}  // namespace tamrok::app
