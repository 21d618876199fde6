// The graphics swap's field maps: each map's metatile strip, lookup, cells and hidden cells, and
// the derived-data cache that spares later starts decoding 211 strips and parsing their tables.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/derived_cache.h"
#include "core/resource_build_id.h"
#include "core/sha1.h"
#include "game/gb/gb_layout.h"
#include "game/gb/gfx_swap.h"
#include "game/gb/gfx_swap_input.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

// These are the bounds the world view also applies, 80 values per axis. Both ends matter to
// cell_key: -8 to -1 become the bytes 248 to 255, which stay clear of 0 to 71, so no two cells in
// range share a key.
constexpr int kCellMin = -8;
constexpr int kCellMax = 71;
constexpr std::uint32_t kNoMetatile = 0xFFFFFFFF;
constexpr std::uint32_t kMaxCellPairs = 65536;
// One slot for each tile and type pair, 256 * 32; the largest key add_map builds is 255 * 32 + 31
// = 8191.
constexpr std::uint32_t kMaxVariantPairs = 8192;

bool fail(std::string* error, const char* message) {
  *error = message;
  return false;
}

std::string text_of(const GfxSwap::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Puts y in the high byte and x in the low one, each as its two's complement byte: x = 5, y = -1
// gives 0xFF05. Callers check the range first, since the masks would fold larger coordinates onto
// other cells.
int cell_key(int x, int y) {
  return (y & 0xFF) << 8 | (x & 0xFF);
}

// ---- The cache payload: little-endian 32-bit words and raw metatile bytes.

void put_word(GfxSwap::Bytes& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// The pair count goes first because the reader checks it before reserving memory. Pairs keep the
// order of entries, the order in which append_sorted has to accept them again.
void put_lookup(GfxSwap::Bytes& out, const GfxSwap::Lookup& lookup) {
  put_word(out, static_cast<std::uint32_t>(lookup.entries.size()));
  for (const auto& [key, index] : lookup.entries) {
    put_word(out, static_cast<std::uint32_t>(key));
    put_word(out, static_cast<std::uint32_t>(index));
  }
}

// The field order here must match decode_payload step for step, as nothing in the bytes labels a
// field. A change of layout also needs a new format tag in cache_key, or a cache written earlier
// would be read under the new layout.
GfxSwap::Bytes encode_payload(const std::map<int, GfxSwap::Map>& maps) {
  GfxSwap::Bytes out;
  put_word(out, static_cast<std::uint32_t>(maps.size()));
  for (const auto& [id, map] : maps) {
    put_word(out, static_cast<std::uint32_t>(id));
    put_word(out, static_cast<std::uint32_t>(map.metatiles.size()));
    for (const auto& metatile : map.metatiles)
      out.insert(out.end(), metatile.begin(), metatile.end());
    for (const std::int32_t index : map.tile_lookup) {
      // Any negative index is stored as the all-ones marker and comes back as -1.
      put_word(out, index < 0 ? kNoMetatile : static_cast<std::uint32_t>(index));
    }
    put_lookup(out, map.cell_list);
    put_lookup(out, map.variants);
  }
  return out;
}

// Reads the payload back with every limit the writer keeps; any violation rejects it whole.
class PayloadReader {
 public:
  explicit PayloadReader(const GfxSwap::Bytes& bytes) : bytes_(bytes) {}

  bool word(std::uint32_t* out) {
    // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count could for a
    // huge count.
    if (bytes_.size() - at_ < 4) return false;
    *out = 0;
    for (int i = 0; i < 4; ++i) *out |= std::uint32_t{bytes_[at_ + i]} << (8 * i);
    at_ += 4;
    return true;
  }

  bool take(std::uint8_t* out, std::size_t count) {
    if (bytes_.size() - at_ < count) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, out);
    at_ += count;
    return true;
  }

  // Keys are bounded by max_pairs as well as the count, because each limit is also the size of its
  // key space. Indexes must stay below n, the map's metatile count, so a damaged cache cannot
  // point past the strip.
  bool lookup(GfxSwap::Lookup* out, std::uint32_t max_pairs, std::uint32_t n) {
    std::uint32_t count = 0;
    if (!word(&count) || count > max_pairs) return false;
    out->entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t key = 0;
      std::uint32_t index = 0;
      if (!word(&key) || !word(&index) || key >= max_pairs || index >= n) return false;
      if (!out->append_sorted(static_cast<int>(key), static_cast<int>(index))) return false;
    }
    return true;
  }

  bool done() const { return at_ == bytes_.size(); }

 private:
  // Held by reference, so the payload must outlive the reader.
  const GfxSwap::Bytes& bytes_;
  std::size_t at_ = 0;
};

