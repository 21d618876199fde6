// The Game Boy field maps' builder: authored strips and cell grids into the archive's files.

#include "game/gb/field_maps.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "game/gb/gb_layout.h"

namespace tamrok::game {
namespace gb {

// Renders map strips from cartridge tiles and thins cell grids into coordinate lists.
// build_gb_field_maps makes one pass over the sources, led by the strip files: each gives a stem,
// under which the map's other files are looked up. csv_rows splits the text, integer accepts or
// refuses a field, and fail carries the message out with the false result. A map's strip is
// finished before its cells are examined, so a bad grid leaves the strip image already in the
// output.
std::vector<std::vector<std::string>> csv_rows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t comma = line.find(',', start);
      // On the last field comma is npos, and substr cuts the oversized count to the end of the
      // line. "a,,b" gives three fields, the middle one empty.
      fields.emplace_back(line.substr(start, comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

namespace {

constexpr std::size_t kStemLength = 3;
constexpr std::string_view kStripSuffix = "_strip.csv";
constexpr int kGrid = 80;
constexpr int kGridOrigin = 8;  // grid row and column of map cell (0, 0)

// A base-10 integer that fills the whole field (leading white space and a sign allowed).
std::optional<long> integer(const std::string& field) {
  if (field.empty()) return std::nullopt;
  // strtol sets errno only on failure, so an old ERANGE would otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(field.c_str(), &end, 10);
  if (end == field.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace
}  // namespace gb

bool build_gb_field_maps(const std::vector<std::uint8_t>& rom,
                         const std::map<std::string, std::string>& sources, GbFiles& out,
                         std::string* error) {
  using gb::fail;
  // Decoded tile sets by number, shared by all maps of this call, so a set is decoded once however
  // many rows name it.
  std::map<int, std::unique_ptr<std::array<std::uint8_t, 8192>>> tilesets;
  for (const auto& [name, text] : sources) {
    if (name.size() != gb::kStemLength + gb::kStripSuffix.size() ||
        !name.ends_with(gb::kStripSuffix)) {
      continue;
    }
    // Tested only once a strip is found, so sources without one succeed with any image size.
    if (rom.size() < gb::kMinRomSize) {
      return fail(error, name + ": the cartridge image is too short for Game Boy art");
    }
    const std::string stem = name.substr(0, gb::kStemLength);
    const auto rows = gb::csv_rows(text);
    if (rows.size() < 2 || rows[0] != std::vector<std::string>{"set", "metatile", "flip"}) {
      return fail(error, name + ": needs set,metatile,flip rows");
    }
    const int entries = static_cast<int>(rows.size() - 1);
    IndexedImage strip{16 * entries, 16,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(256 * entries))};
    // Row 0 is the header, so the number in an error message counts data rows from 1, blank lines
    // left out.
    for (int i = 1; i <= entries; ++i) {
      const auto& row = rows[static_cast<std::size_t>(i)];
      std::optional<long> set, metatile, flip;
      if (row.size() == 3) {
        set = gb::integer(row[0]);
        metatile = gb::integer(row[1]);
        flip = gb::integer(row[2]);
      }
      // A row without exactly three fields left the values unset and fails here too. The limit of
      // 31 keeps the 256-byte metatile inside the 8192 bytes of its set.
      if (!set || !metatile || !flip || *set < 0 || *set > 15 || *metatile < 0 || *metatile > 31 ||
          *flip < 0 || *flip > 3) {
        return fail(error, name + ": invalid row " + std::to_string(i));
      }
      auto& tiles = tilesets[static_cast<int>(*set)];
      if (!tiles) {
        tiles = std::make_unique<std::array<std::uint8_t, 8192>>(
            gb_tileset_metatiles(rom, static_cast<int>(*set)));
      }
      const std::uint8_t* source = &(*tiles)[static_cast<std::size_t>(256 * *metatile)];
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          // Bit 0 of flip mirrors left to right, bit 1 top to bottom. With flip 3, strip pixel (0,
          // 0) reads source (15, 15), byte 16 x 15 + 15 = 255.
          const int sx = (*flip & 1) ? 15 - x : x;
          const int sy = *flip >= 2 ? 15 - y : y;
          strip.pixels[static_cast<std::size_t>(y * strip.width + 16 * (i - 1) + x)] =
              source[16 * sy + sx];
        }
      }
    }
    out["gb/" + stem + "_metatiles.png"] = encode_indexed_png(strip, gb::kGreys);
    // Both files are optional; a missing one is passed over without an error.
    for (const char* copied : {"_lookup.csv", "_hidden.csv"}) {
      const auto file = sources.find(stem + copied);
      if (file != sources.end()) out["gb/" + stem + copied] = gb::to_bytes(file->second);
    }
    const auto cells_file = sources.find(stem + "_cells.csv");
    if (cells_file == sources.end()) continue;
    const std::string cells_name = stem + "_cells.csv";
    const auto grid = gb::csv_rows(cells_file->second);
    if (grid.size() != gb::kGrid) return fail(error, cells_name + ": needs 80 rows");
    std::string cells = "x,y,gb\n";
    for (int r = 0; r < gb::kGrid; ++r) {
      const auto& row = grid[static_cast<std::size_t>(r)];
      if (row.size() != gb::kGrid) {
        return fail(error, cells_name + ": row " + std::to_string(r) + " needs 80 values");
      }
      for (int c = 0; c < gb::kGrid; ++c) {
        const std::optional<long> value = gb::integer(row[static_cast<std::size_t>(c)]);
        if (!value) return fail(error, cells_name + ": invalid value");
        const auto v = static_cast<std::int32_t>(*value);
        // Negative entries mean no metatile and are left out, which makes the list sparse.
        if (v < 0) continue;
        // Grid positions become map cells by taking off the origin: column 8, row 10 is written as
        // 0,2, and the outermost columns are -8 and 71.
        cells += std::to_string(c - gb::kGridOrigin) + "," + std::to_string(r - gb::kGridOrigin) +
                 "," + std::to_string(v) + "\n";
      }
    }
    out["gb/" + cells_name] = gb::to_bytes(cells);
  }
  return true;
}

}  // namespace tamrok::game
