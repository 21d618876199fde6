#pragma once

// Synthetic field maps in a 4 MiB cartridge: deterministic map contents and a writer that puts a
// map's four parts, its maps record and its type tables where the game's loader looks.

#include <array>
#include <cstdint>
#include <vector>

#include "game/data/maps/map_banks.h"
#include "game/data/maps/map_data.h"
#include "game/data/table_layout.h"
#include "support/cartridge_image.h"

namespace tamrok::game::testing {

// Map contents that depend on `seed`: cells and attributes in runs (as real maps are), every
// metatile with its own tile and flip, every terrain type with its own flags.
inline MapData sample_map(std::uint32_t seed) {
  MapData map;
  for (std::uint32_t i = 0; i < map.cells.size(); ++i) {
    map.cells[i] = static_cast<std::uint8_t>((i / 80 / 4 * 7 + i % 80 / 5 + seed) % 40);
  }
  for (std::uint32_t i = 0; i < map.attributes.size(); ++i) {
    map.attributes[i] = static_cast<std::uint8_t>((i % 64 / 8 + i / 64 / 16 + seed) % 4);
  }
  for (std::uint32_t k = 0; k < 256; ++k) {
    map.tile[k] = static_cast<std::uint8_t>(k * 3 + seed);
    map.mirror[k] = static_cast<std::uint8_t>((k + seed) % 4);
  }
  for (std::uint32_t k = 0; k < 32; ++k) {
    map.word_flags[k] = static_cast<std::uint16_t>(k * 1000 + seed);
    map.byte_flags[k] = static_cast<std::uint8_t>(k + seed);
  }
  return map;
}

// The four offsets of a map's parts in its bank: cells, tile table, mirror table, attributes.
using PartOffsets = std::array<std::uint16_t, 4>;

inline std::uint32_t map_record_address(std::uint32_t m) {
  return table_layout(Table::maps).rom_address + kMapRecordSize * m;
}

// Writes map m's record (tileset `tileset`, data bank `bank`) and, unless `record_only`, its
// parts at `at` and its type tables.
inline void put_map(test::CartridgeImage& rom, std::uint32_t m, std::uint8_t bank,
                    const PartOffsets& at, const MapData& map, std::uint8_t tileset = 0,
                    bool record_only = false) {
  std::vector<std::uint8_t> record(kMapRecordSize, 0);
  record[0] = tileset;
  record[1] = bank;
  for (std::uint32_t k = 0; k < 4; ++k) {
    record[2 + 2 * k] = static_cast<std::uint8_t>(at[k]);
    record[3 + 2 * k] = static_cast<std::uint8_t>(at[k] >> 8);
  }
  rom.put(map_record_address(m), record);
  if (record_only) return;
  for (std::uint32_t k = 0; k < 4; ++k) {
    const std::vector<std::uint8_t> bytes = map_part_bytes(map, k);
    // Within the bank, as the loader reads: offset 0xFFFF is followed by offset 0.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      rom.put(std::size_t{bank & 0x3Fu} << 16 | ((at[k] + i) & 0xFFFF), {bytes[i]});
    }
  }
  for (std::uint32_t k = 0; k < 32; ++k) {
    rom.put16(kWordFlagsAddress + 64 * (m - 1) + 2 * k, map.word_flags[k]);
    rom.put(kByteFlagsAddress + 32 * (m - 1) + k, {map.byte_flags[k]});
  }
}

}  // namespace tamrok::game::testing
