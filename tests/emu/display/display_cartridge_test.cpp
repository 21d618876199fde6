// Whole frames: the renderer inside the line timing, and golden pictures of cartridges that draw
// known scenes. The goldens are PNG files in tests/emu/display/data; with TAMROK_UPDATE_GOLDEN set to a
// non-empty value the test writes them instead of comparing (and passes). A mismatch leaves the
// picture seen as <name>.actual.png in the test's working folder.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display_test_rig.h"
#include "emu/display/raster_png.h"
#include "support/cartridge_image.h"
#include "emu/wsc/wsc_test_machine.h"

namespace tamrok::test {
namespace {

using emu::kScreenHeight;
using emu::kScreenPixels;
using emu::kScreenWidth;
using emu::Wsc;

// Checks whole frames at two levels. The first tests watch when the line-0 callback and the
// drawing happen inside run_frame. The golden tests run a cartridge for a fixed number of frames,
// turn the framebuffer into plain RGB, and compare it with a stored PNG as uncompressed rows. The
// same row builder feeds both the PNG writer and the comparison, so the reader must return exactly
// that layout: one filter byte, then three bytes a pixel, for each row.
TEST(DisplayFrames, LineZeroCallbackRunsBeforeLineZeroIsDrawn) {
  auto wsc = make_halted_wsc();
  wsc->ports[0x60] = 0;
  wsc->ports[0x1C] = 0x0F;  // shade 0 level 15 (black), shade 1 level 0 (white)
  int calls = 0;
  wsc->line0_callback = [&calls](Wsc& m) {
    ++calls;
    m.ports[0x01] = 1;  // backdrop: shade 1
  };
  wsc->run_frame();  // from line 127: no line 0 yet
  EXPECT_EQ(calls, 0);
  wsc->run_frame();
  EXPECT_EQ(calls, 1);
  // Shade 0 is black here, so a line drawn before the callback had changed the backdrop to shade 1
  // would leave 0x000 in this pixel.
  EXPECT_EQ(hex3(wsc->framebuffer[0]), hex3(0xFFF)) << "line 0 drawn after the callback";
  wsc->run_frame();
  EXPECT_EQ(calls, 2) << "once a frame";
}

TEST(DisplayFrames, NothingIsDrawnWhileRenderingIsOff) {
  auto wsc = make_halted_wsc();
  wsc->capture_layers(true, false);
  wsc->render_enabled = false;
  int calls = 0;
  wsc->line0_callback = [&calls](Wsc&) { ++calls; };
  wsc->run_frame();
  wsc->run_frame();
  EXPECT_EQ(std::count(wsc->framebuffer.begin(), wsc->framebuffer.end(), 0), kScreenPixels);
  EXPECT_EQ(wsc->layers[0]->line_flags[10], 0);
  EXPECT_EQ(calls, 0) << "the line-0 callback belongs to the drawn line";
  wsc->render_enabled = true;
  wsc->run_frame();
  EXPECT_NE(std::count(wsc->framebuffer.begin(), wsc->framebuffer.end(), 0), kScreenPixels)
      << "the backdrop: shade 0 (white)";
  EXPECT_EQ(wsc->layers[0]->line_flags[10], 1);
}

// --- Golden pictures ---

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Most significant byte first, the order PNG uses for its integers: 224 becomes 00 00 00 E0.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Appends one chunk: length, four type letters, data, CRC. The length counts the data alone, while
// the CRC covers type and data, which is why the start position is taken after the length is
// written. The type letters are there even when the data is empty, so taking the address at that
// position is valid for IEND too.
void put_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, &out[at], static_cast<uInt>(out.size() - at))));
}

// Gives 144 rows of 1 + 3 × 224 = 673 bytes, 96,912 in all. The leading 0 of a row is PNG's filter
// type "none", so the pixel bytes stand unchanged and can be compared directly. Bits 24-31 of a
// pixel are dropped.
std::vector<std::uint8_t> raw_rows(const std::vector<std::uint32_t>& picture) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < kScreenHeight; ++y) {
    raw.push_back(0);
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t p = picture[static_cast<std::size_t>(y * kScreenWidth + x)];
      raw.insert(raw.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p)});
    }
  }
  return raw;
}

// The goldens are stored compressed (the machine's own writer stores blocks uncompressed).
std::vector<std::uint8_t> compressed_png(const std::vector<std::uint32_t>& picture) {
  const std::vector<std::uint8_t> raw = raw_rows(picture);
  // On entry to compress2 this is the room available, on return the bytes used; the buffer is then
  // cut to that length so that no padding gets into the IDAT chunk.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(size);
  EXPECT_EQ(compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  z.resize(size);
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, kScreenWidth);
  put32(header, kScreenHeight);
  // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods and no
  // interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", z);
  put_chunk(png, "IEND", {});
  return png;
}

