/*
 * Keeps the settings in memory: the add functions append CVars to one deque, find returns pointers
 * into it, and set and override_session change a value after passing the request through
 * CVar::normalize. Raw entries are a second store, of value text as the file spells it; set_string
 * and string_value reach it through the quoting pair at the top. Changes to stored state raise
 * dirty, while a one-run override leaves it alone.
 */
#include "core/config.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tamrok {

namespace {

// The options menu fits this many characters of help on one line.
constexpr std::size_t kHelpWidth = 46;

// Appends the shortest UTF-8 form: 0x20AC takes the three-byte branch and gives E2 82 AC.
// Surrogates and codes above 0x10FFFF are not checked here; the caller has to rule them out first.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads `digits` hex digits at `pos`; nothing when one is missing or not hex.
std::optional<std::uint32_t> read_hex(const std::string& text, std::size_t pos, std::size_t end,
                                      int digits) {
  // The caller passes the closing quote's position as end, so an escape cut short by that quote is
  // refused instead of reading past it.
  if (pos + static_cast<std::size_t>(digits) > end) return std::nullopt;
  std::uint32_t code = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = text[pos + static_cast<std::size_t>(i)];
    std::uint32_t nibble;
    if (c >= '0' && c <= '9') {
      nibble = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      nibble = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      nibble = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Eight digits, the longest form asked for, fill the 32 bits exactly, so no shift loses a
    // digit.
    code = code << 4 | nibble;
  }
  return code;
}

// Help texts count "{Action}" as one character: the menu shows the bound input there.
std::size_t help_length(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i + 1);
      // Jumping to the closing brace makes the whole placeholder one step: "{Jump} now" counts 5.
      // Without a closing brace the "{" counts as an ordinary character.
      if (close != std::string::npos) i = close;
    }
    ++count;
  }
  return count;
}

}  // namespace

