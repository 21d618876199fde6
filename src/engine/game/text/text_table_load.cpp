// Loading a translation file into the text table: every text encoded into the game's byte forms
// in the one string blob the game reads through segment 0x0FFF, with the lookups the reads use
// and, for English, the host strings the host draws in place of the placeholder bytes.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "game/text/charset.h"
#include "game/text/csv.h"
#include "game/text/dialogue_runs.h"
#include "game/text/host_texts.h"
#include "game/text/key_items.h"
#include "game/text/message_template.h"
#include "game/text/seals.h"
#include "game/text/text_encoders.h"
#include "game/text/text_messages.h"
#include "game/text/text_table.h"
#include "game/text/text_token.h"
#include "game/text/token_form.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr std::uint8_t kBlank = 0xD9;
constexpr std::uint8_t kEndMark = 0xFF;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// References 0x7FF0 and up name the player names and the joined message, so the string list
// must stay below them.
constexpr std::size_t kMaxHostStrings = 0x7FF0;

struct Row {
  int line;
  std::string key;
  std::string text;
};

enum class RecordKind { description, item_name, monster_name };

struct NameForm {
  std::string_view prefix;
  RecordKind form;
  std::int64_t count;
  std::size_t width;
};
// Tested in this order: "itemdesc_" before "item_".
constexpr NameForm kNameForms[] = {
    {"itemdesc_", RecordKind::description, 256, kDescriptionSize - 1},
    {"item_", RecordKind::item_name, 256, kItemNameSize - 1},
    {"monster_", RecordKind::monster_name, 200, kMonsterNameSize - 1},
};

std::size_t column_of(const CsvRow& header, std::string_view name) {
  const auto found = std::find(header.begin(), header.end(), name);
  return found == header.end() ? kNone : static_cast<std::size_t>(found - header.begin());
}

std::string quoted(std::string_view key) {
  return "\"" + std::string(key) + "\"";
}

bool message_key(std::string_view key) {
  return key.starts_with(kJoinKeyPrefix) || text_message(key) != nullptr;
}

std::string with_line_breaks(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += replacement;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The dialogue address of a "dlg_" key: its hex digits up to the first other character,
// saturated so that an overlong number finds no run.
std::uint64_t dialogue_address(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) break;
    value = std::min<std::uint64_t>(value * 16 + d, 0x100000000);
  }
  return value;
}

std::u32string without_trailing_blanks(std::u32string text) {
  while (!text.empty() && text.back() == U'\u3000') text.pop_back();
  return text;
}

std::string decoded_until_end(const std::vector<std::uint8_t>& blob, std::size_t at,
                              const Charset& charset) {
  std::string text;
  for (; at < blob.size() && blob[at] != kEndMark; ++at) text += charset.decode(blob[at]);
  return text;
}

// The tokens tamrok's own host texts carry: the options overlay's key names ("{Options}",
// "{Del}") and the values the host screens fill in ("{monster}", "{page}").
bool host_text_token(std::string_view token) {
  static const std::unordered_set<std::string_view> tokens = [] {
    std::unordered_set<std::string_view> found;
    for (const HostTextRow& row : kHostText) {
      for (const std::string_view text :
           {std::string_view(row.japanese), std::string_view(row.english)}) {
        for (std::size_t open = text.find('{'); open != std::string_view::npos;
             open = text.find('{', open + 1)) {
          const std::size_t close = text.find('}', open);
          if (close == std::string_view::npos) break;
          found.insert(text.substr(open, close + 1 - open));
        }
      }
    }
    return found;
  }();
  return tokens.contains(token);
}

// Whether the drawing or the reads give `token` ("{" to its "}") a meaning: a dialogue control,
// a button or icon, the cursor and tab marks of the options texts, a value the reads fill in,
// or a token of the host texts. Seal and key-item tokens are expanded before this is asked.
bool known_token(std::string_view token) {
  if (token == "{cursor}" || token == "{tab}" || dialogue_control(token)) return true;
  if (host_text_token(token)) return true;
  TextToken button;
  if (text_token_at(token, &button) && button.length == token.size()) return true;
  const std::u32string name = utf8_to_u32(token.substr(1, token.size() - 2));
  return std::find(kValueTokenNames.begin(), kValueTokenNames.end(), name) !=
         kValueTokenNames.end();
}

