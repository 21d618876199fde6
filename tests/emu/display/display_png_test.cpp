// The machine's raster PNG writer: chunk layout and CRCs (against zlib), stored deflate blocks,
// pixel bytes after inflating (zlib), a standard checker, and refused pictures.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emu/display/raster_png.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

// Takes the encoder's output apart and checks it with independent means. chunks_of splits a PNG
// into these records, keeping the stored CRC so that a test can recompute it with zlib, and the
// IDAT data is then examined byte by byte and inflated back to pixels. Picture sizes are chosen
// around the 65,535-byte limit of a stored deflate block. The remaining tests cover refused
// pictures and write_file, which treats an empty byte list as a failure.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
  std::uint32_t crc;
};

// The bytes are widened before shifting, because a byte of 0x80 or more shifted left by 24 would
// not fit a signed int. Four bytes must be readable at the pointer.
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> out;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = be32(&png[at]);
    Chunk c;
    c.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    c.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    c.crc = be32(&png[at + 8 + length]);
    out.push_back(std::move(c));
    at += 12 + length;
  }
  // The loop stops once fewer than 12 bytes remain, too few for a chunk, so any stray tail shows
  // up as a difference here.
  EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
  return out;
}

// Multiplying the index scatters the colours, so swapped channels or shifted pixels do not go
// unnoticed. Pixel 1, for example, is 0xA59E3779. The top byte 0xA5 is not part of the colour and
// must not reach the file.
std::vector<std::uint32_t> test_picture(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<std::uint32_t>(0xA5000000u | (i * 2654435761u >> 8 & 0xFFFFFF));
  }
  return pixels;
}

TEST(DisplayPng, ScreenPictureIsTwoStoredBlocksThatInflateToItsPixels) {
  const auto pixels = test_picture(224, 144);
  const std::vector<std::uint8_t> png = tamrok::emu::encode_png(pixels.data(), 224, 144);
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), 8u);
  ASSERT_TRUE(std::equal(signature, signature + 8, png.begin()));

  const std::vector<Chunk> chunks = chunks_of(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  EXPECT_TRUE(chunks[2].data.empty());
  for (const Chunk& c : chunks) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.type.data()), 4);
    // IEND has no data, and its vector may return a null pointer, for which zlib's crc32 returns
    // the starting value and would discard the CRC of the type.
    if (!c.data.empty()) crc = crc32(crc, c.data.data(), static_cast<uInt>(c.data.size()));
    EXPECT_EQ(c.crc, crc) << c.type << " CRC";
  }
  const std::vector<std::uint8_t> ihdr = {0, 0, 0, 224, 0, 0, 0, 144, 8, 2, 0, 0, 0};
  EXPECT_EQ(chunks[0].data, ihdr);

  // 144 rows of 1 + 672 bytes = 96,912: a block of 65,535 (not final) and one of 31,377.
  const std::vector<std::uint8_t>& z = chunks[1].data;
  // Two bytes of zlib header, five bytes ahead of each stored block, and four bytes of Adler-32 at
  // the end: 96,928 in all.
  ASSERT_EQ(z.size(), 2 + 5 + 65535 + 5 + 31377 + 4u);
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(z[1], 0x01);
  EXPECT_EQ(z[2], 0) << "first block: BFINAL 0, stored";
  EXPECT_EQ(z[3] | z[4] << 8, 65535);
  // A stored block gives its length and then the length's bitwise complement, both low byte first.
  // The complement of 65,535 is 0, and that of 31,377 is 34,158.
  EXPECT_EQ(z[5] | z[6] << 8, 0);
  const std::size_t second = 2 + 5 + 65535;
  EXPECT_EQ(z[second], 1) << "last block: BFINAL 1";
  EXPECT_EQ(z[second + 1] | z[second + 2] << 8, 31377);
  EXPECT_EQ(z[second + 3] | z[second + 4] << 8, 31377 ^ 0xFFFF);

  // The 16 spare bytes let a slightly longer stream inflate, so that it fails on the exact size
  // below.
  std::vector<std::uint8_t> raw(96912 + 16);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &raw_size, z.data(), static_cast<uLong>(z.size())), Z_OK)
      << "zlib rejects the stream (Adler-32 or block lengths)";
  ASSERT_EQ(raw_size, 96912u);
  for (int y = 0; y < 144; ++y) {
    const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * 673];
    ASSERT_EQ(row[0], 0) << "filter byte of row " << y;
    for (int x = 0; x < 224; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * 224 + x)];
      const std::uint32_t got =
          std::uint32_t{row[1 + 3 * x]} << 16 | std::uint32_t{row[2 + 3 * x]} << 8 | row[3 + 3 * x];
      ASSERT_EQ(got, p & 0xFFFFFF) << "pixel " << x << "," << y;
    }
  }
}

