/*
 * Checks the PNG decoders, to RGBA pixels and to palette indices, and the indexed and RGB encoders
 * against each other and against outside tools. RawPng turns known rows into a file by filtering
 * them, packing them with zlib and wrapping them in chunks, and a test then compares the decoded
 * pixels with those same rows. Other inputs are the encoders' own output and fixture files whose
 * pixels follow a formula. Two tests also write a temporary file for pngcheck or Pillow and skip
 * that part when the tools are absent. No test depends on another having run.
 */
#include "core/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace tamrok {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Palette = std::vector<std::uint32_t>;

// The cap of tests about something else: every size the reader takes.
constexpr std::uint64_t kAnyPicture = std::uint64_t{kPngMaxSide} * kPngMaxSide;

// Reads through the text helper and copies each char into an unsigned byte, since the decoders
// take a byte vector and not a string.
Bytes fixture(const char* name) {
  const std::string text =
      test::read_text(std::string(TAMROK_SOURCE_DIR) + "/tests/core/data/" + name);
  return Bytes(text.begin(), text.end());
}

// PNG stores its integers with the high byte first. The cast keeps the low eight bits of each
// shifted value, so 0x0102 is appended as 0, 0, 1, 2.
void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Inverse of put_be32. The bytes are widened before the shift because a plain byte promotes to
// int, and 0x80 << 24 does not fit a signed 32-bit int. The caller must make sure that four bytes
// can be read.
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Builds length, type, data and CRC. The length counts the data alone, but the CRC covers type and
// data, which is why both are first joined in one buffer. Empty data still gives a chunk of 12
// bytes, as IEND needs. The type must have at least four characters.
void put_chunk(Bytes& out, const char* type, const Bytes& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  const Bytes typed = [&] {
    Bytes t(type, type + 4);
    t.insert(t.end(), data.begin(), data.end());
    return t;
  }();
  out.insert(out.end(), typed.begin(), typed.end());
  put_be32(out,
           static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// The tests' own PNG writer: any header, rows given unfiltered and stored with the filter
// named per row, the zlib stream split over several IDAT chunks on request.
struct RawPng {
  // These header fields are written as given and never derived from the rows, so a test can make
  // the header contradict the data. The defaults describe one 8-bit RGBA pixel without
  // interlacing.
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint8_t depth = 8;
  std::uint8_t colour = 6;
  std::uint8_t interlace = 0;
  std::vector<Bytes> rows;   // unfiltered row bytes
  std::vector<int> filters;  // per row; missing rows use 0
  // Must be at least 1, because build() divides by it. It is an upper limit: a stream of 9 bytes
  // with 4 asked for gets pieces of 3 and so only 3 chunks.
  int idat_chunks = 1;
  Bytes extra_chunk_before_idat;  // a whole chunk, inserted as is

  // Samples per pixel for a colour type. Grey and indexed give 1, and so does an undefined type
  // such as 5, which lets the refusal case for that type still build a file.
  static int channels(int colour) {
    return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  }

  // Produces the bytes that go into zlib: each row preceded by its filter byte. The predictors
  // read the unfiltered neighbours, since those are what a decoder has rebuilt by the time it
  // undoes a row. A row must not be longer than the one above it, because rows[y - 1] is read at
  // the same positions.
  Bytes filtered() const {
    // Distance in bytes to the pixel on the left. 8-bit RGBA gives 8 * 4 / 8 = 4, while 4-bit grey
    // gives 4 / 8 = 0, which is raised to 1 so that packed samples are predicted from the previous
    // byte.
    const std::size_t bpp = std::max<std::size_t>(1, depth * channels(colour) / 8);
    Bytes raw;
    for (std::size_t y = 0; y < rows.size(); ++y) {
      const int filter = y < filters.size() ? filters[y] : 0;
      // The number is stored even when no case below knows it. Type 5 therefore yields a row with
      // an invalid filter byte and unchanged data, which BadFilterKeepsTheRowsAlreadyDone needs.
      raw.push_back(static_cast<std::uint8_t>(filter));
      const Bytes& row = rows[y];
      for (std::size_t i = 0; i < row.size(); ++i) {
        // Neighbours outside the picture count as 0, both left of the first pixel and above the
        // first row, as the PNG filters define them.
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = y > 0 ? rows[y - 1][i] : 0;
        const int up_left = i >= bpp && y > 0 ? rows[y - 1][i - bpp] : 0;
        int predicted = 0;
        switch (filter) {
          case 1:
            predicted = left;
            break;
          case 2:
            predicted = up;
            break;
          case 3:
            // The sum is taken in int, so it does not wrap at 256: 200 and 100 average to 150,
            // where a sum cut to a byte would give 22.
            predicted = (left + up) / 2;
            break;
          case 4: {
            // The Paeth predictor takes the neighbour closest to left + up - up_left. With left
            // 15, up 0 and up_left 10 the estimate is 5, at distances 10, 5 and 5.
            const int p = left + up - up_left;
            const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
            // The order of the <= comparisons settles ties: left first, then up, then up_left. For
            // the distances 10, 5 and 5 this picks up.
            predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : up_left;
            break;
          }
          default:
            break;
        }
        // The difference wraps modulo 256 and the decoder's addition wraps back: 5 - 10 is stored
        // as 251, and 251 + 10 gives 5 again.
        raw.push_back(static_cast<std::uint8_t>(row[i] - predicted));
      }
    }
    return raw;
  }

  // Puts the signature, IHDR, the optional extra chunk, the IDAT pieces and IEND together. Header
  // and rows are not compared with each other, and the refusal cases rely on that.
  Bytes build() const {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(ihdr, width);
    put_be32(ihdr, height);
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    // With the two sizes this makes the 13 bytes of an IHDR.
    ihdr.insert(ihdr.end(), {depth, colour, 0, 0, interlace});
    put_chunk(png, "IHDR", ihdr);
    png.insert(png.end(), extra_chunk_before_idat.begin(), extra_chunk_before_idat.end());
    const Bytes raw = filtered();
    // compressBound gives the worst-case size for the buffer. compress2 then replaces size with
    // the length really used, so the buffer must be shrunk before it is cut into chunks.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    // Rounded up, so that no more chunks than asked for appear: 10 bytes in 4 chunks give a size
    // of 3 and the pieces 3, 3, 3, 1. Rounding down would give five pieces, or a step of 0 and an
    // endless loop when the stream is shorter than the chunk count.
    const std::size_t chunk_size = (packed.size() + idat_chunks - 1) / idat_chunks;
    for (std::size_t at = 0; at < packed.size(); at += chunk_size) {
      put_chunk(png, "IDAT",
                Bytes(packed.begin() + static_cast<std::ptrdiff_t>(at),
                      packed.begin() +
                          static_cast<std::ptrdiff_t>(std::min(at + chunk_size, packed.size()))));
    }
    put_chunk(png, "IEND", {});
    return png;
  }
};

// A small RGBA picture whose bytes vary in every channel, so each predictor matters.
RawPng rgba_picture(std::uint32_t width, std::uint32_t height) {
  RawPng png;
  png.width = width;
  png.height = height;
  // The seed is fixed, so two calls with the same size give the same picture and a failure can be
  // repeated.
  std::uint32_t seed = 99;
  for (std::uint32_t y = 0; y < height; ++y) {
    Bytes row;
    for (std::uint32_t i = 0; i < width * 4; ++i) {
      // The unsigned arithmetic wraps modulo 2^32 by design. The top byte is used because the low
      // bits of such a generator repeat after short periods.
      seed = seed * 1664525u + 1013904223u;
      row.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
    png.rows.push_back(row);
  }
  return png;
}

// Turns the file's R, G, B, A order into the decoder's 0xAARRGGBB, so the row bytes 1, 2, 3, 4
// become 0x04010203.
std::uint32_t argb_of(const Bytes& row, std::size_t x) {
  return std::uint32_t{row[4 * x + 3]} << 24 | std::uint32_t{row[4 * x]} << 16 |
         std::uint32_t{row[4 * x + 1]} << 8 | row[4 * x + 2];
}

TEST(Png, EveryRowFilterIsUndone) {
  // One filter type per row. The first five plans run each type alone, including on the top row,
  // where everything above counts as 0. The last two mix the types, so that a row is also
  // predicted from one stored with another filter.
  const std::vector<std::vector<int>> plans = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2},
                                               {3, 3, 3, 3, 3}, {4, 4, 4, 4, 4}, {4, 3, 2, 1, 0},
                                               {2, 4, 1, 3, 4}};
  for (const auto& plan : plans) {
    RawPng raw = rgba_picture(6, 5);
    raw.filters = plan;
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(decode_rgba_png(raw.build(), &image, kAnyPicture, &error)) << error;
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 5);
    for (std::size_t y = 0; y < 5; ++y) {
      for (std::size_t x = 0; x < 6; ++x) {
        ASSERT_EQ(image.pixels[y * 6 + x], argb_of(raw.rows[y], x))
            << "pixel (" << x << ", " << y << ") with row " << y << " filtered by type " << plan[y];
      }
    }
  }
}

