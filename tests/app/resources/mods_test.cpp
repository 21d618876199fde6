// Mods: folder and zip mods, their root inside a zip, their display names, the order of one run's
// mods, and what a hostile mod cannot do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/resources/mods.h"
#include "app/resources/tmz_zip.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::bytes_of;
using test::text_of;
using Members = std::vector<std::pair<std::string, std::string>>;

// A zip with the members in the given order.
void write_zip(const fs::path& path, const Members& members) {
  ZipMemoryWriter zip;
  for (const auto& [name, text] : members) {
    std::string error;
    ASSERT_TRUE(zip.add(name, bytes_of(text), &error)) << name << ": " << error;
  }
  ASSERT_TRUE(zip.finish());
  test::write_bytes(path, std::string(zip.bytes().begin(), zip.bytes().end()));
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::write_bytes(path, text);
}

std::unique_ptr<ModPack> open_mod(const fs::path& path) {
  std::string error;
  std::unique_ptr<ModPack> mod = ModPack::open(path.string(), &error);
  EXPECT_TRUE(mod) << error;
  return mod;
}

// A zip made from a folder has the folder as its root when the folder looks like a mod's.
TEST(ZipMod, FindsItsRootFolder) {
  struct Case {
    const char* what;
    Members members;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"one top folder holding mod.toml",
       {{"MyMod/mod.toml", "name = \"Mine\"\n"}, {"MyMod/tables/items.csv", "id\n1\n"}},
       {"mod.toml", "tables/items.csv"}},
      {"one top folder that is itself a marker",
       {{"tables/a.csv", "a"}, {"tables/b.csv", "b"}},
       {"tables/a.csv", "tables/b.csv"}},
      {"mod.toml at the root",
       {{"mod.toml", ""}, {"Extra/tables/items.csv", "x"}},
       {"Extra/tables/items.csv", "mod.toml"}},
      {"two top folders",
       {{"A/tables/x.csv", "x"}, {"B/text/en.csv", "y"}},
       {"A/tables/x.csv", "B/text/en.csv"}},
      // Every top folder of the resource archive marks the root, by the archive's own names.
      {"one top folder holding gfx/",
       {{"Art/gfx/tilesets_bank_00.png", "p"}},
       {"gfx/tilesets_bank_00.png"}},
      {"one top folder holding raw/",
       {{"Data/raw/data_bank_0F.bin", "r"}},
       {"raw/data_bank_0F.bin"}},
      {"one top folder holding scripts/",
       {{"S/scripts/event_scripts.bin", "s"}},
       {"scripts/event_scripts.bin"}},
      {"one top folder holding maps/", {{"M/maps/001.csv", "m"}}, {"maps/001.csv"}},
      {"one top folder holding materials/",
       {{"L/materials/landmarks.csv", "l"}},
       {"materials/landmarks.csv"}},
      {"one top folder holding gb/", {{"G/gb/title.png", "g"}}, {"gb/title.png"}},
      {"a mod of Game Boy files alone, one of them a map",
       {{"gb/maps/x.csv", "m"}, {"gb/title.png", "t"}},
       {"gb/maps/x.csv", "gb/title.png"}},
      {"a folder the archive does not have is no marker",
       {{"Art/graphics/font.png", "f"}},
       {"Art/graphics/font.png"}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir / "mod.tmz";
    write_zip(path, c.members);
    const std::unique_ptr<ModPack> mod = open_mod(path);
    ASSERT_TRUE(mod);
    EXPECT_EQ(mod->files(), c.files);
    for (const std::string& file : c.files) EXPECT_TRUE(mod->read(file)) << file;
  }
  write_zip(dir / "mine.tmz", cases[0].members);
  const std::unique_ptr<ModPack> rooted = open_mod(dir / "mine.tmz");
  ASSERT_TRUE(rooted);
  EXPECT_EQ(rooted->name, "Mine");
  EXPECT_EQ(rooted->read("tables/items.csv"), bytes_of("id\n1\n"));
  EXPECT_EQ(rooted->read("MyMod/tables/items.csv"), std::nullopt);
}

