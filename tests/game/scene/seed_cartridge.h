#pragma once

// A 4 MiB cartridge built in code for seeding the light and water tags: tileset records, tile
// graphics in bank tileset / 4, palettes in bank 0x0F, maps with their grids, terrain flag words
// and tile-animation words, and one animated strip.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/data/lz.h"
#include "game/data/maps/map_data.h"

namespace tamrok::game::test {

inline constexpr std::uint32_t kRomSize = 0x400000;
// Palette 0 of every tileset: black, a blue, one of tileset 24's listed colours, a grey.
inline constexpr std::uint16_t kPalette[] = {0x000, 0x26C, 0x446, 0x555};
enum Ink { kBlack = 0, kBlue = 1, kListed = 2, kGrey = 3 };

inline void put_word(std::vector<std::uint8_t>& rom, std::uint32_t at, std::uint16_t value) {
  rom[at] = static_cast<std::uint8_t>(value);
  rom[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

struct Cartridge {
  std::vector<std::uint8_t> rom = std::vector<std::uint8_t>(kRomSize, 0);

  Cartridge() {
    for (int i = 0; i < 4; ++i) put_word(rom, 0xF0100 + 2 * i, kPalette[i]);
  }

  // Tileset t: metatiles as `metatiles`, graphics at offset 0 of bank t / 4, palettes at 0x100
  // and palette numbers (all 0) at 0x2000 of bank 0x0F.
  void tileset(int t, std::uint16_t metatiles = 128) {
    const std::uint32_t record = 0x35B718 + 8u * static_cast<std::uint32_t>(t);
    put_word(rom, record, static_cast<std::uint16_t>(metatiles * 4));
    put_word(rom, record + 2, 0);
    put_word(rom, record + 4, 0x100);
    put_word(rom, record + 6, 0x2000);
  }

  void paint(int t, int m, const std::function<Ink(int, int)>& ink) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t tile = 4u * m + (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
        std::uint8_t& b = rom[(t / 4) * 0x10000 + 32 * tile + 4 * (y & 7) + ((x & 7) >> 1)];
        const int i = ink(x, y);
        b = static_cast<std::uint8_t>((x & 1) ? (b & 0xF0) | i : (b & 0x0F) | i << 4);
      }
    }
  }
  void paint(int t, int m, Ink ink) {
    paint(t, m, [ink](int, int) { return ink; });
  }

  // Map `number` of tileset t in data bank `bank`: metatile 0 everywhere but `cells`
  // {x, y, metatile}; every cell of terrain type 1, whose flag word is `role`.
  void map(std::uint32_t number, int t, std::uint32_t bank,
           const std::vector<std::array<int, 3>>& cells, std::uint16_t role = 0,
           std::uint16_t animation = 0) {
    const std::uint32_t record = 0x35A830 + 18 * number;
    rom[record] = static_cast<std::uint8_t>(t);
    rom[record + 1] = static_cast<std::uint8_t>(bank);
    put_word(rom, record + 2, 0x0000);
    put_word(rom, record + 4, 0x8000);
    put_word(rom, record + 6, 0x8100);
    put_word(rom, record + 8, 0x4000);
    std::vector<std::uint8_t> grid(kMapCells * kMapCells, 0);
    for (const auto& [x, y, m] : cells)
      grid[(y + 8) * kMapCells + x + 8] = static_cast<std::uint8_t>(m);
    const std::vector<std::uint8_t> attributes(kMapAttributes * kMapAttributes, 1);
    const auto packed_grid = lz_pack(grid);
    const auto packed_attributes = lz_pack(attributes);
    std::copy(packed_grid.begin(), packed_grid.end(), rom.begin() + (bank << 16));
    std::copy(packed_attributes.begin(), packed_attributes.end(),
              rom.begin() + (bank << 16) + 0x4000);
    for (std::uint32_t v = 0; v < 256; ++v)
      rom[(bank << 16) + 0x8000 + v] = static_cast<std::uint8_t>(v);
    put_word(rom, kWordFlagsAddress + 64 * (number - 1) + 2, role);
    put_word(rom, 0x3593D5 + 2 * number, animation);
  }
};

// The shared cartridge: map 1 (tileset 13) with two touching cells of metatile 15, an isolated
// blue 37 and an isolated black 36; map 2 (tileset 24) with metatile 41; map 3 (tileset 40, 200
// metatiles, every cell of water role) with unreviewed 60 (3 blue pixels), 61 (4) and 130 (4);
// map 4 (tileset 0, tile-animating handler 0x957E) with two touching cells of metatile 2; map 5
// a second map of tileset 40's data.
inline std::vector<std::uint8_t> seed_cartridge() {
  Cartridge c;
  for (int t : {0, 13, 24}) c.tileset(t);
  c.tileset(40, 200);
  c.paint(13, 15, kBlue);
  c.paint(13, 37, kBlue);
  c.paint(13, 36, kBlack);
  // Tileset 24: listed pixels; (8, 8) has three listed neighbours, (3, 3) two; (0, 15) is blue
  // but not listed.
  c.paint(24, 41, [](int x, int y) {
    if ((x == 7 && y == 8) || (x == 9 && y == 8) || (x == 8 && y == 7) || (x == 2 && y == 3) ||
        (x == 4 && y == 3)) {
      return kListed;
    }
    return x == 0 && y == 15 ? kBlue : kBlack;
  });
  auto dots = [](int n) {
    return [n](int x, int y) { return y == 0 && x % 4 == 0 && x / 4 < n ? kBlue : kGrey; };
  };
  c.paint(40, 60, dots(3));
  c.paint(40, 61, dots(4));
  c.paint(40, 130, dots(4));
  c.paint(0, 2, kBlue);
  c.map(1, 13, 0x21, {{10, 10, 15}, {11, 10, 15}, {20, 20, 37}, {30, 30, 36}});
  c.map(2, 24, 0x22, {{5, 5, 41}});
  c.map(3, 40, 0x23, {{1, 1, 60}, {3, 3, 61}, {5, 5, 130}}, 0x0001);
  c.map(4, 0, 0x24, {{2, 2, 2}, {2, 3, 2}}, 0, 0x957E);
  c.map(5, 40, 0x25, {{1, 1, 61}}, 0x0001);
  // The strip frames of metatile 2: frame 1 differs from frame 0 in 10 bytes, frame 3 in 6.
  const std::uint32_t base = 0xD0700 + 4 * 2 * 128;
  for (std::uint32_t i = 0; i < 10; ++i) c.rom[base + 128 + i] = 0x5A;
  for (std::uint32_t i = 0; i < 6; ++i) c.rom[base + 3 * 128 + 20 + i] = 0xA5;
  return c.rom;
}

}  // namespace tamrok::game::test
