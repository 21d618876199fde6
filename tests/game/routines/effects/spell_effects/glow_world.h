#pragma once

// The animation world for the glows over a party member and the defense increase: the world's
// cartridge with the four tints (7 palettes each) and the defense increase's pattern and anchor
// tables in bank 0x38, and a battle whose own palettes are known, so that the tint and the fade
// back can be followed.

#include <cstdint>
#include <vector>

#include "game/routines/effects/effect_world.h"

namespace tamrok::test::glow_world {

// Colour `index` (palette 16 x slot + colour) of the tint at 0x8000:`source`: twelve bits that
// differ from colour to colour and from tint to tint.
constexpr std::uint16_t tint_word(std::uint16_t source, int index) {
  return static_cast<std::uint16_t>(((index * 0x59B) ^ source) & 0x0FFF);
}

// The defense increase's pattern for cycle position `a` and group `g`: 0xFF (no pattern: the
// spare anchor) at position 5 for group 2.
constexpr std::uint8_t defense_pattern(int a, int g) {
  return a == 5 && g == 2 ? 0xFF : static_cast<std::uint8_t>((3 * a + 5 * g) % 23);
}
// Anchor `k`'s {Y, X}: 0-15 the cycles', 16 the spare, 21 the closing's (0x8000:0x448A).
constexpr std::uint8_t anchor_y(int k) {
  return static_cast<std::uint8_t>(4 * k + 1);
}
constexpr std::uint8_t anchor_x(int k) {
  return static_cast<std::uint8_t>(10 + 9 * k);
}

inline const std::vector<std::uint8_t>& image() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b = effect_world::rom();
    for (const std::uint16_t source : {0x4380, 0x4610, 0x46F0, 0x47D0}) {
      for (int index = 0; index < 7 * 16; ++index) {
        const std::uint16_t word = tint_word(source, index);
        b[0x380000 + source + 2 * index] = static_cast<std::uint8_t>(word);
        b[0x380000 + source + 2 * index + 1] = static_cast<std::uint8_t>(word >> 8);
      }
    }
    for (int k = 0; k < 22; ++k) {
      b[0x384460 + 2 * k] = anchor_y(k);
      b[0x384460 + 2 * k + 1] = anchor_x(k);
    }
    for (int a = 0; a < 14; ++a) {
      for (int g = 0; g < 4; ++g) b[0x38448C + 4 * a + g] = defense_pattern(a, g);
    }
    return b;
  }();
  return bytes;
}

// The battle's graphics bank and its four palettes' offset there (RAM 0xD559 and 0xD553).
inline constexpr std::uint8_t kBattleBank = 0xD9;
inline constexpr std::uint16_t kBattlePalettes = 0x1000;

// The enemy formation's three layers: one palette each, from 0xE000:(0x0100 + 0x40 x layer).
inline constexpr std::uint16_t kLayerRecords = 0xD500;  // 12 bytes a layer
inline constexpr std::uint16_t layer_palettes(int layer) {
  return static_cast<std::uint16_t>(0x0100 + 0x40 * layer);
}

inline void battle_palettes(emu::Wsc& wsc) {
  wsc.ram[0xD559] = kBattleBank;
  wsc.ram[0xD553] = static_cast<std::uint8_t>(kBattlePalettes);
  wsc.ram[0xD554] = static_cast<std::uint8_t>(kBattlePalettes >> 8);
  for (int layer = 0; layer < 3; ++layer) {
    const int record = kLayerRecords + 12 * layer;
    wsc.ram[record + 2] = static_cast<std::uint8_t>(layer_palettes(layer));
    wsc.ram[record + 3] = static_cast<std::uint8_t>(layer_palettes(layer) >> 8);
    wsc.ram[record + 8] = 0;   // variant
    wsc.ram[record + 11] = 1;  // palettes
  }
}

}  // namespace tamrok::test::glow_world
