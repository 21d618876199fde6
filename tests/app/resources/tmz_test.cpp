// The resource archive container: stamp text, zip layout (checked with a zip tool of its own),
// read-back, and the sidecar that spares the full integrity check.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "app/resources/tmz_archive.h"
#include "app/resources/tmz_zip.h"
#include "app/rom/rom_archive.h"
#include "core/sha1.h"
#include "core/startup_timing.h"
#include "support/temp_home.h"

namespace tamrok {

// Stamps print as their text in failure messages.
void PrintTo(const TmzStamp& stamp, std::ostream* out) {
  *out << tmz_stamp_json(stamp);
}

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::bytes_of;
using test::text_of;

Bytes file_bytes(const fs::path& path) {
  return bytes_of(test::read_text(path));
}

const TmzStamp kStamp{"wsc", std::string(64, 'a'), "0123456789abcdef0123456789abcdef01234567"};

// Bytes that deflate cannot shrink, so a flipped byte lands in literal data.
Bytes noise(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return out;
}

TmzContent sample_content() {
  return {{"tables/items.csv", bytes_of("id,name\n1,herb\n")},
          {"gfx/font.png", noise(4096, 7)},
          {"empty.bin", {}},
          {"text/ja.csv", bytes_of("key,text\n")}};
}

// Where a member's stored data begins: its local header is the first place its name appears.
std::size_t member_data(const Bytes& zip, const std::string& name) {
  const std::string all = text_of(zip);
  const std::size_t at = all.find(name);
  EXPECT_NE(at, std::string::npos) << name << " not in the archive";
  const std::size_t header = at - 30;
  const std::size_t extra = zip[header + 28] | (zip[header + 29] << 8);
  return at + name.size() + extra;
}

// Standard error while `run` runs.
template <typename F>
std::string stderr_of(F run) {
  ::testing::internal::CaptureStderr();
  run();
  return ::testing::internal::GetCapturedStderr();
}

TEST(TmzStamp, TextHasTheExactShapeAndParsesBack) {
  EXPECT_EQ(tmz_stamp_json(kStamp), "{\"kind\": \"wsc\", \"build\": \"" + std::string(64, 'a') +
                                        "\", \"rom_sha1\": \"" + kStamp.rom_sha1 + "\"}\n");
  EXPECT_EQ(parse_tmz_stamp(tmz_stamp_json(kStamp)), kStamp);
  // Values that spell the keys' names are values all the same.
  for (const TmzStamp& named : {TmzStamp{"rom_sha1", "kind", kStamp.rom_sha1},
                                TmzStamp{"build", "rom_sha1", kStamp.rom_sha1}}) {
    EXPECT_EQ(parse_tmz_stamp(tmz_stamp_json(named)), named) << tmz_stamp_json(named);
  }
  EXPECT_NE((TmzStamp{"gb", kStamp.build, kStamp.rom_sha1}), kStamp);
  EXPECT_NE((TmzStamp{"wsc", kStamp.build, std::string(40, 'A')}),
            (TmzStamp{"wsc", kStamp.build, std::string(40, 'a')}));  // no case folding
}

TEST(TmzStamp, ParsesLooseTextsAndRefusesIncompleteOnes) {
  const std::string sha(40, '7');
  struct Case {
    const char* what;
    std::string text;
    std::optional<TmzStamp> want;
  };
  const Case cases[] = {
      {"blanks, tabs and line breaks after the colons",
       "{\"kind\":\n\t \"gb\",\"build\":  \"b\",\r\n\"rom_sha1\":\t\"" + sha + "\"}",
       TmzStamp{"gb", "b", sha}},
      {"a number as a value", "{\"kind\": \"gb\", \"build\": -12, \"rom_sha1\": \"" + sha + "\"}",
       TmzStamp{"gb", "-12", sha}},
      {"an empty build", "{\"kind\": \"gb\", \"build\": \"\", \"rom_sha1\": \"" + sha + "\"}",
       std::nullopt},
      {"an empty kind", "{\"kind\": \"\", \"build\": \"b\", \"rom_sha1\": \"" + sha + "\"}",
       std::nullopt},
      {"a 39-character digest",
       "{\"kind\": \"gb\", \"build\": \"b\", \"rom_sha1\": \"" + sha.substr(1) + "\"}",
       std::nullopt},
      {"no rom_sha1", "{\"kind\": \"gb\", \"build\": \"b\"}", std::nullopt},
      {"an unterminated value", "{\"kind\": \"gb\", \"build\": \"b\", \"rom_sha1\": \"" + sha,
       std::nullopt},
      {"a key without a value", "{\"kind\": \"gb\", \"build\": \"b\", \"rom_sha1\":", std::nullopt},
      {"a value that is neither text nor number",
       "{\"kind\": \"gb\", \"build\": true, \"rom_sha1\": \"" + sha + "\"}", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_tmz_stamp(c.text), c.want) << c.what << ": " << c.text;
  }
}

// Some of libarchive's reasons end in a line feed ("Truncated ZIP file data\n"): each is one
// clause of a line, so the line end goes, and no reason at all gives the caller's own.
TEST(ArchiveReason, IsOneClauseWithoutTheLibrarysLineEnd) {
  EXPECT_EQ(archive_reason("Truncated ZIP file data\n", "damaged"), "Truncated ZIP file data");
  EXPECT_EQ(archive_reason("Invalid central directory signature \r\n", "damaged"),
            "Invalid central directory signature");
  EXPECT_EQ(archive_reason("Bad zip", "damaged"), "Bad zip");
  EXPECT_EQ(archive_reason("\n", "damaged"), "damaged");
  EXPECT_EQ(archive_reason("", "damaged"), "damaged");
  EXPECT_EQ(archive_reason(nullptr, "damaged"), "damaged");
}

class TmzFile : public ::testing::Test {
 protected:
  std::string path() const { return (dir_ / name_).string(); }
  std::string sidecar() const { return path() + ".verified"; }
  void write(const TmzContent& content = sample_content()) {
    std::string error;
    ASSERT_TRUE(write_tmz(path(), kStamp, content, &error)) << error;
  }
  // The stamp read, and whether the sidecar answered ("hit"), the full check ran ("miss").
  std::optional<TmzStamp> stamp(std::string* how) {
    std::optional<TmzStamp> got;
    // The check names itself among the start-up timings, which reach the terminal only when
    // asked for.
    startup::set_verbose(true);
    const std::string log = stderr_of([&] { got = read_tmz_stamp(path()); });
    startup::set_verbose(false);
    *how = log.find("cache hit") != std::string::npos    ? "hit"
           : log.find("cache miss") != std::string::npos ? "miss"
                                                         : "none";
    return got;
  }

