/*
 * Builds asset packs byte by byte in memory and checks how they are read and written into a ROM
 * image. `pack_bytes` lays out a file, the fixture's `load` writes it to a temporary folder and
 * reads it back, and `apply_archive` then patches the fixture's image. Reading judges only the
 * file's shape. Whether the pack belongs to this cartridge and fits its image is decided when it
 * is applied. Refusals are checked by their exact message, and a refused apply must leave the
 * image as it was.
 */
#include "app/resources/asset_pack.h"

#include <gtest/gtest.h>

#include <string>

#include "app/rom/rom_test_fixtures.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

using test::Bytes;

struct PackEntry {
  std::string name;
  std::uint32_t offset;
  Bytes data;
};

// Low byte first: 0xC0FFEE is appended as EE FF C0 00.
void put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A pack in the "TMRKPAK1" layout; `count` overrides the entry count.
Bytes pack_bytes(const Sha1Digest& rom, const std::vector<PackEntry>& entries,
                 std::optional<std::uint32_t> count = std::nullopt) {
  // The header takes 8 bytes of magic, 20 of digest and two 32-bit words, 36 in all. The cut files
  // below rely on that size.
  Bytes out = {'T', 'M', 'R', 'K', 'P', 'A', 'K', '1'};
  out.insert(out.end(), rom.begin(), rom.end());
  put32(out, 0xC0FFEE);
  put32(out, count.value_or(static_cast<std::uint32_t>(entries.size())));
  for (const PackEntry& e : entries) {
    // The name's length takes two bytes, low byte first. With the offset and the data size, an
    // entry costs 10 bytes plus its name and data.
    out.push_back(static_cast<std::uint8_t>(e.name.size()));
    out.push_back(static_cast<std::uint8_t>(e.name.size() >> 8));
    out.insert(out.end(), e.name.begin(), e.name.end());
    put32(out, e.offset);
    put32(out, static_cast<std::uint32_t>(e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

class AssetPack : public ::testing::Test {
 protected:
  // Each call writes the same pack.tmr, so `path()` names the file of the latest load.
  std::optional<AssetArchive> load(const Bytes& bytes, std::string* error = nullptr) {
    test::write_file(dir_ / "pack.tmr", bytes);
    return AssetArchive::load(path(), error);
  }
  std::string path() const { return (dir_ / "pack.tmr").string(); }

  test::TempDir dir_;
  Bytes image_ = Bytes(0x10000, 0xFF);
  // Members are initialised in the order they are declared, so this must stay below `image_`. It
  // keeps the digest of the unpatched image even after a test has written into it.
  Sha1Digest digest_ = sha1(image_);
};

TEST_F(AssetPack, ReadsEveryFieldAndFindsEntriesByName) {
  Bytes file = pack_bytes(
      digest_, {{"title", 0x100, {1, 2, 3}}, {"empty", 0x200, {}}, {"title", 0x300, {9}}});
  file.insert(file.end(), {0xAA, 0xBB});  // ignored after the last entry
  const std::optional<AssetArchive> pack = load(file);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->rom_sha1, digest_);
  EXPECT_EQ(pack->reserved, 0xC0FFEEu);
  ASSERT_EQ(pack->entries.size(), 3u);
  EXPECT_EQ(pack->entries[1].name, "empty");
  EXPECT_EQ(pack->entries[1].offset, 0x200u);
  EXPECT_TRUE(pack->entries[1].data.empty());
  ASSERT_NE(pack->find("title"), nullptr);
  EXPECT_EQ(pack->find("title")->offset, 0x100u) << "the first entry of a name is found";
  // A prefix of an existing name must not match.
  EXPECT_EQ(pack->find("titl"), nullptr);
  EXPECT_EQ(Bytes(pack->entries[2].data.begin(), pack->entries[2].data.end()), Bytes{9});

  // The entries outlive copies and moves of the pack (they view the shared file bytes).
  std::optional<AssetArchive> moved = std::move(*pack);
  const AssetArchive copy = *moved;
  moved.reset();
  EXPECT_EQ(copy.entries[0].name, "title");
  EXPECT_EQ(Bytes(copy.entries[0].data.begin(), copy.entries[0].data.end()), (Bytes{1, 2, 3}));
}

// A count no file of this size can hold is refused before any entry is made, and an entry costs
// a fixed few dozen bytes however the pack is built (millions of empty entries stay small).
TEST_F(AssetPack, EntryCountIsBoundedByTheFileSize) {
  const std::vector<PackEntry> empties(100000, PackEntry{"", 0, {}});
  const std::optional<AssetArchive> many = load(pack_bytes(digest_, empties));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->entries.size(), 100000u);
  EXPECT_LE(sizeof(AssetArchive::Entry), 40u);
  // Equal capacity and size show that room was made once, for exactly the count in the header.
  EXPECT_EQ(many->entries.capacity(), 100000u) << "the list grew past its count";
  std::string error;
  // The file has 36 + 100000 * 10 bytes, so the one entry too many in the count has no bytes left.
  EXPECT_FALSE(load(pack_bytes(digest_, empties, 100001), &error));
  EXPECT_EQ(error, path() + ": truncated archive");
}

TEST_F(AssetPack, RefusesFilesThatAreNotWholePacks) {
  Bytes short_header = pack_bytes(digest_, {});
  short_header.resize(35);
  Bytes wrong_magic = pack_bytes(digest_, {});
  wrong_magic[7] = '2';
  Bytes cut_name = pack_bytes(digest_, {{"abcdef", 0, {1}}});
  // Keeps the header, the name's length and three of its six letters.
  cut_name.resize(36 + 2 + 3);
  Bytes cut_data = pack_bytes(digest_, {{"a", 0, Bytes(100, 1)}});
  cut_data.pop_back();
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"35 bytes", short_header, ": not a Tamrok asset archive"},
      {"another magic", wrong_magic, ": not a Tamrok asset archive"},
      {"count 2, one entry", pack_bytes(digest_, {{"a", 0, {1}}}, 2), ": truncated archive"},
      {"a cut name", cut_name, ": truncated archive"},
      {"cut data", cut_data, ": truncated archive"},
      {"a huge count", pack_bytes(digest_, {{"a", 0, {1}}}, 0xFFFFFFFF), ": truncated archive"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(load(c.bytes, &error)) << c.what;
    EXPECT_EQ(error, path() + c.message) << c.what;
  }
  std::string error;
  EXPECT_FALSE(AssetArchive::load((dir_ / "missing.tmr").string(), &error));
  // A pack that cannot be read says why, in the reader's words.
  EXPECT_EQ(error, "cannot open " + (dir_ / "missing.tmr").string() + ": No such file or directory");
  // A device that never ends has to be turned away by its kind, since reading it to the end would
  // not finish.
  EXPECT_FALSE(AssetArchive::load("/dev/zero", &error));
  EXPECT_EQ(error, "/dev/zero is not a regular file");
}

TEST_F(AssetPack, AppliesEveryEntryInOrderOrNone) {
  // "end" starts exactly at the image's size but has no data, so it still fits.
  const std::optional<AssetArchive> pack = load(
      pack_bytes(digest_, {{"a", 0x10, {1, 2, 3, 4}}, {"b", 0x12, {7}}, {"end", 0x10000, {}}}));
  ASSERT_TRUE(pack);
  std::string error;
  ASSERT_TRUE(apply_archive(*pack, image_, digest_, &error)) << error;
  // The range takes in one byte on either side of the patch, so a write that strays by one shows.
  EXPECT_EQ(Bytes(image_.begin() + 0x0F, image_.begin() + 0x15), (Bytes{0xFF, 1, 2, 7, 4, 0xFF}))
      << "the later entry overwrites the earlier one";
  EXPECT_EQ(image_.size(), 0x10000u);

  // The second entry reaches one byte past the end: the first is not written either.
  const Bytes before = image_;
  // 0xFFFF + 2 is 0x10001, one more than the image's 0x10000 bytes.
  const std::optional<AssetArchive> too_long =
      load(pack_bytes(digest_, {{"ok", 0x20, {5}}, {"tail", 0xFFFF, {1, 2}}}));
  ASSERT_TRUE(too_long);
  EXPECT_FALSE(apply_archive(*too_long, image_, digest_, &error));
  EXPECT_EQ(error, "asset tail doesn't fit the ROM");
  EXPECT_EQ(image_, before);

  // Offset and length add up past 32 bits: checked without wrapping.
  AssetArchive wrap = *too_long;
  // An entry only views its data, so these bytes need a variable that lives as long as `wrap` is
  // used.
  const Bytes two(2, 0);
  // In 32 bits 0xFFFFFFFF + 2 comes to 1, which would seem to fit.
  wrap.entries = {{"wrap", 0xFFFFFFFF, two}};
  EXPECT_FALSE(apply_archive(wrap, image_, digest_, &error));
  EXPECT_EQ(error, "asset wrap doesn't fit the ROM");
  EXPECT_EQ(image_, before);
}

TEST_F(AssetPack, IsRefusedForAnotherCartridge) {
  Sha1Digest other = digest_;
  // One bit in the last of the 20 bytes differs, so a comparison that stops early would take the
  // pack.
  other[19] ^= 1;
  const std::optional<AssetArchive> pack = load(pack_bytes(other, {{"a", 0, {1}}}));
  ASSERT_TRUE(pack);
  const Bytes before = image_;
  std::string error;
  EXPECT_FALSE(apply_archive(*pack, image_, digest_, &error));
  EXPECT_EQ(error, "archive is for ROM " + to_hex(other) + ", this ROM is " + to_hex(digest_));
  EXPECT_EQ(image_, before);
}

TEST_F(AssetPack, AnEmptyPackChangesNothing) {
  const std::optional<AssetArchive> pack = load(pack_bytes(digest_, {}));
  ASSERT_TRUE(pack);
  const Bytes before = image_;
  // A null error pointer is passed here, as a caller may do that wants no message.
  EXPECT_TRUE(apply_archive(*pack, image_, digest_, nullptr));
  EXPECT_EQ(image_, before);
}

}  // namespace
}  // namespace tamrok
