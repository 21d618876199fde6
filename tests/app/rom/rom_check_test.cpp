/*
 * Checks how a ROM is judged, from raw bytes through files on disk to members inside zip and 7z
 * archives. classify_rom gives the bare verdict on an image; check_rom_bytes and check_rom_file
 * add a name, a digest and, for the supported image, its bytes. The archive tests pack the same
 * members with several writers and expect the same verdict from each. The limit tests call
 * scan_rom with small budgets, so that its refusals and their messages can be reached with little
 * data.
 */
#include "app/rom/rom_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/rom/rom_test_fixtures.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

using test::Bytes;
using test::Members;

// Gives the image's size instead of its bytes, which keeps the failure messages readable.
std::string describe(const RomCheck& check) {
  return std::string(kind_name(check.kind)) + " name=\"" + check.name + "\" sha1=" + check.sha1 +
         " rom=" + std::to_string(check.rom.size()) + " bytes";
}

class RomClassify : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so this object lives for one test body
  // and is not shared between tests.
  test::SupportedRom supported_;
};

TEST_F(RomClassify, RawImagesByDigestHeaderAndFooter) {
  Bytes colour_off = test::other_dump();
  // The footer is the image's last 16 bytes and the colour flag is its byte 7: offset 65527 in an
  // image of 65,536 bytes.
  colour_off[colour_off.size() - 16 + 7] = 0;
  Bytes pk = {'P', 'K'};
  const Bytes dump = test::other_dump();
  // Dropping the first byte leaves the footer untouched at the end, so the length is what makes
  // this image invalid.
  const Bytes short_dump(dump.begin() + 1, dump.end());
  struct Case {
    const char* what;
    Bytes bytes;
    RomKind want;
  } cases[] = {
      {"the supported image", supported_.image(), RomKind::supported},
      {"this game with other bytes", test::other_dump(), RomKind::other_dump},
      {"this game's footer without the colour flag", colour_off, RomKind::invalid},
      {"another handheld game", test::foreign_cartridge(), RomKind::invalid},
      {"the Game Boy edition", test::game_boy_image("VELK"), RomKind::game_boy},
      {"the Game Boy edition, header only", test::game_boy_image("VELK", 0x150), RomKind::game_boy},
      {"a Game Boy header one byte short", test::game_boy_image("VELK", 0x14F), RomKind::invalid},
      {"another Game Boy game", test::game_boy_image("VELKX"), RomKind::invalid},
      {"two bytes \"PK\"", pk, RomKind::invalid},
      {"this game's footer in 65,535 bytes", short_dump, RomKind::invalid},
  };
  for (const Case& c : cases) {
    std::string sha1;
    // The digest output is optional: the second call, evaluated when the check fails, passes null
    // for it.
    EXPECT_EQ(classify_rom(c.bytes, &sha1), c.want)
        << c.what << ": got " << kind_name(classify_rom(c.bytes, nullptr));
    // The digest is expected for every verdict in the table, invalid images and the two-byte input
    // included.
    EXPECT_EQ(sha1, test::sha1_hex(c.bytes)) << c.what;
  }
}

TEST_F(RomClassify, RawBytesNameTheFileAndCarryTheImageOnlyWhenSupported) {
  const RomCheck good = check_rom_bytes("/downloads/roms/game.wsc", supported_.image());
  EXPECT_EQ(good.kind, RomKind::supported) << describe(good);
  EXPECT_EQ(good.name, "game.wsc");
  EXPECT_EQ(good.sha1, supported_.sha1());
  EXPECT_EQ(good.rom, supported_.image());

  const RomCheck dump = check_rom_bytes("dump.wsc", test::other_dump());
  EXPECT_EQ(dump.kind, RomKind::other_dump) << describe(dump);
  // An image that is recognised but not supported is reported by name and digest, without its
  // bytes.
  EXPECT_TRUE(dump.rom.empty());
  EXPECT_EQ(dump.sha1, test::sha1_hex(test::other_dump()));

  // Without bytes there is nothing to hash, so the digest stays empty, and the name keeps its
  // folder part instead of being cut to "x.wsc".
  const RomCheck empty = check_rom_bytes("folder/x.wsc", {});
  EXPECT_EQ(empty.kind, RomKind::unreadable) << describe(empty);
  EXPECT_EQ(empty.name, "folder/x.wsc");
  EXPECT_EQ(empty.sha1, "");
}