// Paeth ties: up beats upper-left, and left beats upper-left, whatever the bytes.
TEST(Png, PaethTiesPreferLeftThenUp) {
  Palette grey;
  // Entry g is the grey of level g, for example 77 gives 0x4D4D4D, so the decoded index equals the
  // sample byte and the rows can be compared directly.
  for (std::uint32_t g = 0; g < 256; ++g) grey.push_back(g * 0x010101u);
  RawPng raw;
  raw.colour = 0;
  raw.width = 4;
  raw.height = 2;
  // (1,1): left 15, up 0, upper-left 10 tie up and upper-left; (3,1): left 0, up 15,
  // upper-left 10 tie left and upper-left.
  raw.rows = {{10, 0, 10, 15}, {15, 77, 0, 200}};
  // Row 0 is stored plain and only row 1 uses Paeth. At (1,1) the prediction must be up, 0; a
  // decoder that took upper-left would return 87 instead of 77. At (3,1), with correct neighbours,
  // the same mistake gives 210 instead of 200.
  raw.filters = {0, 4};
  IndexedImage image;
  std::string error;
  ASSERT_TRUE(decode_indexed_png(raw.build(), grey, &image, kAnyPicture, &error)) << error;
  EXPECT_EQ(image.pixels, (Bytes{10, 0, 10, 15, 15, 77, 0, 200}));
}

