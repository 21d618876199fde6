/*
 * Writes the landmark table as CSV under a digest line, and reads such text back with strict
 * checks. Loading parses into separate lists and swaps them in only when every row has passed, so
 * a bad file leaves the table as it was. Parsing faults travel as exceptions up to load, which
 * turns them into an error message with the position where one is known. The digest does not guard
 * loading: refresh uses it to tell an untouched file, which is replaced by the current table's
 * text, from an edited one, which is kept. Writer and reader share one column order, so they must
 * change together.
 */
#include "game/scene/landmark_tags.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/c_numbers.h"
#include "core/read_file.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

// The 64-bit FNV prime. Another value would change every digest, and stored files would then count
// as edited.
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Must list the names in the order of Column. A load compares the header row with this exactly, so
// renaming a column refuses older files.
const std::vector<std::string> kHeader = {
    "record",    "id",      "kind", "map", "tileset",  "base_row", "extra_shaft_rows",
    "shaft_row", "enabled", "x",    "y",   "metatile", "mirror"};

// The values index both a row's cells and kHeader. A new column also needs a place in
// landmark_columns or the row writers in csv(), and a change to the count in parse's message.
enum Column {
  kRecord,
  kId,
  kKind,
  kMap,
  kTileset,
  kBaseRow,
  kExtraShaftRows,
  kShaftRow,
  kEnabled,
  kX,
  kY,
  kMetatile,
  kMirror,
  kColumns
};

// The position here, not the map number, selects a map's part of the duplicate tables in parse.
constexpr int kWorldMaps[] = {24, 74, 88, 102, 122, 136, 199};
constexpr std::size_t kWorldMapCount = std::size(kWorldMaps);

// 0-6 for a world map, else -1.
int world_map_index(int map) {
  for (std::size_t i = 0; i < kWorldMapCount; ++i) {
    if (kWorldMaps[i] == map) return static_cast<int>(i);
  }
  return -1;
}