std::optional<std::map<int, GfxSwap::Map>> decode_payload(const GfxSwap::Bytes& bytes) {
  PayloadReader in(bytes);
  std::uint32_t count = 0;
  if (!in.word(&count) || count > GfxSwap::kFieldMaps) return std::nullopt;
  std::map<int, GfxSwap::Map> maps;
  int last_id = -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0;
    std::uint32_t n = 0;
    // The writer walks a std::map, so ids arrive strictly ascending; a repeated or backward id
    // means damage. Starting last_id at -1 lets map 0 through.
    if (!in.word(&id) || id >= GfxSwap::kFieldMaps || static_cast<int>(id) <= last_id) {
      return std::nullopt;
    }
    last_id = static_cast<int>(id);
    // Checked before the resize, so a corrupt count cannot demand a huge allocation.
    if (!in.word(&n) || n < 1 || n > GfxSwap::kMaxMetatiles) return std::nullopt;
    GfxSwap::Map map;
    map.metatiles.resize(n);
    for (auto& metatile : map.metatiles) {
      if (!in.take(metatile.data(), metatile.size())) return std::nullopt;
    }
    for (std::int32_t& index : map.tile_lookup) {
      std::uint32_t word = 0;
      if (!in.word(&word) || (word != kNoMetatile && word >= n)) return std::nullopt;
      index = word == kNoMetatile ? -1 : static_cast<std::int32_t>(word);
    }
    if (!in.lookup(&map.cell_list, kMaxCellPairs, n) ||
        !in.lookup(&map.variants, kMaxVariantPairs, n)) {
      return std::nullopt;
    }
    maps.emplace(static_cast<int>(id), std::move(map));
  }
  // Leftover bytes mean the counts did not describe this payload, so it is refused even though
  // every field parsed.
  if (!in.done()) return std::nullopt;
  return maps;
}

// The resource-build identity, the format, and (with a cache) every input file's digest, so a
// changed file or a new extraction makes the old cache worthless.
std::string cache_key(const GfxSwap::Files& files, bool per_file) {
  std::string key = std::string(kResourceBuildId) + ":gb-field-maps-v1:";
  // Without a cache path the key is never used, so hashing the files is skipped.
  if (!per_file) return key;
  for (int m = 0; m < GfxSwap::kFieldMaps; ++m) {
    for (const std::string& name : GfxSwap::field_map_files(m)) {
      // The length before each name marks where it ends, as in "20:gb/007_metatiles.png". An
      // absent file adds "missing;" where an empty one adds a digest, so adding or removing a file
      // changes the key.
      key += std::to_string(name.size()) + ":" + name;
      const auto found = files.find(name);
      key += found == files.end() ? std::string("missing;") : to_hex(sha1(found->second));
    }
  }
  return key;
}

// The hidden-cells file's cell keys, in file order.
bool hidden_cells(const std::string& text, std::vector<int>* keys, std::string* error) {
  const std::vector<CsvRow> rows = parse_csv(text);
  if (!gb::header_is(rows, {"x", "y"}, true)) return fail(error, "hidden cells: needs x,y columns");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].size() != 2) return fail(error, "hidden cells: needs two integers");
    const std::optional<std::int64_t> x = gb::strict_number(rows[i][0]);
    const std::optional<std::int64_t> y = gb::strict_number(rows[i][1]);
    if (!x || !y || *x < kCellMin || *x > kCellMax || *y < kCellMin || *y > kCellMax) {
      return fail(error, "hidden cells: invalid coordinate");
    }
    keys->push_back(cell_key(static_cast<int>(*x), static_cast<int>(*y)));
  }
  return true;
}