TEST(ZipMod, MatchesNamesInAnyCaseAndKeepsEmptyFiles) {
  test::TempDir dir;
  write_zip(dir / "case.tmz", {{"Tables/Items.CSV", "id\n"}, {"text/empty.csv", ""}});
  const std::unique_ptr<ModPack> mod = open_mod(dir / "case.tmz");
  ASSERT_TRUE(mod);
  EXPECT_EQ(mod->name, "case");
  EXPECT_EQ(mod->read("tables/items.csv"), bytes_of("id\n"));
  EXPECT_EQ(mod->read("text/empty.csv"), Bytes{});
  EXPECT_EQ(mod->read("text/missing.csv"), std::nullopt);
}

// Reads go through a name index made once: every member of a big mod is found, in any order,
// and of two names equal but for case the first member answers, as a search in order would.
TEST(ZipMod, IndexedReadsFindEveryMember) {
  // Each read backwards walks the headers from the start again, and libarchive turns each
  // header's DOS time into a time_t with mktime, which re-reads the zone file (a stat a call)
  // while TZ is unset. With TZ naming the system's zone file it is read once; the reads are the
  // question here, not the members' times.
  test::ScopedEnv zone{"TZ", ":/etc/localtime"};
  test::TempDir dir;
  Members members = {{"dup/Same.txt", "first"}, {"dup/same.TXT", "second"}};
  for (int i = 0; i < 3000; ++i) {
    members.push_back({"tables/t" + std::to_string(i) + ".csv", std::to_string(i * 7)});
  }
  write_zip(dir / "big.tmz", members);
  const std::unique_ptr<ModPack> mod = open_mod(dir / "big.tmz");
  ASSERT_TRUE(mod);
  EXPECT_EQ(mod->read("dup/same.txt"), bytes_of("first"));
  for (int i = 2999; i >= 0; i -= 7) {
    EXPECT_EQ(mod->read("tables/T" + std::to_string(i) + ".CSV"), bytes_of(std::to_string(i * 7)))
        << "member " << i;
  }
}

TEST(FolderMod, ListsEveryFileAndReadsAsTheFileSystemDoes) {
  test::TempDir dir;
  const fs::path root = dir / "Folder";
  write_text(root / "mod.toml", "title = 1\n");
  write_text(root / "tables" / "items.csv", "id\n");
  write_text(root / "graphics" / "deep" / "a.png", "png");
  write_text(root / "text" / "empty.csv", "");
  fs::create_directories(root / "audio");
  const std::unique_ptr<ModPack> mod = open_mod(root);
  ASSERT_TRUE(mod);
  EXPECT_EQ(mod->name, "Folder");
  EXPECT_EQ(mod->path, root.string());
  EXPECT_EQ(mod->files(), (std::vector<std::string>{"graphics/deep/a.png", "mod.toml",
                                                    "tables/items.csv", "text/empty.csv"}));
  EXPECT_EQ(mod->read("tables/items.csv"), bytes_of("id\n"));
  EXPECT_EQ(mod->read("text/empty.csv"), Bytes{});
  EXPECT_EQ(mod->read("Tables/Items.csv"), std::nullopt);  // a case-sensitive file system
  EXPECT_EQ(open_mod(root.string() + "/")->name, "Folder");
}