std::string quote_setting_string(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    // Plain char may be signed; without the cast the bytes of UTF-8 sequences could compare as
    // below 0x20 and be escaped instead of copied.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Control characters would split the line-based file or make it invalid TOML.
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::optional<std::string> unquote_setting_string(const std::string& text) {
  const std::size_t length = text.size();
  // The length test keeps a single quote character from serving as both the opening and the
  // closing one.
  if (length < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  const std::size_t end = length - 1;  // the closing quote
  std::string out;
  out.reserve(length - 2);
  std::size_t pos = 1;
  while (pos < end) {
    const char c = text[pos];
    // A backslash right before the closing quote has nothing to escape: it stands for itself.
    if (c != '\\' || pos + 1 == end) {
      out += c;
      ++pos;
      continue;
    }
    const char next = text[pos + 1];
    pos += 2;
    switch (next) {
      case 'b':
        out += '\b';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'f':
        out += '\f';
        break;
      case 'r':
        out += '\r';
        break;
      case 'e':
        out += '\x1B';
        break;
      case 'u':
      case 'U': {
        const int digits = next == 'u' ? 4 : 8;
        const auto code = read_hex(text, pos, end, digits);
        if (code && *code <= 0x10FFFF && (*code < 0xD800 || *code > 0xDFFF)) {
          append_utf8(out, *code);
          pos += static_cast<std::size_t>(digits);
        } else {
          out += next;  // not an escape after all: the letter stands for itself
        }
        break;
      }
      default:
        out += next;  // \" and \\ and any other escaped byte: the byte itself
    }
  }
  return out;
}

// ---- CVar ----

std::int32_t CVar::normalize(std::int64_t wanted) const {
  // For such a switch any non-zero request means on; min, max and values are not consulted.
  if (on_value != 0) return wanted == 0 ? 0 : on_value;
  // Clamping is done in 64 bits, so a request beyond the 32-bit range ends at a limit instead of
  // wrapping when it is narrowed.
  std::int64_t clamped = wanted;
  if (clamped < min) {
    clamped = min;
  } else if (clamped > max) {
    clamped = max;
  }
  if (values.empty()) return static_cast<std::int32_t>(clamped);
  // Picks the listed entry nearest to the clamped request. With values {10, 20, 40} and a request
  // of 30 inside the range, 20 and 40 are both 10 away, and 20 stays.
  std::int32_t best = values.front();
  std::int64_t best_diff = std::llabs(clamped - best);
  for (const std::int32_t entry : values) {
    const std::int64_t diff = std::llabs(clamped - entry);
    if (diff < best_diff) {  // strictly: the earliest entry wins a tie
      best = entry;
      best_diff = diff;
    }
  }
  return best;
}

std::string CVar::display() const {
  const std::int32_t v = current();
  // Settings with a value list find their label by position: values {1, 4} and a current 4 show
  // the second label. A value that is not listed, or has no label, falls through to the formatting
  // by type.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == v && i < choice_labels.size()) return choice_labels[i];
  }
  switch (type) {
    case kOnOff:
      return v != 0 ? "ON" : "OFF";
    case kInteger: {
      if (decimals <= 0) return std::to_string(v) + suffix;
      std::int64_t scale = 1;
      // The cap of 18 keeps scale within 64 bits: 10^18 fits, 10^19 would overflow.
      for (std::int32_t i = 0; i < decimals && i < 18; ++i) scale *= 10;
      // Widened before taking the absolute value, because the lowest 32-bit integer has no
      // positive counterpart in 32 bits.
      const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(v));
      std::string fraction = std::to_string(magnitude % scale);
      const std::size_t width = static_cast<std::size_t>(std::min<std::int32_t>(decimals, 18));
      // Restores the zeros that the remainder lost: with 2 decimals, 1205 splits into 12 and 5,
      // and the padding makes it "12.05" instead of "12.5".
      if (fraction.size() < width) fraction.insert(0, width - fraction.size(), '0');
      // The sign is taken from v because the whole part may be zero: -5 with one decimal has to
      // read "-0.5".
      std::string text = v < 0 ? "-" : "";
      text += std::to_string(magnitude / scale);
      text += '.';
      text += fraction;
      text += suffix;
      return text;
    }
    case kChoice: {
      if (v < 0) return "?";
      const auto index = static_cast<std::size_t>(v);
      if (index < choice_labels.size()) return choice_labels[index];
      // A choice without a label shows the word the file uses for it; "?" is left for an index
      // outside both lists.
      if (index < choice_ids.size()) return choice_ids[index];
      return "?";
    }
    default:
      return "";
  }
}

// ---- Config: registration and lookup ----

CVar& Config::add_bool(const std::string& key, const std::string& category,
                       const std::string& label, const std::string& help, bool default_value) {
  CVar& var = vars.emplace_back();
  var.key = key;
  var.category = category;
  var.label = label;
  var.help = help;
  var.type = CVar::kOnOff;
  var.default_value = default_value ? 1 : 0;
  var.min = 0;
  var.max = 1;
  var.step = 1;
  // Assigned directly rather than through set, so registering a setting does not mark the registry
  // as changed.
  var.value = var.default_value;
  return var;
}

CVar& Config::add_int(const std::string& key, const std::string& category, const std::string& label,
                      const std::string& help, std::int32_t default_value, std::int32_t min,
                      std::int32_t max, std::int32_t step, const std::string& suffix) {
  CVar& var = vars.emplace_back();
  var.key = key;
  var.category = category;
  var.label = label;
  var.help = help;
  var.type = CVar::kInteger;
  var.default_value = default_value;
  var.min = min;
  var.max = max;
  var.step = step;
  var.suffix = suffix;
  // The default is stored as given, without normalize, so the caller must pass one that lies
  // within min and max.
  var.value = default_value;
  return var;
}

CVar& Config::add_enum(const std::string& key, const std::string& category,
                       const std::string& label, const std::string& help,
                       std::vector<std::string> choice_ids, std::vector<std::string> choice_labels,
                       std::int32_t default_value) {
  CVar& var = vars.emplace_back();
  var.key = key;
  var.category = category;
  var.label = label;
  var.help = help;
  var.type = CVar::kChoice;
  var.default_value = default_value;
  var.min = 0;
  // Has to be computed before choice_ids is moved from below. Three words give the range 0 to 2.
  var.max = static_cast<std::int32_t>(choice_ids.size()) - 1;
  var.step = 1;
  var.choice_ids = std::move(choice_ids);
  var.choice_labels = std::move(choice_labels);
  var.value = default_value;
  return var;
}

