/*
 * Splits CSV text into rows in one pass over the bytes, and quotes single cells for writing. The
 * scanner gathers a cell, moves it into the current row and hands the row to a callback at the
 * line end; both parse_csv forms are callbacks that collect those rows. What it meets on the way
 * goes into notes, which csv_warnings turns into messages.
 */
#include "game/text/csv.h"

namespace tamrok::game {

CsvNotes read_csv(std::string_view text,
                  const std::function<void(CsvRow& row, std::size_t line)>& take) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  CsvNotes notes;
  CsvRow row;
  std::string cell;
  bool quoted = false;
  bool has_content = false;
  std::size_t line = 1;        // of the byte being read
  std::size_t row_line = 1;    // where the row being read started
  std::size_t quote_line = 0;  // where the open quote opened

  const auto end_cell = [&] {
    if (row.size() < kCsvMaxCells) {
      row.push_back(std::move(cell));
    } else if (notes.wide_row_line == 0) {
      notes.wide_row_line = row_line;
    }
    cell.clear();
  };
  const auto end_row = [&] {
    // The flag tells a row holding only "" (one empty cell) from an empty line, which gives no
    // row.
    if (has_content || !cell.empty()) {
      end_cell();
      take(row, row_line);
    }
    row.clear();
    cell.clear();
    has_content = false;
    // Line ends are counted before end_row is called, so this is already the next row's first
    // line.
    row_line = line;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character, so "a""b" gives a"b; a
      // single one closes.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        // A line end inside quotes belongs to the cell; CR LF counts as one line.
        if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
        cell += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        quoted = true;
        quote_line = line;
        has_content = true;
        break;
      case ',':
        end_cell();
        has_content = true;
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++line;
        end_row();
        break;
      case '\n':
        ++line;
        end_row();
        break;
      default:
        cell += c;
        has_content = true;
        break;
    }
  }
  if (quoted) notes.open_quote_line = quote_line;
  // Delivers a last row that has no line end; after a final line end nothing is pending and no row
  // is added.
  end_row();
  return notes;
}

std::vector<CsvRow> parse_csv(std::string_view text) {
  std::vector<CsvRow> rows;
  read_csv(text, [&rows](CsvRow& row, std::size_t) { rows.push_back(std::move(row)); });
  return rows;
}

std::vector<CsvRow> parse_csv(std::string_view text, std::size_t max_rows,
                              std::size_t* total_rows) {
  std::vector<CsvRow> rows;
  std::size_t total = 0;
  read_csv(text, [&](CsvRow& row, std::size_t) {
    // Counting goes on past the limit: with max_rows 2 and five rows, two are kept and the total
    // is 5.
    if (total++ < max_rows) rows.push_back(std::move(row));
  });
  *total_rows = total;
  return rows;
}

std::vector<std::string> csv_warnings(const CsvNotes& notes) {
  std::vector<std::string> warnings;
  if (notes.open_quote_line != 0) {
    warnings.push_back("line " + std::to_string(notes.open_quote_line) +
                       ": a quote opened here never closes; the rest of the file is one cell");
  }
  if (notes.wide_row_line != 0) {
    warnings.push_back("line " + std::to_string(notes.wide_row_line) + ": more than " +
                       std::to_string(kCsvMaxCells) + " cells; the rest of the row is ignored");
  }
  return warnings;
}

std::string csv_cell(std::string_view text) {
  // Spaces at the ends need no quotes because read_csv trims nothing.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace tamrok::game