// One byte per pixel group below 8 bits: the predictors look one byte to the left.
TEST(Png, PackedGreyRowsWithFiltersMapThroughTheirGreyLevel) {
  Palette grey16;
  // A 4-bit level g stands for the 8-bit grey g * 17, so 1 becomes 0x11 and 15 becomes 0xFF. With
  // these 16 entries the index found equals the packed sample.
  for (std::uint32_t g = 0; g < 16; ++g) grey16.push_back(g * 17 * 0x010101u);
  RawPng raw;
  raw.colour = 0;
  raw.depth = 4;
  raw.width = 7;
  raw.height = 3;
  raw.filters = {1, 4, 3};
  for (std::uint32_t y = 0; y < 3; ++y) {
    // Seven samples of 4 bits take 28 bits, so a row needs 4 bytes and the last low nibble is
    // padding that stays 0.
    Bytes row(4, 0);
    for (std::uint32_t x = 0; x < 7; ++x) {
      const std::uint8_t v = static_cast<std::uint8_t>((x * 5 + y * 3) & 15);
      // The left pixel of a pair sits in the high nibble. Row 0 has the samples 0, 5, 10, 15 and
      // so on, which pack to 0x05, 0xAF.
      row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? v << 4 : v);
    }
    raw.rows.push_back(row);
  }
  IndexedImage image;
  std::string error;
  ASSERT_TRUE(decode_indexed_png(raw.build(), grey16, &image, kAnyPicture, &error)) << error;
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 7; ++x) {
      EXPECT_EQ(image.pixels[y * 7 + x], (x * 5 + y * 3) & 15)
          << "pixel (" << x << ", " << y << ")";
    }
  }
}

// Tells scaling by 17 from a plain shift. A shift would make grey 15 into 240, which is nearer to
// 0xEE (238) than to 0xFF (255), and the result would be index 1. Only the high nibble of the byte
// is a pixel.
TEST(Png, FourBitGreyFifteenIsWhiteBeforeTheSearch) {
  RawPng raw;
  raw.colour = 0;
  raw.depth = 4;
  raw.width = 1;
  raw.rows = {{0xF0}};
  IndexedImage image;
  ASSERT_TRUE(decode_indexed_png(raw.build(), {0x000000, 0xEEEEEE, 0xFFFFFF}, &image, kAnyPicture));
  EXPECT_EQ(image.pixels[0], 2) << "grey 15 of 15 must be 255, the exact white at index 2";
}

TEST(Png, NearestColourPrefersTheLowestIndexOnATie) {
  RawPng raw;
  raw.colour = 2;
  raw.width = 3;
  raw.rows = {{10, 20, 30, 0, 0, 0, 128, 128, 128}};
  // The first pixel, 10, 20, 30, is 0x0A141E, which stands at indices 2 and 5, so the lower one
  // must win. The other two pixels have one exact match each, at 4 and 3.
  const Palette palette = {0xFFFFFF, 0x202020, 0x0A141E, 0x808080, 0x000000, 0x0A141E};
  IndexedImage image;
  ASSERT_TRUE(decode_indexed_png(raw.build(), palette, &image, kAnyPicture));
  EXPECT_EQ(image.pixels, (Bytes{2, 4, 3}));
  ASSERT_TRUE(decode_indexed_png(raw.build(), {}, &image, kAnyPicture));
  EXPECT_EQ(image.pixels, (Bytes{0, 0, 0})) << "an empty palette maps everything to 0";
}

