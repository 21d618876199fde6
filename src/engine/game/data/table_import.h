#pragma once

// Cell helpers shared by the two CSV importers of the data tables.

#include <string>
#include <string_view>
#include <vector>

#include "game/data/table_layout.h"

namespace tamrok::game {

// The pieces of a cell split at single spaces, empty pieces skipped.
std::vector<std::string_view> split_spaces(std::string_view cell);

// Writes a number column's cell into `record`: a bit field replaces only its bits, a whole-byte
// column its little-endian bytes. False, writing nothing, when the cell is not a number below
// 2^bits.
bool write_number(const TableColumn& column, std::string_view cell,
                  std::vector<std::uint8_t>& record);

// The warning for a header cell that names no column of the table: "line 1: unknown column
// 'X' (its cells are ignored)". Empty for the columns the export writes for the reader only
// ("name", "..._name", "..._names") and for an empty cell, which no one would call a column.
std::string unknown_column_warning(std::string_view cell);

}  // namespace tamrok::game