TEST_F(RomClassify, FilesThatCannotBeReadAreUnreadable) {
  test::TempDir dir;
  const auto path = [&](const char* name) { return (dir / name).string(); };
  test::write_file(dir / "empty.wsc", {});
  std::filesystem::create_directory(dir / "folder.wsc");
  test::write_file(dir / "huge.wsc", {});
  // One byte over the limit, the smallest size that must be refused. Growing an empty file this
  // way writes no data.
  std::filesystem::resize_file(dir / "huge.wsc", kMaxRomBytes + 1);  // sparse
  // Must succeed before the cases run: without the pipe, its path would be a missing file, which
  // is unreadable too, and the case would pass without testing a pipe.
  ASSERT_EQ(mkfifo(path("pipe.wsc").c_str(), 0600), 0);

  struct Case {
    std::string path;
    std::string name;  // the verdict's name
  } cases[] = {
      {path("missing.wsc"), "missing.wsc"},
      {path("folder.wsc"), "folder.wsc"},
      {path("huge.wsc"), "huge.wsc"},
      {path("pipe.wsc"), "pipe.wsc"},          // must not wait for a writer
      {"/dev/zero", "zero"},                   // must not read forever
      {path("empty.wsc"), path("empty.wsc")},  // empty bytes keep the name as given
  };
  for (const Case& c : cases) {
    const RomCheck check = check_rom_file(c.path);
    EXPECT_EQ(check.kind, RomKind::unreadable) << c.path << ": " << describe(check);
    EXPECT_EQ(check.name, c.name) << c.path;
    EXPECT_EQ(check.sha1, "") << c.path;
  }

  test::write_file(dir / "good.wsc", supported_.image());
  // The counterpart to the refusals: a regular file with the supported image, in the same folder,
  // is accepted.
  const RomCheck good = check_rom_file(path("good.wsc"));
  EXPECT_EQ(good.kind, RomKind::supported) << describe(good);
  EXPECT_EQ(good.name, "good.wsc");
}

// Every archive test runs with archives written by Debian's zip and 7zz and by libarchive.
struct Maker {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* tool;  // needed program, or null
  std::function<Bytes(const Members&)> make;
};

// The test framework finds this by its name and argument type; without it, a failing parameter
// would be printed as raw bytes.
void PrintTo(const Maker& maker, std::ostream* out) {
  *out << maker.name;
}

class PackedRom : public ::testing::TestWithParam<Maker> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running. A null tool means the writer needs no
    // program, so those variants run on any machine.
    if (GetParam().tool && !test::have_tool(GetParam().tool)) {
      GTEST_SKIP() << GetParam().tool << " is not installed (package zip / 7zip)";
    }
  }
  Bytes make(const Members& members) { return GetParam().make(members); }
  // The outer name is a fixed path, so a test that expects a member's name also shows that the
  // verdict does not fall back to "packed".
  RomCheck check(const Members& members) { return check_rom_bytes("/in/packed", make(members)); }

  test::SupportedRom supported_;
};

TEST_P(PackedRom, FindsTheSupportedImageWhateverTheMemberOrder) {
  const Members readme_first = {{"readme.txt", Bytes(40000, 'r')},
                                {"game.wsc", supported_.image()}};
  const Members readme_last = {{"game.wsc", supported_.image()}, {"readme.txt", Bytes(40000, 'r')}};
  // The image comes once behind 40,000 bytes of other data and once before them; finding it must
  // not depend on either place.
  for (const Members& members : {readme_first, readme_last}) {
    const RomCheck found = check(members);
    EXPECT_EQ(found.kind, RomKind::supported) << describe(found);
    EXPECT_EQ(found.name, "game.wsc");
    EXPECT_EQ(found.sha1, supported_.sha1());
    EXPECT_EQ(found.rom, supported_.image());
  }
}