  test::TempDir dir_;
  std::string name_ = "wsc.tmz";
};

TEST_F(TmzFile, ReadsBackTheContentWithTheStampMember) {
  TmzContent content = sample_content();
  content["tmz.json"] = bytes_of("not the stamp");
  write(content);
  std::string error;
  const std::optional<TmzContent> read = read_tmz(path(), &error);
  ASSERT_TRUE(read) << error;
  TmzContent want = sample_content();
  want["tmz.json"] = bytes_of(tmz_stamp_json(kStamp));  // the stamp won over the entry
  EXPECT_EQ(*read, want);
}

TEST_F(TmzFile, AnEmptyContentMapGivesOnlyTheStamp) {
  write({});
  const std::optional<TmzContent> read = read_tmz(path(), nullptr);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(text_of(read->at("tmz.json")), tmz_stamp_json(kStamp));
}

// Any zip tool lists and extracts the archive: the stamp first, then the entries in name order,
// each deflated, no folders, no comment, every CRC sound.
TEST_F(TmzFile, IsAPlainZipForOtherTools) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  write();
  const fs::path listing = dir_ / "listing.txt";
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "print('bad', z.testzip())\n"
      "print('comment', repr(z.comment))\n"
      "for i in z.infolist(): print(i.filename, i.compress_type, len(z.read(i)))\n";
  const std::string command =
      "python3 -c \"" + script + "\" '" + path() + "' > '" + listing.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << test::read_text(listing);
  EXPECT_EQ(test::read_text(listing),
            "bad None\n"
            "comment b''\n"
            "tmz.json 8 " +
                std::to_string(tmz_stamp_json(kStamp).size()) +
                "\n"
                "empty.bin 8 0\n"
                "gfx/font.png 8 4096\n"
                "tables/items.csv 8 15\n"
                "text/ja.csv 8 9\n");
  if (std::system("unzip -v >/dev/null 2>&1") == 0) {
    const std::string unzip = "unzip -tq '" + path() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(unzip.c_str()), 0) << "unzip -t refused the archive";
  }
}

