#pragma once

// The settings registry: every setting of the program as a CVar, plus raw text entries for keys
// of the settings file that are not settings (input bindings, the soundfont path). The shell owns
// one Config for the whole run; the rest of the program holds CVar pointers into it.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tamrok {

// One setting. The options menu reads the presentation fields; the settings file holds `value`.
struct CVar {
  // Values of `type`.
  static constexpr std::int32_t kOnOff = 0;
  static constexpr std::int32_t kInteger = 1;
  static constexpr std::int32_t kChoice = 2;

  std::string key;       // "video.fullscreen"; the text before the first dot is the file section
  std::string category;  // options-menu page, such as "Video"
  std::string label;
  std::string help;  // "{Action}" placeholders are filled with the bound input by the menu
  std::int32_t type = kOnOff;
  std::int32_t default_value = 0;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t step = 0;
  std::string suffix;
  bool reverse = false;
  bool step_values = false;
  std::int32_t decimals = 0;
  std::string low_label;
  std::string high_label;
  std::vector<std::string> choice_ids;     // choice settings: the word the file holds per index
  std::vector<std::string> choice_labels;  // by index; for `values`, by position in `values`
  std::vector<std::string> choice_help;
  std::vector<std::int32_t> values;  // when non-empty, the only values the setting can take
  std::vector<std::int32_t> choice_order;
  std::int32_t on_value = 0;  // non-zero: a switch storing 0 or on_value
  bool hidden = false;
  std::int32_t value = 0;  // stored value; what the settings file receives
  std::int32_t session_value = 0;
  bool session_override = false;

  // The value every reader uses: the one-run value while an override is in force.
  std::int32_t current() const { return session_override ? session_value : value; }

  // The value this setting would store when asked for `wanted`.
  std::int32_t normalize(std::int64_t wanted) const;

  // The current value as options-menu text.
  std::string display() const;
};

struct Config {
  std::deque<CVar> vars;  // registration order; a deque so CVar addresses never move
  std::map<std::string, std::string> raw_entries;  // full key -> value text as in the file
  std::set<std::string> loaded_keys;               // full keys met as key lines when reading
  bool dirty = false;  // the registry differs from the file last written
  // The settings file is left alone: it was found read-only by save, or refused by load (not a
  // regular file, or too large). A WARNING "config" was logged once, later saves do nothing and
  // the settings stay in force for this run.
  bool file_read_only = false;

  // Registration. Each appends one setting and returns the stored element.
  CVar& add_bool(const std::string& key, const std::string& category, const std::string& label,
                 const std::string& help, bool default_value);
  CVar& add_int(const std::string& key, const std::string& category, const std::string& label,
                const std::string& help, std::int32_t default_value, std::int32_t min,
                std::int32_t max, std::int32_t step, const std::string& suffix);
  CVar& add_enum(const std::string& key, const std::string& category, const std::string& label,
                 const std::string& help, std::vector<std::string> choice_ids,
                 std::vector<std::string> choice_labels, std::int32_t default_value);
  CVar& add(CVar var);

  // Lookup.
  CVar* find(const std::string& key);
  const CVar* find(const std::string& key) const;
  std::vector<std::string> categories() const;
  bool loaded(const std::string& key) const;

  // Values.
  void set(CVar& var, std::int32_t value);               // a user's or the shell's choice
  void override_session(CVar& var, std::int32_t value);  // this run only; never saved
  void reset_to_defaults();

  // Raw entries.
  std::optional<std::string> raw(const std::string& key) const;
  void set_raw(const std::string& key, const std::string& text);
  bool erase_raw(const std::string& key);  // true when there was an entry
  std::string string_value(const std::string& key, const std::string& fallback) const;
  void set_string(const std::string& key, const std::string& text);

  // Development check: help texts longer than the options menu's 46 characters.
  std::vector<std::string> overlong_help() const;

  // The settings file (settings_file.cpp).
  std::string to_toml() const;
  void from_toml(const std::string& text, std::vector<std::string>* warnings = nullptr);
  bool load(const std::string& path, std::vector<std::string>* warnings = nullptr);
  // Writes through a symlink to its target and keeps the file's mode. A read-only file is left
  // as it is (false, file_read_only set, *error "<path> is read-only").
  bool save(const std::string& path, std::string* error = nullptr);
};

// The string syntax of the settings file: double quotes, with a backslash before a backslash or
// a double quote and control characters escaped, so a value never spans lines.
std::string quote_setting_string(const std::string& text);
// Nothing unless `text` starts and ends with a double quote.
std::optional<std::string> unquote_setting_string(const std::string& text);

}  // namespace tamrok
