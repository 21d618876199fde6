// Archive currency: which archives are stale for a cartridge, the rebuild with its progress, the
// start-up question, reading an archive for use, and the ROM loader's archive step.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/resources/archive_currency.h"
#include "app/rom/rom_identity.h"
#include "app/rom/rom_loader.h"
#include "core/sha1.h"
#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok {
void PrintTo(const TmzStamp& stamp, std::ostream* out);  // tmz_test.cpp
}  // namespace tamrok

namespace tamrok::app {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::bytes_of;
using test::text_of;

// Stand-ins for the exporters: a "wsc" entry from the cartridge, and a Game Boy build that
// reports progress and carries the authored maps.
const WscStep kWscSteps[] = {{"items", [](emu::Wsc& wsc, TmzContent& out) {
                                out["tables/items.csv"] =
                                    Bytes(wsc.rom.begin(), wsc.rom.begin() + 8);
                              }}};
const GbStep kGbSteps[] = {{"shared", [](const GbInput& in, TmzContent& out, std::string*) {
                              if (in.progress) in.progress(0.15f);
                              for (const auto& [name, text] : in.authored) {
                                out["gb/maps/" + name] = bytes_of(text);
                              }
                              if (in.progress) in.progress(1.0f);
                              return true;
                            }}};
const GbStep kFailingGbSteps[] = {{"field maps", [](const GbInput&, TmzContent&, std::string* e) {
                                     *e = "gb_maps/bad.csv: not a map";
                                     return false;
                                   }}};

// Makes the test cartridge the supported one while it lives.
class SupportedAs {
 public:
  explicit SupportedAs(const std::string& digest) { set_supported_rom_sha1_for_testing(digest); }
  ~SupportedAs() { set_supported_rom_sha1_for_testing(""); }
};

// A file's bytes and time, to tell an untouched archive from a rewritten one.
struct Snapshot {
  std::string bytes;
  fs::file_time_type time;
  bool operator==(const Snapshot&) const = default;
};

class ArchiveCurrency : public ::testing::Test {
 protected:
  ArchiveCurrency() {
    rom_.footer(0x4000, 0x0010, 1);
    rom_.put(0, {'O', 'N', 'D', 'R', 'E', 'V', 'S', 'T'});
    digest_ = to_hex(sha1(rom_.bytes()));
    test::write_bytes(authored_ / "field_01.csv", "1,2,3\n");
  }

  std::string dir() const { return home_.str() + "/"; }
  std::string authored() const { return authored_.str(); }
  std::string wsc() const { return wsc_archive_path(dir()); }
  std::string gb() const { return gb_archive_path(dir()); }
  Snapshot snapshot(const std::string& path) const {
    return {test::read_text(path), fs::last_write_time(path)};
  }

  // Runs ensure_archives with the stand-in steps; returns the progress values it reported.
  std::vector<float> ensure(const std::string& digest, bool expect_ok = true,
                            std::span<const GbStep> gb_steps = kGbSteps) {
    std::vector<float> seen;
    std::string error;
    const bool ok = ensure_archives(
        dir(), rom_.bytes(), digest, authored(), [&](float p) { seen.push_back(p); }, &error,
        ResourceSteps{kWscSteps, gb_steps});
    EXPECT_EQ(ok, expect_ok) << error;
    error_ = error;
    return seen;
  }

  test::TempHome home_;
  test::TempDir authored_;
  test::CartridgeImage rom_{0x10000};
  std::string digest_;
  std::string error_;
};

void expect_progress(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size()) << "progress values";
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "value " << i;
}

TEST_F(ArchiveCurrency, BuildsBothArchivesThenFindsThemCurrent) {
  EXPECT_FALSE(archives_current(dir(), digest_, authored()));
  // The Game Boy build's 0.15 and 1.0 land at 0.06 + 0.84 x p.
  expect_progress(ensure(digest_), {0.01f, 0.06f, 0.186f, 0.90f, 0.98f, 1.0f});
  EXPECT_TRUE(archives_current(dir(), digest_, authored()));
  EXPECT_EQ(read_tmz_stamp(wsc()), (TmzStamp{"wsc", std::string(kResourceBuildId), digest_}));
  EXPECT_EQ(read_tmz_stamp(gb()), (TmzStamp{"gb", gb_resource_id(authored()), digest_}));

  std::string error;
  const std::optional<TmzContent> wsc_content = read_archive(wsc(), wsc_stamp(digest_), &error);
  ASSERT_TRUE(wsc_content) << error;
  EXPECT_EQ(wsc_content->at("tables/items.csv"), bytes_of("ONDREVST"));
  const std::optional<TmzContent> gb_content =
      read_archive(gb(), gb_stamp(digest_, authored()), &error);
  ASSERT_TRUE(gb_content) << error;
  EXPECT_EQ(gb_content->at("gb/maps/field_01.csv"), bytes_of("1,2,3\n"));

  // Current archives are left alone.
  const Snapshot wsc_before = snapshot(wsc()), gb_before = snapshot(gb());
  expect_progress(ensure(digest_), {0.01f, 0.06f, 1.0f});
  EXPECT_EQ(snapshot(wsc()), wsc_before);
  EXPECT_EQ(snapshot(gb()), gb_before);
}

