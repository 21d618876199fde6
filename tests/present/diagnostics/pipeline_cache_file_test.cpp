// The Vulkan pipeline cache file and its ".crc" receipt as the driver patch checks and writes
// them: the receipt line, the header fields, the size bounds, and the files in a temporary
// folder (what is loaded, ignored, repaired and rewritten).

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_home.h"

extern "C" {
#include "sdl_ext/driver/tamrok_pipeline_cache_file.h"
}

namespace {

using tamrok::test::read_text;
using tamrok::test::TempDir;
using tamrok::test::write_bytes;

constexpr Uint32 kVendor = 0x10005;
constexpr Uint32 kDevice = 0x0;
const Uint8 kUuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Writes the value lowest byte first, whatever the byte order of the machine: 0x10005 becomes 05
// 00 01 00. The string must already hold the four bytes from `at`.
void put32(std::string& s, std::size_t at, Uint32 v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A cache blob with a version-one header for the device above and `extra` driver bytes.
std::string cache_blob(std::size_t extra = 40) {
  // The 32 header bytes are four 32-bit fields at offsets 0, 4, 8 and 12 and the UUID at 16 to 31.
  // The rest keeps the filler byte, so the default blob is 72 bytes long.
  std::string s(32 + extra, '\x5a');
  put32(s, 0, 32);
  put32(s, 4, 1);
  put32(s, 8, kVendor);
  put32(s, 12, kDevice);
  std::memcpy(&s[16], kUuid, 16);
  return s;
}

// Builds the expected receipt with the function under test, so the literal line is pinned down
// only by the test just below. The returned count gives the length of the line; one extra byte
// leaves room for a terminator.
std::string receipt_for(const std::string& data) {
  char line[TAMROK_PIPELINE_CACHE_RECEIPT_MAX + 1];
  const int n = TamrokPipelineCacheReceiptLine(line, data.data(), data.size());
  return std::string(line, static_cast<std::size_t>(n));
}

TEST(PipelineCacheReceipt, LineHoldsTheSizeAndTheZipCrc) {
  const std::string check = "123456789";
  EXPECT_EQ(TamrokCrc32(check.data(), check.size()), 0xCBF43926u) << "the CRC-32 check value";
  // No bytes at all give a CRC of 0, with no special case needed by the caller.
  EXPECT_EQ(TamrokCrc32("", 0), 0u);
  EXPECT_EQ(receipt_for(check), "TMPC1:9:cbf43926\n");
}

TEST(PipelineCacheReceipt, MatchesOnlyTheExactLine) {
  const std::string data = "123456789";
  const std::string good = "TMPC1:9:cbf43926\n";
  struct Case {
    const char* what;
    std::string receipt;
    bool valid;
  };
  // The first row shows that a match is possible, so the refusals after it mean something. The
  // comparison is by bytes and not by meaning: the same CRC in upper-case digits is refused.
  const Case cases[] = {
      {"the exact line", good, true},
      {"no line feed", "TMPC1:9:cbf43926", false},
      {"a trailing byte", good + " ", false},
      {"another size", "TMPC1:8:cbf43926\n", false},
      {"another CRC", "TMPC1:9:cbf43927\n", false},
      {"upper-case digits", "TMPC1:9:CBF43926\n", false},
      {"another tag", "TMPC2:9:cbf43926\n", false},
      {"65 bytes", std::string(65, 'x'), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    // The receipt goes in with its length, which is how a missing line feed or one byte too many
    // can be told from the exact line.
    EXPECT_EQ(TamrokPipelineCacheReceiptMatches(c.receipt.data(), c.receipt.size(), data.data(),
                                                data.size()),
              c.valid)
        << c.what;
  }
}

TEST(PipelineCacheHeader, OnlyThisDevicesVersionOneHeaderIsAccepted) {
  struct Case {
    const char* what;
    std::string blob;
    const char* problem;  // null: accepted
  };
  // The changed blobs each start as an accepted one and differ in a single field, so the problem
  // text must come from that field and not from an earlier check.
  std::string size_field = cache_blob();
  put32(size_field, 0, 48);
  std::string version = cache_blob();
  put32(version, 4, 2);
  std::string vendor = cache_blob();
  put32(vendor, 8, 0x1002);
  std::string device = cache_blob();
  put32(device, 12, 7);
  std::string uuid = cache_blob();
  // Byte 31 is the last byte of the UUID; a comparison that ended too early would miss this
  // change.
  uuid[31] ^= 1;
  const Case cases[] = {
      {"a matching header", cache_blob(), nullptr},
      {"a bare header", cache_blob(0), nullptr},
      {"31 bytes", cache_blob().substr(0, 31), "shorter than its header"},
      {"a header size of 48", size_field, "header size is not 32"},
      {"header version 2", version, "header version is not 1"},
      {"another vendor", vendor, "made on another device"},
      {"another device", device, "made on another device"},
      {"another cache UUID (driver)", uuid, "made by another driver"},
  };
  for (const Case& c : cases) {
    const char* problem =
        TamrokPipelineCacheHeaderProblem(c.blob.data(), c.blob.size(), kVendor, kDevice, kUuid);
    EXPECT_STREQ(problem, c.problem) << c.what;
  }
  // The buffer really holds 72 bytes while the size claims one more than the bound. The size has
  // to be refused before it guides any read, or the call would run past the buffer.
  EXPECT_STREQ(
      TamrokPipelineCacheHeaderProblem(cache_blob().data(), TAMROK_PIPELINE_CACHE_MAX_SIZE + 1,
                                       kVendor, kDevice, kUuid),
      "larger than 64 MiB");
}

// Each test works on one cache path in its own temporary folder; the helpers wrap the C calls so
// that a test can compare plain strings and lists of names.
class PipelineCacheFiles : public ::testing::Test {
 protected:
  // Turns a null problem into "loaded", so success and failure are compared in the same way. The
  // bytes are copied out before the buffer is freed, and freeing a null buffer after a refused
  // load is allowed.
  std::string load(std::string* loaded = nullptr) {
    void* data = nullptr;
    size_t size = 0;
    const char* problem =
        TamrokPipelineCacheLoad(path.c_str(), kVendor, kDevice, kUuid, &data, &size);
    if (loaded != nullptr && data != nullptr) loaded->assign(static_cast<char*>(data), size);
    SDL_free(data);
    return problem != nullptr ? problem : "loaded";
  }
  bool store(const std::string& data) {
    return TamrokPipelineCacheStore(path.c_str(), data.data(), data.size());
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      out.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no fixed order, so they are sorted before a test
    // compares them.
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir;
  // Built from `dir`, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  std::string path = (dir / "gpu-10005-0-1.cache").string();
};

TEST_F(PipelineCacheFiles, AStoredCacheLoadsBackWithItsReceipt) {
  EXPECT_EQ(load(), "absent");
  const std::string blob = cache_blob();
  ASSERT_TRUE(store(blob));
  EXPECT_EQ(names(), (std::vector<std::string>{"gpu-10005-0-1.cache", "gpu-10005-0-1.cache.crc"}))
      << "no temporary file is left behind";
  EXPECT_EQ(read_text(path + ".crc"), receipt_for(blob));
  std::string loaded;
  EXPECT_EQ(load(&loaded), "loaded");
  EXPECT_EQ(loaded, blob);
}

TEST_F(PipelineCacheFiles, DamagedFilesAreIgnored) {
  const std::string blob = cache_blob();
  struct Case {
    const char* what;
    std::string file;
    std::string receipt;
    std::string problem;
  };
  std::string flipped = blob;
  // Byte 40 lies behind the 32-byte header, so the header checks cannot notice the change and the
  // CRC has to.
  flipped[40] ^= 0x10;
  std::string foreign = blob;
  put32(foreign, 8, 0x8086);
  // In the second row the nine characters "TMPC1:72:" are replaced and the CRC is kept, so the
  // size alone is wrong. In the last two rows the receipt fits the file, which lets the header
  // checks give the answer.
  const Case cases[] = {
      {"no receipt", blob, "", "its receipt does not match"},
      {"a receipt of another size", blob, "TMPC1:71:" + receipt_for(blob).substr(9),
       "its receipt does not match"},
      {"a driver byte changed after the receipt", flipped, receipt_for(blob),
       "its receipt does not match"},
      {"a receipt of 65 bytes", blob, receipt_for(blob) + std::string(65, '\n'),
       "its receipt does not match"},
      {"a file shorter than a header", blob.substr(0, 20), receipt_for(blob.substr(0, 20)),
       "shorter than its header"},
      {"a file from another GPU, with a good receipt", foreign, receipt_for(foreign),
       "made on another device"},
  };
  for (const Case& c : cases) {
    write_bytes(path, c.file);
    // Removes the receipt of the row before, so that an empty receipt in the table really means
    // that no ".crc" file exists.
    std::filesystem::remove(path + ".crc");
    if (!c.receipt.empty()) write_bytes(path + ".crc", c.receipt);
    EXPECT_EQ(load(), c.problem) << c.what;
  }
}

TEST_F(PipelineCacheFiles, SavingUnchangedDataOnlyRepairsTheReceipt) {
  const std::string blob = cache_blob();
  ASSERT_TRUE(store(blob));
  std::filesystem::remove(path + ".crc");
  const auto written = std::filesystem::last_write_time(path);
  // Moves the file an hour into the past. A rewrite would set the present time, and the gap is
  // wide enough to show it even where the clock of the file system is coarse.
  std::filesystem::last_write_time(path, written - std::chrono::hours(1));
  ASSERT_TRUE(store(blob));
  EXPECT_EQ(std::filesystem::last_write_time(path), written - std::chrono::hours(1))
      << "the cache file itself was not rewritten";
  EXPECT_EQ(read_text(path + ".crc"), receipt_for(blob));
}

TEST_F(PipelineCacheFiles, NewDataReplacesADamagedFileAndItsReceipt) {
  write_bytes(path, "garbage");
  // This receipt has the right size for the seven bytes of "garbage". Both files exist beforehand,
  // so the store has to replace them and not merely create them.
  write_bytes(path + ".crc", "TMPC1:7:00000000\n");
  const std::string blob = cache_blob(100);
  ASSERT_TRUE(store(blob));
  EXPECT_EQ(read_text(path), blob);
  EXPECT_EQ(read_text(path + ".crc"), receipt_for(blob));
  EXPECT_EQ(load(), "loaded");
}

TEST_F(PipelineCacheFiles, EmptyDataIsNotSaved) {
  EXPECT_FALSE(store(""));
  // The refusal also leaves the folder as it was: neither a cache file nor a receipt appears.
  EXPECT_TRUE(names().empty());
}

}  // namespace
