/*
 * Builds replacement tiles for the game font's digits, slash and colon. Each ROM tile, and the
 * graphics pack's tile where there is one, is unpacked to pixels, cleared of its old glyph, drawn
 * over with the host glyph and packed again. The result pairs the bytes to match with the bytes to
 * show.
 */
#include "game/text/reads/number_glyphs.h"

#include <utility>

#include "game/text/host_font.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kGameFont = 0x390080;  // ROM: tile t at + t x 32
constexpr std::uint32_t kGameFontEnd = 0x39207F;
constexpr int kBlankGlyph = 0xD9;
constexpr int kTileBase = 256;  // the font's tiles in tile memory: 0x100 + t

struct NumberTile {
  int tile;
  char32_t c;
};
constexpr NumberTile kNumberTiles[] = {
    {0xD2, U'/'}, {0xD4, U':'}, {0xBB, U'0'}, {0xBC, U'1'}, {0xBD, U'2'}, {0xBE, U'3'},
    {0xBF, U'4'}, {0xC0, U'5'}, {0xC1, U'6'}, {0xC2, U'7'}, {0xC3, U'8'}, {0xC4, U'9'},
};

// The high nibble is the left pixel: byte 0x21 gives 2, then 1.
std::array<std::uint8_t, 64> unpacked(const TileBytes& tile) {
  std::array<std::uint8_t, 64> pixels{};
  for (int i = 0; i < 64; ++i) {
    const std::uint8_t byte = tile[i / 2];
    pixels[i] = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
  }
  return pixels;
}

TileBytes rom_tile(const emu::Wsc& wsc, int tile) {
  TileBytes bytes{};
  for (int i = 0; i < 32; ++i) bytes[i] = wsc.rom[kGameFont + tile * 32 + i];
  return bytes;
}

}  // namespace

TileBytes m5x7_tile(const TileBytes& base, const TileBytes& blank, char32_t c) {
  std::array<std::uint8_t, 64> pixels = unpacked(base);
  const std::array<std::uint8_t, 64> under = unpacked(blank);
  for (int i = 0; i < 64; ++i) {
    // Other colours stay, so the tile keeps its own background.
    if (pixels[i] == 1 || pixels[i] == 2) pixels[i] = under[i];
  }
  // Glyph columns 0-6 land in tile columns 1-7; the glyph's pixel at tile column x is bit 8 - x.
  const Glyph& glyph = font_glyph(c);
  // The shadow test asks for row -1 and column 0 at the tile's edges; both count as no ink.
  const auto ink = [&](int row, int x) {
    return row >= 0 && x >= 1 && ((glyph.rows[row] >> (8 - x)) & 1) != 0;
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 1; x < 8; ++x) {
      if (ink(y, x)) {
        pixels[y * 8 + x] = 2;
      } else if (ink(y, x - 1) || ink(y - 1, x)) {
        // The shadow falls one pixel right of and one below the ink, and never covers ink.
        pixels[y * 8 + x] = 1;
      }
    }
  }
  TileBytes packed{};
  for (int i = 0; i < 32; ++i) {
    packed[i] = static_cast<std::uint8_t>(pixels[2 * i] << 4 | pixels[2 * i + 1]);
  }
  return packed;
}

emu::Wsc::GlyphOverrides m5x7_number_overrides(const emu::Wsc& wsc, const PackGlyph& glyph_of) {
  emu::Wsc::GlyphOverrides overrides;
  // `rom_tile` does not check bounds. The highest tile read, 0xD9, ends at 0x391BBF, inside the
  // font.
  if (wsc.rom.size() <= kGameFontEnd) return overrides;
  const TileBytes blank = rom_tile(wsc, kBlankGlyph);
  const TileBytes* pack_blank = glyph_of ? glyph_of(kBlankGlyph) : nullptr;
  for (const NumberTile& number : kNumberTiles) {
    // Digit 0 is tile 0xBB, so its key is 0x1BB.
    std::vector<emu::GlyphOverride>& list = overrides[number.tile + kTileBase];
    const TileBytes rom = rom_tile(wsc, number.tile);
    list.push_back({rom, m5x7_tile(rom, blank, number.c)});
    if (const TileBytes* pack = glyph_of ? glyph_of(number.tile) : nullptr) {
      list.push_back(
          {*pack, m5x7_tile(*pack, pack_blank != nullptr ? *pack_blank : *pack, number.c)});
    }
  }
  return overrides;
}

}  // namespace tamrok::game
