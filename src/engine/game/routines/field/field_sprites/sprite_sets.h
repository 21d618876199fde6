#pragma once

// The sprite-set tables of the cartridge (bank 0x39, read through segment 0x9000): per set s,
// ROM 0x393F70 + 4s holds the segment of the set's data and its DMA bank, ROM 0x3940B0 + 4s the
// offsets of its poses (128 bytes each) and its palette rows (32 bytes each). Shared by the
// player's sprite and the people on the map.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game::sprite_sets {

inline constexpr std::uint16_t kTableSegment = 0x9000;
inline constexpr std::uint16_t kSegments = 0x3F70;
inline constexpr std::uint16_t kOffsets = 0x40B0;
inline constexpr std::uint16_t kPoseBytes = 128;

inline std::uint16_t entry(const Machine& m, std::uint16_t table, std::uint16_t set, int word) {
  return m.rd16(kTableSegment, static_cast<std::uint16_t>(table + 4 * set + 2 * word));
}
inline std::uint16_t data_segment(const Machine& m, std::uint16_t set) {
  return entry(m, kSegments, set, 0);
}
inline std::uint16_t dma_bank(const Machine& m, std::uint16_t set) {
  return entry(m, kSegments, set, 1);
}
inline std::uint16_t poses(const Machine& m, std::uint16_t set) {
  return entry(m, kOffsets, set, 0);
}
inline std::uint16_t palette_rows(const Machine& m, std::uint16_t set) {
  return entry(m, kOffsets, set, 1);
}

}  // namespace tamrok::game::sprite_sets
