/*
 * Runs load_rom on real files in temporary folders: cartridge images, archives, patch packs and
 * English texts are written to disk, then the tests compare its status, its standard error, the
 * loaded image and what lies in the store. The fixture's put() writes an input and returns its
 * path, rom() wraps that path in LaunchArgs, and load() resets out_ and refills printed_. The
 * folders last for the whole test, so a second load() sees the store and the texts left by the
 * first unless the test removes them.
 */
#include "app/rom/rom_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/rom/rom_check.h"
#include "app/rom/rom_test_fixtures.h"
#include "core/debug_log.h"
#include "core/sha1.h"
#include "core/startup_timing.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Appends the lowest byte first, whatever the byte order of the host: 0x11 becomes 11 00 00 00.
void put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A "TMRKPAK1" pack for the image with `digest` writing `data` at `offset`.
Bytes pack_for(const Sha1Digest& digest, std::uint32_t offset, const Bytes& data,
               const std::string& name = "patch") {
  // The 8 magic bytes, the 20 of the digest and two 32-bit words put the entry at byte 36. With
  // the default name "patch" and one byte of data the pack is 52 bytes long.
  Bytes out = {'T', 'M', 'R', 'K', 'P', 'A', 'K', '1'};
  out.insert(out.end(), digest.begin(), digest.end());
  put32(out, 0);
  put32(out, 1);
  // The length of the name has one byte, so a name given here must stay under 256 characters.
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.push_back(0);
  out.insert(out.end(), name.begin(), name.end());
  put32(out, offset);
  put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Sha1Digest digest_of(const Bytes& bytes) {
  return sha1(bytes);
}

// The parent folders come first, since a fresh temporary folder has no text/ folder to write into.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::write_file(path, Bytes(text.begin(), text.end()));
}

// getline drops the newline and yields nothing after the last one: "a\nb\n" gives two lines and an
// empty text gives none, so the count matches the number of messages printed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest builds a new fixture for each test, so no files are shared between tests. home_ is
// the data folder with the store in its rom folder, files_ holds the inputs named on the command
// line, and base_ plays the folder of the program. data_dir() and base_dir() end in a slash, as
// names are appended to them directly.
class RomLoader : public ::testing::Test {
 protected:
  std::string data_dir() const { return home_.str() + "/"; }
  fs::path store() const { return home_.path() / "rom"; }
  std::string base_dir() const { return base_.str() + "/"; }
  std::string file(const std::string& name) const { return (files_ / name).string(); }
  // A name may contain folders, as in "release/text/en.csv"; they are created on the way.
  std::string put(const std::string& name, const Bytes& bytes) const {
    fs::create_directories((files_ / name).parent_path());
    test::write_file(files_ / name, bytes);
    return file(name);
  }

  // Runs the loader; returns its status and keeps what it printed on standard error.
  int load(const LaunchArgs& args) {
    // Clears the result of an earlier load, so that a check for absent English graphics cannot be
    // answered by the run before.
    out_ = LoadedRom();
    ::testing::internal::CaptureStderr();
    // GoogleTest allows one capture of standard error at a time, and GetCapturedStderr below ends
    // this one, so nothing may leave the function in between.
    const int status = load_rom(args, base_dir(), base_dir() + "gb_maps", data_dir(), out_);
    // Only the complaints: the start-up timing line of the stage, the note that the resource
    // archives are being built (first load into a data folder), the build's note on the text
    // keys whose ROM address is not known yet and the Game Boy build's refusal of the stand-in
    // cartridge (64 KiB, too small to hold the Game Boy edition) are not the loader's verdict.
    printed_.clear();
    // rfind with position 0 can match only at the start, which makes it a prefix test: a complaint
    // that merely contains one of these texts further on is kept.
    for (const std::string& line : lines_of(::testing::internal::GetCapturedStderr())) {
      if (line.rfind("startup: ", 0) == 0) continue;
      if (line.rfind("tamrok: building the resource archives in ", 0) == 0) continue;
      if (line.rfind("tamrok: text/ja.csv: ", 0) == 0) continue;
      if (line.rfind("tamrok: Game Boy art: the cartridge image is too short (65536 bytes)", 0) == 0) {
        continue;
      }
      printed_ += line + "\n";
    }
    return status;
  }
  LaunchArgs rom(const std::string& path) const {
    LaunchArgs args;
    args.rom = path;
    return args;
  }

