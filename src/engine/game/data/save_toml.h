#pragma once

// The line-based subset of TOML that save slots and the save store are written in: comments,
// "[section]" headers, "[[member]]" blocks, and "key = value" lines whose values are decimal or
// 0x hexadecimal numbers (underscores allowed), strings in double quotes (a backslash takes the
// next character as it is) and arrays, which may span lines and nest at most three deep.
// Reading reports the first problem as "line N: ..." and nothing else.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

// One parsed value. An array has neither flag set.
struct SaveValue {
  bool is_number = false;
  bool is_string = false;
  std::int64_t number = 0;
  std::string string;
  std::vector<SaveValue> items;
  int line = 0;  // a key's value: the line its key stands on, for messages (0 inside arrays)
};

// Keys of plain sections are stored as "section.key"; keys before any header as "key". Keys
// of each [[member]] block go to its own map, bare.
struct SaveDocument {
  std::map<std::string, SaveValue> main;
  std::vector<std::map<std::string, SaveValue>> members;
  // Where each "[section]" header (its first) and each "[[member]]" block opens, for messages
  // about a field that is missing from them.
  std::map<std::string, int> section_lines;
  std::vector<int> member_lines;
};

inline constexpr int kSaveArrayDepth = 3;
// Values (numbers, strings, arrays, [[member]] blocks) in one document: a save holds about a
// thousand bytes, so a file with more is no save, and is refused before its values fill memory.
inline constexpr std::size_t kSaveMaxValues = 8192;

// Parses `text` into `document`; on failure false with the first problem in `error`.
bool parse_save_toml(std::string_view text, SaveDocument& document, std::string* error);

}  // namespace tamrok::game
