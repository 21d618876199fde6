/*
 * Splits list cells, packs number cells into record bytes and words the warning for an unknown
 * header cell, in three functions that share no state.
 */
#include "game/data/table_import.h"

#include "core/read_file.h"
#include "game/data/data_tables.h"

namespace tamrok::game {

std::vector<std::string_view> split_spaces(std::string_view cell) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= cell.size()) {
    // Without a further space, find() returns npos and min() cuts it to the cell's size, so the
    // last piece is kept and the loop ends. The pieces are views into `cell` and must not outlive
    // its text.
    const std::size_t end = std::min(cell.find(' ', start), cell.size());
    if (end > start) pieces.push_back(cell.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

bool write_number(const TableColumn& column, std::string_view cell,
                  std::vector<std::uint8_t>& record) {
  const std::optional<std::uint64_t> value = parse_uint(cell);
  if (!value || (column.bits <= 63 && *value >= (std::uint64_t{1} << column.bits))) return false;
  if (column.bit_field()) {
    // With 3 bits at shift 3 the mask is 0x38, and a value of 5 sets 0x28.
    const std::uint8_t mask = static_cast<std::uint8_t>(((1u << column.bits) - 1) << column.shift);
    std::uint8_t& byte = record[column.offset];
    byte = static_cast<std::uint8_t>((byte & ~mask) | ((*value << column.shift) & mask));
    return true;
  }
  for (std::size_t i = 0; i < column.bytes; ++i) {
    record[column.offset + i] = static_cast<std::uint8_t>(*value >> (8 * i));
  }
  return true;
}

std::string unknown_column_warning(std::string_view cell) {
  if (cell.empty() || cell == "name" || cell.ends_with("_name") || cell.ends_with("_names")) {
    return {};
  }
  return "line 1: unknown column '" + quote_prefix(cell) + "' (its cells are ignored)";
}

}  // namespace tamrok::game
