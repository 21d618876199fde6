#pragma once

// A machine with the game's window art, palettes and font written into memory by hand, a
// 224×144 picture over a plain background, and the three record sinks attached: the scene every
// toolkit test draws into.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/ui/chrome/chrome.h"
#include "support/cartridge_image.h"

namespace tamrok::test {

inline constexpr std::uint32_t kBackground = 0x204080;
inline constexpr std::uint32_t kArtAddress = 0x7AA0;  // tiles 469-477
inline constexpr std::uint32_t kFontAddress = 0x6160;

// One tile from eight rows of eight hex digits (the colour indices).
using TileRows = std::array<const char*, 8>;
inline std::array<std::uint8_t, 32> tile_bytes(const TileRows& rows) {
  std::array<std::uint8_t, 32> out{};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const char ch = rows[r][c];
      const int v = ch <= '9' ? ch - '0' : ch - 'A' + 10;
      out[4 * r + c / 2] |= static_cast<std::uint8_t>((c & 1) == 0 ? v << 4 : v);
    }
  }
  return out;
}

// Window art shaped like a game window: cut corners, an outline (2), a bevel (6) and an inner
// bevel (7) around an interior of ground 1 dotted with 3.
inline const std::array<TileRows, 9> kWindowArt = {{
    {"00222222", "02666666", "26777777", "26711111", "26713111", "26711111", "26711131", "26711111"},
    {"22222222", "66666666", "77777777", "11111111", "13111311", "11111111", "11131113", "11111111"},
    {"22222200", "66666620", "77777762", "11111762", "13111762", "11111762", "11131762", "11111762"},
    {"26711111", "26713111", "26711111", "26711131", "26711111", "26711311", "26711111", "26713111"},
    {"11111111", "13111311", "11111111", "11131113", "11111111", "13111311", "11111111", "11131113"},
    {"11111762", "11131762", "11111762", "13111762", "11111762", "11311762", "11111762", "11131762"},
    {"26711111", "26711311", "26711111", "26711131", "26711111", "26777777", "02666666", "00222222"},
    {"11111111", "11131113", "11111111", "13111311", "11111111", "77777777", "66666666", "22222222"},
    {"11111762", "13111762", "11111762", "11131762", "11111762", "77777762", "66666620", "22222200"},
}};

// The window palette (15) and the inactive one (7): a distinct colour at every index.
inline constexpr std::array<std::uint16_t, 16> kPalette15 = {
    0x000, 0x236, 0xEEE, 0x347, 0x111, 0x222, 0x89A, 0x567,
    0x444, 0x555, 0x666, 0x777, 0xFD0, 0x888, 0x999, 0x8F8};
inline constexpr std::array<std::uint16_t, 16> kPalette7 = {
    0x000, 0x333, 0xDDD, 0x444, 0x101, 0x202, 0x999, 0x666,
    0x303, 0x404, 0x505, 0x606, 0xEC0, 0x707, 0x808, 0x7E7};

struct ChromeScene {
  std::unique_ptr<emu::Wsc> wsc;
  game::Chrome::Picture picture = game::Chrome::Picture(game::Chrome::kPixels, kBackground);
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(game::Chrome::kPixels, 0);
  emu::UiText text;
  emu::UiFill fill;

  // `rom`: the cartridge, for drawings that read the game's tables.
  explicit ChromeScene(std::vector<std::uint8_t> rom = CartridgeImage().bytes())
      : wsc(std::make_unique<emu::Wsc>(std::move(rom), std::uint64_t{0})) {
    wsc->ports[0x60] |= 0x80;  // colour mode: palettes come from RAM
    art(kWindowArt);
    palette(15, kPalette15);
    palette(7, kPalette7);
    font(400, 700);
    wsc->host_mask = mask.data();
    wsc->host_fill = &fill;
    wsc->host_text = &text;
  }

  void art(const std::array<TileRows, 9>& tiles) {
    for (int t = 0; t < 9; ++t) {
      const auto bytes = tile_bytes(tiles[t]);
      for (int i = 0; i < 32; ++i) wsc->ram[kArtAddress + 32 * t + i] = bytes[i];
    }
  }
  void palette(int p, const std::array<std::uint16_t, 16>& colours) {
    for (int c = 0; c < 16; ++c) {
      wsc->ram[0xFE00 + 32 * p + 2 * c] = static_cast<std::uint8_t>(colours[c] & 0xFF);
      wsc->ram[0xFE00 + 32 * p + 2 * c + 1] = static_cast<std::uint8_t>(colours[c] >> 8);
    }
  }
  // A font of 5,440 pixels holding `ones` pixels of index 1 and `twos` of index 2.
  void font(int ones, int twos) {
    for (int i = 0; i < 2720; ++i) {
      std::uint8_t byte = 0;
      for (int half = 0; half < 2; ++half) {
        const int n = 2 * i + half;
        const int v = n < ones ? 1 : n < ones + twos ? 2 : 0;
        byte = static_cast<std::uint8_t>(byte << 4 | v);
      }
      wsc->ram[kFontAddress + i] = byte;
    }
  }

  game::Chrome chrome(bool gb = false, emu::ColorMode mode = emu::kColorPlain) {
    return game::Chrome(*wsc, picture, mode, gb);
  }

  static std::size_t at(int x, int y) { return static_cast<std::size_t>(y) * 224 + x; }
  // The picture colour of a 12-bit game colour in the plain mode.
  static std::uint32_t plain(std::uint16_t c) {
    return ((c >> 8) & 15) * 17u << 16 | ((c >> 4) & 15) * 17u << 8 | (c & 15) * 17u;
  }
  static std::uint32_t window_colour(int k) { return plain(kPalette15[k]); }
  // The colour index of the window art's tile `t` (0-8) at (column, row).
  static int art_index(int t, int column, int row) {
    const char ch = kWindowArt[t][row][column];
    return ch - '0';
  }
};

}  // namespace tamrok::test