  test::TempHome home_;
  test::TempDir files_;
  test::TempDir base_;
  test::SupportedRom supported_;
  LoadedRom out_;
  std::string printed_;
};

// Every refusal and complaint of the loader, with the exact lines it prints. A line ending in
// "*" is matched up to the star (the rest names a system error or a random temporary name).
TEST_F(RomLoader, ReportsEveryProblemWithItsMessageAndStatus) {
  const Bytes foreign = test::foreign_cartridge();
  const std::string want = supported_.sha1();
  const std::string foreign_sha1 = test::sha1_hex(foreign);
  // setup and lines are functions rather than finished values, so the files of a case are written
  // only when its turn comes, after the store has been cleared. Cases can then spoil the store or
  // reuse a file name without disturbing the ones before them.
  struct Case {
    const char* what;
    std::function<LaunchArgs()> setup;
    int status;
    std::function<std::vector<std::string>()> lines;
  };
  const Case cases[] = {
      {"a missing ROM", [&] { return rom(file("missing.wsc")); }, 1,
       [&] {
         return std::vector<std::string>{
             "tamrok: cannot open " + file("missing.wsc") + ": No such file or directory",
             "tamrok: cannot use ROM " + file("missing.wsc")};
       }},
      {"an empty file", [&] { return rom(put("empty.wsc", Bytes{})); }, 1,
       [&] {
         return std::vector<std::string>{"tamrok: cannot use ROM " + file("empty.wsc") +
                                         ": the file is empty"};
       }},
      {"65,535 bytes", [&] { return rom(put("short.wsc", Bytes(0xFFFF, 1))); }, 1,
       [&] {
         // 0xFFFF is one byte short of the 0x10000 that the size check accepts.
         return std::vector<std::string>{
             "tamrok: cannot use ROM " + file("short.wsc") +
             ": 65535 bytes, under the 65536 of the smallest cartridge"};
       }},
      {"98,304 bytes", [&] { return rom(put("odd.wsc", Bytes(0x18000, 1))); }, 1,
       [&] {
         // 0x18000 is 65536 + 32768: above the lower limit, but between the powers of two 65536
         // and 131072.
         return std::vector<std::string>{
             "tamrok: cannot use ROM " + file("odd.wsc") +
             ": 98304 bytes, not a power of two as a cartridge image is"};
       }},
      {"a folder",
       [&] {
         fs::create_directory(files_ / "folder.wsc");
         return rom(file("folder.wsc"));
       },
       1,
       [&] {
         // Here the reason has a line of its own and the refusal follows, unlike the size checks
         // above, which put both on one line.
         return std::vector<std::string>{"tamrok: " + file("folder.wsc") + " is not a regular file",
                                         "tamrok: cannot use ROM " + file("folder.wsc")};
       }},
      {"a file over 64 MiB",
       [&] {
         put("huge.wsc", {});
         // Sets the length without writing the contents through the test: 0x8000000 is 134217728
         // bytes, twice the limit of 67108864.
         fs::resize_file(files_ / "huge.wsc", 0x8000000);
         return rom(file("huge.wsc"));
       },
       1,
       [&] {
         return std::vector<std::string>{
             "tamrok: " + file("huge.wsc") + " is larger than 67108864 bytes",
             "tamrok: cannot use ROM " + file("huge.wsc")};
       }},
      {"another cartridge", [&] { return rom(put("other.wsc", foreign)); }, 1,
       [&] {
         return std::vector<std::string>{"tamrok: " + file("other.wsc") +
                                         " is not the supported ROM (SHA-1 " + foreign_sha1 +
                                         ", want " + want + "); --any-rom to run it anyway"};
       }},
      {"another cartridge in a zip",
       [&] {
         return rom(put("other.zip", test::zip_with_libarchive({{"o.wsc", foreign}})));
       },
       1,
       [&] {
         // The path is that of the archive, while the digest is that of the image unpacked from
         // it.
         return std::vector<std::string>{"tamrok: " + file("other.zip") +
                                         " is not the supported ROM (SHA-1 " + foreign_sha1 +
                                         ", want " + want + "); --any-rom to run it anyway"};
       }},
      {"a zip without a ROM",
       [&] {
         return rom(
             put("docs.zip", test::zip_with_libarchive({{"manual.pdf", test::filler(40000, 1)}})));
       },
       1,
       [&] {
         return std::vector<std::string>{
             "tamrok: " + file("docs.zip") + ": no ROM inside the archive",
             "tamrok: cannot use ROM " + file("docs.zip")};
       }},
      {"a truncated 7z",
       [&] {
         Bytes packed = test::seven_zip_with_libarchive({{"g.wsc", supported_.image()}});
         // The first half keeps the 7z signature but loses the header at the end, so the file is
         // still recognised as an archive and then reported as damaged.
         packed.resize(packed.size() / 2);
         return rom(put("cut.7z", packed));
       },
       1,
       [&] {
         return std::vector<std::string>{"tamrok: " + file("cut.7z") + ": damaged archive: *",
                                         "tamrok: cannot use ROM " + file("cut.7z")};
       }},
      {"a store that cannot be written",
       [&] {
         test::write_file(store(), {'x'});  // a file where the store folder belongs
         return rom(put("game.wsc", supported_.image()));
       },
       1,
       [&] {
         // The image itself is the supported one; failing to store its copy is enough for status
         // 1.
         return std::vector<std::string>{"tamrok: cannot create " +
                                         (store() / "game.wsc").string() + "*"};
       }},
      {"a missing pack",
       [&] {
         LaunchArgs args = rom(put("game.wsc", supported_.image()));
         args.assets = file("missing.tmr");
         return args;
       },
       1,
       [&] {
         // A pack asked for with --assets or as a mod is required: when it cannot be used, the
         // load ends with status 1 although the ROM is good.
         return std::vector<std::string>{"tamrok: cannot open " + file("missing.tmr") +
                                         ": No such file or directory"};
       }},
      {"a pack for another ROM",
       [&] {
         LaunchArgs args = rom(put("game.wsc", supported_.image()));
         args.mods = {put("other.tmr", pack_for(digest_of(foreign), 0, {1}))};
         return args;
       },
       1,
       [&] {
         return std::vector<std::string>{"tamrok: archive is for ROM " + foreign_sha1 +
                                         ", this ROM is " + want};
       }},
      {"a pack that does not fit",
       [&] {
         LaunchArgs args = rom(put("game.wsc", supported_.image()));
         args.assets =
             put("big.tmr", pack_for(digest_of(supported_.image()), 0xFFFF, {1, 2}, "big"));
         return args;
       },
       1, [&] { return std::vector<std::string>{"tamrok: asset big doesn't fit the ROM"}; }},
      {"a missing --english file",
       [&] {
         LaunchArgs args = rom(put("game.wsc", supported_.image()));
         // English is optional, so this case and the two graphics cases below print one complaint
         // and still end with status 0.
         args.english = file("missing.csv");
         return args;
       },
       0,
       [&] {
         return std::vector<std::string>{"tamrok: cannot open " + file("missing.csv") +
                                         ": No such file or directory (the game runs in "
                                         "Japanese)"};
       }},
      {"an unreadable English graphics pack",
       [&] {
         LaunchArgs args = rom(put("game.wsc", supported_.image()));
         args.english = put("en/english.csv", Bytes{'k', 'e', 'y', ',', 't', 'e', 'x', 't', '\n'});
         // No argument names this pack: the loader looks for graphics.tmr in the folder of the
         // --english file.
         put("en/graphics.tmr", Bytes{'j', 'u', 'n', 'k'});
         return args;
       },
       0,
       [&] {
         return std::vector<std::string>{"tamrok: English graphics: " + file("en/graphics.tmr") +
                                         ": not a Tamrok asset archive"};
       }},
      {"an English graphics pack for another ROM",
       [&] {
         LaunchArgs args = rom(put("game.wsc", supported_.image()));
         args.english = put("en/english.csv", Bytes{'k', 'e', 'y', ',', 't', 'e', 'x', 't', '\n'});
         // Replaces the junk pack of the case before, since files_ is not emptied between cases.
         put("en/graphics.tmr", pack_for(digest_of(foreign), 0, {1}));
         return args;
       },
       0,
       [&] {
         return std::vector<std::string>{"tamrok: English graphics: archive is for ROM " +
                                         foreign_sha1 + ", this ROM is " + want};
       }},
      {"the supported ROM", [&] { return rom(put("fine.wsc", supported_.image())); }, 0,
       [] { return std::vector<std::string>{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the store folder, or the plain file that one case puts in its place, and accepts a
    // path that does not exist. Without this the unwritable store could not be set up, because a
    // folder from an earlier case would be in the way.
    fs::remove_all(store());
    const int status = load(c.setup());
    EXPECT_EQ(status, c.status) << printed_;
    const std::vector<std::string> want_lines = c.lines();
    const std::vector<std::string> got = lines_of(printed_);
    // This has to be an ASSERT: the loop below uses one index for both lists, which is valid only
    // when they are equally long.
    ASSERT_EQ(got.size(), want_lines.size()) << printed_;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::string& line = want_lines[i];
      if (!line.empty() && line.back() == '*') {
        // The last character of the expected line is the star itself, hence size() - 1. A printed
        // line that is too short simply compares unequal.
        EXPECT_EQ(got[i].substr(0, line.size() - 1), line.substr(0, line.size() - 1));
      } else {
        EXPECT_EQ(got[i], line);
      }
    }
  }
}

// The copy takes the name of the file it came from, and both it and the loaded image must equal
// the input byte for byte.
TEST_F(RomLoader, StoresOneCopyOutsideTheDataDirectory) {
  ASSERT_EQ(load(rom(put("game.wsc", supported_.image()))), 0) << printed_;
  EXPECT_EQ(out_.rom, supported_.image());
  EXPECT_EQ(test::read_all(store() / "game.wsc"), supported_.image());

  // A later start, even under another name, finds the copy and stores nothing.
  ASSERT_EQ(load(rom(put("renamed.wsc", supported_.image()))), 0) << printed_;
  EXPECT_FALSE(fs::exists(store() / "renamed.wsc"));
  EXPECT_TRUE(fs::exists(store() / "game.wsc"));
}

TEST_F(RomLoader, NeverCopiesARomThatLiesInTheStore) {
  fs::create_directories(store());
  // Not a stored copy by name (".WSC"), but it lies in the store folder: no copy is made.
  test::write_file(store() / "game.WSC", supported_.image());
  ASSERT_EQ(load(rom((store() / "game.WSC").string())), 0) << printed_;
  // Counts the entries of the folder. A copy named game.wsc would make it two on a file system
  // that tells upper from lower case.
  EXPECT_EQ(std::distance(fs::directory_iterator(store()), fs::directory_iterator()), 1);
}

TEST_F(RomLoader, UnpacksAndStoresAPackedRomAsAPlainImage) {
  // The readme comes first and the image lies in a folder, so the loader has to search the members
  // instead of taking the first.
  const test::Members members = {{"readme.txt", Bytes(40000, 'r')},
                                 {"roms/ondrevast.wsc", supported_.image()}};
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"Game (Rev A).zip", test::zip_with_libarchive(members)},
      {"Game (Rev A).7z", test::seven_zip_with_libarchive(members)},
  };
  for (const Case& c : cases) {
    // Both archives lead to the same stored name, so the copy made from the zip has to go before
    // the 7z can prove that it is stored too.
    fs::remove_all(store());
    ASSERT_EQ(load(rom(put(c.name, c.bytes))), 0) << c.name << ": " << printed_;
    EXPECT_EQ(out_.rom, supported_.image()) << c.name;
    // The stored name comes from the archive, not from the member: "Game (Rev A).7z" gives "Game
    // (Rev A).wsc", and "ondrevast" appears nowhere.
    EXPECT_EQ(test::read_all(store() / "Game (Rev A).wsc"), supported_.image()) << c.name;
  }
}

