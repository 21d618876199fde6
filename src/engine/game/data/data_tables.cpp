/*
 * Turns CSV text into whole edited rows laid over the ROM's bytes, and serves re-packed pointer
 * tables back a byte at a time. `load_csv` gathers a fixed-table line's cells in working copies
 * and hands them to `set_row` once the whole line has parsed. Pointer-table records enter through
 * `set_record`, which checks that the new total fits before it touches `records`, then has `pack`
 * rebuild `offsets`. `pointer_table_byte` and `compare_pointer_table` read both arrays together,
 * so code that changes a pointer table's `records` directly must call `pack` before either runs.
 */
#include "game/data/data_tables.h"

#include <algorithm>

#include "core/read_file.h"
#include "emu/wsc.h"
#include "game/data/table_import.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

// Exclusive bound: packed data may end exactly here, a value that needs more than 16 bits.
constexpr std::uint32_t kSegmentEnd = 0x10000;

std::size_t index(Table t) {
  return static_cast<std::size_t>(t);
}

// A row of a layout as the ROM holds it.
std::vector<std::uint8_t> rom_row(std::span<const std::uint8_t> rom, const TableLayout& layout,
                                  std::uint32_t row) {
  std::vector<std::uint8_t> bytes(layout.record_size);
  for (std::uint32_t i = 0; i < layout.record_size; ++i) {
    bytes[i] = rom_byte(rom, layout.rom_address + row * layout.record_size + i);
  }
  return bytes;
}