TEST(ModToml, NamesTheModOnlyWithAnUnindentedQuotedName) {
  struct Case {
    const char* text;
    const char* name;  // empty: the default stays
  };
  const Case cases[] = {
      {"name = \"Hard Mode\"\n", "Hard Mode"},
      {"# settings\nname\t=\t\"Tabs\"", "Tabs"},
      {"name=\"Close\"", "Close"},
      {"name = \"Two\nlines\"", "Two\nlines"},
      {"name = \"\"\nname = \"Later\"", ""},
      {" name = \"Indented\"", ""},
      {"username = \"User\"", ""},
      {"name = 'Single'", ""},
      {"name =\n\"Next line\"", ""},
      {"names = \"Plural\"\nname = \"Second\"", "Second"},
      {"name = \"Unclosed", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(mod_toml_name(c.text), c.name) << c.text;

  test::TempDir dir;
  write_text(dir / "Plain" / "mod.toml", "name = \"\"\n");
  EXPECT_EQ(open_mod(dir / "Plain")->name, "Plain");
}

// Command-line mods first, as given; then the mods folder's sub-folders, folder links and
// ".tmz" files in byte order of their paths. Anything else there is ignored.
TEST(OpenMods, FindsTheRunsModsInOrder) {
  test::TempDir dir;
  const fs::path mods = dir / "mods";
  write_text(mods / "a" / "mod.toml", "name = \"Lower\"\n");
  write_text(mods / "B" / "tables" / "items.csv", "id\n");
  write_zip(mods / "c.tmz", {{"text/en.csv", "key,text\n"}});
  write_zip(mods / "d.zip", {{"text/en.csv", "key,text\n"}});
  write_text(mods / "notes", "not a mod");
  write_text(dir / "target" / "mod.toml", "");
  fs::create_directory_symlink(dir / "target", mods / "linked");
  write_zip(dir / "first.tmz", {{"mod.toml", "name = \"First\"\n"}});
  write_text(dir / "second" / "text" / "ja.csv", "key,text\n");

  std::vector<std::string> errors;
  const std::vector<std::string> explicit_paths = {
      (dir / "first.tmz").string(), (dir / "second").string(), (dir / "missing.tmz").string()};
  const std::vector<std::unique_ptr<ModPack>> found =
      open_mods(explicit_paths, mods.string(), &errors);
  std::vector<std::string> names;
  for (const auto& mod : found) names.push_back(mod->name + " " + mod->path);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "First " + explicit_paths[0], "second " + explicit_paths[1],
                       "B " + (mods / "B").string(), "Lower " + (mods / "a").string(),
                       "c " + (mods / "c.tmz").string(), "linked " + (mods / "linked").string()}));
  // Every other file of the mods folder is named as not taken, before the mods open.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].rfind((mods / "d.zip").string() + ": not taken (", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind((mods / "notes").string() + ": not taken (", 0), 0u) << errors[1];
  EXPECT_EQ(errors[2].rfind(explicit_paths[2] + ": not a readable zip (", 0), 0u) << errors[2];
  EXPECT_EQ(errors[2].back(), ')');

  // No mods folder: only the explicit paths; no error list: failures are simply skipped.
  EXPECT_EQ(open_mods({explicit_paths[0]}, "", nullptr).size(), 1u);
  EXPECT_EQ(open_mods({explicit_paths[2]}, (dir / "none").string(), nullptr).size(), 0u);
}

// A file where the mods folder belongs turns its mods off, and says so.
TEST(OpenMods, AFileWhereTheModsFolderBelongsIsNamed) {
  test::TempDir dir;
  write_text(dir / "mods", "a file");
  std::vector<std::string> errors;
  EXPECT_TRUE(open_mods({}, (dir / "mods").string(), &errors).empty());
  EXPECT_EQ(errors, std::vector<std::string>{(dir / "mods").string() +
                                             " is not a folder: no mod of the mods folder is "
                                             "loaded"});
}

TEST(OpenMods, RefusesFilesThatAreNoZip) {
  test::TempDir dir;
  write_text(dir / "junk.tmz", "this is not a zip");
  write_text(dir / "empty.tmz", "");
  for (const char* name : {"junk.tmz", "empty.tmz"}) {
    std::string error;
    EXPECT_EQ(ModPack::open((dir / name).string(), &error), nullptr) << name;
    EXPECT_EQ(error.rfind((dir / name).string() + ": not a readable zip (", 0), 0u) << error;
  }
}

