// Things a player (or a mod) can leave where the program expects one of its files: each is
// refused with one warning naming it, left exactly as it was, and the program goes on as for a
// missing file. The test target's own timeout bounds a read that would block or never end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/game_options/input_movie.h"
#include "app/resources/mods.h"
#include "app/rom/rom_english.h"
#include "core/atomic_file.h"
#include "core/config.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/sha1.h"
#include "emu/wsc/wsc.h"
#include "game/data/reads/save_writer.h"
#include "game/data/save_store.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

namespace fs = std::filesystem;

enum class Placement { kFolder, kFifo, kDevZero, kLinkLoop, kDangling, kOversized };

struct PlacementCase {
  const char* name;
  Placement placement;
  const char* reason;  // in the warning; null: taken as missing, no warning
};

constexpr PlacementCase kPlacements[] = {
    {"a folder", Placement::kFolder, "is not a regular file"},
    {"a FIFO", Placement::kFifo, "is not a regular file"},
    {"a link to /dev/zero", Placement::kDevZero, "is not a regular file"},
    {"a link loop", Placement::kLinkLoop, "Too many levels of symbolic links"},
    {"a link to nothing", Placement::kDangling, nullptr},
    {"an oversized file", Placement::kOversized, "is larger than"},
};

void place(const fs::path& at, Placement placement, std::uint64_t cap) {
  fs::create_directories(at.parent_path());
  switch (placement) {
    case Placement::kFolder:
      fs::create_directory(at);
      test::write_bytes(at / "inside", "kept");
      break;
    case Placement::kFifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      break;
    case Placement::kDevZero:
      fs::create_symlink("/dev/zero", at);
      break;
    case Placement::kLinkLoop:
      fs::create_symlink(at.string() + ".other", at);
      fs::create_symlink(at, at.string() + ".other");
      break;
    case Placement::kDangling:
      fs::create_symlink(at.string() + ".target", at);
      break;
    case Placement::kOversized:
      test::write_bytes(at, "x");
      fs::resize_file(at, cap + 1);  // sparse: the cap is checked before anything is read
      break;
  }
}

// Every entry under a folder, links not followed: its kind, a link's text, a file's SHA-1.
std::map<std::string, std::string> fingerprint(const fs::path& root) {
  std::map<std::string, std::string> prints;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::file_status status = it->symlink_status();
    std::string print;
    if (fs::is_symlink(status)) {
      print = "link " + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(status)) {
      const std::vector<std::uint8_t> bytes = read_file(it->path().string(), 1 << 30);
      print = "file " + std::to_string(fs::file_size(it->path())) + " " +
              to_hex(sha1(bytes.data(), bytes.size()));
    } else {
      print = "kind " + std::to_string(static_cast<int>(status.type()));
    }
    prints[it->path().lexically_relative(root).string()] = print;
  }
  return prints;
}

struct Kind {
  const char* name;
  const char* where;  // relative to the data folder
  std::uint64_t cap;
  // Reads the file as the program does at start, and writes it back where the program would.
  std::function<void(const test::TempDir& home)> run;
  // The reason for a link out of the folder the file belongs in, when that is refused first.
  const char* link_out = nullptr;
};

void run_store(const test::TempDir& home) {
  game::SaveSlots slots;
  std::string store;
  SaveLaunch launch;
  launch.data_dir = home.str() + "/";
  ASSERT_FALSE(open_save_store(launch, &slots, store));
  slots.last_dirty = true;
  slots.dirty_mask = static_cast<std::uint16_t>(~slots.keep_mask & 1u);
  game::write_save_store(
      store, slots, [](const std::string& path, const std::string& text, std::string* error) {
        return WriteUserFileAtomic(path, reinterpret_cast<const std::uint8_t*>(text.data()),
                                   text.size(), error) == UserFileWrite::kWritten;
      });
}

const Kind kKinds[] = {
    {"slot", "saves/slot1.toml", kSlotFileLimit, run_store},
    {"store.toml", "saves/store.toml", kStoreFileLimit, run_store},
    {"tamrok.toml", "tamrok.toml", kSettingsFileLimit,
     [](const test::TempDir& home) {
       Config config;
       config.add_bool("video.vsync", "Video", "VSync", "", true);
       const std::string path = (home / "tamrok.toml").string();
       config.load(path);
       config.dirty = true;
       config.save(path);
     }},
    {"--sram", "game.sav", kSramFileLimit,
     [](const test::TempDir& home) {
       emu::Wsc wsc(test::CartridgeImage().bytes(), 0x8000);
       SaveLaunch launch;
       launch.sram = (home / "game.sav").string();
       EXPECT_EQ(wsc.sram, std::vector<std::uint8_t>(0x8000, wsc.sram[0]));
       load_raw_save(wsc, launch, "");
     }},
    {"--inputs", "movie.txt", kMovieFileLimit,
     [](const test::TempDir& home) {
       const MovieFile movie = load_input_movie((home / "movie.txt").string());
       EXPECT_TRUE(movie.entries.empty());
     }},
    {"en.csv", "en.csv", kReadFileLimit,
     [](const test::TempDir& home) {
       LaunchArgs args;
       args.english = (home / "en.csv").string();
       LoadedRom out;
       load_english(args, "", "", Sha1Digest{}, out);
       EXPECT_EQ(out.english_text, "");
     }},
    {"a mod table", "mods/m/tables/items.csv", kModFileLimit,
     [](const test::TempDir& home) {
       std::string error;
       const auto mod = ModPack::open((home / "mods/m").string(), &error);
       ASSERT_NE(mod, nullptr) << error;
       EXPECT_FALSE(mod->read("tables/items.csv").has_value());
       // A link out of the mod is named once the loader is done with the mod.
       for (const std::string& refusal : mod->refusals()) debug_log::say(refusal);
     },
     "leaves the mod folder"},
};

