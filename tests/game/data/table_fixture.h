#pragma once

// A synthetic cartridge with the data tables filled: a few rows per fixed layout, item and
// monster names, 200 monster records with 0 to 3 gear ids and 256 formation records with 0 to 4
// groups, each table's records back to back from its data offset, as the game's own ROM holds
// them.

#include <cstdint>
#include <vector>

#include "game/data/table_layout.h"
#include "support/cartridge_image.h"

namespace tamrok::game::testing {

using Bytes = std::vector<std::uint8_t>;

// The ROM address of row `row` of a fixed layout.
inline std::uint32_t row_address(Table t, std::uint32_t row) {
  const TableLayout& layout = table_layout(t);
  return layout.rom_address + row * layout.record_size;
}

// Monster i: 11 fixed bytes from i, then i % 4 gear ids.
inline Bytes monster(std::uint32_t i) {
  Bytes record;
  for (std::uint32_t k = 0; k < kMonsterFixedSize; ++k) {
    record.push_back(static_cast<std::uint8_t>(i * 7 + k));
  }
  record[2] = static_cast<std::uint8_t>(i % 4);
  for (std::uint32_t g = 0; g < i % 4; ++g) record.push_back(static_cast<std::uint8_t>(i + g));
  return record;
}

// Formation i: i % 5 groups; bit 4 ("cant_run") on odd rows, bit 5 (no column) on rows 3 mod 4.
inline Bytes formation(std::uint32_t i) {
  const std::uint32_t groups = i % 5;
  Bytes record = {static_cast<std::uint8_t>(groups | (i & 1 ? 0x10 : 0) | (i % 4 == 3 ? 0x20 : 0))};
  for (std::uint32_t g = 0; g < groups; ++g) {
    record.push_back(static_cast<std::uint8_t>((i + g) % 200));
    record.push_back(static_cast<std::uint8_t>((g + 1) | ((i % 16) << 4)));
  }
  return record;
}

// Writes `t`'s pointer table and its records, packed from the data offset, into `rom`.
template <typename Make>
void put_pointer_table(test::CartridgeImage& rom, Table t, Make make) {
  const TableLayout& layout = table_layout(t);
  const std::uint32_t bank = layout.rom_address & 0xFFFF0000u;
  std::uint32_t at = layout.data_offset;
  for (std::uint32_t i = 0; i < layout.rows; ++i) {
    const Bytes record = make(i);
    rom.put16(layout.rom_address + 2 * i, static_cast<std::uint16_t>(at));
    rom.put(bank | at, record);
    at += static_cast<std::uint32_t>(record.size());
  }
}

inline test::CartridgeImage table_image(std::size_t size = 0x400000) {
  test::CartridgeImage rom(size);
  for (std::uint32_t i = 0; i < 6; ++i) {
    rom.put(row_address(Table::items, i),
            {std::uint8_t(i), 1, 2, 3, 4, 5, 6, std::uint8_t(0x80 | i)});
    rom.put(row_address(Table::item_prices, i), {std::uint8_t(i * 10), 0, 1, 0});
  }
  // Shops 0-20 stock three items; shop 21 stocks none.
  for (std::uint32_t s = 0; s < 21; ++s) {
    rom.put(row_address(Table::shops, s),
            {std::uint8_t(s), std::uint8_t(s + 1), std::uint8_t(s + 2), 0xFF});
  }
  rom.put(row_address(Table::shops, 21), {0xFF});
  rom.put(row_address(Table::monster_graphics, 3), {0x34, 0x12});
  rom.put(row_address(Table::encounter_thresholds, 0), {10, 20, 30, 40, 50, 60, 70});
  rom.put(row_address(Table::maps, 2),
          {4, 5, 0x00, 0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0});
  rom.put(row_address(Table::meat_results, 24), {1, 2, 3});
  // Item 1 "アイ", monster 0 "ア　イ" padded with ideographic spaces, monster 1 all 9 bytes.
  rom.put(0x394BE0 + 8 * 1, {0x50, 0x51, 0xFF});
  rom.put(0x396FE0, {0x50, 0xD9, 0x51, 0xD9, 0xD9, 0xD9, 0xD9, 0xD9, 0xD9});
  rom.put(0x396FE0 + 9, {0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58});
  put_pointer_table(rom, Table::monsters, monster);
  put_pointer_table(rom, Table::formations, formation);
  return rom;
}

}  // namespace tamrok::game::testing