// A downloaded mod cannot make a caller read outside it, nor unpack without bound.
TEST(HostileMods, NamesThatLeaveTheModAreRefused) {
  test::TempDir dir;
  write_text(dir / "secret.txt", "outside");
  write_text(dir / "folder" / "tables" / "items.csv", "id\n");
  write_zip(dir / "evil.tmz", {{"../secret.txt", "planted"},
                               {"/etc/passwd", "planted"},
                               {"tables/../../x.csv", "planted"},
                               {"tables\\..\\..\\y.csv", "planted"},
                               {"tables/items.csv", "id\n"}});
  ::testing::internal::CaptureStderr();
  const std::unique_ptr<ModPack> zip = open_mod(dir / "evil.tmz");
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The zip's members that lead out are named when it opens, one terminal line for the four;
  // with no log open, it says the other three are not kept.
  EXPECT_EQ(said, "tamrok: " + (dir / "evil.tmz").string() +
                      ": 4 warnings, the first: ../secret.txt: refused, its name leads out of "
                      "the mod (the others are not shown: this run keeps no session log; "
                      "TAMROK_DEBUG_LOG=1 keeps one)\n");
  const std::unique_ptr<ModPack> folder = open_mod(dir / "folder");
  ASSERT_TRUE(zip && folder);
  EXPECT_EQ(zip->files(), std::vector<std::string>{"tables/items.csv"});
  const std::string absolute = (dir / "secret.txt").string();
  for (const ModPack* mod : {zip.get(), folder.get()}) {
    for (const std::string& name :
         {std::string("../secret.txt"), std::string("tables/../../secret.txt"), absolute,
          std::string("/etc/passwd"), std::string("tables\\..\\..\\y.csv"), std::string("")}) {
      EXPECT_EQ(mod->read(name), std::nullopt) << mod->path << " gave out \"" << name << "\"";
    }
    EXPECT_EQ(mod->read("tables/items.csv"), bytes_of("id\n")) << mod->path;
  }
  EXPECT_TRUE(mod_file_name_safe("a/..b/c.."));
  EXPECT_FALSE(mod_file_name_safe("C:/x"));
  EXPECT_FALSE(mod_file_name_safe(std::string("a\0b", 3)));
}

// A folder mod's member is the mod's only while its resolved path stays in the mod folder, as a
// zip member's name must: a link out (to a file, or through a linked folder) is refused, a link
// within is read.
TEST(HostileMods, LinksOutOfAFolderModAreRefused) {
  test::TempDir dir;
  write_text(dir / "secret.txt", "outside");
  write_text(dir / "mod" / "tables" / "items.csv", "id\n");
  fs::create_directories(dir / "elsewhere");
  write_text(dir / "elsewhere" / "spells.csv", "outside");
  fs::create_symlink(dir / "secret.txt", dir / "mod" / "tables" / "monsters.csv");
  fs::create_symlink("../../secret.txt", dir / "mod" / "tables" / "formations.csv");
  fs::create_symlink(dir / "elsewhere", dir / "mod" / "linked");
  fs::create_symlink("items.csv", dir / "mod" / "tables" / "shops.csv");
  const std::unique_ptr<ModPack> mod = open_mod(dir / "mod");
  ASSERT_TRUE(mod);
  for (const char* name : {"tables/monsters.csv", "tables/formations.csv", "linked/spells.csv"}) {
    EXPECT_EQ(mod->read(name), std::nullopt) << name;
  }
  EXPECT_EQ(mod->read("tables/shops.csv"), bytes_of("id\n")) << "a link within the mod is read";
  EXPECT_EQ(test::read_text(dir / "secret.txt"), "outside");
}