// The map's first all-white metatile, appended when it has none and there is room; -1 otherwise.
int white_metatile(GfxSwap::Map& map) {
  for (std::size_t k = 0; k < map.metatiles.size(); ++k) {
    const auto& metatile = map.metatiles[k];
    if (std::all_of(metatile.begin(), metatile.end(), [](std::uint8_t v) { return v == 0; })) {
      return static_cast<int>(k);
    }
  }
  if (map.metatiles.size() >= GfxSwap::kMaxMetatiles) return -1;
  // The new metatile is value-initialised, so its pixels are all 0. Appending at the end keeps the
  // indexes already held by the lookup and cell tables valid.
  map.metatiles.emplace_back();
  return static_cast<int>(map.metatiles.size() - 1);
}

}  // namespace

// Map 7 gives names that start with "gb/007". load_field_map picks the four by position, so their
// order is fixed.
std::array<std::string, 4> GfxSwap::field_map_files(int m) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "gb/%03d", m);
  const std::string p(prefix);
  return {p + "_metatiles.png", p + "_lookup.csv", p + "_cells.csv", p + "_hidden.csv"};
}

// Everything is built in a local Map and stored only once the whole strip and table pass, so bad
// input leaves an earlier map m untouched. Success replaces that map entirely, cells included,
// which is why add_cells has to follow.
bool GfxSwap::add_map(int m, const Bytes& png, const std::string& lookup_csv, std::string* error) {
  Map map;
  IndexedImage strip;
  if (!gb::decode_sheet(png, gb::kGreys, &strip, error)) return false;
  if (strip.height != 16 || strip.width < 16 || strip.width > 16 * kMaxMetatiles ||
      strip.width % 16 != 0) {
    return fail(error, "metatiles: 16 px tall, 16 px per metatile (at most 128)");
  }
  map.metatiles.resize(static_cast<std::size_t>(strip.width / 16));
  for (std::size_t k = 0; k < map.metatiles.size(); ++k) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Metatile k starts 16 * k pixels into each strip row: in a strip 64 wide, k = 2, x = 3, y
        // = 1 reads pixel 64 + 32 + 3 = 99 and stores it at 19. The mask keeps the two low bits.
        map.metatiles[k][static_cast<std::size_t>(16 * y + x)] =
            strip.pixels[static_cast<std::size_t>(y * strip.width) + 16 * k + x] & 3;
      }
    }
  }
  const std::vector<CsvRow> rows = parse_csv(lookup_csv);
  if (!gb::header_is(rows, {"wsc", "gb"}, false))
    return fail(error, "lookup: needs wsc,gb columns");
  const bool typed = rows.front().size() >= 3 && rows.front()[2] == "type";
  const auto n = static_cast<std::int64_t>(map.metatiles.size());
  std::map<int, int> variants;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].size() < 2) continue;
    const std::int64_t wsc = gb::loose_number(rows[i][0]);
    // This variable does not hide the namespace in gb:: below, because a name before :: is looked
    // up only among namespaces and types.
    const std::int64_t gb = gb::loose_number(rows[i][1]);
    if (wsc < 0 || wsc > 255 || gb < 0 || gb >= n) {
      *error = "lookup: row " + std::to_string(i + 1) + " out of range";
      return false;
    }
    // A row with a type goes to variants, so tile 10 with type 3 gets key 10 * 32 + 3 = 323; a
    // blank type sets the tile's general entry. In both tables a later row for the same key wins.
    if (typed && rows[i].size() >= 3 && !rows[i][2].empty()) {
      const std::optional<std::int64_t> type = gb::strict_number(rows[i][2]);
      if (!type || *type < 0 || *type >= 32)
        return fail(error, "lookup: attribute type out of range");
      variants[static_cast<int>(wsc * 32 + *type)] = static_cast<int>(gb);
    } else {
      map.tile_lookup[static_cast<std::size_t>(wsc)] = static_cast<std::int32_t>(gb);
    }
  }
  map.variants = variants;
  field_maps.insert_or_assign(m, std::move(map));
  install_hooks();
  return true;
}

