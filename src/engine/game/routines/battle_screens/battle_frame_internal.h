#pragma once

// What the battle frame's, the damage meter's, the formation graphics' and the raster
// transitions' bodies share: the system library's calls with CS = 0x4000, the frame wait, the
// sprite range ports and the palette RAM.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game::battle_screens {

inline constexpr std::uint16_t kWorkingPalettes = 0xC400;
inline constexpr std::uint16_t kTargetPalettes = 0xC600;
inline constexpr std::uint16_t kWaitVblankOffset = 0x0009;  // 0x4000:0x0009

// A body of the system library with CS = 0x4000 for the call; false when it transferred control.
bool library(Machine& m, void (*body)(Machine&));
// One frame: the far call of wait_vblank through the fiber.
void wait_one_frame(Machine& m);
// Port 0x05 <- 0 and port 0x06 <- `count` through AL: sprites 0 .. count - 1 drawn.
void write_sprite_range(Machine& m, std::uint8_t count);

}  // namespace tamrok::game::battle_screens

namespace tamrok::game::battle_screens {

// Ports 0x10-0x13: screen 0's X and Y, screen 1's X and Y.
struct ScrollStep {
  std::uint8_t x0, y0, x1, y1;
};
// The battle screen's rest position: screen 0 at (8, 0), screen 1 at (0, 4).
inline constexpr ScrollStep kRestScroll{8, 0, 0, 4};
// The diagonal shake's four steps (screen 1 moves by the words 0x0400 +- 0x0303 and +- 0x0404).
inline constexpr ScrollStep kDiagonalShake[] = {
    {11, 3, 3, 7}, {5, 0xFD, 0xFD, 0}, {12, 4, 4, 8}, {4, 0xFC, 0xFC, 0xFF}};

void write_scroll(Machine& m, const ScrollStep& step);

}  // namespace tamrok::game::battle_screens

namespace tamrok::game::battle_screens {

// The enemy group picture records, 12 bytes a group from RAM 0xD500, and the picture directory
// of segment 0xE000 their offsets point into.
inline constexpr std::uint16_t kPictureSegment = 0xE000;
inline constexpr std::uint16_t kGroupRecords = 0xD500;
inline constexpr std::uint16_t kGroupRecordSize = 12;
inline constexpr std::uint16_t kRecordTiles = 0;      // word
inline constexpr std::uint16_t kRecordPalettes = 2;   // word
inline constexpr std::uint16_t kRecordMap = 4;        // word
inline constexpr std::uint16_t kRecordTileCount = 6;  // word
inline constexpr std::uint16_t kRecordVariant = 8;    // byte: 32 bytes of palettes a variant
inline constexpr std::uint16_t kRecordWidth = 9;      // cells
inline constexpr std::uint16_t kRecordHeight = 10;    // cells
inline constexpr std::uint16_t kRecordPaletteCount = 11;
// Each group's first tile: 768 + 40g.
inline constexpr std::uint16_t kGroupTiles[3] = {768, 808, 848};

// The palettes of `record` (its offset plus 32 x its variant, its count) into working palette
// `palette`; CX is left holding the count. False when a library call transferred control.
bool load_portrait_palette_core(Machine& m, std::uint16_t record, std::uint8_t palette);

}  // namespace tamrok::game::battle_screens
