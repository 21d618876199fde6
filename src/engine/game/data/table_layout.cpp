/*
 * Holds the place and shape of the data tables in the ROM and reads records, numbers and names by
 * them. A Table value is an index into kLayouts and a column's layout number is the same index, so
 * moving a row there means changing both. Records of fixed tables are found by multiplying the row
 * number; for the two pointer tables rom_record() follows a 16-bit pointer and asks record_size()
 * for the length. column_value() then takes a single number out of a record's bytes.
 */
#include "game/data/table_layout.h"

#include <array>
#include <memory>

#include "emu/wsc.h"
#include "game/text/charset.h"

namespace tamrok::game {
namespace {

// Rows of the fixed tables first, then the two pointer tables with their record data.
constexpr std::array<TableLayout, kTableCount> kLayouts = {{
    {"items", 0x9000, 0x43E0, 0x3943E0, 8, 256, 256, 0, 0, 0, 0, 0, 0},
    {"items", 0x4000, 0xC127, 0x34C127, 4, 256, 256, 0, 0, 0, 0, 0, 0},
    {"shops", 0x4000, 0xC527, 0x34C527, 10, 22, 22, 0, 0, 0, 0, 0, 0},
    {"monster_types", 0x9000, 0x7A08, 0x397A08, 1, 200, 200, 0, 0, 0, 0, 0, 0},
    {"monster_types", 0x9000, 0x7AD0, 0x397AD0, 1, 200, 200, 0, 0, 0, 0, 0, 0},
    {"monster_types", 0x9000, 0x76E8, 0x3976E8, 2, 200, 200, 0, 0, 0, 0, 0, 0},
    {"monster_types", 0x9000, 0x7878, 0x397878, 2, 200, 200, 0, 0, 0, 0, 0, 0},
    {"encounters", 0x5000, 0x0C3C, 0x350C3C, 8, 141, 141, 0, 0, 0, 0, 0, 0},
    {"encounter_odds", 0x5000, 0x0C31, 0x350C31, 7, 1, 1, 0, 0, 0, 0, 0, 0},
    {"encounter_odds", 0x5000, 0x0C38, 0x350C38, 4, 1, 1, 0, 0, 0, 0, 0, 0},
    {"maps", 0x5000, 0xA830, 0x35A830, 18, 211, 211, 0, 0, 0, 0, 0, 0},
    {"meat_pairs", 0x9000, 0x7B98, 0x397B98, 29, 25, 25, 0, 0, 0, 0, 0, 0},
    {"meat_results", 0x9000, 0x7E6D, 0x397E6D, 16, 25, 25, 0, 0, 0, 0, 0, 0},
    {"tilesets", 0x5000, 0xB718, 0x35B718, 8, 60, 60, 0, 0, 0, 0, 0, 0},
    {"monsters", 0x6000, 0xD1FB, 0x36D1FB, 2, 200, 200, 0xD38B, 3161, 11, 2, 0xFF, 1},
    {"formations", 0x8000, 0x11C8, 0x3811C8, 2, 256, 256, 0x13C8, 1120, 1, 0, 0x0F, 2},
}};

// Column names of the runs of whole-byte columns ("threshold1" ... "threshold7" and the like)
// live as long as the program: the table holds pointers into them.
const char* run_name(const char* stem, int n) {
  // Each string has its own allocation, so growth of the vector moves only the pointers. With
  // plain strings in the vector, short ones could move along with their characters and leave the
  // returned pointer dangling.
  static std::vector<std::unique_ptr<std::string>> names;
  names.push_back(std::make_unique<std::string>(stem + std::to_string(n)));
  return names.back()->c_str();
}

std::vector<TableColumn> build_columns() {
  // The order of the entries is the order of the columns in the CSV. After the names come layout,
  // offset, bytes, shift, bits and the list mark: "byte7_rest" is the low 7 bits of byte 7, and
  // "ai_target_flag" is its top bit.
  std::vector<TableColumn> c = {
      {"items", "price", 1, 0, 4, 0, 32, 0},
      {"items", "flags", 0, 0, 1, 0, 8, 0},
      {"items", "target", 0, 1, 1, 0, 8, 0},
      {"items", "action", 0, 2, 1, 0, 8, 0},
      {"items", "uses", 0, 3, 1, 0, 8, 0},
      {"items", "power", 0, 4, 1, 0, 8, 0},
      {"items", "passive_bits", 0, 5, 1, 0, 8, 0},
      {"items", "byte6", 0, 6, 1, 0, 8, 0},
      {"items", "byte7_rest", 0, 7, 1, 0, 7, 0},
      {"items", "ai_target_flag", 0, 7, 1, 7, 1, 0},
      {"shops", "items", 2, 0, 10, 0, 8, 1},
      {"monster_types", "rank", 3, 0, 1, 0, 8, 0},
      {"monster_types", "family", 4, 0, 1, 0, 8, 0},
      {"monster_types", "graphics", 5, 0, 2, 0, 16, 0},
      {"monster_types", "descriptor", 6, 0, 2, 0, 16, 0},
      {"encounters", "chance", 7, 0, 1, 0, 8, 0},
      {"encounters", "formation_50pct", 7, 1, 1, 0, 8, 0},
      {"encounters", "formation_25pct", 7, 2, 1, 0, 8, 0},
      {"encounters", "formation_12pct", 7, 3, 1, 0, 8, 0},
      {"encounters", "formation_6pct", 7, 4, 1, 0, 8, 0},
      {"encounters", "formation_3pct", 7, 5, 1, 0, 8, 0},
      {"encounters", "formation_1pct_a", 7, 6, 1, 0, 8, 0},
      {"encounters", "formation_1pct_b", 7, 7, 1, 0, 8, 0},
  };
  // Adds `count` one-byte columns with rising numbers and offsets. The first call below makes
  // "threshold1" at offset 0 up to "threshold7" at offset 6.
  const auto run = [&c](const char* table, const char* stem, std::uint8_t layout, int first,
                        int count, int offset_of_first) {
    for (int i = 0; i < count; ++i) {
      c.push_back({table, run_name(stem, first + i), layout,
                   static_cast<std::uint8_t>(offset_of_first + i), 1, 0, 8, 0});
    }
  };
  run("encounter_odds", "threshold", 8, 1, 7, 0);
  run("encounter_odds", "mode", 9, 0, 4, 0);
  const std::vector<TableColumn> maps = {
      {"maps", "tileset", 10, 0, 1, 0, 8, 0},
      {"maps", "data_bank", 10, 1, 1, 0, 8, 0},
      {"maps", "data0", 10, 2, 2, 0, 16, 0},
      {"maps", "data1", 10, 4, 2, 0, 16, 0},
      {"maps", "data2", 10, 6, 2, 0, 16, 0},
      {"maps", "data3", 10, 8, 2, 0, 16, 0},
      {"maps", "terrain0_encounters", 10, 10, 1, 0, 8, 0},
      {"maps", "terrain0_variant", 10, 11, 1, 0, 8, 0},
      {"maps", "terrain1_encounters", 10, 12, 1, 0, 8, 0},
      {"maps", "terrain1_variant", 10, 13, 1, 0, 8, 0},
      {"maps", "terrain2_encounters", 10, 14, 1, 0, 8, 0},
      {"maps", "terrain2_variant", 10, 15, 1, 0, 8, 0},
      {"maps", "song", 10, 16, 1, 0, 8, 0},
      {"maps", "running_allowed", 10, 17, 1, 0, 8, 0},
  };
  c.insert(c.end(), maps.begin(), maps.end());
  run("meat_pairs", "f", 11, 0, 29, 0);
  const std::vector<TableColumn> tilesets = {
      {"tilesets", "tile_count", 13, 0, 2, 0, 16, 0},
      {"tilesets", "tiles", 13, 2, 2, 0, 16, 0},
      {"tilesets", "palettes", 13, 4, 2, 0, 16, 0},
      {"tilesets", "attributes", 13, 6, 2, 0, 16, 0},
  };
  c.insert(c.end(), tilesets.begin(), tilesets.end());
  run("meat_results", "rank", 12, 0, 16, 0);
  return c;
}

// The first four columns divide byte 0 of a monster into 3 + 3 + 1 + 1 bits. "cant_run" is bit 4
// of a formation's first byte, just above the four bits that count its groups.
constexpr std::array<TableColumn, 13> kRecordColumns = {{
    {"monsters", "meat_drop", 14, 0, 1, 0, 3, 0},
    {"monsters", "unknown_rank_bits", 14, 0, 1, 3, 3, 0},
    {"monsters", "esper_or_mecha", 14, 0, 1, 6, 1, 0},
    {"monsters", "is_monster_row", 14, 0, 1, 7, 1, 0},
    {"monsters", "byte1", 14, 1, 1, 0, 8, 0},
    {"monsters", "gear_count", 14, 2, 1, 0, 8, 0},
    {"monsters", "hp", 14, 3, 2, 0, 16, 0},
    {"monsters", "strength", 14, 5, 1, 0, 8, 0},
    {"monsters", "defense", 14, 6, 1, 0, 8, 0},
    {"monsters", "agility", 14, 7, 1, 0, 8, 0},
    {"monsters", "magic", 14, 8, 1, 0, 8, 0},
    {"monsters", "gold", 14, 9, 2, 0, 16, 0},
    {"formations", "cant_run", 15, 0, 1, 4, 1, 0},
}};

}  // namespace

std::span<const TableColumn> table_columns() {
  // Built on the first call and not changed afterwards, so spans handed out earlier stay valid.
  static const std::vector<TableColumn> columns = build_columns();
  return columns;
}

std::span<const TableColumn> record_columns() {
  return kRecordColumns;
}

const TableLayout& table_layout(Table t) {
  // The index is not checked, so `t` must be one of the tables in kLayouts.
  return kLayouts[static_cast<std::size_t>(t)];
}

const std::vector<std::string>& table_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const TableLayout& layout : kLayouts) {
      bool seen = false;
      // Several layouts can carry one table name, and "items" has two, so a name is listed only at
      // its first layout.
      for (const std::string& name : list) seen = seen || name == layout.name;
      if (!seen) list.emplace_back(layout.name);
    }
    return list;
  }();
  return names;
}