TEST_F(TmzFile, TheSidecarNamesTheFileDigestAndTheStamp) {
  write();
  EXPECT_EQ(test::read_text(sidecar()),
            "tmz-crc-v1 " + to_hex(sha1(file_bytes(path()))) + "\n" + tmz_stamp_json(kStamp));
  std::string how;
  EXPECT_EQ(stamp(&how), kStamp);
  EXPECT_EQ(how, "hit");
}

TEST_F(TmzFile, ALostOrStaleSidecarCostsOneFullCheck) {
  write();
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  const std::string good_line = "tmz-crc-v1 " + to_hex(sha1(file_bytes(path()))) + "\n";
  const Case cases[] = {
      {"deleted", [&] { fs::remove(sidecar()); }},
      {"another digest",
       [&] {
         test::write_bytes(sidecar(),
                           "tmz-crc-v1 " + std::string(40, '0') + "\n" + tmz_stamp_json(kStamp));
       }},
      {"a tail without rom_sha1",
       [&] {
         test::write_bytes(sidecar(), good_line + "{\"kind\": \"wsc\", \"build\": \"b\"}\n");
       }},
      {"a short rom_sha1",
       [&] {
         test::write_bytes(sidecar(), good_line + tmz_stamp_json({"wsc", "b", "12345"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    std::string how;
    EXPECT_EQ(stamp(&how), kStamp);
    EXPECT_EQ(how, "miss");
    EXPECT_EQ(stamp(&how), kStamp);
    EXPECT_EQ(how, "hit") << "the full check did not rewrite the sidecar";
  }
}

// A damaged archive fails the full check, so its stamp is absent and it counts as stale; no
// sidecar vouches for it afterwards.
TEST_F(TmzFile, ADamagedArchiveHasNoStamp) {
  write();
  const Bytes good = file_bytes(path());
  const std::string all = text_of(good);
  const std::size_t directory = all.rfind(std::string("PK\x01\x02", 4));
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"a byte of a member's data",
       [&](Bytes& b) { b[member_data(good, "gfx/font.png") + 1000] ^= 0x01; }},
      {"a CRC in the central directory", [&](Bytes& b) { b[directory + 16] ^= 0x80; }},
      {"a size in the central directory", [&](Bytes& b) { b[directory + 24] ^= 0x01; }},
      {"the end cut off", [&](Bytes& b) { b.resize(b.size() - 10); }},
      {"the stamp's data", [&](Bytes& b) { b[member_data(good, "tmz.json") + 2] ^= 0x20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    c.damage(bad);
    test::write_bytes(path(), text_of(bad));
    const std::string stale_sidecar = test::read_text(sidecar());
    std::string how;
    EXPECT_EQ(stamp(&how), std::nullopt);
    EXPECT_EQ(how, "miss");
    EXPECT_EQ(test::read_text(sidecar()), stale_sidecar) << "a sidecar was written";
    EXPECT_FALSE(validate_zip(bad));
  }
  // Undamaged again, it passes.
  test::write_bytes(path(), text_of(good));
  std::string how;
  EXPECT_EQ(stamp(&how), kStamp);
}

TEST_F(TmzFile, ReadFailuresNameThePath) {
  std::string error;
  EXPECT_EQ(read_tmz(path(), &error), std::nullopt);
  EXPECT_EQ(error, path() + ": not a readable archive");
  test::write_bytes(path(), "PK\x03\x04 but nothing more");
  EXPECT_EQ(read_tmz(path(), &error), std::nullopt);
  EXPECT_EQ(error, path() + ": not a readable archive");

  write();
  Bytes bad = file_bytes(path());
  bad[member_data(bad, "gfx/font.png") + 1000] ^= 0x01;
  test::write_bytes(path(), text_of(bad));
  EXPECT_EQ(read_tmz(path(), &error), std::nullopt);
  EXPECT_EQ(error, path() + ": cannot read gfx/font.png");
  EXPECT_EQ(read_tmz_stamp((dir_ / "missing.tmz").string()), std::nullopt);
}

TEST_F(TmzFile, AFailedWriteLeavesThePreviousArchive) {
  write();
  const std::string before = test::read_text(path());
  std::string error;
  fs::create_directory(dir_ / "blocked.tmz");  // a folder where the archive belongs
  fs::create_directory(dir_ / "blocked.tmz" / "inside");
  EXPECT_FALSE(write_tmz((dir_ / "blocked.tmz").string(), kStamp, {}, &error));
  EXPECT_EQ(error.rfind("cannot replace ", 0), 0u) << error;
  EXPECT_FALSE(write_tmz((dir_ / "none" / "wsc.tmz").string(), kStamp, {}, &error));
  EXPECT_EQ(error.rfind("cannot create ", 0), 0u) << error;
  EXPECT_EQ(test::read_text(path()), before);
}

// Something the program did not make at the archive's or the sidecar's name is never replaced:
// the archive write fails naming it, a sidecar is skipped with one warning naming it.
TEST_F(TmzFile, LinksAndFifosAtItsNamesAreLeftAlone) {
  test::write_bytes(dir_ / "users.txt", "the user's own file");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;
    const char* reason;
  } plants[] = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       " is not a regular file: not replaced"},
      {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
       " is a symbolic link: not replaced"},
      {"a link to a user's file",
       [this](const fs::path& at) { fs::create_symlink(dir_ / "users.txt", at); },
       " is a symbolic link: not replaced"},
  };
  for (const auto& plant : plants) {
    SCOPED_TRACE(plant.what);
    // A sidecar refused is named once a session: each thing planted has a name of its own.
    name_ = "wsc-" + std::to_string(&plant - plants) + ".tmz";
    plant.plant(path());
    std::string error;
    EXPECT_FALSE(write_tmz(path(), kStamp, sample_content(), &error));
    EXPECT_EQ(error, path() + plant.reason);
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path())));

    fs::remove(path());
    plant.plant(sidecar());
    const std::string said = stderr_of([&] { write(); });
    EXPECT_EQ(said, "tamrok: " + sidecar() + plant.reason + "\n");
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(sidecar())));
    EXPECT_EQ(test::read_text(dir_ / "users.txt"), "the user's own file");
  }
}

