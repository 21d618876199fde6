#pragma once

// The animation world for the status magic's animations on the enemy pictures (the formation
// tremble, telekinesis, the curse eye and the hypnotic gaze): the world's cartridge with their
// tables in bank 0x38, three enemy pictures in bank 0x3E (segment 0xE000) with the portrait tint
// block, and the battle's own palettes in bank 0x38, all with distinct values so that every place
// and colour read shows where it came from.

#include <cstdint>
#include <vector>

#include "game/routines/effects/effect_world.h"

namespace tamrok::test::status_magic_world {

// --- Bank 0x38 (segment 0x8000) ---
inline constexpr std::uint16_t kGazeAnchors = 0x4110;   // 27 pairs {Y, X}
inline constexpr std::uint16_t kGazePatterns = 0x4146;  // 27 bytes
inline constexpr std::uint16_t kGazeColours = 0x4161;   // 4 palettes
inline constexpr std::uint16_t kPortraitsAnchors = 0x42B0;
inline constexpr std::uint16_t kTrembleOffsets = 0x42C0;  // 30 pairs {X, Y}
inline constexpr std::uint16_t kTelekinesisAnchor = 0x4300;
inline constexpr std::uint16_t kEyeAnchors[3] = {0x434A, 0x4340, 0x4354};  // eyes 0, 1, 2
inline constexpr std::uint16_t kEyeSteps = 0x435E;                         // 9 rows of 3
inline constexpr std::uint16_t kBattlePalettes = 0x4600;  // the battle's own, port 0xC2 = 0x38
inline constexpr std::uint8_t kBattleBank = 0x38;

// The step in which eye 1 is not drawn: its first, so that its tiles are still the old ones.
inline constexpr int kEyeAbsentStep = 0;

constexpr std::uint8_t gaze_y(int pair) {
  return static_cast<std::uint8_t>(0x08 + 3 * pair);
}
constexpr std::uint8_t gaze_x(int pair) {
  return static_cast<std::uint8_t>(0x30 + 5 * pair);
}
constexpr std::uint8_t gaze_pattern(int s) {
  return static_cast<std::uint8_t>((5 * s) % 11);
}
// Step 5's X offset and step 7's Y offset move the block 4 pixels back.
constexpr std::uint8_t tremble_dx(int s) {
  return s == 5 ? 0xFC : static_cast<std::uint8_t>(s % 3);
}
constexpr std::uint8_t tremble_dy(int s) {
  return s == 7 ? 0xFC : static_cast<std::uint8_t>(s % 4);
}
constexpr std::uint8_t eye_y(int eye, int entry) {
  return static_cast<std::uint8_t>(0x08 + 0x10 * entry + eye);
}
constexpr std::uint8_t eye_x(int eye, int entry) {
  return static_cast<std::uint8_t>(0x20 + 0x18 * entry + 2 * eye);
}
constexpr std::uint8_t eye_entry(int s, int eye) {
  if (s == kEyeAbsentStep && eye == 1) return 0xFF;
  return static_cast<std::uint8_t>((s + eye) % 4);
}
// Twelve-bit colours, distinct by where they lie.
constexpr std::uint16_t colour(std::uint32_t at) {
  return static_cast<std::uint16_t>((at * 0x2B5 + 0x123) & 0x0FFF);
}
// Bytes of the table area that no table holds.
constexpr std::uint8_t filler(std::uint16_t offset) {
  return static_cast<std::uint8_t>(offset * 11 + 7);
}

// --- Bank 0x3E (segment 0xE000): the enemy pictures ---
inline constexpr std::uint16_t kPictureTiles = 0x4000;
inline constexpr std::uint16_t picture_words(int group) {  // tile-word tables
  return static_cast<std::uint16_t>(0x2000 + 0x400 * group);
}
inline constexpr std::uint16_t picture_palettes(int group) {
  return static_cast<std::uint16_t>(0x3000 + 0x100 * group);
}
inline constexpr std::uint16_t kTintBlock = 0xBC20;
// Word k of group g's tile-word table.
constexpr std::uint16_t picture_word(int group, int k) {
  return static_cast<std::uint16_t>(0x0100 * (group + 1) + k);
}

inline void put16(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint16_t word) {
  b[at] = static_cast<std::uint8_t>(word);
  b[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

inline const std::vector<std::uint8_t>& image() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b = effect_world::rom();
    const auto at = [&b](int offset) -> std::uint8_t& { return b[0x380000 + offset]; };
    for (std::uint16_t o = 0x4100; o < 0x44D0; ++o) at(o) = filler(o);
    for (int p = 0; p < 27; ++p) {
      at(kGazeAnchors + 2 * p) = gaze_y(p);
      at(kGazeAnchors + 2 * p + 1) = gaze_x(p);
      at(kGazePatterns + p) = gaze_pattern(p);
    }
    for (int i = 0; i < 64; ++i)
      put16(b, 0x380000 + kGazeColours + 2 * i, colour(kGazeColours + 2 * i));
    at(kPortraitsAnchors) = 0x18, at(kPortraitsAnchors + 1) = 0x38;
    at(kPortraitsAnchors + 2) = 0x50, at(kPortraitsAnchors + 3) = 0x60;
    for (int s = 0; s < 30; ++s) {
      at(kTrembleOffsets + 2 * s) = tremble_dx(s);
      at(kTrembleOffsets + 2 * s + 1) = tremble_dy(s);
    }
    at(kTelekinesisAnchor) = 0x10, at(kTelekinesisAnchor + 1) = 0x30;
    for (int eye = 0; eye < 3; ++eye) {
      for (int e = 0; e < 5; ++e) {
        at(kEyeAnchors[eye] + 2 * e) = eye_y(eye, e);
        at(kEyeAnchors[eye] + 2 * e + 1) = eye_x(eye, e);
      }
    }
    for (int s = 0; s < 9; ++s) {
      for (int eye = 0; eye < 3; ++eye) at(kEyeSteps + 3 * s + eye) = eye_entry(s, eye);
    }
    for (int i = 0; i < 64; ++i) {
      put16(b, 0x380000 + kBattlePalettes + 2 * i, colour(kBattlePalettes + 2 * i));
    }
    constexpr std::uint32_t kPictures = 0x3E0000;
    for (int g = 0; g < 3; ++g) {
      for (int k = 0; k < 0x200; ++k)
        put16(b, kPictures + picture_words(g) + 2 * k, picture_word(g, k));
      for (int i = 0; i < 64; ++i) {
        put16(b, kPictures + picture_palettes(g) + 2 * i, colour(picture_palettes(g) + 2 * i));
      }
    }
    for (int i = 0; i < 48; ++i)
      put16(b, kPictures + kTintBlock + 2 * i, colour(kTintBlock + 2 * i));
    for (int i = 0; i < 0x2000; ++i)
      b[kPictures + kPictureTiles + i] = static_cast<std::uint8_t>(i * 3);
    return b;
  }();
  return bytes;
}

// Enemy group g's formation record at RAM 0xD500 + 12g: a width x height picture with two
// palettes.
inline void picture_record(emu::Wsc& wsc, int group, std::uint8_t width, std::uint8_t height) {
  const int r = 0xD500 + 12 * group;
  const auto word = [&wsc, r](int offset, std::uint16_t value) {
    wsc.ram[r + offset] = static_cast<std::uint8_t>(value);
    wsc.ram[r + offset + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  word(0, kPictureTiles);
  word(2, picture_palettes(group));
  word(4, picture_words(group));
  word(6, static_cast<std::uint16_t>(width * height));
  wsc.ram[r + 8] = 0;
  wsc.ram[r + 9] = width;
  wsc.ram[r + 10] = height;
  wsc.ram[r + 11] = 2;
}

// The battle's own palettes where the battle screens' load reads them (RAM 0xD559, 0xD553).
inline void battle_palettes(emu::Wsc& wsc) {
  wsc.ram[0xD559] = kBattleBank;
  wsc.ram[0xD553] = static_cast<std::uint8_t>(kBattlePalettes);
  wsc.ram[0xD554] = static_cast<std::uint8_t>(kBattlePalettes >> 8);
}

}  // namespace tamrok::test::status_magic_world