// The palettes used for reading have nothing to do with the one written, which shows that an
// indexed file returns its stored indices and that no colour search takes place.
TEST(Png, EncoderOutputRoundTripsWhateverPalette) {
  IndexedImage picture;
  picture.width = 13;
  picture.height = 7;
  // The cast wraps at 256, so i = 7 gives 259 - 256 = 3. As 37 is odd, the 91 pixels all get
  // different indices, most of them beyond the two colours passed to the encoder.
  for (int i = 0; i < 13 * 7; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i * 37));
  const Bytes png = encode_indexed_png(picture, {0x112233, 0x445566});
  ASSERT_FALSE(png.empty());
  for (const Palette& palette : {Palette{}, Palette{0xFFFFFF}, Palette(256, 0x123456)}) {
    IndexedImage back;
    std::string error;
    ASSERT_TRUE(decode_indexed_png(png, palette, &back, kAnyPicture, &error)) << error;
    EXPECT_EQ(back.width, 13);
    EXPECT_EQ(back.height, 7);
    EXPECT_EQ(back.pixels, picture.pixels) << "with a palette of " << palette.size();
  }
}

// Chunk order and contents: IHDR, PLTE of 3 bytes a colour, one IDAT, IEND, every CRC right.
TEST(Png, EncoderWritesTheFourChunksWithValidCrcs) {
  IndexedImage picture{2, 2, {0, 1, 1, 0}};
  // The expected PLTE length in bytes: three colours give 9, an empty palette still gives one
  // entry of 3, and 300 colours are cut to 256, which is 768 bytes.
  struct Case {
    Palette palette;
    std::size_t plte_size;
  };
  for (const Case& c :
       {Case{{0xFF0000, 0x00FF00, 0x0000FF}, 9}, Case{{}, 3}, Case{Palette(300, 0x010203), 768}}) {
    const Bytes png = encode_indexed_png(picture, c.palette);
    std::vector<std::string> types;
    std::size_t pos = 8;
    // 12 bytes are the smallest chunk: length, type and CRC around no data. The walk starts behind
    // the 8-byte signature.
    while (pos + 12 <= png.size()) {
      const std::uint32_t length = be32(&png[pos]);
      types.emplace_back(reinterpret_cast<const char*>(&png[pos + 4]), 4);
      EXPECT_EQ(be32(&png[pos + 8 + length]), crc32(0, &png[pos + 4], length + 4))
          << "CRC of " << types.back();
      if (types.back() == "IHDR") {
        // The 13 data bytes of IHDR: 2 by 2, depth 8, colour type 3 for indexed, then the two
        // methods and no interlacing.
        EXPECT_EQ(Bytes(&png[pos + 8], &png[pos + 21]),
                  (Bytes{0, 0, 0, 2, 0, 0, 0, 2, 8, 3, 0, 0, 0}));
      }
      if (types.back() == "PLTE") {
        EXPECT_EQ(length, c.plte_size);
        EXPECT_EQ(png[pos + 8], c.palette.empty() ? 0 : c.palette[0] >> 16);
      }
      pos += 12 + length;
    }
    // The last chunk must end exactly at the end of the file, so stray bytes after IEND would show
    // here.
    EXPECT_EQ(pos, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  }
}

TEST(Png, EncoderRefusesAnImageThatIsNotWidthTimesHeight) {
  // Each case breaks one rule. The first has 15 bytes for 16 pixels. The next two have a buffer
  // that matches the product, 0 and (-2) * (-2) = 4, so the sides themselves must be checked. The
  // last is one pixel wider than the 16384 limit.
  EXPECT_TRUE(encode_indexed_png(IndexedImage{4, 4, Bytes(15)}, {0}).empty());
  EXPECT_TRUE(encode_indexed_png(IndexedImage{0, 4, Bytes{}}, {0}).empty());
  EXPECT_TRUE(encode_indexed_png(IndexedImage{-2, -2, Bytes(4)}, {0}).empty());
  EXPECT_TRUE(encode_indexed_png(IndexedImage{16385, 1, Bytes(16385)}, {0}).empty());
}

// The decoder ignores CRCs and the palette's bounds; pngcheck does not, and Pillow is a
// second, independent reader of the indices.
TEST(Png, EncoderOutputPassesPngcheckAndPillow) {
  IndexedImage picture;
  picture.width = 31;
  picture.height = 9;
  // The indices stay below the 16 palette entries, because pngcheck judges the palette's bounds as
  // well.
  for (int i = 0; i < 31 * 9; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i % 16));
  Palette palette;
  for (std::uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x0F0D0B);
  const Bytes png = encode_indexed_png(picture, palette);
  test::TempDir dir;
  const std::string path = (dir / "art.png").string();
  test::write_bytes(path, std::string(png.begin(), png.end()));

  bool checked = false;
  if (std::system("command -v pngcheck >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("pngcheck -q " + path).c_str()), 0) << "pngcheck rejects the file";
    checked = true;
  }
  // The first interpreter that can import PIL is used and ends the loop. A python3 found first on
  // the path may lack Pillow while the system's own has it.
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (std::system((std::string(python) + " -c 'import PIL' >/dev/null 2>&1").c_str()) != 0) {
      continue;
    }
    const std::string out = (dir / "indices.txt").string();
    // The script is passed in double quotes and holds its Python strings in single quotes, so the
    // temporary path must contain neither.
    const std::string script = "from PIL import Image; im = Image.open('" + path +
                               "'); "
                               "open('" +
                               out +
                               "', 'w').write(im.mode + ' ' + ' '.join(map(str, im.getdata())))";
    ASSERT_EQ(std::system((std::string(python) + " -c \"" + script + "\"").c_str()), 0);
    // The script prints the image mode and then the indices, so the expected text starts with P,
    // Pillow's name for a palette image, followed by 0 1 2 and so on.
    std::string expected = "P";
    for (std::uint8_t index : picture.pixels) expected += " " + std::to_string(index);
    EXPECT_EQ(test::read_text(out), expected) << "Pillow reads other indices";
    checked = true;
    break;
  }
  if (!checked) GTEST_SKIP() << "neither pngcheck nor Pillow is installed";
}