TEST_F(RomLoader, AnyRomRunsAForeignCartridgeWithoutStoringIt) {
  const Bytes foreign = test::foreign_cartridge();
  LaunchArgs args = rom(put("other.7z", test::seven_zip_with_libarchive({{"o.ws", foreign}})));
  args.any_rom = true;
  // The option lifts the check of the ROM; the pack still carries the digest of the image it is
  // applied to.
  args.assets = put("fix.tmr", pack_for(digest_of(foreign), 0x20, {0xAB}));
  ASSERT_EQ(load(args), 0) << printed_;
  Bytes want = foreign;
  want[0x20] = 0xAB;
  EXPECT_EQ(out_.rom, want);
  // Not even the folder is created.
  EXPECT_FALSE(fs::exists(store()));
}

// An archive holding an image larger than any cartridge says that image is there and too large
// (it used to say there was no ROM in it); one holding several images names them and the one
// taken.
TEST_F(RomLoader, AnArchiveSaysWhichImageItHoldsAndTakes) {
  if (!test::have_tool("zip")) GTEST_SKIP() << "zip is not installed";
  // The member really holds 65536 bytes. The message expected below gives the claimed 1073741824,
  // so the refusal rests on the size stated in the archive.
  Bytes huge = test::zip_with_tool({{"game.wsc", Bytes(0x10000, 0)}});
  test::claim_zip_sizes(huge, 0x40000000);  // its directory says 1 GiB
  const std::string big = put("big.zip", huge);
  EXPECT_EQ(load(rom(big)), 1);
  EXPECT_EQ(printed_, "tamrok: " + big +
                          ": game.wsc inside is 1073741824 bytes, larger than the 67108864 bytes "
                          "of the largest cartridge image taken\n"
                          "tamrok: cannot use ROM " +
                          big + "\n");

  LaunchArgs args =
      rom(put("two.zip", test::zip_with_libarchive({{"a.wsc", test::foreign_cartridge()},
                                                    {"b.wsc", test::other_dump()}})));
  args.any_rom = true;
  ASSERT_EQ(load(args), 0) << printed_;
  // The second member is taken although the first is an image as well, so the order in the archive
  // alone does not decide.
  EXPECT_EQ(out_.rom, test::other_dump());
  EXPECT_EQ(printed_,
            "tamrok: " + args.rom + " holds 2 ROM images (a.wsc, b.wsc): b.wsc is taken\n");
}