// load catches this, so the message becomes its error text.
[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

// A fault of one row, named by its file line (from 1).
[[noreturn]] void fail_line(const std::string& message, std::size_t line) {
  fail(message + " at line " + std::to_string(line));
}

// A fault of one cell, named by its line and its column's number and header name.
[[noreturn]] void fail_cell(const std::string& message, std::size_t line, Column column) {
  fail(message + " at line " + std::to_string(line) + ", column " + std::to_string(column + 1) +
       " (" + kHeader[static_cast<std::size_t>(column)] + ")");
}

// Carries no newline: csv() adds it, and refresh compares the first line without it.
std::string digest_line(std::string_view body) {
  return std::string(LandmarkTags::kDigestPrefix) +
         std::to_string(fnv1a_64(body, LandmarkTags::kDigestStart));
}

// The landmark columns that every line of a landmark repeats, up to and including "enabled,".
std::string landmark_columns(const Landmark& landmark) {
  // Ids and kinds go out unquoted, which relies on them holding no commas or quotes.
  return landmark.id + "," + landmark.kind + "," + std::to_string(landmark.map) + "," +
         std::to_string(landmark.tileset) + "," + std::to_string(landmark.base_row) + "," +
         format_fixed(landmark.extra_shaft_rows) + "," + std::to_string(landmark.shaft_row) + "," +
         (landmark.enabled ? "1" : "0") + ",";
}

// One row of the file with the line it starts on.
struct Row {
  CsvRow cells;
  std::size_t line = 0;

  // Does no range check, so parse tests the number of cells before it reads a column.
  const std::string& operator[](Column column) const {
    return cells[static_cast<std::size_t>(column)];
  }
};

// A base-10 32-bit integer filling the whole cell, within low..high.
int number(const Row& row, Column column, int low, int high) {
  const std::string& cell = row[column];
  int value = 0;
  const char* end = cell.data() + cell.size();
  const std::from_chars_result read = std::from_chars(cell.data(), end, value);
  if (cell.empty() || read.ec != std::errc{} || read.ptr != end || value < low || value > high) {
    fail_cell("invalid landmark number: " + quote_prefix(cell), row.line, column);
  }
  return value;
}

// The narrow character set is also what lets csv() write ids without quoting.
bool valid_id(const std::string& id) {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

bool valid_kind(const std::string& kind) {
  return kind == "town" || kind == "tower" || kind == "castle" || kind == "other" ||
         kind == "tokyo_tower";
}

// Accepts exactly -1 or anything from 0 to 64, fractions included, so -0.5 fails. Infinities and
// NaN are refused too.
float extra_shaft_rows(const Row& row) {
  const std::string& cell = row[kExtraShaftRows];
  double value = 0;
  if (!parse_decimal(cell, &value) || !std::isfinite(value) ||
      !(value == -1 || (value >= 0 && value <= 64))) {
    fail_cell("invalid extra shaft rows: " + quote_prefix(cell), row.line, kExtraShaftRows);
  }
  return static_cast<float>(value);
}

// Every line of a landmark repeats these columns, and they must agree. Exact float comparison
// works because equal text parses to equal values.
bool same_footprint(const Landmark& a, const Landmark& b) {
  return a.kind == b.kind && a.map == b.map && a.tileset == b.tileset && a.base_row == b.base_row &&
         a.extra_shaft_rows == b.extra_shaft_rows && a.shaft_row == b.shaft_row &&
         a.enabled == b.enabled;
}

// With cells at y 10 to 12 the base row must be 13 and the shaft row below 3. A landmark that has
// only cutouts fails, and extra shaft rows other than 0 are for the kind "tower" alone, not
// "tokyo_tower".
bool valid_rows(const Landmark& landmark) {
  if (landmark.cells.empty()) return false;
  int top = landmark.cells.front().y;
  int bottom = top;
  for (const LandmarkCell& cell : landmark.cells) {
    top = std::min(top, cell.y);
    bottom = std::max(bottom, cell.y);
  }
  return landmark.base_row == bottom + 1 && landmark.shaft_row < landmark.base_row - top &&
         (landmark.extra_shaft_rows == 0 || landmark.kind == "tower");
}

// What a load builds before it replaces the table's content.
struct Parsed {
  std::vector<Landmark> landmarks;
  std::vector<LandmarkGround> ground;
};

Parsed parse(const std::string& text) {
  std::string_view rest = text;
  std::size_t first_line = 1;
  // A digest line without a newline after it is left in place and then fails the header check.
  if (rest.substr(0, LandmarkTags::kDigestPrefix.size()) == LandmarkTags::kDigestPrefix) {
    // The digest is not compared here: an edited file loads like any other.
    if (const std::size_t line_end = rest.find('\n'); line_end != std::string_view::npos) {
      rest.remove_prefix(line_end + 1);
      first_line = 2;
    }
  }
  // An oversized file costs a scan, not its size in rows.
  std::vector<Row> rows;
  std::size_t total = 0;
  read_csv(rest, [&](CsvRow& cells, std::size_t line) {
    // Keeps the header and up to kMaxRows rows but goes on counting, so the message can give the
    // real total.
    if (++total > LandmarkTags::kMaxRows + 1) return;
    rows.push_back({std::move(cells), line + first_line - 1});
  });
  if (rows.empty() || rows.front().cells != kHeader) {
    fail_line("invalid landmark header/size", rows.empty() ? first_line : rows.front().line);
  }
  if (total > LandmarkTags::kMaxRows + 1) {
    fail("invalid landmark header/size: " + std::to_string(total - 1) + " rows, at most " +
         std::to_string(LandmarkTags::kMaxRows));
  }

  Parsed parsed;
  // By world map, then tileset and metatile, or x and y.
  std::vector<bool> ground_seen(kWorldMapCount * 64 * 128);
  std::vector<bool> cells_seen(kWorldMapCount * 64 * 64);
  std::unordered_map<std::string, std::size_t> by_id;
  // The line each landmark first appears on, in the order of `parsed.landmarks`.
  std::vector<std::size_t> first_lines;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (row.cells.size() != kColumns) {
      fail_line("landmark row needs 13 columns", row.line);
    }
    // Checked for every kind of record. The ranges also keep the table indices below within
    // bounds.
    const int map = number(row, kMap, 0, 210);
    const int tileset = number(row, kTileset, 0, 63);
    const int metatile = number(row, kMetatile, 0, 127);
    const int world = world_map_index(map);
    if (world < 0) fail_cell("landmarks require a world map", row.line, kMap);
    const std::string& record = row[kRecord];
    // The columns that ground does not use are not examined, so text in them is dropped without an
    // error.
    if (record == "ground") {
      // Map 88 has index 2, so tileset 15 and metatile 36 give (2 * 64 + 15) * 128 + 36 = 18340.
      const std::size_t seen = (static_cast<std::size_t>(world) * 64 + tileset) * 128 + metatile;
      if (ground_seen[seen]) fail_line("duplicate plain ground", row.line);
      ground_seen[seen] = true;
      parsed.ground.push_back({map, tileset, metatile});
      continue;
    }
    if (record != "cell" && record != "cutout") {
      fail_cell("invalid landmark record/id/kind", row.line, kRecord);
    }
    if (!valid_id(row[kId])) fail_cell("invalid landmark record/id/kind", row.line, kId);
    if (!valid_kind(row[kKind])) fail_cell("invalid landmark record/id/kind", row.line, kKind);
    Landmark fields;
    fields.id = row[kId];
    fields.kind = row[kKind];
    fields.map = map;
    fields.tileset = tileset;
    fields.base_row = number(row, kBaseRow, 1, 64);
    fields.extra_shaft_rows = extra_shaft_rows(row);
    fields.shaft_row = number(row, kShaftRow, 0, 63);
    fields.enabled = number(row, kEnabled, 0, 1) != 0;

    // Maps the id to the position the landmark is about to take, so found->second is right whether
    // it was just added or seen before. The rows of a landmark need not be adjacent.
    const auto [found, added] = by_id.try_emplace(fields.id, parsed.landmarks.size());
    if (added) {
      parsed.landmarks.push_back(std::move(fields));
      first_lines.push_back(row.line);
    } else if (!same_footprint(parsed.landmarks[found->second], fields)) {
      fail_line("inconsistent footprint metadata", row.line);
    }
    // Valid only within this pass, since a later push_back may move the landmarks.
    Landmark& landmark = parsed.landmarks[found->second];

    if (record == "cutout") {
      for (const int cutout : landmark.cutouts) {
        if (cutout == metatile) fail_cell("duplicate cutout ground", row.line, kMetatile);
      }
      landmark.cutouts.push_back(metatile);
      continue;
    }
    const int x = number(row, kX, 0, 63);
    const int y = number(row, kY, 0, 63);
    const int mirror = number(row, kMirror, 0, 3);
    // Cells of any two landmarks, enabled or not, may not share a map cell.
    const std::size_t seen = (static_cast<std::size_t>(world) * 64 + y) * 64 + x;
    if (cells_seen[seen]) fail_line("overlapping landmark cells", row.line);
    cells_seen[seen] = true;
    landmark.cells.push_back({x, y, metatile, mirror});
  }

  // Has to wait for the last row, because the top and bottom rows depend on all of a landmark's
  // cells. first_lines runs parallel to the landmarks.
  for (std::size_t i = 0; i < parsed.landmarks.size(); ++i) {
    if (!valid_rows(parsed.landmarks[i])) {
      fail("invalid base/shaft row: landmark " + parsed.landmarks[i].id + ", first at line " +
           std::to_string(first_lines[i]));
    }
  }
  return parsed;
}

}  // namespace

