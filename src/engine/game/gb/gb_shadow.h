#pragma once

// What the graphics swap's drawing passes share: the handheld's memory layout as the swap sees
// it, reading the game's RAM and the shadow, and owning words, tiles and colours in the shadow.

#include <array>
#include <cstdint>

#include "emu/wsc/wsc.h"

namespace tamrok::game::gb {

inline constexpr std::uint16_t kScreen1Map = 0x1000;
inline constexpr std::uint16_t kScreen1End = 0x1800;  // screen 2's map follows
inline constexpr std::uint16_t kScreen2Offset = 0x800;
inline constexpr std::uint16_t kLowerTiles = 0x4000;
inline constexpr std::uint16_t kUpperTiles = 0x8000;
inline constexpr std::uint16_t kPalettes = 0xFE00;
inline constexpr std::uint16_t kFadeTargets = 0xC600;  // the palettes the game's fades lead to
inline constexpr std::uint16_t kMapNumber = 0xD0DC;  // the field map the game shows
// A cell's four words: top-left, top-right, bottom-left, bottom-right.
inline constexpr std::array<std::uint16_t, 4> kQuarterOffsets = {0, 2, 0x40, 0x42};
// The colours of Game Boy pixel values 0-3 on the field.
inline constexpr std::array<std::uint16_t, 4> kFieldGreys = {0xFFF, 0xAAA, 0x555, 0x000};

inline std::uint16_t ram_word(const emu::Wsc& wsc, std::uint16_t address) {
  const auto next = static_cast<std::uint16_t>(address + 1);
  return static_cast<std::uint16_t>(wsc.ram[address] | wsc.ram[next] << 8);
}

inline bool owned(const emu::Wsc& wsc, std::uint16_t address) {
  return wsc.second_ram != nullptr && wsc.second_ram[emu::Display::kSecondOwner + address] != 0;
}

// The word the second picture shows at `address`: the shadow's when it exists, else the game's.
inline std::uint16_t shown_word(const emu::Wsc& wsc, std::uint16_t address) {
  if (wsc.second_ram == nullptr) return ram_word(wsc, address);
  const auto next = static_cast<std::uint16_t>(address + 1);
  const std::uint8_t* shadow = &wsc.second_ram[emu::Display::kSecondShadow];
  return static_cast<std::uint16_t>(shadow[address] | shadow[next] << 8);
}

// Owns one byte of the shadow with `value`. A byte already owned with that value is left as it
// is, which is what writing it would leave: the passes own the same bytes again every step.
inline void own_byte(emu::Wsc& wsc, std::uint16_t address, std::uint8_t value) {
  if (wsc.second_ram == nullptr) return;
  if (wsc.second_ram[emu::Display::kSecondShadow + address] == value &&
      wsc.second_ram[emu::Display::kSecondOwner + address] != 0) {
    return;
  }
  wsc.shadow_write8(address, value);
}

inline void own_word(emu::Wsc& wsc, std::uint16_t address, std::uint16_t word) {
  own_byte(wsc, address, static_cast<std::uint8_t>(word));
  own_byte(wsc, static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>(word >> 8));
}

inline void own_bytes(emu::Wsc& wsc, std::uint16_t address, const std::uint8_t* bytes,
                      std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    own_byte(wsc, static_cast<std::uint16_t>(address + i), bytes[i]);
  }
}

// Colour `colour` of palette `palette` (0-15) set to `rgb` in the shadow.
inline void own_colour(emu::Wsc& wsc, int palette, int colour, std::uint16_t rgb) {
  own_word(wsc, static_cast<std::uint16_t>(kPalettes + 32 * palette + 2 * colour), rgb);
}

inline std::uint16_t palette_address(int palette) {
  return static_cast<std::uint16_t>(kPalettes + 32 * palette);
}

// How far the game has faded its palettes in `palettes` (bit p: palette p): the one fade that
// turns the copies its fades lead to (at kFadeTargets) into the palettes it shows now, the
// greys of the Game Boy art it owns in their place are to be faded by. No fade (level 0) when
// none explains them all; a palette whose copy is black is left out. A fade that has made every
// colour black (or white) is a full one, so that the greys, which span every brightness, end
// black (or white) with the game's colours.
emu::Fade game_fade(const emu::Wsc& wsc, std::uint16_t palettes);

// One packed 8 × 8 tile from 64 Game Boy pixel values (rows of 8), each stored as value + bias.
inline void pack_gb_tile(const std::uint8_t* pixels, int bias, std::uint8_t* out) {
  for (int i = 0; i < 32; ++i) {
    out[i] = static_cast<std::uint8_t>((pixels[2 * i] + bias) << 4 | (pixels[2 * i + 1] + bias));
  }
}

// The 8 × 8 quarter q (0 top-left … 3 bottom-right) of a 16 × 16 metatile, as 64 values.
inline std::array<std::uint8_t, 64> metatile_quarter(const std::array<std::uint8_t, 256>& metatile,
                                                     int q) {
  std::array<std::uint8_t, 64> out{};
  const int x0 = 8 * (q & 1);
  const int y0 = 8 * (q >> 1);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      out[static_cast<std::size_t>(8 * y + x)] =
          metatile[static_cast<std::size_t>(16 * (y0 + y) + x0 + x)];
    }
  }
  return out;
}

}  // namespace tamrok::game::gb