TEST_P(PackedRom, TakesTheImageOutOfAFolderByItsFileName) {
  // 7z stores names in UTF-16; they come out as the same UTF-8.
  const RomCheck found = check({{"roms/", {}}, {"roms/オンドレ/ヴァスト.wsc", supported_.image()}});
  EXPECT_EQ(found.kind, RomKind::supported) << describe(found);
  EXPECT_EQ(found.name, "ヴァスト.wsc");
}

TEST_P(PackedRom, WithoutTheSupportedImageNamesTheMostTellingMember) {
  // The better verdict stands second here, so neither archive order nor the first recognised image
  // may decide. Name and digest must both come from the member that won.
  const RomCheck dump = check({{"b.gb", test::game_boy_image()}, {"a.bin", test::other_dump()}});
  EXPECT_EQ(dump.kind, RomKind::other_dump) << describe(dump);
  EXPECT_EQ(dump.name, "a.bin");
  EXPECT_EQ(dump.sha1, test::sha1_hex(test::other_dump()));
  EXPECT_TRUE(dump.rom.empty());

  const RomCheck gb =
      check({{"manual.pdf", test::filler(40000, 1)}, {"velk.gb", test::game_boy_image()}});
  EXPECT_EQ(gb.kind, RomKind::game_boy) << describe(gb);
  EXPECT_EQ(gb.name, "velk.gb");

  // Of two equally telling members the better-named one wins.
  const RomCheck ranked =
      check({{"first.bin", test::foreign_cartridge()}, {"second.WSC", test::filler(0x10000, 2)}});
  // Both members are invalid, so the file name decides: ".WSC" counts as a ROM name in capitals
  // too and beats ".bin", although that member comes first.
  EXPECT_EQ(ranked.kind, RomKind::invalid) << describe(ranked);
  EXPECT_EQ(ranked.name, "second.WSC");
}

TEST_P(PackedRom, ArchivesWithoutAnythingRomLike) {
  struct Case {
    const char* what;
    Members members;
    std::string name;
  } cases[] = {
      {"only a manual", {{"manual.pdf", test::filler(40000, 3)}}, "manual.pdf"},
      {"a ROM-named file under 32 KiB", {{"x.wsc", test::filler(20000, 4)}}, ""},
      {"the image in an archive inside",
       {{"inner.wsc", test::zip_with_libarchive({{"game.wsc", test::filler(0x10000, 5)}})}},
       ""},
  };
  // The verdict is the same in the three cases, but the name is not: the 40,000-byte manual is
  // named, while the 20,000-byte file, below the 32,768 of 32 KiB, and the inner archive leave it
  // empty.
  for (const Case& c : cases) {
    const RomCheck none = check(c.members);
    EXPECT_EQ(none.kind, RomKind::no_rom_in_archive) << c.what << ": " << describe(none);
    EXPECT_EQ(none.name, c.name) << c.what;
    EXPECT_TRUE(none.rom.empty()) << c.what;
  }
}

TEST_P(PackedRom, ATruncatedArchiveIsUnreadable) {
  Bytes packed = make({{"game.wsc", test::filler(0x10000, 6)}});
  // Both formats keep their directory at the end of the file, so half of the archive has lost it.
  // With no member to name, the verdict carries the outer name.
  packed.resize(packed.size() / 2);
  const RomCheck cut = check_rom_bytes("cut", packed);
  EXPECT_EQ(cut.kind, RomKind::unreadable) << describe(cut);
  EXPECT_EQ(cut.name, "cut");
  EXPECT_EQ(cut.sha1, "");
}

TEST(PackedRomOrder, EqualMembersKeepTheArchiveOrder) {
  // 7-Zip orders members itself; these writers keep the order given.
  const Members members = {{"b.wsc", test::foreign_cartridge()},
                           {"a.wsc", test::filler(0x10000, 7)}};
  // Both members are invalid and both end in .wsc, so their rank is equal. Listing b before a
  // tells archive order apart from sorting by name, which would pick a.wsc.
  for (const Bytes& packed :
       {test::zip_with_libarchive(members), test::seven_zip_with_libarchive(members)}) {
    const RomCheck first = check_rom_bytes("set", packed);
    EXPECT_EQ(first.name, "b.wsc") << describe(first);
  }
}