// The RGB writer of screenshots: every colour comes back exactly (read through the colours as a
// palette, in another order), the top byte of a pixel is dropped, and pngcheck accepts the file.
TEST(Png, RgbEncoderKeepsEveryColourAndPassesPngcheck) {
  RgbaImage picture;
  picture.width = 5;
  picture.height = 3;
  const std::vector<std::uint32_t> colours = {0x000000, 0xFFFFFF, 0x123456, 0xFE0102};
  for (int i = 0; i < 15; ++i) {
    const std::uint32_t top = i % 2 == 0 ? 0xFF000000u : 0;
    // i * 7 % 4 runs through 0, 3, 2, 1, so neighbours differ, and the top byte alternates between
    // 0xFF and 0 to show that it has no effect on the file.
    picture.pixels.push_back(top | colours[static_cast<std::size_t>(i * 7 % 4)]);
  }
  const Bytes png = encode_rgb_png(picture);
  ASSERT_FALSE(png.empty());
  // IHDR data starts at 16, behind the 8-byte signature and the chunk's length and type. Colour
  // type 2 means RGB.
  EXPECT_EQ(Bytes(&png[16], &png[29]), (Bytes{0, 0, 0, 5, 0, 0, 0, 3, 8, 2, 0, 0, 0}))
      << "IHDR: 5 x 3, 8-bit RGB";
  // The nearest-colour search finds each colour exactly, but at another position than in colours.
  // Pixel 0 is black and must come back as index 2, so the comparison goes through the palette.
  const Palette reordered = {colours[3], colours[1], colours[0], colours[2]};
  IndexedImage back;
  std::string error;
  ASSERT_TRUE(decode_indexed_png(png, reordered, &back, kAnyPicture, &error)) << error;
  ASSERT_EQ(back.pixels.size(), picture.pixels.size());
  for (std::size_t i = 0; i < back.pixels.size(); ++i) {
    EXPECT_EQ(reordered[back.pixels[i]], picture.pixels[i] & 0xFFFFFF) << "pixel " << i;
  }
  EXPECT_TRUE(encode_rgb_png(RgbaImage{3, 3, std::vector<std::uint32_t>(8)}).empty());
  EXPECT_TRUE(encode_rgb_png(RgbaImage{16385, 1, std::vector<std::uint32_t>(16385)}).empty());

  // Skipping here leaves out only the outside check, as the comparisons in memory have already
  // run.
  if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pngcheck is not installed";
  }
  test::TempDir dir;
  const std::string path = (dir / "shot.png").string();
  test::write_bytes(path, std::string(png.begin(), png.end()));
  EXPECT_EQ(std::system(("pngcheck -q " + path).c_str()), 0) << "pngcheck rejects the file";
}

