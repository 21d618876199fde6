#include "game/data/regions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "core/png.h"
#include "emu/wsc/wsc.h"
#include "game/data/table_layout.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Large enough for any region picture (the font sheet and the tallest bank are far below it).
constexpr std::uint64_t kAnyRegion = 1u << 22;

const ResourceRegion& region(const std::string& path) {
  for (const ResourceRegion& r : resource_regions()) {
    if (r.path == path) return r;
  }
  ADD_FAILURE() << "no region " << path;
  return resource_regions().front();
}

Bytes text_bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// A PNG written by tools/region_png_fixtures.py, not by the program's encoder.
Bytes fixture(const std::string& name) {
  std::ifstream in(std::string(TAMROK_SOURCE_DIR) + "/tests/game/data/fixtures/" + name,
                   std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Regions : public ::testing::Test {
 protected:
  Regions() {
    std::mt19937 random(113);
    for (std::uint8_t& byte : rom_.bytes()) byte = static_cast<std::uint8_t>(random());
  }
  test::CartridgeImage rom_{0x400000};
};

TEST_F(Regions, TheTableCoversTheBanksWithoutOverlap) {
  const std::vector<ResourceRegion>& regions = resource_regions();
  ASSERT_EQ(regions.size(), 72u);
  EXPECT_EQ(&regions, &resource_regions());
  for (std::size_t i = 1; i < regions.size(); ++i) {
    EXPECT_LE(regions[i - 1].address + regions[i - 1].size, regions[i].address)
        << regions[i - 1].path << " runs into " << regions[i].path;
  }
  for (const ResourceRegion& r : regions) {
    const std::uint32_t bank = r.address >> 16;
    for (const std::uint32_t empty : {0x2Eu, 0x36u, 0x37u, 0x3Cu, 0x3Fu}) {
      EXPECT_NE(bank, empty) << r.path;
    }
    if (r.kind == kRegionPicture) EXPECT_EQ(r.size % 32, 0u) << r.path;
  }
  EXPECT_EQ(grey16().front(), 0xFFFFFFu);
  EXPECT_EQ(grey16()[1], 0xEEEEEEu);
  EXPECT_EQ(grey16().back(), 0x000000u);
}

// Every region, whatever its kind, comes back as the ROM's bytes from the file made of it.
TEST_F(Regions, EveryRegionRoundTrips) {
  const emu::Wsc wsc(rom_.bytes(), 0);
  for (const ResourceRegion& r : resource_regions()) {
    const Bytes file = extract_region(r, wsc);
    Bytes back;
    std::string error;
    ASSERT_TRUE(build_region(r, file, &back, &error)) << r.path << ": " << error;
    const Bytes expected(rom_.bytes().begin() + r.address,
                         rom_.bytes().begin() + r.address + r.size);
    EXPECT_TRUE(back == expected) << r.path << " changed on the way back";
  }
}

TEST_F(Regions, PicturesAreLaidOutTileByTile) {
  const emu::Wsc wsc(rom_.bytes(), 0);
  struct Case {
    const char* path;
    std::int32_t width, height;
  };
  // 142 tiles at 32 a row leave 14 in the last row; the font is 16 tiles a row.
  for (const Case& c : {Case{"gfx/gfx_bank_38.png", 256, 40}, Case{"gfx/font.png", 128, 128}}) {
    IndexedImage image;
    ASSERT_TRUE(
        decode_indexed_png(extract_region(region(c.path), wsc), grey16(), &image, kAnyRegion));
    EXPECT_EQ(image.width, c.width) << c.path;
    EXPECT_EQ(image.height, c.height) << c.path;
  }
  // Tile 33 of gfx_bank_38 sits in row 1, column 1; its pixel (3, 2) is the low nibble of the
  // tile's byte 2 * 4 + 1. The empty places after tile 141 stay 0.
  IndexedImage image;
  ASSERT_TRUE(
      decode_indexed_png(extract_region(region("gfx/gfx_bank_38.png"), wsc), grey16(), &image,
                         kAnyRegion));
  EXPECT_EQ(image.pixels[(8 + 2) * 256 + 8 + 3], rom_.bytes()[0x380000 + 33 * 32 + 9] & 0xF);
  EXPECT_EQ(image.pixels[39 * 256 + 255], 0);
}

TEST_F(Regions, FilesThatDoNotFitAreRefusedWithTheReason) {
  IndexedImage tall;
  tall.width = 256;
  tall.height = 48;
  tall.pixels.assign(256 * 48, 3);
  struct Case {
    const char* path;
    Bytes file;
    const char* error;
  };
  std::string palettes = "{\"palettes\": [[";
  for (int i = 0; i < 63; ++i) palettes += std::string(i ? ", " : "") + "\"#123\"";
  palettes += "]]}";
  const Case cases[] = {
      {"raw/bank39_tail.bin", Bytes(4, 0), "is 4 bytes, not 3"},
      {"raw/bank39_tail.bin", Bytes(), "is 0 bytes, not 3"},
      {"gfx/gfx_bank_38.png", encode_indexed_png(tall, grey16()), "is 256x48, not 256x40"},
      {"gfx/gfx_bank_38.png", text_bytes("not a picture"), "not a PNG"},
      {"gfx/gfx_bank_38.png", fixture("region_rgb_interlaced.png"),
       "interlaced PNG (save it without interlacing)"},
      {"gfx/font_palettes.json", text_bytes(palettes), "has 63 colors, not 64"},
      {"gfx/font_palettes.json", text_bytes("{\"palettes\": [\"#123"), "has 0 colors, not 64"},
  };
  for (const Case& c : cases) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(build_region(region(c.path), c.file, &out, &error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  Bytes out;
  EXPECT_FALSE(build_region(region("raw/bank39_tail.bin"), Bytes(2, 0), &out, nullptr));
}

TEST_F(Regions, PalettesAreReadFromTheirColourStrings) {
  const ResourceRegion& fonts = region("gfx/font_palettes.json");
  // Any layout and other keys will do as long as 64 colour strings remain; both notations of
  // one colour give the same bytes.
  std::string text = "{ \"comment\": \"mine\", \"palettes\":\n[[\"0x0F80\", \"#F80\"";
  for (int i = 2; i < 64; ++i) text += ",\n\"#" + std::to_string(i % 10) + "A\"";
  text += "]], \"x\": \"y\" }";
  Bytes out;
  std::string error;
  ASSERT_TRUE(build_region(fonts, text_bytes(text), &out, &error)) << error;
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ((Bytes{out[0], out[1], out[2], out[3]}), (Bytes{0x80, 0x0F, 0x80, 0x0F}));
  EXPECT_EQ((Bytes{out[4], out[5]}), (Bytes{0x2A, 0x00}));

  // The export writes small words as "#RGB" and larger ones as "0xWORD".
  rom_.put(0x390000, {0x80, 0x0F, 0x34, 0x12});
  const emu::Wsc wsc(rom_.bytes(), 0);
  const Bytes file = extract_region(fonts, wsc);
  const std::string exported(file.begin(), file.end());
  EXPECT_EQ(exported.substr(0, 41), "{\n  \"palettes\": [\n    [\"#F80\", \"0x1234\", ");
  EXPECT_EQ(exported.substr(exported.size() - 9), "\"]\n  ]\n}\n");
}

// Pictures painted elsewhere: grey, RGB and RGB with alpha, pure black and white, read as the
// darkest and lightest greys.
TEST_F(Regions, PaintedPicturesMapToTheNearestGrey) {
  const ResourceRegion& bank38 = region("gfx/gfx_bank_38.png");
  for (const char* name : {"region_grey.png", "region_rgb.png", "region_rgba.png"}) {
    Bytes out;
    std::string error;
    ASSERT_TRUE(build_region(bank38, fixture(name), &out, &error)) << name << ": " << error;
    ASSERT_EQ(out.size(), 0x11C0u);
    // Byte i holds pixels 2i and 2i + 1 of its tile's row; the fixture is black where
    // (x + 2y) % 5 == 0.
    for (std::uint32_t i = 0; i < out.size(); ++i) {
      const std::uint32_t tile = i / 32, y = 8 * (tile / 32) + i % 32 / 4;
      const std::uint32_t x = 8 * (tile % 32) + i % 4 * 2;
      const auto value = [&](std::uint32_t px) { return (px + 2 * y) % 5 == 0 ? 15 : 0; };
      ASSERT_EQ(out[i], value(x) << 4 | value(x + 1)) << name << " byte " << i;
    }
  }
}

TEST_F(Regions, CoverageNamesWhatTheResourcesReach) {
  rom_.put(0x34B935, {0x10, 0x11, 0x12, 0xFF});  // the text of key draw_party_overview_1
  rom_.put(0x34B939, {0x00});
  const emu::Wsc wsc(rom_.bytes(), 0);
  const std::vector<bool> covered = resource_coverage(wsc);
  ASSERT_EQ(covered.size(), rom_.size());
  EXPECT_TRUE(covered[0x000000]);
  EXPECT_TRUE(covered[0x3E0000 + 0xFFFF]);
  EXPECT_FALSE(covered[0x2E1234]) << "bank 0x2E has no region";
  EXPECT_FALSE(covered[0x3F0000]);
  EXPECT_TRUE(covered[0x35A830]) << "the maps table";
  EXPECT_TRUE(covered[table_layout(Table::maps).rom_address + 18 * 211 - 1]);
  EXPECT_TRUE(covered[0x34B938]) << "a text's end mark";
  EXPECT_FALSE(covered[0x34B939]) << "past a text's end mark";
  EXPECT_TRUE(covered[0x394BE0]);
  EXPECT_TRUE(covered[0x3976E7]);
}

}  // namespace
}  // namespace tamrok::game