// Writes a list column's ids; false with the warning when the cell cannot be one.
bool write_list(const TableColumn& column, const std::string& cell,
                std::vector<std::uint8_t>& record, std::string& warning) {
  // Ids are collected first, so a refused cell leaves `record` untouched.
  std::vector<std::uint8_t> ids;
  for (const std::string_view piece : split_spaces(cell)) {
    const std::optional<std::uint64_t> id = parse_uint(piece);
    if (!id || *id > 0xFF) {
      warning = std::string(column.column) + ": bad value '" + quote_prefix(piece) + "'";
      return false;
    }
    ids.push_back(static_cast<std::uint8_t>(*id));
  }
  if (ids.size() > column.bytes) {
    warning =
        std::string(column.column) + ": more than " + std::to_string(column.bytes) + " values";
    return false;
  }
  // Unused places are overwritten with 0xFF, so a shorter list leaves no old ids behind: in a
  // 4-byte column "3 7" becomes 03 07 FF FF.
  for (std::size_t i = 0; i < column.bytes; ++i) {
    record[column.offset + i] = i < ids.size() ? ids[i] : std::uint8_t{0xFF};
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> parse_uint(std::string_view cell) {
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
  if (cell.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : cell) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With `value` at 1844674407370955161, a final digit 5
    // gives exactly UINT64_MAX and passes, while 6 lowers the limit to 1844674407370955160 and is
    // refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

void DataTables::set_row(Table t, std::uint32_t row, std::vector<std::uint8_t> bytes) {
  const TableLayout& layout = table_layout(t);
  if (layout.pointer_table() || row >= layout.capacity || bytes.size() != layout.record_size) {
    return;
  }
  auto& rows = records[index(t)];
  // Rows skipped over by the resize stay empty vectors, which readers take as not edited.
  if (rows.size() <= row) rows.resize(row + 1);
  rows[row] = std::move(bytes);
}

bool DataTables::set_record(Table t, std::uint32_t row, std::vector<std::uint8_t> record,
                            const emu::Wsc& wsc) {
  return set_record(t, row, std::move(record), std::span(wsc.rom));
}

bool DataTables::set_record(Table t, std::uint32_t row, std::vector<std::uint8_t> record,
                            std::span<const std::uint8_t> rom) {
  const TableLayout& layout = table_layout(t);
  if (!layout.pointer_table() || row >= layout.capacity) return false;
  // The minimum length is tested before `record_size` looks into the record; it also keeps the
  // subtraction of `base_size` further down from wrapping.
  if (record.size() < layout.base_size || record.size() != record_size(layout, record)) {
    return false;
  }
  // The first edit takes the ROM's records over. That and any rows added are only kept when
  // the edited records still fit: a refused row leaves the table as it was (on a cartridge
  // whose own records do not pack, still the ROM's).
  std::vector<std::vector<std::uint8_t>> taken;
  auto& list = records[index(t)];
  if (list.empty()) {
    for (std::uint32_t i = 0; i < layout.rows; ++i) taken.push_back(rom_record(t, i, rom));
  }
  std::vector<std::vector<std::uint8_t>>& target = list.empty() ? taken : list;
  const std::size_t rows = std::max<std::size_t>(target.size(), std::size_t{row} + 1);
  // The end is worked out before anything is stored, counting each added row as a blank of
  // `base_size`. With 10 rows, a `base_size` of 4 and a 9-byte record for row 12, the three new
  // rows first add 12 bytes, and the later correction adds 5: two blanks and the record, 17 in
  // all.
  std::uint64_t end = layout.data_offset + std::uint64_t{rows - target.size()} * layout.base_size;
  for (std::size_t i = 0; i < target.size(); ++i) {
    end += i == row ? record.size() : target[i].size();
  }
  if (row >= target.size()) end += record.size() - layout.base_size;
  if (end > kSegmentEnd) return false;
  if (list.empty()) list = std::move(taken);
  // Rows between the old end and `row` become zeroed records of `base_size`, not empty ones,
  // because each needs a place in the packed data.
  if (row >= list.size()) list.resize(row + 1, std::vector<std::uint8_t>(layout.base_size, 0));
  list[row] = std::move(record);
  // Without this, the pointers would still describe the old record lengths.
  pack(t);
  return true;
}

void DataTables::pack(Table t) {
  const auto& list = records[index(t)];
  auto& packed = offsets[index(t)];
  packed.clear();
  if (list.empty()) return;
  packed.reserve(list.size() + 1);
  std::uint32_t at = table_layout(t).data_offset;
  // Each offset is both the end of one record and the start of the next. From a `data_offset` of
  // 0x200, records of 5 and 8 bytes give 0x200, 0x205, 0x20D.
  packed.push_back(at);
  for (const auto& record : list) {
    at += static_cast<std::uint32_t>(record.size());
    packed.push_back(at);
  }
}

std::int32_t DataTables::pointer_table_byte(Table t, std::uint16_t offset) const {
  const TableLayout& layout = table_layout(t);
  const auto& list = records[index(t)];
  const auto& packed = offsets[index(t)];
  // Also answers -1 when rows were added or dropped without a `pack`, which would make the
  // indexing below unsound.
  if (list.empty() || packed.size() != list.size() + 1) return -1;
  // The cast wraps an offset below the table to a large number: one byte before the start gives
  // 0xFFFF, so a single comparison covers both sides.
  const std::uint32_t d = static_cast<std::uint16_t>(offset - layout.offset);
  if (d < 2 * list.size()) {
    const std::uint32_t pointer = packed[d / 2];
    // Pointers are served low byte first: for a pointer 0x1234 in row 3, `d` = 6 gives 0x34 and
    // `d` = 7 gives 0x12.
    return static_cast<std::int32_t>((d & 1) ? (pointer >> 8) & 0xFF : pointer & 0xFF);
  }
  if (offset < layout.data_offset || offset >= packed.back()) return -1;
  // Finds the first start past `offset`; the record before it holds the byte. With offsets 0x200,
  // 0x205, 0x20D, offset 0x207 stops at index 2, so it is byte 2 of record 1. The range check
  // above guarantees a neighbour on both sides.
  const auto above = std::upper_bound(packed.begin(), packed.end(), std::uint32_t{offset});
  const std::size_t i = static_cast<std::size_t>(above - packed.begin()) - 1;
  return list[i][offset - packed[i]];
}

void DataTables::clear() {
  for (auto& list : records) list.clear();
  for (auto& list : offsets) list.clear();
}

bool DataTables::empty() const {
  return std::all_of(records.begin(), records.end(), [](const auto& l) { return l.empty(); });
}

bool DataTables::load_csv(std::string_view name, std::string_view text, const emu::Wsc& wsc,
                          std::string* error, std::vector<std::string>* warnings,
                          std::size_t* loaded) {
  return load_csv(name, text, std::span(wsc.rom), error, warnings, loaded);
}

bool DataTables::load_csv(std::string_view name, std::string_view text,
                          std::span<const std::uint8_t> rom, std::string* error,
                          std::vector<std::string>* warnings, std::size_t* loaded) {
  if (name == "formations")
    return load_pointer_csv(Table::formations, text, rom, error, warnings, loaded);
  if (name == "monsters")
    return load_pointer_csv(Table::monsters, text, rom, error, warnings, loaded);
  // The rows go in one at a time: a table file is never held whole as cells.
  bool header_read = false;
  std::optional<std::size_t> id_column;
  struct Binding {
    std::size_t position;
    const TableColumn* column;
  };
  std::vector<Binding> bindings;
  std::size_t count = 0;
  const CsvNotes notes = read_csv(text, [&](const CsvRow& row, std::size_t line) {
    if (!header_read) {
      header_read = true;
      for (std::size_t p = 0; p < row.size(); ++p) {
        // One CSV column may bind to several layout columns, so comparing the count before and
        // after shows whether this one bound at all.
        const std::size_t bound = bindings.size();
        if (row[p] == "id") id_column = p;
        for (const TableColumn& column : table_columns()) {
          if (name == column.table && row[p] == column.column) bindings.push_back({p, &column});
        }
        // A misspelt column would otherwise load nothing and say nothing.
        if (row[p] != "id" && bindings.size() == bound && warnings != nullptr) {
          if (std::string w = unknown_column_warning(row[p]); !w.empty()) warnings->push_back(w);
        }
      }
      return;
    }
    // Without an id column the remaining lines are passed over, and the error is reported after
    // reading ends.
    if (!id_column) return;
    // A blank line is skipped without a "bad id" warning.
    if (row.size() == 1 && row[0].empty()) return;
    std::string warning;
    const std::optional<std::uint64_t> id =
        *id_column < row.size() ? parse_uint(row[*id_column]) : std::nullopt;
    // Working rows per layout, started at the first non-empty cell of that layout.
    std::array<std::optional<std::vector<std::uint8_t>>, kTableCount> working;
    if (!id) warning = "bad id";
    for (std::size_t b = 0; warning.empty() && b < bindings.size(); ++b) {
      const Binding& binding = bindings[b];
      // An empty or absent cell means no change, so the byte keeps its stored or ROM value.
      if (binding.position >= row.size() || row[binding.position].empty()) continue;
      const std::string& cell = row[binding.position];
      const TableColumn& column = *binding.column;
      const Table t = static_cast<Table>(column.layout);
      const TableLayout& layout = table_layout(t);
      // Compared at 64 bits before the narrowing below; otherwise id 4294967296 would pass as row
      // 0.
      if (*id >= layout.capacity) {
        warning = "id " + std::to_string(*id) + " past the " + std::to_string(layout.capacity) +
                  " rows of " + layout.name;
        break;
      }
      const std::uint32_t r = static_cast<std::uint32_t>(*id);
      auto& work = working[index(t)];
      if (!work) {
        const auto& stored = records[index(t)];
        // An earlier edit is preferred to the ROM row, so several lines or files can each change
        // part of one row.
        if (r < stored.size() && !stored[r].empty()) {
          work = stored[r];
        } else if (r < layout.rows) {
          work = rom_row(rom, layout, r);
        } else {
          // A row beyond the ROM's has no bytes to start from. The first filled cell's column
          // picks the fill for the whole row: 0xFF, the unused-place value, for a list, otherwise
          // zero.
          work = std::vector<std::uint8_t>(layout.record_size, column.list ? 0xFF : 0x00);
        }
      }
      if (column.list) {
        write_list(column, cell, *work, warning);
        continue;
      }
      if (!write_number(column, cell, *work)) {
        warning = std::string(column.column) + ": bad value '" + quote_prefix(cell) + "'";
      }
    }
    // One bad cell rejects the whole line, including its good cells: they reached the working
    // copies only.
    if (!warning.empty()) {
      if (warnings) warnings->push_back("line " + std::to_string(line) + ": " + warning);
      return;
    }
    bool stored = false;
    // A line can touch several layouts under one id; each is stored, but the line counts once in
    // `loaded`.
    for (std::size_t t = 0; t < kTableCount; ++t) {
      if (!working[t]) continue;
      set_row(static_cast<Table>(t), static_cast<std::uint32_t>(*id), std::move(*working[t]));
      stored = true;
    }
    if (stored) ++count;
  });
  if (!header_read) {
    if (error) *error = "empty file";
    return false;
  }
  if (!id_column) {
    if (error) *error = "no id column";
    return false;
  }
  if (warnings) {
    for (std::string& warning : csv_warnings(notes)) warnings->push_back(std::move(warning));
  }
  if (loaded) *loaded = count;
  return true;
}

std::size_t DataTables::compare_rom(const emu::Wsc& wsc,
                                    std::vector<std::string>* differences) const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < kTableCount; ++i) {
    const Table t = static_cast<Table>(i);
    const TableLayout& layout = table_layout(t);
    if (layout.pointer_table()) {
      count += compare_pointer_table(*this, t, wsc, differences);
      continue;
    }
    for (std::uint32_t r = 0; r < records[i].size(); ++r) {
      const std::vector<std::uint8_t>& row = records[i][r];
      if (row.empty()) continue;
      ++count;
      if (!differences) continue;
      // A row past the ROM's has nothing to compare with, so it is reported as differing at byte
      // 0.
      std::size_t k = 0;
      if (r < layout.rows) {
        const std::vector<std::uint8_t> rom = rom_row(wsc.rom, layout, r);
        while (k < row.size() && row[k] == rom[k]) ++k;
        if (k == row.size()) continue;
      }
      differences->push_back(std::string(layout.name) + " (rom " +
                             std::to_string(layout.rom_address) + ") row " + std::to_string(r) +
                             " byte " + std::to_string(k));
    }
  }
  return count;
}

std::size_t compare_pointer_table(const DataTables& tables, Table t, const emu::Wsc& wsc,
                                  std::vector<std::string>* differences) {
  const auto& list = tables.records[index(t)];
  if (list.empty()) return 0;
  const TableLayout& layout = table_layout(t);
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    const std::uint32_t at = layout.rom_address + 2 * i;
    const std::uint32_t rom_pointer = rom_byte(wsc, at) | (rom_byte(wsc, at + 1) << 8);
    // The row test comes first so that `rom_record` is not asked for a row the ROM lacks. The
    // pointer is compared too, so if record 2 grows by 3 bytes, the records after it are listed
    // even with unchanged bytes.
    const bool differs = i >= layout.rows || list[i] != rom_record(t, i, wsc) ||
                         (tables.offsets[index(t)][i] & 0xFFFF) != rom_pointer;
    if (differs && differences) {
      differences->push_back(std::string(layout.name) + " (pointers rom " +
                             std::to_string(layout.rom_address) + ") row " + std::to_string(i));
    }
  }
  return list.size();
}

}  // namespace tamrok::game