TEST(HostileFiles, EachPlacementIsRefusedWithOneWarningAndLeftAsItIs) {
  for (const Kind& kind : kKinds) {
    for (const PlacementCase& c : kPlacements) {
      SCOPED_TRACE(std::string(kind.name) + " as " + c.name);
      test::TempDir home;
      const fs::path at = home / kind.where;
      place(at, c.placement, kind.cap);
      const auto before = fingerprint(home.path());
      testing::internal::CaptureStderr();
      kind.run(home);
      const std::string err = testing::internal::GetCapturedStderr();
      if (c.reason == nullptr) {
        EXPECT_TRUE(fs::is_symlink(at)) << "the link itself stays";
        continue;
      }
      // Files the run writes may appear beside it; nothing that was there changes.
      const auto after = fingerprint(home.path());
      for (const auto& [name, print] : before) {
        EXPECT_EQ(after.contains(name) ? after.at(name) : "gone", print) << name << "\n" << err;
      }
      // One warning line that names the file and says why.
      const std::string reason =
          kind.link_out != nullptr && c.placement == Placement::kDevZero ? kind.link_out : c.reason;
      std::size_t lines = 0;
      for (std::size_t from = 0, end = 0; from < err.size(); from = end + 1) {
        end = std::min(err.find('\n', from), err.size());
        const std::string line = err.substr(from, end - from);
        if (line.find(at.string()) != std::string::npos && line.find(reason) != std::string::npos)
          ++lines;
      }
      EXPECT_EQ(lines, 1u) << err;
    }
  }
}

// A battery-RAM file asked for with --sram that cannot be read ends the start (status 1 at the
// caller) with its reason, once; a missing one still starts fresh.
TEST(HostileFiles, AnSramFileThatCannotBeReadEndsTheStart) {
  for (const PlacementCase& c : kPlacements) {
    if (c.placement == Placement::kOversized) continue;  // a size check of its own
    SCOPED_TRACE(c.name);
    test::TempDir home;
    const fs::path at = home / "game.sav";
    place(at, c.placement, kSramFileLimit);
    SaveLaunch launch;
    launch.sram = at.string();
    testing::internal::CaptureStderr();
    const bool refused = sram_file_refused(launch, 0x8000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, c.reason != nullptr) << err;
    if (c.reason == nullptr) continue;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("tamrok: --sram: "), std::string::npos) << err;
    EXPECT_NE(err.find(at.string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

// The battery-RAM file beside the data folder's saves, in a played run (without the store) and in
// a fixture run from an --sram image that writes its saves: a FIFO, a link to a device or to a
// user's file of another size is refused at start with one warning and stays exactly as it was
// through a save and the exit; a link to a whole battery save is written through, and stays a
// link.
TEST(HostileFiles, TheBatteryRamFileIsNeverReplaced) {
  const struct {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& outside)> place;
    const char* reason;  // null: written through
  } kCases[] = {
      {"a FIFO", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0600); },
       "is not a regular file"},
      {"a link to /dev/full",
       [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/full", at); },
       "is not a regular file"},
      {"a link to a user's file",
       [](const fs::path& at, const fs::path& outside) {
         test::write_bytes(outside, "dear player");
         fs::create_symlink(outside, at);
       },
       "is 11 bytes; this cartridge's battery RAM is 32768 bytes"},
      {"a folder",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         test::write_bytes(at / "inside", "kept");
       },
       "is not a regular file"},
      {"a link to a battery save",
       [](const fs::path& at, const fs::path& outside) {
         test::write_bytes(outside, std::string(0x8000, '\0'));
         fs::create_symlink(outside, at);
       },
       nullptr},
  };
  for (const bool fixture : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (fixture ? " (fixture run)" : " (played run)"));
      test::TempDir home;
      test::TempDir elsewhere;
      const fs::path at = home / "game.sav";
      const fs::path outside = elsewhere / "letter";
      c.place(at, outside);
      SaveLaunch launch;
      launch.data_dir = home.str() + "/";
      if (fixture) {
        launch.sram = (elsewhere / "image.sram").string();
        test::write_bytes(launch.sram, std::string(0x8000, '\0'));
        launch.inputs = "run.movie";
        launch.write_saves = true;
      }
      const auto before = fingerprint(home.path());
      const auto outside_before = fingerprint(elsewhere.path());
      testing::internal::CaptureStderr();
      emu::Wsc wsc(test::CartridgeImage().bytes(), 0x8000);
      std::string raw = at.string();
      if (load_raw_save(wsc, launch, raw)) raw.clear();
      SaveWriter writer;
      ASSERT_FALSE(writer.open(&wsc, launch, false, raw));
      wsc.sram[0x3400] = 7;  // the game saves
      for (int frame = 0; frame <= kSramSettleFrames; ++frame) writer.frame(&wsc, 9);
      writer.finish(&wsc);
      const std::string err = testing::internal::GetCapturedStderr();
      if (c.reason == nullptr) {
        EXPECT_TRUE(fs::is_symlink(at)) << "the link itself stays\n" << err;
        EXPECT_EQ(static_cast<std::uint8_t>(read_file(outside.string(), 1 << 20).at(0x3400)), 7)
            << "the save reaches the link's file\n" << err;
        continue;
      }
      // Files the run writes may appear beside it; nothing that was there changes.
      const auto after = fingerprint(home.path());
      for (const auto& [name, print] : before) {
        EXPECT_EQ(after.contains(name) ? after.at(name) : "gone", print) << name << "\n" << err;
      }
      EXPECT_EQ(fingerprint(elsewhere.path()), outside_before) << err;
      std::size_t lines = 0;
      for (std::size_t from = 0, end = 0; from < err.size(); from = end + 1) {
        end = std::min(err.find('\n', from), err.size());
        const std::string line = err.substr(from, end - from);
        if (line.find(at.string()) != std::string::npos && line.find(c.reason) != std::string::npos)
          ++lines;
      }
      EXPECT_EQ(lines, 1u) << err;
      EXPECT_EQ(err.find("saving failed"), std::string::npos) << "refused at start\n" << err;
    }
  }
}

