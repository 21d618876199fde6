#pragma once

// The one CSV reader of the host's files (data-table overrides, maps, translations, tag files)
// and the cell quoting of the text exporters.
//
// The reader splits bytes into rows of cells and nothing more: it decodes no UTF-8, trims
// nothing and keeps a byte-order mark as part of the first cell. Two choices differ from
// RFC 4180 on purpose: a quote may open anywhere in a cell (a"b,c"d is the one cell ab,cd), and
// a lone carriage return ends a row. Empty lines give no row. It never fails: unbalanced
// quotes end with the text.

#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

using CsvRow = std::vector<std::string>;

std::vector<CsvRow> parse_csv(std::string_view text);

// The text as one cell: unchanged unless it holds a comma, a double quote, CR or LF; otherwise
// quoted, with each double quote doubled.
std::string csv_cell(std::string_view text);

}  // namespace tamrok::game
