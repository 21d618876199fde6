/*
 * Checks the functions that keep the ROM copy in the data folder's "rom" folder, look for a ROM
 * beside the program, and judge a picked file. Each case lays out real files in temporary folders,
 * calls the functions and compares the returned path or RomCheck; an empty path stands for nothing
 * found or nothing stored. The images come from the test fixtures, so a case can set the supported
 * image against another cartridge under the same extension.
 */
#include "app/rom/rom_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "app/rom/rom_test_fixtures.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// A set, because directory_iterator gives the entries in no fixed order.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class RomStore : public ::testing::Test {
 protected:
  std::string data_dir() const { return home_.str() + "/"; }
  fs::path store() const { return home_.path() / "rom"; }

  test::TempHome home_;
  test::SupportedRom supported_;
};

TEST_F(RomStore, FindsTheStoredCopyByItsExactExtension) {
  EXPECT_EQ(stored_rom(""), "");
  EXPECT_EQ(stored_rom(data_dir()), "") << "no store folder yet";
  fs::create_directories(store());
  test::write_file(store() / "game.WSC", supported_.image());
  EXPECT_EQ(stored_rom(data_dir()), "") << "\".WSC\" is not a stored copy";
  test::write_file(store() / "old.wsc", test::foreign_cartridge());
  test::write_file(store() / "new.wsc", supported_.image());
  EXPECT_EQ(stored_rom(data_dir()), (store() / "new.wsc").string());
}

TEST_F(RomStore, StoresUnderTheSourceStemAndRemovesOtherCopies) {
  fs::create_directories(store());
  test::write_file(store() / "old.wsc", test::foreign_cartridge());
  test::write_file(store() / "notes.txt", {'n'});
  test::write_file(store() / "keep.WSC", {'k'});
  std::string error;
  // The source path need not exist: only its stem is used, and the bytes come in separately.
  const std::string copy =
      store_rom(data_dir(), "/downloads/Game (Rev A).zip", supported_.image(), &error);
  EXPECT_EQ(copy, (store() / "Game (Rev A).wsc").string()) << error;
  EXPECT_EQ(test::read_all(copy), supported_.image());
  EXPECT_EQ(names_in(store()),
            (std::set<std::string>{"Game (Rev A).wsc", "notes.txt", "keep.WSC"}));
  EXPECT_EQ(stored_rom(data_dir()), copy);

  // An empty source has no stem and falls back to "rom"; the copy stored above now counts as an
  // older one and goes.
  EXPECT_EQ(store_rom(data_dir(), "", supported_.image(), &error), (store() / "rom.wsc").string());
  EXPECT_EQ(names_in(store()), (std::set<std::string>{"rom.wsc", "notes.txt", "keep.WSC"}));
}

TEST_F(RomStore, AFailedWriteKeepsTheOlderCopy) {
  // A folder that is not empty cannot be replaced by a file, so storing fails when the new copy is
  // to take its place. Other copies may be removed only after that step, which is why older.wsc
  // survives.
  fs::create_directories(store() / "game.wsc" / "in the way");
  test::write_file(store() / "older.wsc", supported_.image());
  std::string error;
  EXPECT_EQ(store_rom(data_dir(), "game.zip", supported_.image(), &error), "");
  EXPECT_EQ(error.rfind("cannot replace " + (store() / "game.wsc").string(), 0), 0u) << error;
  EXPECT_TRUE(fs::exists(store() / "older.wsc"));
}

TEST_F(RomStore, DetectsARomBesideTheProgramInPathOrder) {
  test::TempDir program;
  test::TempDir second;
  // First in path order but the wrong cartridge, so the search must go on to b.zip.
  test::write_file(program / "a.wsc", test::foreign_cartridge());
  test::write_file(program / "b.zip", test::zip_with_libarchive({{"x.wsc", supported_.image()}}));
  EXPECT_EQ(detect_rom_beside(program.str(), second.str()), (program / "b.zip").string());

  // Found in the second folder, with the extension in any case; ".bin" is never offered.
  fs::remove(program / "b.zip");
  test::write_file(program / "game.bin", supported_.image());
  test::write_file(second / "Game.WSC", supported_.image());
  EXPECT_EQ(detect_rom_beside(program.str(), second.str()), (second / "Game.WSC").string());
  EXPECT_EQ(detect_rom_beside("", (program / "missing").string()), "");
}

TEST_F(RomStore, DetectionSkipsFilesOf64MiBOrMore) {
  test::TempDir program;
  // A 7z holding the supported image, padded at the end; the padding does not disturb reading.
  const Bytes packed = test::seven_zip_with_libarchive({{"game.wsc", supported_.image()}});
  test::write_file(program / "game.7z", packed);
  // resize_file() lengthens the file with zero bytes. A size equal to kMaxRomBytes is skipped and
  // one byte less is accepted, so the limit is exclusive.
  fs::resize_file(program / "game.7z", kMaxRomBytes);
  EXPECT_EQ(detect_rom_beside(program.str(), ""), "");
  fs::resize_file(program / "game.7z", kMaxRomBytes - 1);
  EXPECT_EQ(detect_rom_beside(program.str(), ""), (program / "game.7z").string());
}

TEST_F(RomStore, ChecksAPickedFile) {
  test::TempDir dir;
  test::write_file(dir / "pick.wsc", supported_.image());
  const RomCheck good = check_rom_selection((dir / "pick.wsc").string());
  EXPECT_EQ(good.kind, RomKind::supported);
  EXPECT_EQ(good.name, "pick.wsc");
  EXPECT_EQ(good.rom, supported_.image());

  test::write_file(dir / "empty.wsc", {});
  const RomCheck empty = check_rom_selection((dir / "empty.wsc").string());
  EXPECT_EQ(empty.kind, RomKind::unreadable);
  // An empty file keeps its full path as the name, unlike the good one, which has only the file
  // name, and the refused ones below, which get "rom.wsc".
  EXPECT_EQ(empty.name, (dir / "empty.wsc").string());

  test::write_file(dir / "big.wsc", {});
  fs::resize_file(dir / "big.wsc", kMaxRomBytes + 1);
  // Opening a pipe to read would normally wait for a writer, so check_rom_selection() has to
  // refuse it without a blocking open.
  ASSERT_EQ(mkfifo((dir / "pipe.wsc").c_str(), 0600), 0);
  for (const fs::path& path : {dir / "big.wsc", dir / "pipe.wsc", dir / "missing.wsc"}) {
    const RomCheck refused = check_rom_selection(path.string());
    EXPECT_EQ(refused.kind, RomKind::unreadable) << path;
    EXPECT_EQ(refused.name, "rom.wsc") << path;
    EXPECT_EQ(refused.sha1, "") << path;
  }
}

}  // namespace
}  // namespace tamrok::app
