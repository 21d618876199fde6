// A mod's "tables/<name>.csv" rows: the input's first line names the table, the rest is the file.
// Whatever the text, the reader ends without a fault; a file it refuses says why and stores
// nothing; every row it stores has its table's size, and a pointer table's re-packed records
// stay inside their segment with one offset more than records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/data_tables.h"
#include "game/data/table_layout.h"

namespace {

using tamrok::game::DataTables;
using tamrok::game::Table;
using tamrok::game::table_layout;

void check(bool ok, const char* what, std::string_view name, std::string_view text) {
  if (ok) return;
  std::fprintf(stderr, "%s; table %.*s, text:\n%.*s\n", what, static_cast<int>(name.size()),
               name.data(), static_cast<int>(text.size()), text.data());
  std::abort();
}

// A cartridge image whose bytes differ from one address to the next, so that rows not in the
// file start from something other than zeros. 64 KiB: the readers mask every address by it.
const std::vector<std::uint8_t>& rom() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> bytes(0x10000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 8));
    }
    return bytes;
  }();
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  if (end == std::string_view::npos) return 0;
  const std::string_view name = input.substr(0, end);
  const std::string_view text = input.substr(end + 1);

  DataTables tables;
  std::string error;
  std::vector<std::string> warnings;
  std::size_t loaded = 0;
  if (!tables.load_csv(name, text, rom(), &error, &warnings, &loaded)) {
    check(!error.empty(), "a refused file without a reason", name, text);
    check(tables.empty(), "a refused file stored rows", name, text);
    return 0;
  }
  for (std::size_t t = 0; t < tables.records.size(); ++t) {
    const auto& layout = table_layout(static_cast<Table>(t));
    const auto& records = tables.records[t];
    check(records.size() <= layout.capacity, "rows past the table's capacity", name, text);
    if (!layout.pointer_table()) {
      for (const auto& row : records) {
        check(row.empty() || row.size() == layout.record_size, "a row of the wrong size", name,
              text);
      }
      continue;
    }
    const auto& offsets = tables.offsets[t];
    if (records.empty()) continue;
    check(offsets.size() == records.size() + 1, "offsets do not match the records", name, text);
    check(offsets.back() <= 0x10000, "records packed past their segment", name, text);
    for (std::size_t i = 0; i < records.size(); ++i) {
      check(records[i].size() == tamrok::game::record_size(layout, records[i]),
            "a record whose length disagrees with its count byte", name, text);
    }
  }
  return 0;
}