// Files written by Pillow (tests/core/data/make_png_fixtures.py holds their formulas).
TEST(Png, ReadsPillowRgbaFiles) {
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(decode_rgba_png(fixture("pil_rgba.png"), &image, kAnyPicture, &error)) << error;
  ASSERT_EQ(image.width, 7);
  ASSERT_EQ(image.height, 5);
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 7; ++x) {
      // The alphas lie just below half, just above it and at full, so any rounding would show.
      // Pixel (2,1) has alpha 127, red 72, green 50 and blue 34, which is 0x7F483222.
      const std::uint32_t alpha = (x + y) % 3 == 0 ? 127 : (x + y) % 3 == 1 ? 128 : 255;
      const std::uint32_t expected =
          alpha << 24 | (36 * x) << 16 | (50 * y) << 8 | ((17 * x * y) & 255);
      EXPECT_EQ(image.pixels[y * 7 + x], expected) << "pixel (" << x << ", " << y << ")";
    }
  }

  ASSERT_TRUE(decode_rgba_png(fixture("pil_gradient.png"), &image, kAnyPicture, &error)) << error;
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 30);
  int wrong = 0;
  for (std::uint32_t y = 0; y < 30; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      const std::uint32_t expected =
          (255 - 2 * x) << 24 | (6 * x) << 16 | (8 * y) << 8 | ((3 * x + 5 * y) & 255);
      // Every wrong pixel fails the test until three have been reported; after that they are only
      // counted, which keeps a broken decoder from printing 1200 messages.
      if (image.pixels[y * 40 + x] != expected && ++wrong <= 3) {
        ADD_FAILURE() << "gradient pixel (" << x << ", " << y << "): expected " << std::hex
                      << expected << ", got " << image.pixels[y * 40 + x];
      }
    }
  }
}

TEST(Png, AlphaBelowHalfBecomesTheTransparentIndex) {
  // Palette: index k holds the colour the fixture has at alpha 128 or 255, so a pixel either
  // maps to its own colour or, at alpha 127, to the transparent index 200.
  const Bytes png = fixture("pil_rgba.png");
  Palette palette;
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 7; ++x) {
      // Rows are added in reading order and each x and y gives its own red and green, so all 35
      // colours differ and pixel i matches entry i alone.
      palette.push_back((36 * x) << 16 | (50 * y) << 8 | ((17 * x * y) & 255));
    }
  }
  IndexedImage image;
  std::string error;
  ASSERT_TRUE(decode_indexed_png(png, palette, &image, kAnyPicture, &error, 200)) << error;
  for (std::uint32_t i = 0; i < 35; ++i) {
    const std::uint32_t x = i % 7, y = i / 7;
    const std::uint8_t expected = (x + y) % 3 == 0 ? 200 : static_cast<std::uint8_t>(i);
    EXPECT_EQ(image.pixels[i], expected) << "pixel (" << x << ", " << y << ")";
  }
  // Pixel 0 has alpha 127 and the colour 0x000000. With -1 it must match entry 0 by colour instead
  // of becoming transparent.
  ASSERT_TRUE(decode_indexed_png(png, palette, &image, kAnyPicture, &error, -1)) << error;
  EXPECT_EQ(image.pixels[0], 0) << "without a transparent index, alpha is ignored";
}

TEST(Png, ReadsPillowRgbPackedAndGreyFiles) {
  IndexedImage image;
  std::string error;

  const Palette rgb_palette = {0x000000, 0xC82828, 0x28C828, 0xFAFAFA};
  ASSERT_TRUE(decode_indexed_png(fixture("pil_rgb.png"), rgb_palette, &image, kAnyPicture, &error))
      << error;
  ASSERT_EQ(image.pixels.size(), 24u);
  for (std::uint32_t i = 0; i < 24; ++i) {
    EXPECT_EQ(image.pixels[i], (i % 6 + 2 * (i / 6)) % 4) << "RGB pixel " << i;
  }

  // An indexed file keeps its own indices even with an empty palette, while colours looked up in
  // an empty palette would all give 0.
  ASSERT_TRUE(decode_indexed_png(fixture("pil_p2.png"), {}, &image, kAnyPicture, &error)) << error;
  ASSERT_EQ(image.width, 9);
  for (std::uint32_t i = 0; i < 27; ++i) {
    EXPECT_EQ(image.pixels[i], (i % 9 + i / 9) % 4) << "2-bit indexed pixel " << i;
  }

  // Swapping the two palette entries must swap the indices, which shows that 1-bit grey is turned
  // into black or white and then searched like any other colour.
  for (const bool white_first : {false, true}) {
    const Palette bw = white_first ? Palette{0xFFFFFF, 0x000000} : Palette{0x000000, 0xFFFFFF};
    ASSERT_TRUE(decode_indexed_png(fixture("pil_grey1.png"), bw, &image, kAnyPicture, &error))
        << error;
    for (std::uint32_t i = 0; i < 20; ++i) {
      const bool white = (i % 10 + i / 10) % 2 == 1;
      EXPECT_EQ(image.pixels[i], white != white_first ? 1 : 0) << "1-bit pixel " << i;
    }
  }

  const Palette greys = {0x000000, 0x505050, 0xA0A0A0, 0xF0F0F0};
  // The transparent index 9 lies outside the four greys, so it cannot be confused with a match.
  // The alpha is 60 * y: rows 0 to 2 have 0, 60 and 120 and become 9, and row 3 has 180 and keeps
  // its greys.
  ASSERT_TRUE(decode_indexed_png(fixture("pil_la.png"), greys, &image, kAnyPicture, &error, 9))
      << error;
  for (std::uint32_t i = 0; i < 16; ++i) {
    const std::uint32_t x = i % 4, y = i / 4;
    EXPECT_EQ(image.pixels[i], 60 * y < 128 ? 9 : x)
        << "grey+alpha pixel (" << x << ", " << y << ")";
  }
}

