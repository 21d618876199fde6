// The map-bank packer through the derived-data cache. The key names every input (the ROM image,
// the maps table's edited records and every supplied map), so a hit can take the packed image
// and records back as they were stored.

#include <cstring>

#include "core/derived_cache.h"
#include "core/resource_build_id.h"
#include "core/sha1.h"
#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/maps/map_banks.h"
#include "game/data/table_layout.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

template <typename Container>
void append(Bytes& out, const Container& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::uint32_t map_rows() {
  return table_layout(Table::maps).rows;
}

// Per row of the maps table: 1 and the 18 bytes of its edited record, or 0.
void append_edited_records(Bytes& out, const DataTables& tables) {
  const auto& rows = tables.records[static_cast<std::size_t>(Table::maps)];
  for (std::uint32_t row = 0; row < map_rows(); ++row) {
    const bool edited = row < rows.size() && rows[row].size() == kMapRecordSize;
    out.push_back(edited ? 1 : 0);
    if (edited) append(out, rows[row]);
  }
}

std::string cache_key(const emu::Wsc& wsc, const DataTables& tables,
                      const std::vector<const MapData*>& maps) {
  Bytes input;
  input.reserve(wsc.rom.size() + map_rows() * (kMapRecordSize + 1) + maps.size() * 11200 + 2);
  append(input, wsc.rom);
  append_edited_records(input, tables);
  put16(input, static_cast<std::uint32_t>(maps.size()));
  for (const MapData* map : maps) {
    input.push_back(map != nullptr ? 1 : 0);
    if (map == nullptr) continue;
    append(input, map->cells);
    append(input, map->attributes);
    append(input, map->tile);
    append(input, map->mirror);
    for (const std::uint16_t word : map->word_flags) put16(input, word);
    append(input, map->byte_flags);
  }
  return std::string(kResourceBuildId) + ":map-banks-v1:" + to_hex(sha1(input));
}

// Takes a stored value back when it is whole: the count, an image of the ROM's size and an
// edited-records block that ends exactly with the value. False changes nothing.
bool take_cached(const Bytes& value, emu::Wsc& wsc, DataTables& tables, int* count) {
  const std::size_t image = wsc.rom.size();
  if (value.size() < 2 + image) return false;
  std::vector<std::pair<std::uint32_t, Bytes>> records;
  std::size_t at = 2 + image;
  for (std::uint32_t row = 0; row < map_rows(); ++row) {
    if (at >= value.size() || value[at] > 1) return false;
    if (value[at++] == 0) continue;
    if (value.size() - at < kMapRecordSize) return false;
    records.emplace_back(row,
                         Bytes(value.begin() + static_cast<std::ptrdiff_t>(at),
                               value.begin() + static_cast<std::ptrdiff_t>(at + kMapRecordSize)));
    at += kMapRecordSize;
  }
  if (at != value.size()) return false;
  std::memcpy(wsc.rom.data(), value.data() + 2, image);
  for (auto& [row, record] : records) tables.set_row(Table::maps, row, std::move(record));
  *count = value[0] | value[1] << 8;
  return true;
}

}  // namespace

int build_map_banks_cached(emu::Wsc& wsc, DataTables& tables,
                           const std::vector<const MapData*>& maps, const std::string& cache_path,
                           std::vector<std::string>* messages, bool* hit) {
  if (hit != nullptr) *hit = false;
  if (cache_path.empty()) return build_map_banks(wsc, tables, maps, messages);

  const std::string key = cache_key(wsc, tables, maps);
  if (const auto value = read_derived_cache(cache_path, key)) {
    int count = 0;
    if (take_cached(*value, wsc, tables, &count)) {
      if (hit != nullptr) *hit = true;
      return count;
    }
  }

  std::vector<std::string> problems;
  const int count = build_map_banks(wsc, tables, maps, &problems);
  if (problems.empty()) {
    Bytes value;
    value.reserve(2 + wsc.rom.size() + map_rows() * (kMapRecordSize + 1));
    put16(value, static_cast<std::uint32_t>(count));
    append(value, wsc.rom);
    append_edited_records(value, tables);
    write_derived_cache(cache_path, key, value);
  }
  if (messages != nullptr) messages->insert(messages->end(), problems.begin(), problems.end());
  return count;
}

}  // namespace tamrok::game