// Cell indexes are checked against the loaded strip, so add_map must have run for m. The new list
// replaces the old one only after every row has passed.
bool GfxSwap::add_cells(int m, const std::string& cells_csv, std::string* error) {
  const auto found = field_maps.find(m);
  if (found == field_maps.end()) return fail(error, "cells: load the map's metatiles first");
  const std::vector<CsvRow> rows = parse_csv(cells_csv);
  if (!gb::header_is(rows, {"x", "y", "gb"}, true))
    return fail(error, "cells: needs x,y,gb columns");
  const auto n = static_cast<std::int64_t>(found->second.metatiles.size());
  std::map<int, int> cells;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].size() != 3) return fail(error, "cells: row needs three integers");
    const std::optional<std::int64_t> x = gb::strict_number(rows[i][0]);
    const std::optional<std::int64_t> y = gb::strict_number(rows[i][1]);
    const std::optional<std::int64_t> gb = gb::strict_number(rows[i][2]);
    if (!x || !y || !gb) return fail(error, "cells: invalid integer");
    if (*x < kCellMin || *x > kCellMax || *y < kCellMin || *y > kCellMax || *gb < 0 || *gb >= n) {
      return fail(error, "cells: coordinate or metatile out of range");
    }
    if (!cells.emplace(cell_key(static_cast<int>(*x), static_cast<int>(*y)), static_cast<int>(*gb))
             .second) {
      return fail(error, "cells: duplicate coordinate");
    }
  }
  found->second.cell_list = cells;
  return true;
}

// False with an empty error means the map has no files at all, which is not a failure;
// load_field_maps_cached relies on that difference. A strip without its lookup, or the reverse, is
// an error, while the cells and hidden files are optional.
bool GfxSwap::load_field_map(int m, const Reader& reader, std::string* error) {
  error->clear();
  const std::array<std::string, 4> names = field_map_files(m);
  // 14 is the length of "_metatiles.png", which leaves "gb/007" for map 7.
  const std::string prefix = names[0].substr(0, names[0].size() - 14);
  const Bytes png = reader(names[0]);
  const Bytes lookup = reader(names[1]);
  if (png.empty() && lookup.empty()) return false;
  if (png.empty() || lookup.empty()) {
    *error = prefix + ": incomplete map resources";
    return false;
  }
  if (!add_map(m, png, text_of(lookup), error)) return false;
  const Bytes cells = reader(names[2]);
  if (!cells.empty() && !add_cells(m, text_of(cells), error)) return false;
  const Bytes hidden = reader(names[3]);
  if (hidden.empty()) return true;
  std::vector<int> keys;
  if (!hidden_cells(text_of(hidden), &keys, error)) return false;
  Map& map = field_maps.at(m);
  const int white = white_metatile(map);
  if (white < 0) return fail(error, "hidden cells: no room for white art");
  // Hidden cells are set after add_cells because its assignment would discard any entries made
  // before it.
  for (const int key : keys) map.cell_list.set(key, white);
  return true;
}

// A file that cannot be opened reads as empty, which the other overload treats as missing. The
// names already contain "gb/", so folder is the directory above it.
bool GfxSwap::load_field_map(int m, const std::string& folder, std::string* error) {
  return load_field_map(
      m,
      [&folder](const std::string& name) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        return file ? Bytes(std::istreambuf_iterator<char>(file), {}) : Bytes();
      },
      error);
}

// True means the maps came from the cache. False means they were decoded from the files, with or
// without errors, so problems show only in errors, which may be null.
bool GfxSwap::load_field_maps_cached(const Files& files, const std::string& cache_path,
                                     std::vector<std::string>* errors) {
  const std::string key = cache_key(files, !cache_path.empty());
  if (!cache_path.empty()) {
    if (const auto payload = read_derived_cache(cache_path, key)) {
      if (auto maps = decode_payload(*payload)) {
        field_maps = std::move(*maps);
        // The cached path bypasses add_map, which otherwise installs the hooks.
        if (!field_maps.empty()) install_hooks();
        return true;
      }
    }
  }
  field_maps.clear();
  const Reader reader = [&files](const std::string& name) {
    const auto found = files.find(name);
    return found == files.end() ? Bytes() : found->second;
  };
  bool failed = false;
  std::string message;
  for (int m = 0; m < kFieldMaps; ++m) {
    // The result is ignored because it is false for an absent map too; the message, cleared at the
    // start of each load, tells a real failure apart.
    load_field_map(m, reader, &message);
    if (message.empty()) continue;
    failed = true;
    if (errors == nullptr) continue;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "GB field map %03d: ", m);
    errors->push_back(prefix + message);
  }
  // One failed map keeps the cache from being written, so the next start decodes again and reports
  // the error again instead of loading an incomplete set silently.
  if (!failed && !cache_path.empty())
    write_derived_cache(cache_path, key, encode_payload(field_maps));
  return false;
}

}  // namespace tamrok::game
