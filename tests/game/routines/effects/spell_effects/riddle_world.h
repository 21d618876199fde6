#pragma once

// The animation world's cartridge with the riddle's tables in bank 0x38 (segment 0x8000): the
// opening's 20 anchors and 19 pattern bytes, the flash's anchor, the fade's ten anchors and its
// nine rows of pattern bytes (row 3 all absent, group 2 absent in row 5), and distinct bytes
// after them where the fade's closing reads.

#include <cstdint>
#include <vector>

#include "game/routines/effects/effect_world.h"

namespace tamrok::test::riddle_world {

inline constexpr std::uint16_t kOpeningAnchors = 0x4010;
inline constexpr std::uint16_t kOpeningPatterns = 0x4038;
inline constexpr std::uint16_t kFlashAnchor = 0x4060;
inline constexpr std::uint16_t kFadeAnchors = 0x40A0;
inline constexpr std::uint16_t kFadePatterns = 0x40B4;
inline constexpr int kAbsentRow = 3;

constexpr std::uint8_t opening_y(int s) {
  return static_cast<std::uint8_t>(4 * s);
}
constexpr std::uint8_t opening_x(int s) {
  return static_cast<std::uint8_t>(0x10 + 5 * s);
}
constexpr std::uint8_t opening_pattern(int s) {
  return static_cast<std::uint8_t>((3 * s) % 7);
}
constexpr std::uint8_t fade_y(int pair) {
  return static_cast<std::uint8_t>(0x10 + 4 * pair);
}
constexpr std::uint8_t fade_x(int pair) {
  return static_cast<std::uint8_t>(0x80 + 6 * pair);
}
constexpr std::uint8_t fade_pattern(int s, int g) {
  if (s == kAbsentRow || (s == 5 && g == 2)) return 0xFF;
  return static_cast<std::uint8_t>((s + g) % 5);
}
// Bytes of the table area that no table holds.
constexpr std::uint8_t filler(std::uint16_t offset) {
  return static_cast<std::uint8_t>(offset * 13 + 1);
}

inline const std::vector<std::uint8_t>& image() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b = effect_world::rom();
    const auto at = [&b](int offset) -> std::uint8_t& { return b[0x380000 + offset]; };
    for (std::uint16_t o = 0x4000; o < 0x4200; ++o) at(o) = filler(o);
    for (int s = 0; s < 20; ++s) {
      at(kOpeningAnchors + 2 * s) = opening_y(s);
      at(kOpeningAnchors + 2 * s + 1) = opening_x(s);
    }
    for (int s = 0; s < 19; ++s) at(kOpeningPatterns + s) = opening_pattern(s);
    at(kFlashAnchor) = 0x20;
    at(kFlashAnchor + 1) = 0x30;
    for (int pair = 0; pair < 10; ++pair) {
      at(kFadeAnchors + 2 * pair) = fade_y(pair);
      at(kFadeAnchors + 2 * pair + 1) = fade_x(pair);
    }
    for (int s = 0; s < 9; ++s) {
      for (int g = 0; g < 9; ++g) at(kFadePatterns + 9 * s + g) = fade_pattern(s, g);
    }
    return b;
  }();
  return bytes;
}

}  // namespace tamrok::test::riddle_world