// A token as a warning shows it: a long one is cut, on a character's start, so that one row
// cannot fill the terminal.
std::string shown_token(std::string_view token) {
  constexpr std::size_t kShown = 40;
  if (token.size() <= kShown) return std::string(token);
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(token[end]) & 0xC0) == 0x80) --end;
  return std::string(token.substr(0, end)) + "...";
}

TextLayout layout_of(const TokenForm& form) {
  TextLayout layout;
  layout.cells = static_cast<std::uint32_t>(std::max(form.cells, 0));
  for (const int column : form.columns) {
    layout.columns.push_back(static_cast<std::uint32_t>(std::max(column, 0)));
  }
  return layout;
}

// One load in progress: the working copies and the rules of each key form.
class Loader {
 public:
  Loader(TextTable& work, const Charset& charset, bool english, std::vector<std::string>* warnings)
      : work_(work),
        charset_(charset),
        english_(english),
        warnings_(warnings),
        previous_offsets_(work.key_offsets) {}

  // The item names key-item tokens expand to: the loaded names, then the file's own rows.
  void gather_item_names(const std::deque<Row>& rows, bool overlay) {
    if (overlay) {
      for (int id = 0; id < 256; ++id) {
        const auto entry = work_.name_entries.find(id);
        if (entry == work_.name_entries.end()) continue;
        const auto [offset, ref] = entry->second;
        std::u32string name;
        if (ref >= 0 && static_cast<std::size_t>(ref) < work_.string_list.size()) {
          name = work_.string_list[ref];
        } else if (offset >= 0) {
          name = utf8_to_u32(decoded_until_end(work_.blob, offset, charset_));
        }
        item_names_[id] = without_trailing_blanks(std::move(name));
      }
    }
    for (const Row& row : rows) {
      if (!row.key.starts_with("item_")) continue;
      const std::u32string token = U"{key:" + utf8_to_u32(row.key) + U"}";
      std::size_t length = 0;
      std::u32string_view given;
      const int id = key_item_token(token, &length, &given);
      if (id >= 0 && length == token.size() && given.empty()) {
        item_names_[id] = utf8_to_u32(row.text);
      }
    }
  }

  // Takes one row, or skips it with a warning.
  void take(const Row& row) {
    if (english_) warn_malformed_utf8(row);
    std::string text = row.text;
    if (text.find_first_of("\r\n") != std::string::npos && !(english_ && message_key(row.key))) {
      text = with_line_breaks(text, english_ ? " " : "{n}");
    }
    if (!expand_key_item_tokens(row, text)) return;
    // Seal tokens and key-item runs are the only tokens that change here; both open with "{".
    if (text.find('{') != std::string::npos) text = name_utf8(expand_seals(utf8_to_u32(text)));

    if (host_text_info(row.key) != nullptr) {
      warn_unknown_tokens(row, text);
      work_.host_texts[row.key] = utf8_to_u32(text);
      ++taken_;
      return;
    }
    for (const NameForm& form : kNameForms) {
      if (!row.key.starts_with(form.prefix) || row.key.size() <= form.prefix.size()) continue;
      const std::int64_t n = decimal_value(std::string_view(row.key).substr(form.prefix.size()));
      if (n < 0) continue;
      if (n >= form.count) {
        warn("line " + std::to_string(row.line) + ": no name " + quoted(row.key) + " (skipped)");
        return;
      }
      warn_unknown_tokens(row, text);
      take_record(row, form, static_cast<int>(n), text);
      return;
    }
    if (row.key.starts_with("dlg_")) {
      take_dialogue(row, text);
      return;
    }
    if (message_key(row.key)) {
      take_template(row, text);
      return;
    }
    const int key = text_key_named(row.key);
    if (key < 0) {
      warn("line " + std::to_string(row.line) + ": no key " + quoted(row.key) + " (skipped)");
      return;
    }
    warn_unknown_tokens(row, text);
    take_text(row, static_cast<TextKey>(key), text);
  }

  int taken() const { return taken_; }