TEST_F(ArchiveCurrency, AnEditedAuthoredMapMakesOnlyTheGameBoyArchiveStale) {
  ensure(digest_);
  const Snapshot wsc_before = snapshot(wsc()), gb_before = snapshot(gb());
  test::write_bytes(authored_ / "field_01.csv", "1,2,4\n");
  EXPECT_FALSE(archives_current(dir(), digest_, authored()));
  expect_progress(ensure(digest_), {0.01f, 0.06f, 0.186f, 0.90f, 0.98f, 1.0f});
  EXPECT_EQ(snapshot(wsc()), wsc_before);
  EXPECT_NE(snapshot(gb()), gb_before);
  EXPECT_TRUE(archives_current(dir(), digest_, authored()));
}

TEST_F(ArchiveCurrency, AMissingWscArchiveIsRebuiltAlone) {
  ensure(digest_);
  const Snapshot gb_before = snapshot(gb());
  fs::remove(wsc());
  EXPECT_FALSE(archives_current(dir(), digest_, authored()));
  expect_progress(ensure(digest_), {0.01f, 0.06f, 1.0f});
  EXPECT_EQ(snapshot(gb()), gb_before);
  EXPECT_TRUE(archives_current(dir(), digest_, authored()));
}

TEST_F(ArchiveCurrency, AnotherRomMakesBothStale) {
  ensure(digest_);
  const std::string other(40, 'e');
  EXPECT_FALSE(archives_current(dir(), other, authored()));
  ensure(other);
  EXPECT_EQ(read_tmz_stamp(wsc())->rom_sha1, other);
  EXPECT_EQ(read_tmz_stamp(gb())->rom_sha1, other);
  EXPECT_FALSE(archives_current(dir(), digest_, authored()));
}

TEST_F(ArchiveCurrency, FailuresStopAndLeaveWhatExists) {
  // The Game Boy build fails: "wsc" is written, the old "gb" stays as it was.
  ensure(digest_);
  test::write_bytes(authored_ / "field_02.csv", "x");
  const Snapshot gb_before = snapshot(gb());
  expect_progress(ensure(digest_, false, kFailingGbSteps), {0.01f, 0.06f});
  EXPECT_EQ(error_, "gb_maps/bad.csv: not a map");
  EXPECT_EQ(snapshot(gb()), gb_before);

  // The "wsc" write fails: nothing after 0.01, "gb" not attempted.
  test::TempDir elsewhere;
  std::vector<float> seen;
  std::string error;
  const std::string missing = (elsewhere / "none").string() + "/";
  EXPECT_FALSE(ensure_archives(
      missing, rom_.bytes(), digest_, authored(), [&](float p) { seen.push_back(p); }, &error,
      ResourceSteps{kWscSteps, kGbSteps}));
  expect_progress(seen, {0.01f});
  EXPECT_EQ(error.rfind("cannot create " + missing + "wsc.tmz", 0), 0u) << error;
  EXPECT_FALSE(fs::exists(missing + "gb.tmz"));
}

TEST_F(ArchiveCurrency, TheStartUpAsksOnlyForTheSupportedCartridge) {
  const std::string rom_path = (authored_ / "game.wsc").string();  // any folder will do
  test::write_bytes(rom_path, std::string(rom_.bytes().begin(), rom_.bytes().end()));
  EXPECT_FALSE(archives_need_rebuild(dir(), rom_path, authored()))
      << "a cartridge that is not the supported one asked for a rebuild";

  const SupportedAs supported(digest_);
  EXPECT_TRUE(archives_need_rebuild(dir(), rom_path, authored()));
  EXPECT_FALSE(archives_need_rebuild("", rom_path, authored()));
  EXPECT_FALSE(archives_need_rebuild(dir(), "", authored()));
  EXPECT_FALSE(archives_need_rebuild(dir(), rom_path + ".missing", authored()));
  ensure(digest_);
  EXPECT_FALSE(archives_need_rebuild(dir(), rom_path, authored()));
}

