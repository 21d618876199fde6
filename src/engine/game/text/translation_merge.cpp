#include "game/text/translation_merge.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "game/text/csv.h"

namespace tamrok::game {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::size_t column_of(const CsvRow& header, std::string_view name) {
  const auto found = std::find(header.begin(), header.end(), name);
  return found == header.end() ? kNone : static_cast<std::size_t>(found - header.begin());
}

}  // namespace

std::string merge_text(std::string_view base, std::string_view overlay) {
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::string> texts;
  for (const std::string_view file : {base, overlay}) {
    const std::vector<CsvRow> rows = parse_csv(file);
    if (rows.size() < 2) continue;
    const std::size_t key_column = column_of(rows[0], "key");
    const std::size_t text_column = column_of(rows[0], "text");
    if (key_column == kNone || text_column == kNone) continue;
    const std::size_t needed = std::max(key_column, text_column) + 1;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const CsvRow& row = rows[r];
      if (row.size() < needed || row[key_column].empty()) continue;
      const auto [at, fresh] = texts.try_emplace(row[key_column], row[text_column]);
      if (fresh) {
        keys.push_back(row[key_column]);
      } else {
        at->second = row[text_column];
      }
    }
  }
  std::string merged = "key,text\n";
  for (const std::string& key : keys) {
    merged += csv_cell(key);
    merged += ',';
    merged += csv_cell(texts[key]);
    merged += '\n';
  }
  return merged;
}

}  // namespace tamrok::game
