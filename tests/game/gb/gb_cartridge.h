#pragma once

// A 4 MiB cartridge holding a Game Boy image at 0x320000 with known art, built in code around
// the code bank of tests/cartridges/gb_effect_player.asm (boot code that draws a grey picture,
// and an effect player at F000:8B1E driven by a table of records, one per effect).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/png.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {

inline constexpr std::size_t kGbCartridgeSize = 0x400000;
inline constexpr std::uint32_t kCodeBank = kGbCartridgeSize - 0x10000;
inline constexpr std::uint32_t kEffectParams = kCodeBank + 0x9000;
inline constexpr std::uint32_t kBusyFlag = kEffectParams + 1024;
inline constexpr std::uint32_t kScreen1Scroll = kBusyFlag + 1;
inline constexpr std::uint32_t kScreen1Colours = kBusyFlag + 2;  // palette 1: four words

// Pixel (x, y) of test tile `id`: uneven in both directions, so a mirrored, flipped or misplaced
// tile shows.
inline std::uint8_t tile_value(int id, int x, int y) {
  const unsigned h = static_cast<unsigned>(id * 131 + x * 17 + y * 29 + x * y * 7 + x * x * 3);
  return static_cast<std::uint8_t>((h >> 2) & 3);
}

// The 16 bytes of a 2-bit tile of the given pixel values: a low-bit byte and a high-bit byte a
// row, the leftmost pixel in bit 7.
template <typename Pixel>
void put_tile(std::vector<std::uint8_t>& rom, std::uint32_t at, Pixel pixel) {
  for (int y = 0; y < 8; ++y) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    for (int x = 0; x < 8; ++x) {
      const int v = pixel(x, y);
      low = static_cast<std::uint8_t>(low | (v & 1) << (7 - x));
      high = static_cast<std::uint8_t>(high | (v >> 1 & 1) << (7 - x));
    }
    rom[at + 2u * static_cast<std::uint32_t>(y)] = low;
    rom[at + 2u * static_cast<std::uint32_t>(y) + 1] = high;
  }
}

inline void put_test_tile(std::vector<std::uint8_t>& rom, std::uint32_t at, int id) {
  put_tile(rom, at, [id](int x, int y) { return tile_value(id, x, y); });
}

struct EffectParams {
  std::uint8_t scroll_x = 0;
  std::uint8_t scroll_y = 0;
  std::uint8_t flags = 0;   // see the .asm file
  std::uint8_t frames = 0;  // 0xFF: never returns
};

inline void set_effect(std::vector<std::uint8_t>& rom, int effect, EffectParams p) {
  const std::uint32_t at = kEffectParams + 4u * static_cast<std::uint32_t>(effect);
  rom[at] = p.scroll_x;
  rom[at + 1] = p.scroll_y;
  rom[at + 2] = p.flags;
  rom[at + 3] = p.frames;
}

inline void set_action(std::vector<std::uint8_t>& rom, int action, int flags, int effect) {
  const std::uint32_t at = 0x33B700 + 8u * static_cast<std::uint32_t>(action);
  rom[at + 1] = static_cast<std::uint8_t>(flags);
  rom[at + 6] = static_cast<std::uint8_t>(effect);
}

// The image with the code bank and no art: every Game Boy byte 0, no action captured.
inline std::vector<std::uint8_t> gb_base_cartridge() {
  std::vector<std::uint8_t> rom(kGbCartridgeSize, 0);
  const std::vector<std::uint8_t> code = load_cartridge("gb_effect_player");
  if (code.size() < 0x10000) return rom;
  std::copy(code.end() - 0x10000, code.end(), rom.begin() + kCodeBank);
  return rom;
}

// An indexed PNG's pixels; fails the test when it does not decode.
inline IndexedImage decode_sheet(const std::vector<std::uint8_t>& png) {
  IndexedImage image;
  std::string error;
  EXPECT_TRUE(decode_indexed_png(png, {}, &image, 1u << 26, &error)) << error;
  return image;
}

// The palette of an indexed PNG, 0xRRGGBB per entry.
inline std::vector<std::uint32_t> png_palette(const std::vector<std::uint8_t>& png) {
  const std::string bytes(png.begin(), png.end());
  const std::size_t at = bytes.find("PLTE");
  if (at == std::string::npos || at < 4) return {};
  const std::size_t length = static_cast<std::size_t>(png[at - 4]) << 24 |
                             static_cast<std::size_t>(png[at - 3]) << 16 |
                             static_cast<std::size_t>(png[at - 2]) << 8 | png[at - 1];
  std::vector<std::uint32_t> palette;
  for (std::size_t i = 0; i + 2 < length; i += 3) {
    palette.push_back(std::uint32_t{png[at + 4 + i]} << 16 | std::uint32_t{png[at + 5 + i]} << 8 |
                      png[at + 6 + i]);
  }
  return palette;
}

}  // namespace tamrok::test