// The loader asks for hundreds of names under a linked folder (raw -> .., gb -> a folder
// elsewhere): each link is one refusal with the count of names asked through it, never one
// warning per name.
TEST(HostileMods, EachLinkOutOfAFolderModIsOneRefusalWithItsCount) {
  test::TempDir dir;
  fs::create_directories(dir / "elsewhere");
  write_text(dir / "elsewhere" / "a.png", "outside");
  write_text(dir / "mod" / "tables" / "items.csv", "id\n");
  fs::create_symlink("..", dir / "mod" / "raw");
  fs::create_symlink(dir / "elsewhere", dir / "mod" / "gb");
  fs::create_symlink(dir / "elsewhere", dir / "mod" / "audio");  // only walked, never asked
  const std::unique_ptr<ModPack> mod = open_mod(dir / "mod");
  ASSERT_TRUE(mod);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(mod->read("raw/bank" + std::to_string(i) + ".bin"), std::nullopt);
  }
  for (const char* name : {"gb/a.png", "gb/b.png", "gb/maps/c.csv"}) {
    EXPECT_EQ(mod->read(name), std::nullopt) << name;
  }
  EXPECT_EQ(mod->read("tables/items.csv"), bytes_of("id\n"));
  EXPECT_EQ(mod->files(), std::vector<std::string>{"tables/items.csv"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the reads themselves say nothing";
  const std::string root = (dir / "mod").string();
  EXPECT_EQ(mod->refusals(),
            (std::vector<std::string>{
                root + "/audio leaves the mod folder: not read (a linked folder)",
                root + "/gb leaves the mod folder: not read (3 files asked for through it)",
                root + "/raw leaves the mod folder: not read (70 files asked for through it)"}));
}

TEST(HostileMods, AMemberPastTheCapIsNotUnpacked) {
  test::TempDir dir;
  {
    ZipMemoryWriter zip;
    const Bytes huge(kModFileLimit + 1, 0);  // deflates to next to nothing
    ASSERT_TRUE(zip.add("gb/huge.png", huge, nullptr));
    ASSERT_TRUE(zip.add("gb/small.png", bytes_of("png"), nullptr));
    ASSERT_TRUE(zip.finish());
    test::write_bytes(dir / "bomb.tmz", std::string(zip.bytes().begin(), zip.bytes().end()));
  }
  const std::unique_ptr<ModPack> mod = open_mod(dir / "bomb.tmz");
  ASSERT_TRUE(mod);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(mod->read("gb/huge.png"), std::nullopt);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("gb/huge.png is larger than 64 MiB"), std::string::npos) << log;
  EXPECT_EQ(mod->read("gb/small.png"), bytes_of("png"));
}

// Members whose directory claims 60 MiB each, while each holds a line: the archive's 512 MiB
// unpacking budget is charged by the directory, so the ninth read finds it spent, without half a
// gigabyte ever being written. The first member past the budget is named once, with the reason;
// the reads after it say nothing more.
TEST(HostileMods, TheSpentUnpackingBudgetIsNamedOnceWithItsMember) {
  test::TempDir dir;
  constexpr std::uint32_t kClaimed = 60u << 20;
  std::vector<std::uint8_t> bytes;
  {
    ZipMemoryWriter zip(/*level=*/0);
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(zip.add("text/part" + std::to_string(i) + ".csv", bytes_of("a,b\n"), nullptr));
    }
    ASSERT_TRUE(zip.finish());
    bytes = zip.bytes();
  }
  // Each member's uncompressed size becomes the claim: at 22 of its local header, at 24 of its
  // central directory record.
  int patched = 0;
  for (std::size_t at = 0; at + 28 <= bytes.size(); ++at) {
    if (bytes[at] != 'P' || bytes[at + 1] != 'K') continue;
    const std::size_t field = bytes[at + 2] == 3 && bytes[at + 3] == 4   ? 22
                              : bytes[at + 2] == 1 && bytes[at + 3] == 2 ? 24
                                                                         : 0;
    if (field == 0) continue;
    for (int b = 0; b < 4; ++b) {
      bytes[at + field + b] = static_cast<std::uint8_t>(kClaimed >> (8 * b));
    }
    ++patched;
  }
  ASSERT_EQ(patched, 20);
  test::write_bytes(dir / "claims.tmz", std::string(bytes.begin(), bytes.end()));
  const std::unique_ptr<ModPack> mod = open_mod(dir / "claims.tmz");
  ASSERT_TRUE(mod);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 10; ++i) mod->read("text/part" + std::to_string(i) + ".csv");
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string said = "it unpacks to more than 512 MiB (text/part8.csv and later members";
  EXPECT_NE(log.find(said), std::string::npos) << log;
  EXPECT_EQ(log.find("more than 512 MiB"), log.rfind("more than 512 MiB"))
      << "the budget is named again:\n"
      << log;
}

}  // namespace
}  // namespace tamrok
