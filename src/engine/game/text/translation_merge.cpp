/*
 * Reads both files in order into one map from key to text, with a separate list of keys that fixes
 * the output order, then writes the rows from that list.
 */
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
    // Read a row at a time: only the key and text cells are kept.
    bool header = true;
    // Looked up anew for each file, so the two may order their columns differently.
    std::size_t key_column = kNone;
    std::size_t text_column = kNone;
    read_csv(file, [&](CsvRow& row, std::size_t) {
      if (header) {
        header = false;
        key_column = column_of(row, "key");
        text_column = column_of(row, "text");
        return;
      }
      if (key_column == kNone || text_column == kNone) return;
      if (row.size() <= std::max(key_column, text_column) || row[key_column].empty()) return;
      // try_emplace leaves the text cell unmoved when the key already exists, so the else branch
      // can still move it. A key repeated within one file ends up with its last text as well.
      const auto [at, fresh] = texts.try_emplace(row[key_column], std::move(row[text_column]));
      if (fresh) {
        keys.push_back(row[key_column]);
      } else {
        at->second = std::move(row[text_column]);
      }
    });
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