// The variants cover different layouts: "-0" stores members uncompressed, "-fd" writes the sizes
// in descriptors behind the data, and "-ms" chooses whether 7z members share one compressed
// stream.
const Maker kMakers[] = {
    {"zip_tool", "zip", [](const Members& m) { return test::zip_with_tool(m); }},
    {"zip_tool_stored", "zip", [](const Members& m) { return test::zip_with_tool(m, "-0"); }},
    {"zip_tool_descriptors", "zip", [](const Members& m) { return test::zip_with_tool(m, "-fd"); }},
    {"sevenzip_tool_solid", "7zz",
     [](const Members& m) { return test::seven_zip_with_tool(m, "-ms=on"); }},
    {"sevenzip_tool_not_solid", "7zz",
     [](const Members& m) { return test::seven_zip_with_tool(m, "-ms=off"); }},
    {"zip_libarchive", nullptr, test::zip_with_libarchive},
    {"sevenzip_libarchive", nullptr, test::seven_zip_with_libarchive},
};
// Uses the maker's name as the test suffix in place of a running index, so a failure shows which
// writer made the archive.
INSTANTIATE_TEST_SUITE_P(Archivers, PackedRom, ::testing::ValuesIn(kMakers),
                         [](const auto& maker) { return std::string(maker.param.name); });

TEST(PackedRomSignature, AnEmptyZipAndShortInputs) {
  Bytes end_record = {'P', 'K', 5, 6};
  // A zip without members is just its 22-byte end record with zero counts. It has no local header
  // at the front, so "PK" 5 6 must be recognised as a zip as well.
  end_record.resize(22, 0);
  const RomCheck empty_zip = check_rom_bytes("empty.zip", end_record);
  EXPECT_EQ(empty_zip.kind, RomKind::no_rom_in_archive) << describe(empty_zip);
  EXPECT_EQ(empty_zip.name, "");

  // Each signature is tried one byte short and then complete: four bytes for zip, six for 7z. A
  // shorter input must give none, without a read past its end.
  EXPECT_EQ(container_of(Bytes{'P', 'K', 3}), Container::none);
  EXPECT_EQ(container_of(Bytes{'P', 'K', 3, 4}), Container::zip);
  EXPECT_EQ(container_of(Bytes{0x37, 0x7A, 0xBC, 0xAF, 0x27}), Container::none);
  EXPECT_EQ(container_of(Bytes{0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}), Container::seven_zip);
}

// The caps that keep a hostile archive from exhausting memory or time, shrunk to test sizes.
class ArchiveLimitsTest : public ::testing::Test {
 protected:
  test::SupportedRom supported_;
};

TEST_F(ArchiveLimitsTest, MembersOverTheCapAreNeverUnpacked) {
  // The total of 1 MiB leaves ample room for the 65,536-byte image, so the member cap of 32,768 is
  // what refuses it.
  const ArchiveLimits limits{.member = 0x8000, .total = 0x100000};
  const RomScan scan = scan_rom(
      "big.zip", test::zip_with_libarchive({{"big.wsc", supported_.image()}}), false, limits);
  // The image is there, too large to be a cartridge: the player hears that, not "no ROM".
  EXPECT_EQ(scan.check.kind, RomKind::too_large) << describe(scan.check);
  EXPECT_EQ(scan.problem,
            "big.wsc inside is 65536 bytes, larger than the 32768 bytes of the largest cartridge "
            "image taken");
  // A large file of another name is no image passed over.
  const RomScan other = scan_rom(
      "big.zip", test::zip_with_libarchive({{"big.txt", supported_.image()}}), false, limits);
  EXPECT_EQ(other.check.kind, RomKind::no_rom_in_archive) << describe(other.check);
  EXPECT_EQ(other.check.name, "");
}