  void warn_repeated(const Row& first, std::size_t rows, int last_line) {
    warn("line " + std::to_string(first.line) + ": " + quoted(first.key) + " is on " +
         std::to_string(rows) + " rows; only the last, line " + std::to_string(last_line) +
         ", is taken");
  }

  // The count of the warnings past kTextTableWarnings: given to `unlisted`, or, without it, as
  // one more line after the kept ones.
  void finish_warnings(std::size_t* unlisted) {
    if (unlisted != nullptr) {
      *unlisted = dropped_;
    } else if (warnings_ != nullptr && dropped_ > 0) {
      warnings_->push_back(std::to_string(dropped_) + " more warnings (not shown)");
    }
  }

 private:
  void warn(std::string text) {
    if (warnings_ == nullptr) return;
    if (warnings_->size() < kTextTableWarnings) {
      warnings_->push_back(std::move(text));
    } else {
      ++dropped_;
    }
  }

  // A token nothing gives a meaning is drawn as the text it is, which is seldom what the
  // translator meant ("{X}" for "{A}"): each such token is named once, at its first row, so a
  // mistake repeated over a file does not bury the other warnings. Dialogue and message rows
  // refuse unknown tokens themselves; a "{" with no "}" after it is plain text.
  void warn_unknown_tokens(const Row& row, std::string_view text) {
    for (std::size_t open = text.find('{'); open != std::string_view::npos;) {
      const std::size_t close = text.find('}', open);
      if (close == std::string_view::npos) return;
      // In "{a{Z}" the first "{" is drawn as a character and the token is "{Z}".
      open = text.rfind('{', close);
      const std::string_view token = text.substr(open, close + 1 - open);
      open = text.find('{', close + 1);
      if (known_token(token) || !unknown_tokens_.emplace(token).second) continue;
      warn("line " + std::to_string(row.line) + ": unknown token " + shown_token(token) + " in " +
           quoted(row.key) + " (drawn as written)");
    }
  }

