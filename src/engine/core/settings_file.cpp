// The settings file: a line-based subset of TOML, regenerated whole from the registry on every
// write. What survives a write and a read is each setting's stored value and every raw entry;
// comments, blank lines and key order are the writer's own.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/c_numbers.h"
#include "core/config.h"
#include "core/debug_log.h"
#include "core/read_file.h"

namespace tamrok {

namespace {

constexpr const char* kHeader =
    "# Tamrok settings (docs/CONFIG.md), written by the options menu. Values edited here are kept\n"
    "# (comments are rewritten). A missing key means its registered default.\n";

std::string trim(const std::string& text) {
  constexpr const char* kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// "a.b.c" -> {"a", "b.c"}; a key without a dot has the empty section.
std::pair<std::string, std::string> split_name(const std::string& key) {
  const std::size_t dot = key.find('.');
  if (dot == std::string::npos) return {std::string(), key};
  return {key.substr(0, dot), key.substr(dot + 1)};
}

bool bare_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// A name the reader (and any TOML reader) takes back unchanged without quotes: bare words joined
// by single dots. Anything else (a space, "=", "#", a quote, a line break) is written quoted.
bool bare_name(const std::string& name, bool allow_dots) {
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  char previous = 0;
  for (const char c : name) {
    if (c == '.') {
      if (!allow_dots || previous == '.') return false;
    } else if (!bare_char(c)) {
      return false;
    }
    previous = c;
  }
  return true;
}

std::string name_text(const std::string& name, bool allow_dots) {
  return bare_name(name, allow_dots) ? name : quote_setting_string(name);
}

// Label and help are single lines in the file; a line break would start a new key line.
std::string one_line(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

// A raw entry is written as it is stored, except that it may not break the line: inside a
// string a line feed becomes its escape (which reads back as the same string), outside one a
// space. A carriage return ends no line for the reader, so it stays as it is and a raw text
// read from the file is written back byte for byte.
std::string raw_line_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out += in_string ? "\\n" : " ";
      continue;
    }
    out += c;
    if (!in_string) {
      if (c == '"') in_string = true;
    } else if (c == '\\') {
      if (i + 1 < text.size()) {
        const char next = text[++i];
        out += next == '\n' ? 'n' : next;
      }
    } else if (c == '"') {
      in_string = false;
    }
  }
  return out;
}

void append_comment(std::string& out, const CVar& var) {
  out += '#';
  if (!var.label.empty()) {
    out += ' ';
    out += one_line(var.label);
    if (!var.help.empty()) out += ':';
  }
  if (!var.help.empty()) {
    out += ' ';
    out += one_line(var.help);
  }
  out += " (";
  switch (var.type) {
    case CVar::kOnOff:
      out += var.default_value != 0 ? "default true" : "default false";
      break;
    case CVar::kInteger:
      out += std::to_string(var.min) + "-" + std::to_string(var.max) + ", default " +
             std::to_string(var.default_value);
      break;
    case CVar::kChoice: {
      for (std::size_t i = 0; i < var.choice_ids.size(); ++i) {
        if (i > 0) out += " | ";
        out += quote_setting_string(var.choice_ids[i]);
      }
      out += "; default ";
      const auto index = static_cast<std::size_t>(var.default_value);
      out += var.default_value >= 0 && index < var.choice_ids.size()
                 ? quote_setting_string(var.choice_ids[index])
                 : "\"\"";
      break;
    }
    default:
      break;
  }
  out += ")\n";
}

std::string value_text(const CVar& var) {
  switch (var.type) {
    case CVar::kOnOff:
      return var.value != 0 ? "true" : "false";
    case CVar::kChoice: {
      const auto index = static_cast<std::size_t>(var.value);
      return var.value >= 0 && index < var.choice_ids.size()
                 ? quote_setting_string(var.choice_ids[index])
                 : "\"\"";
    }
    default:
      return std::to_string(var.value);
  }
}

constexpr const char* kLineSpace = " \t\r\n";

// The index just past the string that opens at line[open] (a backslash escapes the next byte),
// or npos when the string does not close on this line.
std::size_t past_string(const std::string& line, std::size_t open) {
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      return i + 1;
    }
  }
  return std::string::npos;
}

