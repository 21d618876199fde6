/*
 * Stores bytes in a file under a key and checks that they come back only for that key and only if
 * undamaged. write_derived_cache puts a magic line and the SHA-1 digests of key and payload ahead
 * of the payload, and read_derived_cache returns an empty optional when the file does not match. A
 * failed write is silent, so a caller learns of it only as a missing entry on the next read. Each
 * test works in its own temporary folder.
 */
#include "core/derived_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sha1.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::bytes_of;
using test::text_of;


TEST(DerivedCache, ReadsBackOnlyWithItsOwnKey) {
  test::TempHome home;
  const std::string path = (home.path() / "map-banks.cache").string();
  // The zero bytes and 0xFF show that the payload is handled as binary and is not ended by a null.
  const Bytes payload = {'b', 'a', 'n', 'k', 0, 1, 2, 0xFF};
  write_derived_cache(path, "build:map-banks-v1:rom", payload);

  const auto same = read_derived_cache(path, "build:map-banks-v1:rom");
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, payload);
  EXPECT_FALSE(read_derived_cache(path, "build:map-banks-v1:ROM").has_value());
  EXPECT_FALSE(read_derived_cache(path, "").has_value());
  EXPECT_FALSE(read_derived_cache((home.path() / "absent.cache").string(), "k").has_value());
  EXPECT_FALSE(read_derived_cache("", "build:map-banks-v1:rom").has_value());
}

// The header is three lines of fixed length; the key itself is not stored.
TEST(DerivedCache, FileLayoutIsMagicKeyDigestPayloadDigestPayload) {
  test::TempDir dir;
  const std::string path = (dir / "c").string();
  write_derived_cache(path, "secret key", {'x', 'y'});
  const std::string file = test::read_text(path);
  EXPECT_EQ(file, "tamrok-derived-v1\n" + to_hex(sha1(std::string_view("secret key"))) + "\n" +
                      to_hex(sha1(std::string_view("xy"))) + "\n" + "xy");
  EXPECT_EQ(file.find("secret"), std::string::npos);
}

TEST(DerivedCache, EmptyPayloadIsPresentNotAbsent) {
  test::TempDir dir;
  const std::string path = (dir / "c").string();
  write_derived_cache(path, "k", {});
  // The header alone is 100 bytes: 18 for the magic line and 41 for each of the two digest lines.
  EXPECT_EQ(fs::file_size(path), 100u);
  const auto read = read_derived_cache(path, "k");
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->empty());
}

TEST(DerivedCache, DamagedOrShortFilesReadAsAbsent) {
  test::TempDir dir;
  const std::string path = (dir / "c").string();
  const Bytes payload(1000, 0x5A);
  write_derived_cache(path, "k", payload);
  const std::string good = test::read_text(path);

  struct Case {
    const char* name;
    std::string file;
  };
  std::string flipped_payload = good;
  // Offset 500 lies past the 100 header bytes, so this changes payload byte 400 and leaves both
  // stored digests as they were.
  flipped_payload[500] ^= 0x01;
  std::string flipped_magic = good;
  flipped_magic[0] = 'T';
  std::string flipped_digest = good;
  // The payload digest fills offsets 59 to 98, so this alters its second digit. Swapping 0 and 1
  // keeps it a valid hex digit, and only the comparison can fail.
  flipped_digest[60] = flipped_digest[60] == '0' ? '1' : '0';
  const Case cases[] = {
      {"one payload bit flipped", flipped_payload},
      {"payload cut short", good.substr(0, good.size() - 1)},
      {"payload extended", good + "!"},
      {"header only half there", good.substr(0, 99)},
      {"magic line changed", flipped_magic},
      {"payload digest changed", flipped_digest},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    test::write_bytes(path, c.file);
    EXPECT_FALSE(read_derived_cache(path, "k").has_value()) << c.name;
  }
  test::write_bytes(path, good);
  // Reading the original bytes again shows that the failures above came from the changes and not
  // from rewriting the file.
  EXPECT_TRUE(read_derived_cache(path, "k").has_value()) << "the untouched file must read";
  EXPECT_FALSE(read_derived_cache(dir.str(), "k").has_value()) << "a folder is no cache";
}

// 64 MiB is the largest file read, header included: one byte more and a valid file is absent.
// The files are built by hand around zero payloads whose digests sha1sum gave, so the test
// hashes 64 MiB once, not four times.
TEST(DerivedCache, FilesAboveSixtyFourMebibytesAreNeverRead) {
  test::TempDir dir;
  struct Case {
    std::size_t payload_size;
    const char* payload_sha1;
    bool present;
  };
  const Case cases[] = {
      {67108764, "c1686a64d74d040c045fededbd846f432c965bbd", true},   // file of 64 MiB
      {67108765, "1452e35d9be43f08624c813936262865715e5a59", false},  // one byte more
  };
  const std::string path = (dir / "big.cache").string();
  for (const Case& c : cases) {
    // Both files carry correct digests, so size is the only reason for the second one to be
    // refused.
    std::string file =
        "tamrok-derived-v1\n" + to_hex(sha1(std::string_view("k"))) + "\n" + c.payload_sha1 + "\n";
    file.resize(file.size() + c.payload_size, '\0');
    test::write_bytes(path, file);
    const auto read = read_derived_cache(path, "k");
    EXPECT_EQ(read.has_value(), c.present) << "file of " << file.size() << " bytes";
    if (read) {
      EXPECT_EQ(read->size(), c.payload_size);
    }
  }
}

TEST(DerivedCache, WriteReplacesAndIgnoresFailures) {
  test::TempDir dir;
  const std::string path = (dir / "c").string();
  write_derived_cache(path, "k", {1});
  write_derived_cache(path, "k2", {2, 3});
  // A path holds one entry: writing under k2 replaced the file, and the payload stored under k is
  // gone.
  EXPECT_FALSE(read_derived_cache(path, "k").has_value());
  EXPECT_EQ(read_derived_cache(path, "k2"), (Bytes{2, 3}));
  write_derived_cache((dir / "missing" / "c").string(), "k", {1});  // no folder: nothing happens
  EXPECT_FALSE(fs::exists(dir / "missing"));
  write_derived_cache("", "k", {1});
  // The two writes that could not succeed must also leave the existing cache as it was.
  EXPECT_EQ(text_of(*read_derived_cache(path, "k2")), std::string("\x02\x03"));
}

}  // namespace
}  // namespace tamrok