TEST(Png, ChunksAreWalkedPastUnknownOnesAndSplitData) {
  RawPng raw = rgba_picture(9, 6);
  raw.idat_chunks = 4;
  raw.extra_chunk_before_idat = [] {
    Bytes chunk;
    put_chunk(chunk, "tEXt", Bytes{'a', 0, 'b'});
    return chunk;
  }();
  Bytes png = raw.build();
  // These bytes are enough to look like another chunk, with a length of 0x01020304 that runs past
  // the file, so decoding succeeds only if the walk stops at IEND.
  png.insert(png.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});  // after IEND
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(decode_rgba_png(png, &image, kAnyPicture, &error)) << error;
  EXPECT_EQ(image.pixels[9 * 6 - 1], argb_of(raw.rows[5], 8));
}

// Failures in the reader's order; the output keeps its old content except after a bad filter.
TEST(Png, RefusesBadFilesWithTheirMessage) {
  // Starts each case from a valid 4 x 3 RGBA picture and changes it before building. The rows keep
  // their size, so a changed width or height contradicts the data.
  auto with = [](auto change) {
    RawPng raw = rgba_picture(4, 3);
    change(raw);
    return raw.build();
  };
  Bytes truncated = with([](RawPng&) {});
  // The 12 bytes are the whole IEND chunk. The other 3 come from the IDAT's CRC, so the compressed
  // data is complete but the chunk is not.
  truncated.resize(truncated.size() - 12 - 3);  // IEND and the end of IDAT
  Bytes huge_length = with([](RawPng&) {});
  // The signature takes 8 bytes and the IHDR chunk 25, so the IDAT length is at 33 and its data
  // starts at 41. With all bits set, adding the length to a position in 32 bits would wrap round
  // to a small number.
  huge_length[33] = huge_length[34] = huge_length[35] = huge_length[36] = 0xFF;  // IDAT length
  Bytes bad_zlib = with([](RawPng&) {});
  // The first byte of the zlib stream names its method in the low nibble. Flipping all bits turns
  // 8, deflate, into 7.
  bad_zlib[41] ^= 0xFF;
  Bytes no_idat = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  {
    Bytes ihdr;
    put_be32(ihdr, 4);
    put_be32(ihdr, 3);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    put_chunk(no_idat, "IHDR", ihdr);
    put_chunk(no_idat, "IEND", {});
  }

  struct Case {
    const char* name;
    Bytes png;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, "not a PNG"},
      {"wrong signature", Bytes(40, 'x'), "not a PNG"},
      {"signature only", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, "bad PNG size"},
      {"chunk overruns the file", truncated, "truncated PNG"},
      {"length 0xFFFFFFFF", huge_length, "truncated PNG"},
      {"width 0", with([](RawPng& r) { r.width = 0; }), "bad PNG size"},
      {"16385 x 1", with([](RawPng& r) {
         r.width = 16385;
         r.height = 1;
       }),
       "bad PNG size"},
      {"height 0x80000000", with([](RawPng& r) { r.height = 0x80000000u; }), "bad PNG size"},
      {"interlaced", with([](RawPng& r) { r.interlace = 1; }),
       "interlaced PNG (save it without interlacing)"},
      {"16-bit RGBA", with([](RawPng& r) { r.depth = 16; }),
       "unsupported PNG color type or bit depth"},
      {"colour type 5", with([](RawPng& r) { r.colour = 5; }),
       "unsupported PNG color type or bit depth"},
      {"4-bit RGB", with([](RawPng& r) {
         r.colour = 2;
         r.depth = 4;
       }),
       "unsupported PNG color type or bit depth"},
      {"no IDAT", no_idat, "bad PNG data"},
      {"damaged zlib stream", bad_zlib, "bad PNG data"},
      {"rows shorter than the header says", with([](RawPng& r) { r.height = 4; }), "bad PNG data"},
      {"rows longer than the header says", with([](RawPng& r) { r.height = 2; }), "bad PNG data"},
      {"tiny stream claiming 16384 x 16384", with([](RawPng& r) { r.width = r.height = 16384; }),
       "bad PNG data"},
  };
  for (const Case& c : cases) {
    // The sentinel pixel shows whether a refused file touched the caller's picture.
    RgbaImage image{1, 1, {0xDEADBEEF}};
    std::string error;
    EXPECT_FALSE(decode_rgba_png(c.png, &image, kAnyPicture, &error)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(image.pixels, std::vector<std::uint32_t>{0xDEADBEEF}) << c.name << ": output changed";
    EXPECT_FALSE(decode_rgba_png(c.png, &image, kAnyPicture, nullptr))
        << c.name << " without an error text";
  }

  RawPng rgb = rgba_picture(3, 3);  // rows of 12 bytes: 4 RGB pixels
  rgb.colour = 2;
  rgb.width = 4;
  IndexedImage unused;
  EXPECT_TRUE(decode_indexed_png(rgb.build(), {0}, &unused, kAnyPicture))
      << "RGB is fine for indices";
  RgbaImage image;
  std::string error;
  // The same file that was accepted for indices must be refused here, since the RGBA reader takes
  // no other colour type.
  EXPECT_FALSE(decode_rgba_png(rgb.build(), &image, kAnyPicture, &error));
  EXPECT_EQ(error, "overlay must be RGBA8");
}