bool is_world_map(int map) {
  return world_map_index(map) >= 0;
}

// Each byte goes in as unsigned; a negative char would otherwise flip the upper bits too and give
// another hash on bytes from 0x80 up. Empty input returns the start value.
std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t start) {
  std::uint64_t hash = start;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  return hash;
}

bool LandmarkTags::plain(int map, int tileset, int metatile) const {
  for (const LandmarkGround& entry : ground) {
    if (entry.map == map && entry.tileset == tileset && entry.metatile == metatile) return true;
  }
  return false;
}

// Ground comes first, then each landmark's cutouts before its cells. Loading the text restores the
// same order, so writing it again gives the same digest. The digest covers the header but not its
// own line.
std::string LandmarkTags::csv() const {
  std::string body;
  for (std::size_t i = 0; i < kHeader.size(); ++i) {
    body += (i == 0 ? "" : ",") + kHeader[i];
  }
  body += '\n';
  for (const LandmarkGround& entry : ground) {
    // The empty cells keep the metatile in its column: id and kind before the map, then base row
    // to y after the tileset, and mirror at the end.
    body += "ground,,," + std::to_string(entry.map) + "," + std::to_string(entry.tileset) +
            ",,,,,,," + std::to_string(entry.metatile) + ",\n";
  }
  for (const Landmark& landmark : landmarks) {
    const std::string columns = landmark_columns(landmark);
    for (const int cutout : landmark.cutouts) {
      body += "cutout," + columns + ",," + std::to_string(cutout) + ",\n";
    }
    for (const LandmarkCell& cell : landmark.cells) {
      body += "cell," + columns + std::to_string(cell.x) + "," + std::to_string(cell.y) + "," +
              std::to_string(cell.metatile) + "," + std::to_string(cell.mirror) + "\n";
    }
  }
  return digest_line(body) + "\n" + body;
}

// Any changed byte after the first line, even a line ending, makes the file count as edited, and
// its text then comes back unchanged. kept must point to a bool, as it is written on every call.
std::string LandmarkTags::refresh(const std::string& text, bool* kept) const {
  const std::size_t line_end = text.find('\n');
  const std::string_view first_line = std::string_view(text).substr(0, line_end);
  const std::string_view body = line_end == std::string::npos
                                    ? std::string_view()
                                    : std::string_view(text).substr(line_end + 1);
  // The prefix is tested first, so text without a digest line is not hashed.
  const bool untouched = text.size() >= kDigestPrefix.size() &&
                         text.compare(0, kDigestPrefix.size(), kDigestPrefix) == 0 &&
                         first_line == digest_line(body);
  *kept = !untouched;
  return untouched ? csv() : text;
}

bool LandmarkTags::load(const std::string& text, std::string* error) {
  try {
    // Everything that can fail on bad input happens here, before either list is touched.
    Parsed parsed = parse(text);
    landmarks = std::move(parsed.landmarks);
    ground = std::move(parsed.ground);
    // Counts successful loads only, so a changed value means the content was replaced.
    ++generation;
    return true;
  } catch (const std::exception& fault) {
    // The caller may pass null when it needs only the result.
    if (error) *error = fault.what();
    return false;
  }
}

}  // namespace tamrok::game