// A start checks each archive's stamp more than once (is it current, must it be written, is it
// the ROM's): a FIFO at the sidecar's name, which no check can replace, is named once, not at
// each check.
TEST_F(TmzFile, ASidecarThatCannotBeReplacedIsNamedOnce) {
  write();
  fs::remove(sidecar());
  ASSERT_EQ(::mkfifo(sidecar().c_str(), 0600), 0);
  const std::string said = stderr_of([&] {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_tmz_stamp(path()), kStamp);
  });
  EXPECT_EQ(said, "tamrok: " + sidecar() + " is not a regular file: not replaced\n");
  EXPECT_EQ(fs::symlink_status(sidecar()).type(), fs::file_type::fifo);
}

// Hostile layouts the full check must refuse before the reader meets them: each case is a valid
// archive with one change, and each change either makes the reader fail or multiplies its work.
TEST_F(TmzFile, TheFullCheckRefusesWhatTheReaderCouldNotUse) {
  write();
  const Bytes good = file_bytes(path());
  ASSERT_TRUE(validate_zip(good));
  const std::string all = text_of(good);
  const std::size_t end = all.rfind(std::string("PK\x05\x06", 4));
  const std::size_t directory = good[end + 16] | good[end + 17] << 8 | good[end + 18] << 16 |
                                static_cast<std::size_t>(good[end + 19]) << 24;
  const std::size_t font_local = all.find("gfx/font.png") - 30;  // its local header
  ASSERT_EQ(all.compare(font_local + 30, 12, "gfx/font.png"), 0);
  ASSERT_TRUE(good[font_local + 6] & 0x08) << "the writer's members carry data descriptors";

  // The first central entry listed once more: two entries, one local record.
  const std::size_t first_size = 46 + (good[directory + 28] | good[directory + 29] << 8) +
                                 (good[directory + 30] | good[directory + 31] << 8) +
                                 (good[directory + 32] | good[directory + 33] << 8);
  Bytes shared(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end));
  shared.insert(shared.end(), good.begin() + static_cast<std::ptrdiff_t>(directory),
                good.begin() + static_cast<std::ptrdiff_t>(directory + first_size));
  shared.insert(shared.end(), good.begin() + static_cast<std::ptrdiff_t>(end), good.end());
  const std::size_t shared_end = end + first_size;
  ++shared[shared_end + 8];   // entries on this disk
  ++shared[shared_end + 10];  // entries in all
  const std::size_t size = (shared[shared_end + 12] | shared[shared_end + 13] << 8) + first_size;
  shared[shared_end + 12] = static_cast<std::uint8_t>(size);
  shared[shared_end + 13] = static_cast<std::uint8_t>(size >> 8);

  Bytes local_size = good;
  local_size[font_local + 18] ^= 0x01;  // the local compressed size, under a data descriptor

  // The last extra field of the local header claims more bytes than the extra area holds: the
  // walk passes extra fields over, the reader parses them and gives up.
  Bytes extra = good;
  const std::size_t extra_at = font_local + 30 + 12;
  const std::size_t extra_end = extra_at + (good[font_local + 28] | good[font_local + 29] << 8);
  ASSERT_GT(extra_end, extra_at) << "the writer's local headers carry extra fields";
  std::size_t last_field = extra_at;
  for (std::size_t at = extra_at; at + 4 <= extra_end;
       at += 4 + (good[at + 2] | good[at + 3] << 8)) {
    last_field = at;
  }
  extra[last_field + 3] = 0x05;

  std::string problem;
  EXPECT_FALSE(validate_zip(shared, &problem));
  EXPECT_NE(problem.find("shares its data"), std::string::npos) << problem;
  EXPECT_FALSE(validate_zip(local_size, &problem));
  EXPECT_EQ(problem, "gfx/font.png: local header differs from the directory");
  EXPECT_FALSE(validate_zip(extra, &problem)) << "an extra field the reader cannot parse";
  EXPECT_TRUE(problem.starts_with("the reader refuses")) << problem;
  EXPECT_FALSE(validate_zip(good, &problem, 4096));
  EXPECT_EQ(problem, "the archive unpacks to more than 4096 bytes");
  EXPECT_TRUE(validate_zip(good, &problem, 4096 + 1024)) << problem;
  // A 7z signature over a whole zip: the readers take the signature, so the check refuses it.
  Bytes seven_zip = good;
  const std::uint8_t signature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  std::copy(std::begin(signature), std::end(signature), seven_zip.begin());
  EXPECT_FALSE(validate_zip(seven_zip, &problem));
  EXPECT_EQ(problem, "no zip signature at the start");
}

// Archives made by another zip writer (stored and deflated members, no data descriptors) pass
// the same check.
TEST(TmzValidate, AcceptsZipsOfAnotherWriter) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  test::TempDir dir;
  const std::string zip = (dir / "other.tmz").string();
  const std::string command =
      "python3 -c \"import zipfile, sys\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
      "z.writestr('tmz.json', '{\\\"kind\\\": \\\"gb\\\", \\\"build\\\": \\\"x\\\", "
      "\\\"rom_sha1\\\": \\\"" +
      std::string(40, 'c') +
      "\\\"}\\n')\n"
      "z.writestr('a.bin', bytes(range(256)) * 40, zipfile.ZIP_DEFLATED)\n"
      "z.writestr('d/', '')\n"
      "z.close()\" '" +
      zip + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(validate_zip(file_bytes(zip)));
  EXPECT_EQ(read_tmz_stamp(zip), (TmzStamp{"gb", "x", std::string(40, 'c')}));
  const std::optional<TmzContent> content = read_tmz(zip, nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->size(), 2u) << "the folder member is not content";
  EXPECT_EQ(content->at("a.bin").size(), 256u * 40);
}

}  // namespace
}  // namespace tamrok