// A run from --sram that writes its saves, where the image is the data folder's own battery-RAM
// file (by its path or through a link): the start stops with the reason, and the file stays as
// it was.
TEST(HostileFiles, AnSramImageThatIsTheDataFoldersOwnIsNeverWrittenOver) {
  for (const bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "through a link" : "by its path");
    test::TempDir home;
    const fs::path sav = home / "game.sav";
    test::write_bytes(sav, std::string(0x8000, '\x5A'));
    SaveLaunch launch;
    launch.data_dir = home.str() + "/";
    launch.sram = sav.string();
    if (through_link) {
      launch.sram = (home / "image.sram").string();
      fs::create_symlink(sav, launch.sram);
    }
    launch.inputs = "run.movie";
    launch.write_saves = true;
    testing::internal::CaptureStderr();
    emu::Wsc wsc(test::CartridgeImage().bytes(), 0x8000);
    ASSERT_FALSE(sram_file_refused(launch, wsc.sram.size()));
    ASSERT_FALSE(load_raw_save(wsc, launch, sav.string()));
    SaveWriter writer;
    EXPECT_TRUE(writer.open(&wsc, launch, false, sav.string())) << "the start stops";
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tamrok: --sram " + launch.sram + " is the data folder's battery-RAM file " +
                       sav.string() + ", which --shot-write-saves would write over"),
              std::string::npos)
        << err;
    EXPECT_FALSE(writer.flusher.has_value());
    EXPECT_EQ(test::read_text(sav), std::string(0x8000, '\x5A'));
  }
}

// Text from a file reaches the terminal and the log escaped: a line feed in a slot file cannot
// forge a log line, nor can a mod's name carry terminal escapes.
TEST(HostileFiles, FileTextCannotForgeLinesOrDriveTheTerminal) {
  test::TempDir home;
  fs::create_directories(home / "saves");
  fs::create_directories(home / "mods/m/tables");
  test::write_bytes(home / "saves/slot1.toml", "format = 2\n[[x\ntamrok: forged]]\n");
  test::write_bytes(home / "mods/m/mod.toml", "name = \"\x1b[2Jevil\"\n");
  test::write_bytes(home / "mods/m/tables/items.csv", "id,price\n");
  testing::internal::CaptureStderr();
  run_store(home);
  std::string error;
  const auto mod = ModPack::open((home / "mods/m").string(), &error);
  ASSERT_NE(mod, nullptr) << error;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("\ntamrok: forged"), std::string::npos) << err;
  EXPECT_NE(err.find("[[x\\ntamrok: forged]]"), std::string::npos) << err;
  EXPECT_EQ(mod->name, "\x1b[2Jevil") << "the name itself stays as the mod gives it";
  EXPECT_EQ(printable(mod->name), "\\x1b[2Jevil");
}

}  // namespace
}  // namespace tamrok::app