  // An English cell that is not UTF-8 (a file saved as Latin-1, say) is drawn with a "?" for
  // every byte that starts no character; the translator is told where the first one is.
  void warn_malformed_utf8(const Row& row) {
    const std::string_view text = row.text;
    for (std::size_t at = 0; at < text.size();) {
      if (static_cast<unsigned char>(text[at]) < 0x80) {
        ++at;
        continue;
      }
      const std::size_t length = utf8_sequence_length(text.substr(at));
      if (length == 0) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
        warn("line " + std::to_string(row.line) + ": " + quoted(row.key) + " is not UTF-8 (byte " +
             byte + " at byte " + std::to_string(at + 1) +
             " of the text; each such byte shows as \"?\")");
        return;
      }
      at += length;
    }
  }

  // Whether `bytes` more fit in the blob and `strings` more in the host string list; a row that
  // does not fit is skipped and named, and the rows after it still go in: one oversized cell
  // must not cost the whole translation.
  bool fits(const Row& row, std::size_t bytes, std::size_t strings = 0) {
    const std::size_t left = kMaxBlob - std::min(work_.blob.size(), kMaxBlob);
    if (bytes > left) {
      warn("line " + std::to_string(row.line) + ": " + quoted(row.key) +
           " does not fit in the 64 KB of strings (" + std::to_string(bytes) + " bytes, " +
           std::to_string(left) + " left; skipped)");
      return false;
    }
    if (work_.string_list.size() + strings >= kMaxHostStrings) {
      warn("line " + std::to_string(row.line) + ": " + quoted(row.key) + " does not fit: " +
           "more than " + std::to_string(kMaxHostStrings) + " host strings (skipped)");
      return false;
    }
    return true;
  }

  std::uint16_t blob_end() const { return static_cast<std::uint16_t>(work_.blob.size()); }

  // False when the row is skipped.
  bool expand_key_item_tokens(const Row& row, std::string& text) {
    if (text.find("{key:") == std::string::npos) {
      work_.key_item_texts.erase(row.key);
      return true;
    }
    const std::u32string wide = utf8_to_u32(text);
    for (std::size_t at = wide.find(U"{key:"); at != std::u32string::npos;
         at = wide.find(U"{key:", at + 1)) {
      std::u32string_view given;
      const int id = key_item_token(std::u32string_view(wide).substr(at), nullptr, &given);
      if (id < 0 || (given.empty() && !item_names_.contains(id))) {
        warn(row.key + ": invalid or missing {key:item_N} / {key:item_N:Text} name (skipped)");
        return false;
      }
    }
    work_.key_item_texts[row.key] = text;
    text = name_utf8(expand_key_items(wide, [this](int id) { return item_names_[id]; }));
    return true;
  }

  void take_record(const Row& row, const NameForm& form, int n, const std::string& text) {
    const std::vector<std::uint8_t> record = encode_record(text, charset_, form.width);
    if (!fits(row, record.size(), english_ ? 1 : 0)) return;
    const auto at = static_cast<std::int32_t>(work_.blob.size());
    std::int32_t ref = -1;
    if (english_) {
      ref = static_cast<std::int32_t>(work_.string_list.size());
      work_.string_list.push_back(utf8_to_u32(text));
      work_.host_strings[blob_end()] = work_.string_list.back();
    }
    if (form.form == RecordKind::description) {
      work_.description_offsets[static_cast<std::uint8_t>(n)] = at;
    } else {
      const int table = form.form == RecordKind::monster_name ? 1 : 0;
      work_.name_entries[table * 256 + n] = {at, ref};
    }
    work_.blob.insert(work_.blob.end(), record.begin(), record.end());
    ++taken_;
  }

  void take_dialogue(const Row& row, const std::string& text) {
    const std::uint64_t address = dialogue_address(std::string_view(row.key).substr(4));
    const DialogueRun* run = dialogue_run_at(address);
    if (run == nullptr) {
      warn("line " + std::to_string(row.line) + ": no dialogue run " + quoted(row.key) +
           " (skipped)");
      return;
    }
    std::vector<std::uint8_t> bytes;
    std::unordered_map<std::uint16_t, char32_t> glyphs;
    std::string why;
    if (!encode_dialogue(text, charset_, english_, work_.blob.size(), bytes, glyphs, &why)) {
      warn(row.key + ": " + why + " (kept the original)");
      return;
    }
    if (!fits(row, bytes.size() + 3)) return;
    const auto back = static_cast<std::uint16_t>(run->end);
    work_.dialogue_ends[static_cast<std::uint16_t>(work_.blob.size() + bytes.size())] = back;
    bytes.push_back(kEndMark);
    bytes.push_back(static_cast<std::uint8_t>(back));
    bytes.push_back(static_cast<std::uint8_t>(back >> 8));
    work_.dialogue_starts[run->first] = static_cast<std::int32_t>(work_.blob.size());
    // The run's offsets all lie past the blob's end, where no glyph is recorded yet, so the
    // entries move over as they are.
    work_.dialogue_glyphs.merge(glyphs);
    work_.blob.insert(work_.blob.end(), bytes.begin(), bytes.end());
    ++taken_;
  }

  void take_template(const Row& row, const std::string& text) {
    const TextMessage* message = text_message(row.key);
    const std::vector<std::string> tokens =
        message != nullptr ? message_tokens(*message) : std::vector<std::string>{};
    const std::size_t strings = work_.string_list.size();
    std::vector<std::uint16_t> words;
    std::string why;
    if (!parse_template(text, charset_, english_, work_.string_list, words, &why, tokens)) {
      work_.string_list.resize(strings);  // a skipped row leaves no host strings behind
      warn(row.key + ": " + why + " (skipped)");
      return;
    }
    if (work_.string_list.size() >= kMaxHostStrings) {
      const std::size_t added = work_.string_list.size() - strings;
      work_.string_list.resize(strings);
      fits(row, 0, added);  // names the row
      return;
    }
    const std::string name = message != nullptr && !row.key.starts_with(kJoinKeyPrefix)
                                 ? std::string(message->join_template)
                                 : row.key.substr(kJoinKeyPrefix.size());
    work_.templates[name] = std::move(words);
    ++taken_;
  }

  void take_text(const Row& file_row, TextKey key, const std::string& text) {
    const std::string& name = file_row.key;
    const TextKeyRow& row = kTextKeys[key];
    std::vector<std::uint8_t> bytes;
    std::string why;
    std::optional<TextLayout> layout;
    std::size_t new_strings = 0;  // a host string the entry adds once it is stored
    const bool english_menu_text = english_ && row.length == 0 && row.kind == kByteText;
    if (row.length > 0) {
      if (!charset_.encode(text, bytes, &why)) {
        warn(name + ": " + why + " (kept the original)");
        return;
      }
      if (bytes.size() > row.length) {
        warn(name + ": more than " + std::to_string(row.length) + " characters (cut)");
      }
      bytes.resize(row.length, kBlank);
    } else if (!english_) {
      std::vector<std::uint8_t> encoded;
      if (!charset_.encode(text, encoded, &why)) {
        warn(name + ": " + why + " (kept the original)");
        return;
      }
      if (row.kind == kGlyphWordText) {
        for (const std::uint8_t b : encoded) {
          bytes.push_back(static_cast<std::uint8_t>(2 * b));
          bytes.push_back(static_cast<std::uint8_t>(b >> 7));
        }
        bytes.insert(bytes.end(), {kEndMark, kEndMark});
      } else {
        bytes = std::move(encoded);
        bytes.push_back(kEndMark);
      }
    } else if (row.kind == kGlyphWordText) {
      const std::size_t i = work_.string_list.size();
      new_strings = 1;
      bytes = {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>((i >> 8) + 0x80),
               kEndMark, kEndMark};
    } else {
      bytes.assign(utf8_to_u32(text).size(), kBlank);
      bytes.push_back(kEndMark);
      layout = previous_layout(key, name);
    }

    std::string shared_key;
    if (!english_menu_text) {
      shared_key.assign(bytes.begin(), bytes.end());
      if (const auto found = shared_.find(shared_key); found != shared_.end()) {
        work_.key_offsets[key] = found->second;
        ++taken_;
        return;
      }
    }
    const std::size_t padding = work_.blob.size() % 2;
    if (!fits(file_row, padding + bytes.size(), new_strings)) return;
    if (padding != 0) work_.blob.push_back(kEndMark);
    if (new_strings != 0) work_.string_list.push_back(utf8_to_u32(text));
    const auto at = static_cast<std::int32_t>(work_.blob.size());
    work_.key_offsets[key] = at;
    if (!english_menu_text) shared_.emplace(std::move(shared_key), at);
    if (!english_ && row.length == 0 && row.kind == kByteText) {
      const TokenForm form = text_tokens(name, text, true);
      if (!form.text.empty() && form.text.find('{') != std::string::npos) {
        work_.icon_strings[blob_end()] = icon_glyphs(form.text, charset_);
        work_.layouts[blob_end()] = layout_of(form);
      }
    } else if (english_menu_text) {
      work_.host_strings[blob_end()] = utf8_to_u32(text);
      if (layout && layout->cells != 0) work_.layouts[blob_end()] = *layout;
    }
    work_.blob.insert(work_.blob.end(), bytes.begin(), bytes.end());
    ++taken_;
  }

  // An English menu text keeps the layout of the text it replaces: the previous entry's own, or
  // the one its token form gives.
  std::optional<TextLayout> previous_layout(TextKey key, const std::string& name) const {
    const std::int32_t before = key < previous_offsets_.size() ? previous_offsets_[key] : -1;
    if (before < 0) return std::nullopt;
    const auto own = work_.layouts.find(static_cast<std::uint16_t>(before));
    if (own != work_.layouts.end()) return own->second;
    return layout_of(text_tokens(name, decoded_until_end(work_.blob, before, charset_), false));
  }

  TextTable& work_;
  const Charset& charset_;
  bool english_;
  std::vector<std::string>* warnings_;
  std::size_t dropped_ = 0;  // warnings past kTextTableWarnings
  const std::vector<std::int32_t> previous_offsets_;
  std::unordered_map<int, std::u32string> item_names_;
  std::unordered_map<std::string, std::int32_t> shared_;  // byte sequence -> its offset
  std::unordered_set<std::string> unknown_tokens_;        // those already named
  int taken_ = 0;
};

}  // namespace

