/*
 * Checks the hash of RGB24 pixel rows and the CSV file that LivePictureCheck writes with it. The
 * fixture paints into a small surface through a software renderer; record() takes the renderer's
 * picture and adds a row ending in its hash, and the tests compare the file with text built by
 * hand or one row with another. The tests that read the file keep the check in an inner block, so
 * it is destroyed before the file is opened.
 */
#include "app/diagnostics/live_picture_check.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_home.h"

namespace tamrok::app {
namespace {

// The view's length is not passed on, so the caller must choose a width, height and pitch that
// stay within the bytes.
std::uint64_t hash_of(std::string_view bytes, int width, int height, int pitch) {
  return rgb_rows_hash(reinterpret_cast<const std::uint8_t*>(bytes.data()), width, height, pitch);
}

// Vectors of the public FNV test suite (FNV-1a, 64 bits).
TEST(LivePictureHash, FnvTestSuiteVectors) {
  // A picture without pixels leaves the hash at the FNV-1a start value.
  EXPECT_EQ(hash_of("", 0, 0, 0), 0xcbf29ce484222325ull);
  EXPECT_EQ(hash_of("foo", 1, 1, 3), 0xdcb27518fed9d577ull);
  EXPECT_EQ(hash_of("foobar", 2, 1, 6), 0x85944171f73967e8ull);
  // Two one-pixel rows with padding after each: only width x 3 bytes of a row count.
  EXPECT_EQ(hash_of("foo#####bar#####", 1, 2, 8), 0x85944171f73967e8ull);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A software renderer drawing into a 5x3 surface: RGB24 rows of 15 bytes, padded to 16.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateSurface(5, 3, SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    // TearDown runs even after a fatal failure in SetUp, hence the null check. The renderer goes
    // first because it draws into the surface.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroySurface(surface_);
  }
  void paint(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawColor(renderer_, 0x10, 0x20, 0x30, 255);
    // Marks the bottom-right pixel, so a hash that stopped short of the last row or column would
    // not match the expected one.
    const SDL_FRect pixel{4, 2, 1, 1};
    SDL_RenderFillRect(renderer_, &pixel);
  }

  test::TempDir dir_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(PictureTest, RowHoldsTheValuesAndTheHashOfThePictureShown) {
  const std::filesystem::path path = dir_ / "live.csv";
  {
    LivePictureCheck check(path.string());
    ASSERT_TRUE(check.is_open());
    paint(0xC0, 0x80, 0x40);
    LivePictureCheck::Row row;
    row.view = 3;
    row.frame = 1'234;
    row.map = 17;
    row.scene = 2;
    row.wipe = true;
    row.retain_ns = 900;
    row.draw_ns = 12'000;
    row.work_cpu_ns = 5;
    ASSERT_TRUE(check.record(renderer_, row));
    paint(0xC0, 0x80, 0x40);
    // Only the view changes between the two rows; the picture is painted again with the same
    // colours and must give the same hash.
    row.view = 4;
    ASSERT_TRUE(check.record(renderer_, row));
  }
  // The expected picture, built by hand: bottom-right pixel 0x102030 over 0xC08040.
  std::string rgb;
  // 14 background pixels and the marked one make 5 x 3 = 15. They are packed at 15 bytes a row, so
  // the padding of the picture read back must not reach the recorded hash.
  for (int i = 0; i < 14; ++i) rgb += "\xC0\x80\x40";
  rgb += "\x10\x20\x30";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(hash_of(rgb, 5, 3, 15)));
  const std::string expected = std::string(kLivePictureHeader) +
                               "3,1234,17,2,1,0,900,12000,0,0,5," + hash +
                               "\n4,1234,17,2,1,0,900,12000,0,0,5," + hash + "\n";
  EXPECT_EQ(read_file(path), expected) << "the same picture gives the same hash";
}

TEST_F(PictureTest, DifferentPicturesGiveDifferentHashes) {
  const std::filesystem::path path = dir_ / "live.csv";
  {
    LivePictureCheck check(path.string());
    paint(0, 0, 0);
    ASSERT_TRUE(check.record(renderer_, {}));
    paint(0, 0, 1);
    ASSERT_TRUE(check.record(renderer_, {}));
  }
  const std::string text = read_file(path);
  const std::size_t first = text.find('\n') + 1;
  // Cuts the text after the header and after the first row. Both rows are recorded from default
  // values, so the hash is what has to tell them apart.
  const std::size_t second = text.find('\n', first) + 1;
  EXPECT_NE(text.substr(first, second - first), text.substr(second)) << text;
}

TEST(LivePictureCheck, OffWithoutAPathAndReportsAFileItCannotCreate) {
  LivePictureCheck off;
  EXPECT_FALSE(off.is_open());
  EXPECT_FALSE(off.open_failed());
  EXPECT_TRUE(off.record(nullptr, {})) << "a check that is off does nothing";

  test::TempDir dir;
  LivePictureCheck missing((dir / "no-such-folder/live.csv").string());
  EXPECT_FALSE(missing.is_open());
  ASSERT_TRUE(missing.open_failed());
  EXPECT_EQ(missing.open_error(), std::strerror(ENOENT));
}

}  // namespace
}  // namespace tamrok::app