TEST(Png, BadFilterKeepsTheRowsAlreadyDone) {
  RawPng raw = rgba_picture(3, 3);
  // Row 1 gets the undefined filter 5. The picture already has its full 9 pixels by then, so row 0
  // is filled in and row 1 stays 0.
  raw.filters = {1, 5, 0};
  RgbaImage image;
  std::string error;
  EXPECT_FALSE(decode_rgba_png(raw.build(), &image, kAnyPicture, &error));
  EXPECT_EQ(error, "bad PNG filter");
  ASSERT_EQ(image.pixels.size(), 9u);
  EXPECT_EQ(image.pixels[2], argb_of(raw.rows[0], 2)) << "row 0 was decoded before row 1 failed";
  EXPECT_EQ(image.pixels[3], 0u) << "row 1 stays zero";
}

// The caller's cap is checked before any pixel buffer is made.
TEST(Png, CallersPixelCapIsEnforced) {
  RawPng raw;
  raw.colour = 0;
  raw.width = 300;
  raw.height = 200;
  raw.rows.assign(200, Bytes(300, 0x80));
  const Bytes png = raw.build();
  IndexedImage image;
  std::string error;
  // 300 * 200 is exactly 60000, so the cap itself is still allowed and one pixel less is refused.
  // The RGBA reader is held to the same rule with 8 * 8 = 64.
  EXPECT_TRUE(decode_indexed_png(png, {0}, &image, 60000, &error, -1)) << error;
  EXPECT_FALSE(decode_indexed_png(png, {0}, &image, 59999, &error, -1));
  EXPECT_EQ(error, "PNG too large");
  RgbaImage rgba;
  EXPECT_FALSE(decode_rgba_png(rgba_picture(8, 8).build(), &rgba, 63, &error));
  EXPECT_EQ(error, "PNG too large");
  EXPECT_TRUE(decode_rgba_png(rgba_picture(8, 8).build(), &rgba, 64, &error)) << error;

  // A file of a few bytes whose header claims the largest picture: the caller's cap refuses it
  // from the header alone, before the data is looked at, on both paths.
  RawPng claim = rgba_picture(1, 1);
  Bytes huge = claim.build();
  const std::size_t ihdr = 8 + 8;  // signature, then the IHDR chunk's length and type
  // Overwrites width and height in the finished file. The IHDR's CRC no longer fits, but the
  // decoder ignores CRCs and still reads the new sizes.
  for (const std::size_t side : {ihdr, ihdr + 4}) {
    huge[side] = 0x00;
    huge[side + 1] = 0x00;
    huge[side + 2] = 0x40;  // 16384
    huge[side + 3] = 0x00;
  }
  const Bytes before = image.pixels;
  // The cap of 4096 * 4096 is a sixteenth of the claimed 16384 * 16384 pixels, although neither
  // side alone is over the limit.
  EXPECT_FALSE(decode_indexed_png(huge, {0}, &image, 4096 * 4096, &error));
  EXPECT_EQ(error, "PNG too large");
  EXPECT_EQ(image.pixels, before) << "nothing decoded into the picture";
  EXPECT_FALSE(decode_rgba_png(huge, &rgba, 4096 * 4096, &error));
  EXPECT_EQ(error, "PNG too large");
  EXPECT_FALSE(decode_rgba_png(huge, &rgba, kAnyPicture, &error));
  EXPECT_EQ(error, "bad PNG data") << "without the cap only the data gives it away";
}

}  // namespace
}  // namespace tamrok
