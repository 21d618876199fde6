/*
 * Turns the text index of the icon sheet into a list of cells that are known to lie inside the
 * sheet. Each line is cut off the text, split into fields, converted to numbers and checked
 * against the sheet's size; a line that fails a step is dropped without a message and reading goes
 * on.
 */
#include <charconv>
#include <optional>

#include "ui/button_icon_sheet.h"

namespace tamrok::ui {
namespace {

std::vector<std::string> split_fields(std::string_view line) {
  // Starting with one empty field makes the count one more than the unquoted commas, so a trailing
  // comma yields an empty last field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::optional<int> decimal(const std::string& field) {
  int value = 0;
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  // The whole field must be used up: "-3" is accepted, while "12a", " 12" and "+5" are not.
  if (field.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::vector<IconCell> parse_icon_index(std::string_view text, int sheet_width, int sheet_height) {
  std::vector<IconCell> cells;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    // Without a line feed eol is npos, so substr takes the rest as the last line.
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#') || line.starts_with("name,")) continue;
    const std::vector<std::string> f = split_fields(line);
    if (f.size() != 7) continue;
    int n[6];
    bool numbers = true;
    for (int i = 0; i < 6; ++i) {
      const std::optional<int> v = decimal(f[i + 1]);
      numbers = numbers && v.has_value();
      n[i] = v.value_or(0);
    }
    if (!numbers) continue;
    const IconCell cell{f[0], n[0], n[1], n[2], n[3], n[4], n[5]};
    // Compared as sums that cannot overflow: every side is checked positive first.
    if (cell.w <= 0 || cell.h <= 0 || cell.x < 0 || cell.y < 0 || cell.x > sheet_width - cell.w ||
        cell.y > sheet_height - cell.h) {
      continue;
    }
    bool replaced = false;
    for (IconCell& old : cells) {
      if (old.name == cell.name) {
        old = cell;
        replaced = true;
      }
    }
    if (!replaced) cells.push_back(cell);
  }
  return cells;
}

}  // namespace tamrok::ui
