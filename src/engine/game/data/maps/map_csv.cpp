// The four CSV files of a field map. They are mod input: the readers check every value and stop
// at the first problem with a message naming the file part, line and column.

#include <cerrno>
#include <cstdlib>

#include "game/data/maps/map_data.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

// Returns false in every case, so a reader can store its message and leave with one return
// statement.
bool fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// A number as the C library's strtol reads it (leading blanks and a sign accepted); *rest is
// whether characters follow it. An empty or unreadable cell reads 0.
long read_long(const std::string& cell, bool* rest = nullptr) {
  const char* begin = cell.c_str();
  char* end = nullptr;
  const long value = std::strtol(begin, &end, 10);
  // True as well when no digits were found, so an empty cell counts as bad for callers that ask.
  // Leading blanks pass, but a trailing one, as in "5 ", does not.
  if (rest != nullptr) *rest = end == begin || end != begin + cell.size();
  return value;
}

bool at_most(long value, unsigned long limit) {
  // The cast turns a negative value into a huge one, so a single comparison checks both ends: -1
  // becomes the largest unsigned long. Numbers too long for strtol come back as its extreme values
  // and fail here too.
  return static_cast<unsigned long>(value) <= limit;
}

// The header has to bring its own newline, since only the data rows get one here.
std::string list_csv(const std::vector<std::vector<std::uint32_t>>& rows, const char* header) {
  std::string text = header;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i != 0) text += ',';
      text += std::to_string(row[i]);
    }
    text += '\n';
  }
  return text;
}

bool header_is(const CsvRow& row, const char* a, const char* b, const char* c) {
  // Further columns after the three named ones are accepted; the size test has to come first to
  // keep the indexing in range.
  return row.size() >= 3 && row[0] == a && row[1] == b && row[2] == c;
}

}  // namespace

std::string grid_csv(const std::uint8_t* data, std::uint32_t n) {
  std::string text;
  // Each value takes at most four characters, three digits and a comma or newline.
  text.reserve(std::size_t{n} * n * 4);
  for (std::uint32_t r = 0; r < n; ++r) {
    for (std::uint32_t c = 0; c < n; ++c) {
      if (c != 0) text += ',';
      text += std::to_string(data[n * r + c]);
    }
    text += '\n';
  }
  return text;
}

bool grid_from_csv(std::string_view text, std::uint8_t* out, std::uint32_t n, std::string* error) {
  std::size_t total = 0;
  const std::vector<CsvRow> rows = parse_csv(text, n, &total);
  // The row count has to be settled before the loop below indexes rows[0] to rows[n - 1].
  if (total != n) {
    return fail(error, std::to_string(total) + " rows, not " + std::to_string(n));
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const CsvRow& row = rows[i];
    if (row.size() != n) {
      return fail(error, "row " + std::to_string(i + 1) + ": " + std::to_string(row.size()) +
                             " values, not " + std::to_string(n));
    }
    for (std::uint32_t j = 0; j < n; ++j) {
      bool rest = false;
      const long value = read_long(row[j], &rest);
      if (rest || !at_most(value, 255)) {
        return fail(error, "row " + std::to_string(i + 1) + ", column " + std::to_string(j + 1) +
                               ": \"" + row[j] + "\" isn't 0-255");
      }
      // Values are stored as they pass, so a failure further on leaves the earlier ones in `out`.
      // Row 1, column 2 of an 80-wide grid goes to out[81] when i = 1 and j = 1, both counted from
      // 0.
      out[n * i + j] = static_cast<std::uint8_t>(value);
    }
  }
  return true;
}

std::string map_cells_csv(const MapData& map) {
  return grid_csv(map.cells.data(), kMapCells);
}

std::string map_attributes_csv(const MapData& map) {
  return grid_csv(map.attributes.data(), kMapAttributes);
}

std::string map_metatiles_csv(const MapData& map) {
  std::vector<std::vector<std::uint32_t>> rows;
  for (std::uint32_t k = 0; k < 256; ++k) rows.push_back({k, map.tile[k], map.mirror[k]});
  return list_csv(rows, "id,tile,mirror\n");
}

std::string map_types_csv(const MapData& map) {
  std::vector<std::vector<std::uint32_t>> rows;
  for (std::uint32_t k = 0; k < 32; ++k) rows.push_back({k, map.word_flags[k], map.byte_flags[k]});
  return list_csv(rows, "type,word_flags,byte_flags\n");
}

// Checks the files in parameter order and stops at the first bad one, so a message about the types
// means the other three were read in full. Each message gets its file's name in front, as in
// "cells: 79 rows, not 80".
bool map_from_files(std::string_view cells, std::string_view attributes, std::string_view metatiles,
                    std::string_view types, MapData* out, std::string* error) {
  std::string why;
  if (!grid_from_csv(cells, out->cells.data(), kMapCells, &why)) {
    return fail(error, "cells: " + why);
  }
  if (!grid_from_csv(attributes, out->attributes.data(), kMapAttributes, &why)) {
    return fail(error, "attributes: " + why);
  }

  std::size_t total = 0;
  const std::vector<CsvRow> tiles = parse_csv(metatiles, 257, &total);
  // 257 is the header and 256 metatiles. The count is tested first, so tiles[0] is looked at only
  // when the total is right.
  if (total != 257 || !header_is(tiles[0], "id", "tile", "mirror")) {
    return fail(error, "metatiles: needs id,tile,mirror and 256 rows");
  }
  for (std::uint32_t k = 0; k < 256; ++k) {
    const CsvRow& row = tiles[k + 1];
    // The id has to equal its position, which rules out missing, repeated or reordered rows and
    // lets k index the arrays directly.
    if (row.size() < 3 || read_long(row[0]) != static_cast<long>(k) ||
        !at_most(read_long(row[1]), 255) || !at_most(read_long(row[2]), 3)) {
      // Rows are numbered from 1 with the header included, so metatile 0 is reported as row 2.
      return fail(error, "metatiles: row " + std::to_string(k + 2) +
                             " (ids 0-255 in order, tile 0-255, mirror 0-3)");
    }
    out->tile[k] = static_cast<std::uint8_t>(read_long(row[1]));
    out->mirror[k] = static_cast<std::uint8_t>(read_long(row[2]));
  }

  const std::vector<CsvRow> flags = parse_csv(types, 33, &total);
  if (total != 33 || !header_is(flags[0], "type", "word_flags", "byte_flags")) {
    return fail(error, "types: needs type,word_flags,byte_flags and 32 rows");
  }
  for (std::uint32_t k = 0; k < 32; ++k) {
    const CsvRow& row = flags[k + 1];
    if (row.size() < 3 || read_long(row[0]) != static_cast<long>(k) ||
        !at_most(read_long(row[1]), 65535) || !at_most(read_long(row[2]), 255)) {
      return fail(error, "types: row " + std::to_string(k + 2) +
                             " (types 0-31 in order, words 0-65535, bytes 0-255)");
    }
    // The limits above guarantee that these narrowing casts lose nothing: 65535 is the largest
    // value a 16-bit word holds.
    out->word_flags[k] = static_cast<std::uint16_t>(read_long(row[1]));
    out->byte_flags[k] = static_cast<std::uint8_t>(read_long(row[2]));
  }
  return true;
}

}  // namespace tamrok::game