CVar& Config::add(CVar var) {
  // Whatever value the caller put in the struct is overwritten; the other fields, such as values
  // and on_value, are kept as passed.
  var.value = var.default_value;
  return vars.emplace_back(std::move(var));
}

// Scans in registration order and returns the first match, or null for an unknown key. The add
// functions do not compare keys, so each key has to be registered once to be reachable here.
CVar* Config::find(const std::string& key) {
  for (CVar& var : vars) {
    if (var.key == key) return &var;
  }
  return nullptr;
}

const CVar* Config::find(const std::string& key) const {
  for (const CVar& var : vars) {
    if (var.key == key) return &var;
  }
  return nullptr;
}

std::vector<std::string> Config::categories() const {
  std::vector<std::string> out;
  for (const CVar& var : vars) {
    // Only a category's first appearance is added, so the pages come out in registration order.
    if (std::find(out.begin(), out.end(), var.category) == out.end()) out.push_back(var.category);
  }
  return out;
}

bool Config::loaded(const std::string& key) const {
  return loaded_keys.count(key) != 0;
}

// ---- Config: values ----

void Config::set(CVar& var, std::int32_t value) {
  // The comparison uses the normalized value: a request that clamps or snaps to what is already
  // stored changes nothing, and dirty stays as it was unless an override is ended.
  const std::int32_t stored = var.normalize(value);
  if (stored != var.value) {
    var.value = stored;
    // Without this, current() would go on returning the one-run value and hide the new choice.
    var.session_override = false;
    dirty = true;
  } else if (var.session_override) {
    // Choosing the stored value still ends the one-run value: the choice is the user's now.
    var.session_override = false;
    dirty = true;
  }
}

// The stored value and dirty stay untouched, so the user's own choice is still there once set or a
// reset ends the override.
void Config::override_session(CVar& var, std::int32_t value) {
  var.session_value = var.normalize(value);
  var.session_override = true;
}

void Config::reset_to_defaults() {
  for (CVar& var : vars) {
    // Hidden settings keep both their stored value and any one-run override.
    if (var.hidden) continue;
    var.value = var.default_value;
    var.session_override = false;
  }
  dirty = true;
}

// ---- Config: raw entries ----

std::optional<std::string> Config::raw(const std::string& key) const {
  const auto it = raw_entries.find(key);
  if (it == raw_entries.end()) return std::nullopt;
  return it->second;
}

void Config::set_raw(const std::string& key, const std::string& text) {
  const auto it = raw_entries.find(key);
  // Rewriting the same text must not raise dirty. The test for a missing entry comes first, so a
  // new key is stored even when its text is empty.
  if (it != raw_entries.end() && it->second == text) return;
  raw_entries[key] = text;
  dirty = true;
}

bool Config::erase_raw(const std::string& key) {
  if (raw_entries.erase(key) == 0) return false;
  dirty = true;
  return true;
}

std::string Config::string_value(const std::string& key, const std::string& fallback) const {
  const auto it = raw_entries.find(key);
  if (it == raw_entries.end()) return fallback;
  auto text = unquote_setting_string(it->second);
  // The fallback also covers an entry that exists but is not a quoted string, such as a bare 12.
  return text ? std::move(*text) : fallback;
}

void Config::set_string(const std::string& key, const std::string& text) {
  // Going through set_raw means that storing the same string again leaves dirty alone.
  set_raw(key, quote_setting_string(text));
}

std::vector<std::string> Config::overlong_help() const {
  std::vector<std::string> out;
  for (const CVar& var : vars) {
    // A text of exactly kHelpWidth characters passes. One setting can add several lines, since its
    // own help and each choice's help are measured separately.
    if (help_length(var.help) > kHelpWidth) out.push_back(var.key + ": " + var.help);
    for (const std::string& help : var.choice_help) {
      if (help_length(help) > kHelpWidth) out.push_back(var.key + ": " + help);
    }
  }
  return out;
}

}  // namespace tamrok