// Where the key part of a key line (or the name of a section header) ends: a name in quotes
// when the line's first non-space byte is a quote, else nothing. find_equals and cut_comment
// both start from here, so that they agree on which quotes open a string: in `x"=#"` the key
// is the bare `x"` and the "#" starts a comment.
std::size_t after_quoted_name(const std::string& line, bool header) {
  std::size_t at = line.find_first_not_of(kLineSpace);
  if (at == std::string::npos) return line.size();
  if (header) {
    at = line.find_first_not_of(kLineSpace, at + 1);
    if (at == std::string::npos) return line.size();
  }
  return line[at] == '"' ? past_string(line, at) : at;
}

bool is_header(const std::string& line) {
  const std::size_t first = line.find_first_not_of(kLineSpace);
  return first != std::string::npos && line[first] == '[';
}

// The text before the line's comment: the first "#" that is neither in a quoted name nor in a
// string of the value.
std::string cut_comment(const std::string& line) {
  const bool header = is_header(line);
  std::size_t i = after_quoted_name(line, header);
  if (i == std::string::npos) return line;  // an unclosed quoted name: no key line at all
  for (; i < line.size(); ++i) {
    if (line[i] == '#') return line.substr(0, i);
    if (!header && line[i] == '=') break;
  }
  bool in_string = false;
  for (++i; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

// Where the "=" of a key line is: after a quoted key's closing quote, so that a quoted key may
// hold "=" itself; otherwise the first one. npos when a quoted key never closes.
std::size_t find_equals(const std::string& line) {
  const std::size_t name_end = after_quoted_name(line, false);
  if (name_end == std::string::npos) return std::string::npos;
  return line.find('=', name_end);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// An integer setting's value text, underscores already removed: a decimal integer (beyond the
// 64-bit range: the nearest limit), or a decimal fraction rounded half away from zero.
std::optional<std::int64_t> parse_number(const std::string& text) {
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) pos = 1;
  const std::size_t digits_start = pos;
  std::int64_t number = 0;
  bool saturated = false;
  while (pos < text.size() && is_digit(text[pos])) {
    const int digit = text[pos] - '0';
    if (!saturated) {
      constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
      constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
      if (!negative) {
        if (number > (kMax - digit) / 10) {
          number = kMax;
          saturated = true;
        } else {
          number = number * 10 + digit;
        }
      } else if (number < (kMin + digit) / 10) {
        number = kMin;
        saturated = true;
      } else {
        number = number * 10 - digit;
      }
    }
    ++pos;
  }
  if (pos == digits_start) pos = 0;  // no digit: nothing was consumed, not even the sign

  if (pos < text.size() && text[pos] == '.') {
    // sign, digits, ".", digits (at least one digit in all), then an optional exponent.
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-') ++at;
    std::size_t mantissa_digits = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++mantissa_digits;
    if (at >= text.size() || text[at] != '.') return std::nullopt;
    ++at;
    while (at < text.size() && is_digit(text[at])) ++at, ++mantissa_digits;
    if (mantissa_digits == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      std::size_t exponent = at + 1;
      if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
      const std::size_t exponent_digits = exponent;
      while (exponent < text.size() && is_digit(text[exponent])) ++exponent;
      if (exponent > exponent_digits) at = exponent;
    }
    if (at != text.size()) return std::nullopt;
    double value = 0;
    parse_decimal(text, &value);  // the text was checked above to be one decimal number
    const double rounded = value < 0 ? value - 0.5 : value + 0.5;
    // A hand-edited 1e30 does not fit a 64-bit integer: hold it at the nearest limit first.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (rounded >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (rounded < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
  }
  if (pos == 0 || pos != text.size()) return std::nullopt;
  return number;
}

}  // namespace

std::string Config::to_toml() const {
  std::vector<std::string> sections;
  const auto note_section = [&sections](const std::string& key) {
    std::string section = split_name(key).first;
    for (const std::string& known : sections) {
      if (known == section) return;
    }
    sections.push_back(std::move(section));
  };
  for (const CVar& var : vars) note_section(var.key);
  for (const auto& entry : raw_entries) note_section(entry.first);
  // Keys outside any section must come before the first header, or they would be read back
  // inside the section above them.
  for (std::size_t i = 1; i < sections.size(); ++i) {
    if (sections[i].empty()) {
      sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i));
      sections.insert(sections.begin(), std::string());
      break;
    }
  }

  // The name a key is written under in its section's block. At the top level that is the whole
  // key, so that a key such as ".x" reads back as itself.
  const auto written_name = [](const std::string& section, const std::string& key) {
    return section.empty() ? name_text(key, true) : name_text(split_name(key).second, true);
  };

  std::string out = kHeader;
  for (const std::string& section : sections) {
    out += '\n';
    if (!section.empty()) {
      out += '[';
      out += name_text(section, false);
      out += "]\n";
    }
    for (const CVar& var : vars) {
      if (split_name(var.key).first != section) continue;
      append_comment(out, var);
      out += written_name(section, var.key) + " = " + value_text(var) + "\n";
    }
    for (const auto& [key, text] : raw_entries) {
      if (split_name(key).first != section) continue;
      out += written_name(section, key) + " = " + raw_line_text(text) + "\n";
    }
  }
  return out;
}

