/*
 * Reads field maps out of the ROM image. A map's record supplies the bank and the offsets of its
 * four parts; the two grids are unpacked from there, while the tile and mirror tables are read
 * byte by byte. The terrain type tables lie at fixed addresses and are indexed by map number
 * instead. Extraction uses the ROM's own record, whereas the data check prefers an edited one.
 */
#include <algorithm>
#include <cstdio>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/lz.h"
#include "game/data/maps/map_data.h"
#include "game/data/table_layout.h"

namespace tamrok::game {
namespace {

std::vector<std::uint8_t> bank_bytes(const emu::Wsc& wsc, std::uint32_t bank, std::uint32_t offset,
                                     std::uint32_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint32_t i = 0; i < count; ++i) bytes[i] = bank_byte(wsc, bank, offset + i);
  return bytes;
}

std::uint32_t word_at(const MapRecord& record, std::uint32_t at) {
  // Low byte first: 0x34 followed by 0x12 gives 0x1234.
  return record[at] | record[at + 1] << 8;
}

// Unpacks the stream of `read` bytes at (bank, offset) into `out`; a longer result is cut, a
// shorter one leaves the rest 0.
template <std::size_t N>
void unpack_grid(const emu::Wsc& wsc, std::uint32_t bank, std::uint32_t offset, std::uint32_t read,
                 std::array<std::uint8_t, N>& out) {
  // The packed length is not known beforehand, so the full `read` bytes are fetched and the
  // stream's end mark decides where unpacking stops.
  const std::vector<std::uint8_t> packed = bank_bytes(wsc, bank, offset, read);
  const LzResult grid = lz_unpack(packed.data(), packed.size());
  std::copy_n(grid.bytes.begin(), std::min(grid.bytes.size(), N), out.begin());
}

}  // namespace

std::uint8_t bank_byte(const emu::Wsc& wsc, std::uint32_t bank, std::uint32_t offset) {
  // Masking keeps an overlong offset from spilling into the bank number: bank 0x20 with offset
  // 0x10005 reads 0x200005.
  return rom_byte(wsc, bank << 16 | (offset & 0xFFFF));
}

MapRecord rom_map_record(std::uint32_t m, const emu::Wsc& wsc) {
  MapRecord record{};
  const std::uint32_t at = table_layout(Table::maps).rom_address + kMapRecordSize * m;
  for (std::uint32_t i = 0; i < kMapRecordSize; ++i) record[i] = rom_byte(wsc, at + i);
  return record;
}

MapRecord header_row(std::uint32_t m, const emu::Wsc& wsc, const DataTables* tables) {
  if (tables != nullptr) {
    const auto& rows = tables->records[static_cast<std::size_t>(Table::maps)];
    // A row of any other size, an empty one included, counts as not edited and falls through to
    // the ROM.
    if (m < rows.size() && rows[m].size() == kMapRecordSize) {
      MapRecord record{};
      std::copy(rows[m].begin(), rows[m].end(), record.begin());
      return record;
    }
  }
  return rom_map_record(m, wsc);
}

bool map_has_data(std::uint32_t m, const emu::Wsc& wsc, const DataTables* tables) {
  if (m < kFirstMap || m > kLastMap) return false;
  return header_row(m, wsc, tables)[1] != 0;
}

MapData extract_map(std::uint32_t m, const emu::Wsc& wsc) {
  MapData map;
  const MapRecord record = rom_map_record(m, wsc);
  // Only the low six bits of byte 1 select the bank.
  const std::uint32_t bank = record[1] & 0x3F;
  unpack_grid(wsc, bank, word_at(record, 2), kMapCellsRead, map.cells);
  unpack_grid(wsc, bank, word_at(record, 8), kMapAttributesRead, map.attributes);

  // The type tables are indexed by (m - 1) modulo 256, as the game's loader does.
  const std::uint32_t index = (m - 1) & 0xFF;
  for (std::uint32_t k = 0; k < 32; ++k) {
    // For map 1, type 3 has its word at 0x260006 and its byte at 0x2634C3.
    const std::uint32_t word = kWordFlagsAddress + 64 * index + 2 * k;
    map.word_flags[k] =
        static_cast<std::uint16_t>(rom_byte(wsc, word) | rom_byte(wsc, word + 1) << 8);
    map.byte_flags[k] = rom_byte(wsc, kByteFlagsAddress + 32 * index + k);
  }
  const std::uint32_t tiles = word_at(record, 4);
  const std::uint32_t mirrors = word_at(record, 6);
  // Metatile 5, for example, takes its mirror bits from byte 1 of the table, shifted right by 4.
  for (std::uint32_t k = 0; k < 256; ++k) {
    map.tile[k] = bank_byte(wsc, bank, tiles + k);
    // Four metatiles a byte, metatile 0 in bits 7-6.
    map.mirror[k] = (bank_byte(wsc, bank, mirrors + k / 4) >> (6 - 2 * (k % 4))) & 3;
  }
  return map;
}

std::array<std::string, 4> map_file_names(std::uint32_t m) {
  char number[16];
  std::snprintf(number, sizeof number, "%03u", m);
  const std::string base = std::string("maps/") + number;
  return {base + ".csv", base + "_attributes.csv", base + "_metatiles.csv", base + "_types.csv"};
}

}  // namespace tamrok::game