bool TextTable::load(std::string_view csv, const Charset& charset, std::string* error,
                     std::vector<std::string>* warnings, int* count, bool english, bool overlay,
                     std::size_t* unlisted) {
  // The rows go in one at a time, keeping only their key and text cells.
  std::optional<CsvRow> header;
  std::size_t key_column = kNone;
  std::size_t text_column = kNone;
  std::size_t last_line = 0;
  std::deque<Row> data;  // grows without copying: a file of millions of rows
  const CsvNotes notes = read_csv(csv, [&](CsvRow& row, std::size_t line) {
    last_line = line;
    if (!header) {
      header = std::move(row);
      key_column = column_of(*header, "key");
      text_column = column_of(*header, "text");
      return;
    }
    if (key_column == kNone || text_column == kNone) return;
    const std::size_t needed = std::max(key_column, text_column) + 1;
    if (row.size() < needed || row[key_column].empty()) return;
    data.push_back(
        {static_cast<int>(line), std::move(row[key_column]), std::move(row[text_column])});
  });
  if (!header) {
    if (error != nullptr) *error = "text: empty";
    return false;
  }
  if (key_column == kNone || text_column == kNone) {
    if (error != nullptr) *error = "text: needs \"key\" and \"text\" columns";
    return false;
  }
  if (warnings != nullptr) {
    for (std::string& warning : csv_warnings(notes)) warnings->push_back(std::move(warning));
  }

  // Working copies: the table changes only when the whole file went in.
  TextTable work;
  if (overlay) {
    work = *this;
    if (english) work.host_texts.clear();
    // Over a table that never had a load: every key starts without a translation.
    if (work.key_offsets.size() != kTextKeyCount) work.key_offsets.assign(kTextKeyCount, -1);
  } else {
    work.key_offsets.assign(kTextKeyCount, -1);
  }
  if (overlay && english) {
    // Rows whose Japanese text held key-item tokens come back when this file lacks them, so
    // their item names follow the English names.
    std::unordered_set<std::string_view> named;
    for (const Row& row : data) named.insert(row.key);
    std::vector<Row> extra;
    for (const auto& [key, raw] : work.key_item_texts) {
      if (!named.contains(key)) extra.push_back({0, key, raw});
    }
    std::sort(extra.begin(), extra.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    int line = static_cast<int>(last_line);
    for (Row& row : extra) {
      row.line = ++line;
      data.push_back(std::move(row));
    }
  }

  // Of several rows for one key only the last is taken: each would otherwise store its text
  // anew, and a file repeating one row could fill the strings, where the table ends the same
  // with the last alone.
  struct Rows {
    std::size_t last = 0;
    std::size_t count = 0;
  };
  std::unordered_map<std::string_view, Rows> rows_of;
  for (std::size_t i = 0; i < data.size(); ++i) {
    Rows& rows = rows_of[data[i].key];
    rows.last = i;
    ++rows.count;
  }

  Loader loader(work, charset, english, warnings);
  loader.gather_item_names(data, overlay);
  for (std::size_t i = 0; i < data.size(); ++i) {
    Rows& rows = rows_of.at(data[i].key);
    if (i == rows.last) {
      loader.take(data[i]);
    } else if (rows.count != 0) {
      loader.warn_repeated(data[i], rows.count, data[rows.last].line);
      rows.count = 0;  // named once, at its first row
    }
  }
  loader.finish_warnings(unlisted);

  if (!overlay) {
    work.original_key_offsets.clear();
    work.original_name_offsets.clear();
    work.original_description_offsets.clear();
    if (!english) {
      work.original_key_offsets = work.key_offsets;
      for (const auto& [name, entry] : work.name_entries) {
        work.original_name_offsets[name] = entry.first;
      }
      work.original_description_offsets = work.description_offsets;
    }
  }
  work.joined_message = std::move(joined_message);
  work.player_names = std::move(player_names);
  work.token_flag = token_flag;
  work.translated = overlay && !english ? translated : static_cast<std::uint8_t>(english);
  *this = std::move(work);
  if (count != nullptr) *count = loader.taken();
  return true;
}

}  // namespace tamrok::game