// The data folder's English file is "en.csv", the name the translation guide has the translator
// write ("english.csv" is still taken alone). The file taken is named: always in the log, on the
// terminal with --verbose.
TEST_F(RomLoader, TheDataFolderEnglishIsEnCsvAndTheFileTakenIsNamed) {
  const std::string game = put("game.wsc", supported_.image());
  const std::string en = data_dir() + "en.csv";
  const std::string older = data_dir() + "english.csv";
  // Present in all four cases as the fallback, but only "neither" gets as far as reading it.
  write_text(base_.path() / "text" / "en.csv", "key,text\nA,beside the program\n");
  const struct {
    const char* what;
    bool en;
    bool older;
    std::string taken;
    std::string said;
  } cases[] = {
      {"en.csv", true, false, en, ""},
      {"english.csv", false, true, older, ""},
      {"both", true, true, en,
       "tamrok: " + older + " is not read: en.csv beside it is the English text\n"},
      {"neither", false, false, base_dir() + "text/en.csv", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // fs::remove returns false for a missing file instead of throwing, so the first case needs no
    // special treatment.
    fs::remove(en);
    fs::remove(older);
    if (c.en) write_text(en, "key,text\nA,from en.csv\n");
    if (c.older) write_text(older, "key,text\nA,from english.csv\n");
    const std::string row = c.en ? "en.csv" : c.older ? "english.csv" : "beside the program";
    for (const bool verbose : {false, true}) {
      // A new log folder for each pass, so that the search below cannot find the line written by
      // the other one.
      test::TempDir logs;
      ASSERT_TRUE(debug_log::start(logs.path(), "test"));
      startup::set_verbose(verbose);
      const int status = load(rom(game));
      // Verbosity and the log belong to the process, not to the fixture. Both are put back before
      // the first check, because a failing ASSERT leaves the test at once and would carry them
      // into later tests.
      startup::set_verbose(false);
      debug_log::stop();
      ASSERT_EQ(status, 0) << printed_;
      // Only the fallback row lacks "from ": the results are "A,from en.csv", "A,from english.csv"
      // and "A,beside the program".
      EXPECT_EQ(out_.english_text,
                "key,text\nA," + std::string(c.en || c.older ? "from " : "") + row + "\n");
      const std::string named = "English text from " + c.taken;
      // The note on the unread file is expected with and without verbose, and ahead of the name of
      // the file taken.
      EXPECT_EQ(printed_, c.said + (verbose ? "tamrok: " + named + "\n" : ""));
      const std::string log = test::read_text(debug_log::current_file());
      EXPECT_NE(log.find(named + "\n"), std::string::npos) << log;
    }
  }
}

TEST_F(RomLoader, AppliesTheAssetsPackThenTmrModsInOrder) {
  const Sha1Digest digest = digest_of(supported_.image());
  LaunchArgs args = rom(put("game.wsc", supported_.image()));
  // The packs overlap at 0x11: this one writes 1 to 0x10 and 0x11, then b.tmr writes 2 to 0x11. In
  // the other order both bytes would end up as 1.
  args.assets = put("a.tmr", pack_for(digest, 0x10, {1, 1}));
  // Both packs are made for the image as read; c.zip and d.TMR are no patch packs (and do not
  // even exist).
  args.mods = {put("b.tmr", pack_for(digest, 0x11, {2})), file("c.zip"), file("d.TMR")};
  ASSERT_EQ(load(args), 0) << printed_;
  EXPECT_EQ(out_.rom[0x10], 1);
  EXPECT_EQ(out_.rom[0x11], 2) << "the later pack wins";
  EXPECT_EQ(test::read_all(store() / "game.wsc"), supported_.image())
      << "the stored copy is the image as read";
}

TEST_F(RomLoader, TheDataDirectoryEnglishWinsAndBringsItsGraphics) {
  const Sha1Digest digest = digest_of(supported_.image());
  write_text(home_.path() / "english.csv", "key,text\nA,from the data directory\n");
  test::write_file(home_.path() / "graphics.tmr", pack_for(digest, 0, {7}));
  write_text(base_.path() / "text" / "en.csv", "key,text\nA,beside the program\n");
  // Row B must not reach the result: the fill completes the text beside the program, not one from
  // the data folder.
  write_text(base_.path() / "text" / "en_fill.csv", "key,text\nB,fill\n");
  ASSERT_EQ(load(rom(put("game.wsc", supported_.image()))), 0) << printed_;
  EXPECT_EQ(out_.english_text, "key,text\nA,from the data directory\n");
  ASSERT_TRUE(out_.english_graphics);
  // at(0) throws when the pack has no entries, so an empty pack fails the test instead of being
  // read out of bounds.
  EXPECT_EQ(Bytes(out_.english_graphics->entries.at(0).data.begin(),
                  out_.english_graphics->entries.at(0).data.end()),
            Bytes{7});
  EXPECT_EQ(out_.rom, supported_.image()) << "the English pack is kept, not applied";
}

TEST_F(RomLoader, EnglishBesideTheProgram) {
  const Sha1Digest digest = digest_of(supported_.image());
  // The pack is there from the start, yet the first load must leave it out: graphics are taken
  // only together with a text.
  test::write_file(base_.path() / "graphics.tmr", pack_for(digest, 0, {9}));
  const std::string game = put("game.wsc", supported_.image());

  // A stub of 5 bytes without a fill file: no English, nothing said.
  write_text(base_.path() / "text" / "en.csv", "key\n\n");
  ASSERT_EQ(load(rom(game)), 0);
  EXPECT_EQ(out_.english_text, "");
  EXPECT_FALSE(out_.english_graphics);
  EXPECT_EQ(printed_, "");

  // The stub with a fill file: the fill's rows.
  write_text(base_.path() / "text" / "en_fill.csv",
             "text,key\n\"x, \"\"quoted\"\"\",A\nfill b,B\n,\n");
  // The fill lists text before key, so the columns are found by their headings. The row without a
  // key is dropped, and the text with a comma and quotes is quoted again on output.
  ASSERT_EQ(load(rom(game)), 0);
  EXPECT_EQ(out_.english_text, "key,text\nA,\"x, \"\"quoted\"\"\"\nB,fill b\n");
  ASSERT_TRUE(out_.english_graphics) << "graphics.tmr beside the program";

  // A real en.csv: its rows win, the fill supplies the rest.
  write_text(base_.path() / "text" / "en.csv", "key,text\r\nB,english b\r\nC,english c\r\n");
  ASSERT_EQ(load(rom(game)), 0);
  // A comes from the fill, B from en.csv in place of "fill b", and C exists in en.csv alone. The
  // CR LF line ends come out as plain line feeds.
  EXPECT_EQ(out_.english_text, "key,text\nA,\"x, \"\"quoted\"\"\"\nB,english b\nC,english c\n");
  EXPECT_EQ(printed_, "");
}

TEST_F(RomLoader, TheEnglishOptionTakesGraphicsFromItsOwnFolder) {
  const Sha1Digest digest = digest_of(supported_.image());
  test::write_file(base_.path() / "graphics.tmr", pack_for(digest, 0, {1}));
  LaunchArgs args = rom(put("game.wsc", supported_.image()));
  args.english = put("translation/mine.csv", Bytes{'k', 'e', 'y', ',', 't', 'e', 'x', 't', '\n'});
  ASSERT_EQ(load(args), 0) << printed_;
  EXPECT_FALSE(out_.english_graphics) << "the program's graphics.tmr belongs to its own text";
  // The arguments stay the same and only this file is new, so the graphics found by the second
  // load can come from nowhere else.
  put("translation/graphics.tmr", pack_for(digest, 0, {2}));
  ASSERT_EQ(load(args), 0) << printed_;
  ASSERT_TRUE(out_.english_graphics);
  EXPECT_EQ(Bytes(out_.english_graphics->entries.at(0).data.begin(),
                  out_.english_graphics->entries.at(0).data.end()),
            Bytes{2});
}

// The layout the program ships, DIR/text/en.csv beside DIR/graphics.tmr, given with --english.
TEST_F(RomLoader, TheEnglishOptionFindsThePackAboveATextFolder) {
  const Sha1Digest digest = digest_of(supported_.image());
  LaunchArgs args = rom(put("game.wsc", supported_.image()));
  args.english = put("release/text/en.csv", Bytes{'k', 'e', 'y', ',', 't', 'e', 'x', 't', '\n'});
  put("release/graphics.tmr", pack_for(digest, 0, {3}));
  ASSERT_EQ(load(args), 0) << printed_;
  ASSERT_TRUE(out_.english_graphics) << "graphics.tmr above text/ was not found";
  EXPECT_EQ(Bytes(out_.english_graphics->entries.at(0).data.begin(),
                  out_.english_graphics->entries.at(0).data.end()),
            Bytes{3});

  // A folder of another name is not climbed out of.
  args.english = put("other/en/en.csv", Bytes{'k', 'e', 'y', ',', 't', 'e', 'x', 't', '\n'});
  put("other/graphics.tmr", pack_for(digest, 0, {4}));
  ASSERT_EQ(load(args), 0) << printed_;
  EXPECT_FALSE(out_.english_graphics);
}

TEST_F(RomLoader, UsesTheProcessDataDirectory) {
  LoadedRom out;
  LaunchArgs args = rom(put("game.wsc", supported_.image()));
  // This overload takes no data folder and must find the one of the process, which home_ has set
  // for the test. It is called directly, so out is local and standard error is not captured.
  ASSERT_EQ(load_rom(args, base_dir(), base_dir() + "gb_maps", out), 0);
  EXPECT_TRUE(fs::exists(store() / "game.wsc")) << "TAMROK_HOME is " << home_.str();
}

}  // namespace
}  // namespace tamrok::app
