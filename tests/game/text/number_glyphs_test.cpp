// The game font's number tiles redrawn in the host font: the twelve override keys, the match on
// the ROM's own glyph, the host glyph with its shadow over the blank tile, pack glyphs, and a
// ROM too small for the font.

#include "game/text/reads/number_glyphs.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "game/text/host_font.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kFont = 0x390080;

std::uint8_t pixel(const TileBytes& tile, int x, int y) {
  const std::uint8_t byte = tile[y * 4 + x / 2];
  return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

// A cartridge whose font has a blank tile of colours 3, 4 and 5 and
// number glyphs drawn in colours 1 and 2 over colour 3.
std::unique_ptr<emu::Wsc> cartridge(std::size_t size = 0x400000) {
  std::vector<std::uint8_t> rom(size, 0xFF);
  if (size > kFont + 0x2000) {
    for (int t = 0; t < 0xE0; ++t) {
      for (int i = 0; i < 32; ++i)
        rom[kFont + t * 32 + i] = static_cast<std::uint8_t>(i % 4 == 1 ? 0x12 : 0x33);
    }
    for (int i = 0; i < 32; ++i) rom[kFont + 0xD9 * 32 + i] = i % 4 == 1 ? 0x45 : 0x33;
  }
  return std::make_unique<emu::Wsc>(std::move(rom), 0);
}

TEST(NumberGlyphsTest, TwelveTilesMatchTheRomGlyphs) {
  const auto wsc = cartridge();
  const auto overrides = m5x7_number_overrides(*wsc, nullptr);
  std::set<int> keys;
  for (const auto& [key, list] : overrides) {
    keys.insert(key);
    EXPECT_EQ(list.size(), 1u) << "tile " << key;
  }
  std::set<int> expected = {0x1D2, 0x1D4};
  for (int t = 0x1BB; t <= 0x1C4; ++t) expected.insert(t);
  EXPECT_EQ(keys, expected);

  const emu::GlyphOverride& zero = overrides.at(0x1BB).front();
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(zero.expected[i], wsc->rom[0x3917E0 + i]) << "match byte " << i;
  }
}

TEST(NumberGlyphsTest, HostGlyphWithShadowOverTheBlankTile) {
  const auto wsc = cartridge();
  const TileBytes zero = m5x7_number_overrides(*wsc, nullptr).at(0x1BB).front().replacement;
  TileBytes rom_zero{};
  TileBytes blank{};
  for (int i = 0; i < 32; ++i) {
    rom_zero[i] = wsc->rom[kFont + 0xBB * 32 + i];
    blank[i] = wsc->rom[kFont + 0xD9 * 32 + i];
  }
  const Glyph& glyph = font_glyph(U'0');
  const auto ink = [&](int x, int y) {
    return x >= 1 && y >= 0 && ((glyph.rows[y] >> (8 - x)) & 1) != 0;
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The game's glyph pixels (1 and 2) give way to the blank tile's; others stay.
      const std::uint8_t base = pixel(rom_zero, x, y);
      std::uint8_t expected = base == 1 || base == 2 ? pixel(blank, x, y) : base;
      if (ink(x, y)) {
        expected = 2;
      } else if (x >= 1 && (ink(x - 1, y) || ink(x, y - 1))) {
        expected = 1;
      }
      EXPECT_EQ(pixel(zero, x, y), expected) << "pixel (" << x << ", " << y << ") of the 0";
    }
  }
  int from_blank = 0;
  for (int i = 0; i < 64; ++i) from_blank += pixel(zero, i % 8, i / 8) >= 4;
  EXPECT_GT(from_blank, 0) << "no blank-tile pixel where the game's glyph was";
}

TEST(NumberGlyphsTest, PackGlyphsGetASecondOverride) {
  const auto wsc = cartridge();
  TileBytes pack_seven{};
  pack_seven.fill(0x21);
  TileBytes pack_blank{};
  pack_blank.fill(0x55);
  const auto overrides = m5x7_number_overrides(*wsc, [&](int tile) -> const TileBytes* {
    if (tile == 0xC2) return &pack_seven;
    return tile == 0xD9 ? &pack_blank : nullptr;
  });
  ASSERT_EQ(overrides.at(0x1C2).size(), 2u);
  EXPECT_EQ(overrides.at(0x1C1).size(), 1u) << "the pack leaves the 6 alone";
  const emu::GlyphOverride& pack = overrides.at(0x1C2)[1];
  EXPECT_EQ(pack.expected, pack_seven);
  EXPECT_EQ(pixel(pack.replacement, 0, 7), 5) << "the pack's blank under the glyph";
}

TEST(NumberGlyphsTest, ASmallRomGivesNoOverrides) {
  EXPECT_TRUE(m5x7_number_overrides(*cartridge(0x200000), nullptr).empty());
}

}  // namespace
}  // namespace tamrok::game