void Config::from_toml(const std::string& text, std::vector<std::string>* warnings) {
  std::string section;
  int line_number = 0;
  std::size_t pos = 0;
  // tamrok: a UTF-8 byte-order mark (as some Windows editors save) is skipped; left in place it
  // would make the first line unreadable and its key a duplicate at the next save.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  const auto warn = [&](const std::string& message) {
    if (warnings == nullptr) return;
    std::string warning = "line ";
    warning += std::to_string(line_number);
    warning += ": ";
    warning += message;
    warnings->push_back(std::move(warning));
  };
  while (pos <= text.size()) {
    const std::size_t end = text.find('\n', pos);
    const bool last = end == std::string::npos;
    std::string line = text.substr(pos, last ? std::string::npos : end - pos);
    pos = last ? text.size() + 1 : end + 1;
    ++line_number;

    line = trim(cut_comment(line));
    if (line.empty()) continue;

    if (line.front() == '[') {
      if (line.size() > 2 && line.back() == ']') {
        section = trim(line.substr(1, line.size() - 2));
        if (auto unquoted = unquote_setting_string(section)) section = std::move(*unquoted);
      } else {
        warn("bad section header");
      }
      continue;
    }

    const std::size_t equals = find_equals(line);
    if (equals == std::string::npos) {
      warn("expected key = value");
      continue;
    }
    std::string key = trim(line.substr(0, equals));
    if (auto unquoted = unquote_setting_string(key)) key = std::move(*unquoted);
    const std::string value = trim(line.substr(equals + 1));
    const std::string full_key = section.empty() ? key : section + "." + key;
    loaded_keys.insert(full_key);

    CVar* var = find(full_key);
    if (var == nullptr) {
      raw_entries[full_key] = value;
      continue;
    }
    switch (var->type) {
      case CVar::kOnOff:
        if (value == "true") {
          var->value = 1;
        } else if (value == "false") {
          var->value = 0;
        } else {
          warn(full_key + ": expected true or false");
        }
        break;
      case CVar::kInteger: {
        std::string digits;
        for (const char c : value) {
          if (c != '_') digits += c;
        }
        const auto number = value.empty() ? std::nullopt : parse_number(digits);
        if (!number) {
          warn(full_key + ": expected a number");
        } else {
          var->value = var->normalize(*number);
        }
        break;
      }
      case CVar::kChoice: {
        bool found = false;
        if (const auto word = unquote_setting_string(value)) {
          for (std::size_t i = 0; i < var->choice_ids.size(); ++i) {
            if (var->choice_ids[i] == *word) {
              var->value = static_cast<std::int32_t>(i);
              found = true;
              break;
            }
          }
        }
        if (!found) warn(full_key + ": unknown choice " + value);
        break;
      }
      default:
        break;
    }
  }
}

bool Config::load(const std::string& path, std::vector<std::string>* warnings) {
  const UserFile file = read_user_file(path, kSettingsFileLimit);
  if (file.state == FileRead::kRefused) {
    // Whatever stands at the path stays as it is: the settings are kept for this run only.
    debug_log::warnf("config", "%s: settings changes are kept for this run only",
                     printable(file.reason).c_str());
    file_read_only = true;
    return false;
  }
  if (file.state == FileRead::kMissing) return false;
  from_toml(std::string(file.bytes.begin(), file.bytes.end()), warnings);
  return true;
}

bool Config::save(const std::string& path, std::string* error) {
  if (file_read_only) return false;
  const std::string text = to_toml();
  const UserFileWrite written = WriteUserFileAtomic(
      path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), error);
  if (written == UserFileWrite::kReadOnly || written == UserFileWrite::kNotRegular) {
    const std::string why = written == UserFileWrite::kReadOnly ? path + " is read-only"
                            : error != nullptr                  ? *error
                                                                : path;
    debug_log::warnf("config", "%s: settings changes are kept for this run only",
                     printable(why).c_str());
    file_read_only = true;
    return false;
  }
  if (written != UserFileWrite::kWritten) return false;
  dirty = false;
  return true;
}

}  // namespace tamrok