std::size_t record_size(const TableLayout& layout, std::span<const std::uint8_t> record) {
  if (!layout.pointer_table()) return 0;
  // The record must already reach its count byte. A monster with 3 in byte 2 takes 11 + 3 * 1 = 14
  // bytes; a formation starting with 0x12 takes 1 + 2 * 2 = 5, as the mask drops the upper four
  // bits.
  return layout.base_size +
         std::size_t{static_cast<std::uint8_t>(record[layout.count_index] & layout.count_mask)} *
             layout.element_size;
}

std::uint8_t rom_byte(std::span<const std::uint8_t> rom, std::uint32_t address) {
  // The mask acts as a remainder only when the ROM size is a power of two: with 0x400000 bytes,
  // address 0x400005 reads byte 5. An empty ROM reads as 0, which also avoids a mask made from
  // size 0 - 1.
  return rom.empty() ? 0 : rom[address & (rom.size() - 1)];
}

std::uint8_t rom_byte(const emu::Wsc& wsc, std::uint32_t address) {
  return rom_byte(std::span(wsc.rom), address);
}

std::vector<std::uint8_t> rom_record(Table t, std::uint32_t row,
                                     std::span<const std::uint8_t> rom) {
  const TableLayout& layout = table_layout(t);
  const std::uint32_t at = layout.rom_address + 2 * row;
  const std::uint32_t pointer = rom_byte(rom, at) | (rom_byte(rom, at + 1) << 8);
  // The pointer is an offset within the 64 KB block that holds the table itself. For monsters the
  // block starts at 0x360000, so a pointer of 0xD38B leads to 0x36D38B.
  const std::uint32_t address = (layout.rom_address & 0xFFFF0000u) | pointer;
  // The fixed part is read first because the count byte lies in it, and the full length is not
  // known before that.
  std::vector<std::uint8_t> record(layout.base_size);
  for (std::uint32_t i = 0; i < layout.base_size; ++i) record[i] = rom_byte(rom, address + i);
  const std::size_t size = record_size(layout, record);
  for (std::uint32_t i = layout.base_size; i < size; ++i) {
    record.push_back(rom_byte(rom, address + i));
  }
  return record;
}

