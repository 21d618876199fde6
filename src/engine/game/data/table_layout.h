#pragma once

// The sixteen places of fixed game data in the cartridge ROM (layouts), the eleven CSV tables
// they form, and every column of those tables. The CSV export, the edited-record store and its
// import, and the game-side reads all work from these descriptions.
//
// Every read here goes to the ROM image held by the handheld, never through the bus, and takes
// each address AND (image size - 1), so it sees the ROM as loaded whatever the bank registers
// hold, and wraps at the image size.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

enum class Table : std::uint8_t {
  items = 0,
  item_prices = 1,
  shops = 2,
  monster_ranks = 3,
  monster_families = 4,
  monster_graphics = 5,
  monster_descriptors = 6,
  encounters = 7,
  encounter_thresholds = 8,
  encounter_modes = 9,
  maps = 10,
  meat_pairs = 11,
  meat_results = 12,
  tilesets = 13,
  monsters = 14,
  formations = 15,
};

inline constexpr std::size_t kTableCount = 16;

// One place of fixed game data. The fields after `capacity` are those of the pointer tables
// (zero for a fixed table); `element_size` != 0 is what tells a pointer table from a fixed one.
struct TableLayout {
  const char* name;           // the CSV table name
  std::uint16_t segment;      // how the game's code addresses the table
  std::uint16_t offset;       //
  std::uint32_t rom_address;  // 0x300000 + segment x 16 + offset
  std::uint16_t record_size;  // bytes per row; 2 for a pointer table
  std::uint16_t rows;         // rows present in the ROM
  std::uint16_t capacity;     // ids at or above it are rejected
  std::uint16_t data_offset;  // where the record data begins in the segment
  std::uint16_t data_size;    // bytes of record data in the ROM
  std::uint8_t base_size;     // fixed bytes at the start of every record
  std::uint8_t count_index;   // the record's count byte
  std::uint8_t count_mask;    //
  std::uint8_t element_size;  // bytes per counted element

  bool pointer_table() const { return element_size != 0; }
};

// One column of a CSV table. A number is `bytes` little-endian bytes at `offset`, or, when
// `bytes` is 1 and `bits` <= 7, the bit field (byte >> `shift`) & (2^bits - 1). A list is up to
// `bytes` one-byte ids from `offset` on, ending at the first 0xFF.
struct TableColumn {
  const char* table;
  const char* column;
  std::uint8_t layout;  // the `Table` whose record holds the bytes
  std::uint8_t offset;
  std::uint8_t bytes;
  std::uint8_t shift;
  std::uint8_t bits;
  std::uint8_t list;

  bool bit_field() const { return list == 0 && bytes == 1 && bits <= 7; }
};

// The columns of the fixed tables, in CSV order within each table.
std::span<const TableColumn> table_columns();
// The fixed part of the pointer-table records.
std::span<const TableColumn> record_columns();

const TableLayout& table_layout(Table t);
// "items", "shops", "monster_types", "encounters", "encounter_odds", "maps", "meat_pairs",
// "meat_results", "tilesets", "monsters", "formations": one list, built once.
const std::vector<std::string>& table_names();

// base_size + (record[count_index] & count_mask) x element_size; 0 for a fixed table. `record`
// must reach the count byte.
std::size_t record_size(const TableLayout& layout, std::span<const std::uint8_t> record);

// The byte of the ROM image at `address` AND (image size - 1); 0 from an empty image. The image
// alone is enough for the table readers, which a fuzz build runs without a machine.
std::uint8_t rom_byte(std::span<const std::uint8_t> rom, std::uint32_t address);
std::uint8_t rom_byte(const emu::Wsc& wsc, std::uint32_t address);

// Record `row` of the pointer table `t` as the ROM holds it; the pointer is resolved inside the
// 64 KiB bank of the table itself. `row` is not compared with `rows`.
std::vector<std::uint8_t> rom_record(Table t, std::uint32_t row, std::span<const std::uint8_t> rom);
std::vector<std::uint8_t> rom_record(Table t, std::uint32_t row, const emu::Wsc& wsc);

// The value of a number column in a record (the record must reach it).
std::uint32_t column_value(const TableColumn& column, std::span<const std::uint8_t> record);

// The name at `rom_address` + `width` x `index` in the game's character set, ending at 0xFF or
// the full width, without trailing ideographic spaces.
std::string fixed_name(const emu::Wsc& wsc, std::uint32_t rom_address, std::uint32_t width,
                       std::uint32_t index);

inline constexpr std::size_t kMonsterFixedSize = 11;  // the bytes before the gear ids

// The ROM address of the game address `segment`:`offset` in the banks the data tables live in.
constexpr std::uint32_t table_rom_address(std::uint16_t segment, std::uint16_t offset) {
  return 0x300000u + segment * 16u + offset;
}

}  // namespace tamrok::game