// The rows of a 224×144 RGB PNG whose rows all use filter 0 (as written above).
bool read_golden(const std::string& path, std::vector<std::uint8_t>* raw, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields no bytes, so a missing golden ends in the size check below
  // with the hint on how to create it.
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), {});
  if (png.size() < 8) {
    *error = "cannot read " + path + " (set TAMROK_UPDATE_GOLDEN=1 to create it)";
    return false;
  }
  std::vector<std::uint8_t> z;
  // A chunk takes 12 bytes besides its data: length, type and CRC. IDAT data is joined across
  // chunks, since a PNG may split one zlib stream over several.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = static_cast<std::uint32_t>(png[at] << 24 | png[at + 1] << 16 |
                                                            png[at + 2] << 8 | png[at + 3]);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (at + 12 + length > png.size()) break;
    if (type == "IDAT") z.insert(z.end(), &png[at + 8], &png[at + 8] + length);
    at += 12 + length;
  }
  // One byte more than the picture needs. A stream that inflates to 96,913 bytes then succeeds but
  // fails the size comparison, and a longer one makes uncompress itself fail; the spare byte is
  // removed at the end.
  raw->assign(kScreenHeight * (1 + 3 * kScreenWidth) + 1, 0);
  uLongf size = static_cast<uLongf>(raw->size());
  if (uncompress(raw->data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK ||
      size != raw->size() - 1) {
    *error = path + " is not a 224x144 RGB picture of this test";
    return false;
  }
  raw->resize(size);
  return true;
}

struct GoldenCase {
  const char* cartridge;
  int frames;
};

// GoogleTest finds this by argument lookup. Without it a failing case would be printed as raw
// bytes, including the pointer's value.
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.cartridge;
}

class DisplayGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(DisplayGolden, CartridgeDrawsItsKnownScene) {
  const GoldenCase& c = GetParam();
  const std::vector<std::uint8_t> rom = load_cartridge(c.cartridge);
  ASSERT_FALSE(rom.empty());
  Wsc wsc(rom, 0);
  for (int frame = 0; frame < c.frames; ++frame) wsc.run_frame();
  const std::vector<std::uint32_t> picture =
      wsc.framebuffer_rgb(emu::kColorPlain, false, false, false);

  const std::string path =
      std::string(TAMROK_SOURCE_DIR) + "/tests/emu/display/data/" + c.cartridge + ".png";
  const char* update = std::getenv("TAMROK_UPDATE_GOLDEN");
  if (update != nullptr && update[0] != '\0') {
    ASSERT_TRUE(emu::write_file(path, compressed_png(picture))) << "cannot write " << path;
    // Skipping ends the test here, so a run that has just written the golden does not go on to
    // compare the picture with itself.
    GTEST_SKIP() << "wrote " << path;
  }

  std::vector<std::uint8_t> golden;
  std::string error;
  ASSERT_TRUE(read_golden(path, &golden, &error)) << error;
  const std::vector<std::uint8_t> seen = raw_rows(picture);
  int differing = 0;
  std::string first;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Each row before this one takes 673 bytes, and the 1 steps over this row's filter byte:
      // pixel (2, 1) starts at 673 + 1 + 6 = 680. The index is also valid in the golden, because
      // read_golden succeeds only for the exact length.
      const std::size_t at = static_cast<std::size_t>(y * (1 + 3 * kScreenWidth) + 1 + 3 * x);
      if (std::equal(&seen[at], &seen[at] + 3, &golden[at])) continue;
      // Every differing pixel is counted, but only the first is described, which keeps the report
      // to one line even when the whole picture has shifted.
      if (differing++ == 0) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "pixel (%d, %d): expected #%02X%02X%02X, saw #%02X%02X%02X", x, y, golden[at],
                      golden[at + 1], golden[at + 2], seen[at], seen[at + 1], seen[at + 2]);
        first = text;
      }
    }
  }
  if (differing != 0) {
    const std::string actual = std::string(c.cartridge) + ".actual.png";
    emu::write_file(actual, compressed_png(picture));
    ADD_FAILURE() << c.cartridge << " after " << c.frames << " frames: " << differing
                  << " pixels differ from " << path << "; first " << first
                  << "; the picture seen is in " << actual;
  }
}

// The cartridge name becomes the last part of the test name, so it must be unique in this list and
// made of letters, digits and underscores. It also picks the ROM and the golden file.
INSTANTIATE_TEST_SUITE_P(Cartridges, DisplayGolden,
                         testing::Values(GoldenCase{"display_mono", 8},
                                         GoldenCase{"display_colour", 8},
                                         GoldenCase{"display_raster", 8}),
                         [](const testing::TestParamInfo<GoldenCase>& param_info) {
                           return std::string(param_info.param.cartridge);
                         });

}  // namespace
}  // namespace tamrok::test