std::vector<std::uint8_t> rom_record(Table t, std::uint32_t row, const emu::Wsc& wsc) {
  return rom_record(t, row, std::span(wsc.rom));
}

std::uint32_t column_value(const TableColumn& column, std::span<const std::uint8_t> record) {
  if (column.bit_field()) {
    // With shift 3 and 3 bits, a byte of 0x2D gives 5.
    return (record[column.offset] >> column.shift) & ((1u << column.bits) - 1);
  }
  std::uint32_t value = 0;
  // The lowest byte comes first in the record, so the loop runs from the last one down: 0x34, 0x12
  // gives 0x1234. Four bytes fill the result, and a longer column would lose its high ones.
  for (int i = column.bytes - 1; i >= 0; --i) value = (value << 8) | record[column.offset + i];
  return value;
}

std::string fixed_name(const emu::Wsc& wsc, std::uint32_t rom_address, std::uint32_t width,
                       std::uint32_t index) {
  const Charset& charset = system_charset();
  std::string text;
  for (std::uint32_t k = 0; k < width; ++k) {
    const std::uint8_t byte = rom_byte(wsc, rom_address + width * index + k);
    // 0xFF ends a name shorter than its field; one that fills the field has no end mark and stops
    // at `width`.
    if (byte == 0xFF) break;
    text += charset.decode(byte);
  }
  // This is one character of three UTF-8 bytes, so the trimming removes three at a time. Spaces
  // inside the name are kept.
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  while (text.ends_with(kIdeographicSpace)) text.resize(text.size() - kIdeographicSpace.size());
  return text;
}

}  // namespace tamrok::game