// An archive that no longer matches (left by a rebuild that could not be written) never reaches
// the game: it is ignored with a warning.
TEST_F(ArchiveCurrency, ReadingForUseIgnoresAForeignArchive) {
  ensure(digest_);
  std::string error = "unchanged";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_archive(wsc(), wsc_stamp(std::string(40, 'e')), &error), std::nullopt);
  EXPECT_EQ(read_archive(gb(), gb_stamp(digest_, ""), &error), std::nullopt);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "");
  EXPECT_NE(log.find("tamrok: " + wsc() + " was not built from this ROM"), std::string::npos)
      << log;
  EXPECT_NE(log.find("tamrok: " + gb() + " was not built from this ROM"), std::string::npos) << log;

  // Nothing there is no unreadable archive; a file that is no zip is one.
  error = "unchanged";
  EXPECT_EQ(read_archive(dir() + "missing.tmz", wsc_stamp(digest_), &error), std::nullopt);
  EXPECT_EQ(error, "");
  test::write_bytes(dir() + "garbage.tmz", "not a zip");
  EXPECT_EQ(read_archive(dir() + "garbage.tmz", wsc_stamp(digest_), &error), std::nullopt);
  EXPECT_EQ(error, dir() + "garbage.tmz: not a readable archive");
}

// A FIFO or a link standing at an archive's name is named once, by the writer that leaves it
// alone; the readers that follow at the same start add no second line about it.
TEST_F(ArchiveCurrency, SomethingNotOursAtAnArchivesNameIsNamedOnce) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    fs::remove(wsc());
    if (fifo) {
      ASSERT_EQ(::mkfifo(wsc().c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", wsc());
    }
    ensure(digest_, /*expect_ok=*/false);
    EXPECT_EQ(error_,
              wsc() + (fifo ? " is not a regular file" : " is a symbolic link") + ": not replaced");
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_archive(wsc(), wsc_stamp(digest_), &error), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error, "") << "a second line about " << wsc();
  }
}

// The ROM loader brings the archives up to date once, with its line on standard error. The real
// steps run: the Game Boy extraction needs a cartridge of the real size, whose code here waits
// in HLT with interrupts off, and whose Game Boy action records name no effect to capture.
TEST_F(ArchiveCurrency, TheRomLoaderBuildsTheArchivesOnce) {
  test::CartridgeImage rom(0x400000);
  rom.footer(0xF000, 0x0000, 1);
  rom.put(0x3F0000, {0xFA, 0xF4, 0xEB, 0xFD});  // cli; hlt; jmp to the hlt
  rom.put(0x33B700, std::vector<std::uint8_t>(256 * 8, 0));
  const std::string digest = to_hex(sha1(rom.bytes()));
  const SupportedAs supported(digest);
  test::TempDir files;
  LaunchArgs args;
  args.rom = (files / "game.wsc").string();
  test::write_bytes(args.rom, std::string(rom.bytes().begin(), rom.bytes().end()));
  const auto load = [&] {
    LoadedRom out;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_rom(args, files.str() + "/", authored(), dir(), out), 0);
    return ::testing::internal::GetCapturedStderr();
  };
  const std::string line = "tamrok: building the resource archives in " + dir() + "\n";
  const std::string first = load();
  EXPECT_NE(first.find(line), std::string::npos);
  EXPECT_TRUE(archives_current(dir(), digest, authored())) << first;
  EXPECT_EQ(load().find(line), std::string::npos) << "current archives were built again";
}

// The ROM loader announces the build only when an archive will be written: an image that cannot
// carry Game Boy art (any cartridge but the game's) has its "gb" archive tried and refused at
// every start, and once its "wsc" archive is current a start writes nothing.
TEST_F(ArchiveCurrency, AnArchiveIsToBeWrittenOnlyWhenOneCanBe) {
  const Bytes small(0x10000, 0xFF);
  const Bytes game_sized(0x400000, 0xFF);
  const std::string small_digest = to_hex(sha1(small));
  const std::string game_digest = to_hex(sha1(game_sized));
  EXPECT_TRUE(archives_to_write(dir(), small, small_digest, authored())) << "no archive yet";
  for (const std::string& digest : {small_digest, game_digest}) {
    std::string error;
    ASSERT_TRUE(write_tmz(wsc(), wsc_stamp(digest), {}, &error)) << error;
    const Bytes& image = digest == small_digest ? small : game_sized;
    EXPECT_EQ(archives_to_write(dir(), image, digest, authored()), digest == game_digest)
        << image.size() << " bytes: a current \"wsc\" archive and no \"gb\" one";
  }
}

}  // namespace
}  // namespace tamrok::app
