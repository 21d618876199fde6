#pragma once

// The one CSV reader of the host's files (data-table overrides, maps, translations, tag files)
// and the cell quoting of the text exporters.
//
// The reader splits bytes into rows of cells and nothing more: it decodes no UTF-8 and trims
// nothing. A UTF-8 byte-order mark at the very start is skipped (editors add one, and as part
// of the first header cell it would hide that column). Two choices differ from RFC 4180 on
// purpose: a quote may open anywhere in a cell (a"b,c"d is the one cell ab,cd), and a lone
// carriage return ends a row. Empty lines give no row. It never fails: unbalanced quotes end
// with the text, and the line where that quote opened is reported.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

using CsvRow = std::vector<std::string>;

// At most this many cells are kept from one row; a row of nothing but commas would otherwise
// cost a cell object for every byte. No file the program reads has a row half as wide.
inline constexpr std::size_t kCsvMaxCells = 4096;

// What the reader met beyond its rows; 0 where nothing was met.
struct CsvNotes {
  std::size_t open_quote_line = 0;  // a quote opened on this line never closed
  std::size_t wide_row_line = 0;    // the first row with cells past kCsvMaxCells (dropped)
};

// The rows one at a time, with the file line each starts on (1-based), so that a caller that
// keeps only some cells never holds the whole file as cells. The row object is reused: move out
// what is kept.
CsvNotes read_csv(std::string_view text,
                  const std::function<void(CsvRow& row, std::size_t line)>& take);

// Every row at once, for the small files.
std::vector<CsvRow> parse_csv(std::string_view text);

// The first max_rows rows, for files whose row count is fixed or bounded: an oversized file
// costs a scan, not its size in cells. *total_rows gets the count of all rows in the text.
std::vector<CsvRow> parse_csv(std::string_view text, std::size_t max_rows,
                              std::size_t* total_rows);

// The notes as warnings ("line 7: a quote opened here never closes ..."); nothing when none.
std::vector<std::string> csv_warnings(const CsvNotes& notes);

// The text as one cell: unchanged unless it holds a comma, a double quote, CR or LF; otherwise
// quoted, with each double quote doubled.
std::string csv_cell(std::string_view text);

}  // namespace tamrok::game