TEST_F(ArchiveLimitsTest, TheWholeArchiveHasABudget) {
  // Three foreign images are looked at before the better-named... worse-ranked supported one.
  const Members members = {{"a.wsc", test::foreign_cartridge()},
                           {"b.wsc", test::filler(0x10000, 8)},
                           {"c.wsc", test::filler(0x10000, 9)},
                           {"game.bin", supported_.image()}};
  const Bytes packed = test::zip_with_libarchive(members);
  // b.wsc, c.wsc and the image come to exactly 0x30000 bytes, so the refusal shows that a.wsc is
  // charged as well. Setting only the total leaves the member cap at its default. Running out
  // gives too_large, not the invalid verdict of the members already seen.
  const RomScan refused = scan_rom("set.zip", packed, false, {.total = 0x30000});
  EXPECT_EQ(refused.check.kind, RomKind::too_large) << describe(refused.check);
  EXPECT_EQ(refused.problem, "the archive is too large: it unpacks to more than 196608 bytes");

  const RomScan found = scan_rom("set.zip", packed, false, {.total = 0x40000});
  EXPECT_EQ(found.check.kind, RomKind::supported) << describe(found.check);
}

TEST_F(ArchiveLimitsTest, ASolidFolderIsChargedForWhatLiesBeforeTheMember) {
  if (!test::have_tool("7zz")) GTEST_SKIP() << "7zz is not installed (package 7zip)";
  // 7-Zip puts both files into one solid folder; the padding comes first in it.
  const Members members = {{"a-padding.bin", test::filler(0x40000, 10)},
                           {"z-game.wsc", supported_.image()}};
  const Bytes solid = test::seven_zip_with_tool(members, "-ms=on -mqs=off");
  // The image alone would fit; padding and image together need 0x40000 + 0x10000 = 0x50000 bytes.
  // This budget is 0x8000 short of that, and the one below meets it exactly, which must be enough.
  const RomScan refused = scan_rom("set.7z", solid, false, {.total = 0x48000});
  EXPECT_EQ(refused.check.kind, RomKind::too_large) << describe(refused.check);
  EXPECT_NE(refused.problem.find("too large: it unpacks to more than"), std::string::npos)
      << refused.problem;
  const RomScan found = scan_rom("set.7z", solid, false, {.total = 0x50000});
  EXPECT_EQ(found.check.kind, RomKind::supported) << describe(found.check);

  // A zip's members are unpacked on their own: the padding costs nothing.
  const RomScan zip =
      scan_rom("set.zip", test::zip_with_libarchive(members), false, {.total = 0x10000});
  EXPECT_EQ(zip.check.kind, RomKind::supported) << describe(zip.check);
}

TEST_F(ArchiveLimitsTest, AMemberLongerThanItsRecordedSizeIsStopped) {
  // A zip whose directory claims 64 KiB for a member that inflates to 1 MiB.
  if (!test::have_tool("zip")) GTEST_SKIP() << "zip is not installed";
  Bytes packed = test::zip_with_tool({{"bomb.wsc", Bytes(0x100000, 0)}});
  // The data stays as the tool wrote it and only the recorded sizes change, so the mismatch shows
  // up while the member is being unpacked.
  test::claim_zip_sizes(packed, 0x10000);
  // Runs with the default limits: 1 MiB is far below the 64 MiB member cap, so the recorded size
  // is what stops the member.
  const RomScan scan = scan_rom("bomb.zip", packed, false);
  EXPECT_EQ(scan.check.kind, RomKind::unreadable) << describe(scan.check);
  EXPECT_EQ(scan.problem, "damaged archive: bomb.wsc is longer than its recorded size");
}

TEST_F(ArchiveLimitsTest, DefaultCapSkipsAMemberOfMoreThan64MiB) {
  // One byte over 64 * 1024 * 1024 = 67,108,864. With no limits passed, this ties the default
  // member cap to kMaxRomBytes, the same bound the file test uses.
  const Bytes packed = test::zip_with_libarchive({{"huge.wsc", Bytes(kMaxRomBytes + 1, 0)}});
  const RomScan scan = scan_rom("huge.zip", packed, false);
  EXPECT_EQ(scan.check.kind, RomKind::too_large) << describe(scan.check);
  EXPECT_EQ(scan.problem,
            "huge.wsc inside is 67108865 bytes, larger than the 67108864 bytes of the largest "
            "cartridge image taken");
}

}  // namespace
}  // namespace tamrok