TEST(DisplayPng, RawImageOfExactlyOneBlockIsOneFinalBlock) {
  const auto pixels = test_picture(1456, 15);  // 15 × (1 + 4,368) = 65,535 bytes
  const auto png = tamrok::emu::encode_png(pixels.data(), 1456, 15);
  const std::vector<std::uint8_t> z = chunks_of(png)[1].data;
  // An exact fit must not be followed by an empty closing block, which would add five bytes, so
  // the only block has to carry the final flag itself.
  ASSERT_EQ(z.size(), 2 + 5 + 65535 + 4u);
  EXPECT_EQ(z[2], 1);
  std::vector<std::uint8_t> raw(65535);
  uLongf raw_size = 65535;
  EXPECT_EQ(uncompress(raw.data(), &raw_size, z.data(), static_cast<uLong>(z.size())), Z_OK);
}

TEST(DisplayPng, WrittenFilesPassPngcheck) {
  if (std::system("command -v pngcheck > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pngcheck is not installed";
  }
  TempDir dir;
  // The raw sizes run from 4 bytes for 1 × 1 to 360,400 for 300 × 400, which needs six stored
  // blocks. The widths differ because the file names are made from them.
  for (const auto& [w, h] : {std::pair{224, 144}, std::pair{1, 1}, std::pair{300, 400}}) {
    const auto pixels = test_picture(w, h);
    const std::string path = (dir / ("p" + std::to_string(w) + ".png")).string();
    ASSERT_TRUE(tamrok::emu::write_file(path, tamrok::emu::encode_png(pixels.data(), w, h)));
    EXPECT_EQ(std::system(("pngcheck -q '" + path + "' > /dev/null").c_str()), 0) << w << "x" << h;
  }
}

TEST(DisplayPng, PicturesWithoutPixelsAreRefused) {
  // Only one pixel stands behind the pointer, so each refusal has to come from the dimensions,
  // before any pixel is read.
  const std::uint32_t pixel = 0;
  for (const auto& [w, h] :
       {std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, 5}, std::pair{4, -1}}) {
    std::string error;
    EXPECT_TRUE(tamrok::emu::encode_png(&pixel, w, h, &error).empty()) << w << "x" << h;
    EXPECT_NE(error.find("has no pixels"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(tamrok::emu::encode_png(nullptr, 1, 1, &error).empty());
  EXPECT_FALSE(error.empty());

  TempDir dir;
  const auto path = dir / "refused.png";
  // A refused picture is an empty vector, so passing it straight on to write_file reports failure
  // and leaves no file behind.
  EXPECT_FALSE(tamrok::emu::write_file(path.string(), {})) << "an empty picture is no success";
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DisplayPng, WriteFileWritesInPlaceAndFailsWithoutAFolder) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 0, 255};
  const auto path = dir / "out.bin";
  // The old content is longer than the five new bytes, so a write that did not truncate the file
  // would leave a tail.
  write_bytes(path, "older and longer content");
  ASSERT_TRUE(tamrok::emu::write_file(path.string(), bytes));
  // The explicit length keeps the zero byte inside the expected string, which would otherwise end
  // there.
  EXPECT_EQ(read_text(path), std::string("\x01\x02\x03\x00\xff", 5));
  EXPECT_FALSE(tamrok::emu::write_file((dir / "missing" / "out.bin").string(), bytes));
}

}  // namespace
}  // namespace tamrok::test
