/*
 * Parses the text in one forward pass by recursive descent and fills a SaveDocument. document()
 * loops over blanks, headers and statements; a header decides which map later keys go to, and
 * statement() passes what follows the equals sign to value(), which picks string, array or number
 * by the first character. The methods share one cursor, a line counter, a count of values and the
 * first error. A method that meets a problem returns false and its callers pass that up at once,
 * so a failed parse can leave the document partly filled.
 */
#include "game/data/save_toml.h"

#include <charconv>

#include "core/read_file.h"

namespace tamrok::game {
namespace {

bool key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool number_char(char c) {
  return key_char(c) || c == '+' || c == '-';
}

// Reads a whole signed 64-bit number with an optional sign; false unless every character is
// used and the value fits.
bool to_int64(std::string_view text, int base, std::int64_t* out) {
  // std::from_chars takes a leading minus but no plus, so the plus is removed here. Without the
  // second test "+-5" would then be read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars also succeeds on a mere prefix: "12ab" gives 12 and stops at the "a". Only the
  // comparison with the end refuses it.
  const auto [at, problem] = std::from_chars(text.data(), end, *out, base);
  return problem == std::errc() && at == end;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool document(SaveDocument& out) {
    std::string section;
    // Points at the map that receives the next key. Growing out.members can move its maps, so
    // header() sets this pointer again right after adding one.
    std::map<std::string, SaveValue>* keys = &out.main;
    bool in_member = false;
    for (;;) {
      skip_blank(true);
      if (at_end()) return true;
      if (peek() == '[') {
        if (!header(out, section, keys, in_member)) return false;
        continue;
      }
      if (!statement(section, *keys, in_member)) return false;
    }
  }

  const std::string& error() const { return error_; }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  // Spaces, tabs and carriage returns; with `lines`, line feeds and comments too.
  void skip_blank(bool lines) {
    while (!at_end()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (lines && c == '\n') {
        ++line_;
        ++pos_;
      } else if (lines && c == '#') {
        skip_comment();
      } else {
        return;
      }
    }
  }
  void skip_comment() {
    while (!at_end() && peek() != '\n') ++pos_;
  }

  bool fail(const std::string& message) {
    // A later message never replaces the first. The false result lets a caller report and leave in
    // one statement.
    if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }

  bool header(SaveDocument& out, std::string& section, std::map<std::string, SaveValue>*& keys,
              bool& in_member) {
    const bool block = text_.substr(pos_, 2) == "[[";
    const std::size_t open = pos_ + (block ? 2 : 1);
    const std::size_t close = text_.find(block ? "]]" : "]", open);
    if (close == std::string_view::npos) return fail("unterminated section header");
    const std::string name(text_.substr(open, close - open));
    const int opened = line_;
    // The search for the closing bracket may cross line feeds, which skip_blank() then never sees,
    // so they are counted here to keep later line numbers right.
    for (const char c : name) line_ += c == '\n' ? 1 : 0;
    pos_ = close + (block ? 2 : 1);
    if (!block) {
      // A section may be opened again: emplace keeps the line of its first header, and the new
      // keys join the earlier ones.
      out.section_lines.emplace(name, opened);
      section = name;
      keys = &out.main;
      in_member = false;
      return true;
    }
    if (name != "member") return fail("unknown [[" + name + "]]");
    // An empty block takes memory too, so it counts against the limit even when no key follows.
    if (!count_value()) return false;
    out.members.emplace_back();
    out.member_lines.push_back(opened);
    keys = &out.members.back();
    in_member = true;
    return true;
  }

  bool statement(const std::string& section, std::map<std::string, SaveValue>& keys,
                 bool in_member) {
    const std::size_t start = pos_;
    while (!at_end() && key_char(peek())) ++pos_;
    const std::string key(text_.substr(start, pos_ - start));
    skip_blank(false);
    if (key.empty() || at_end() || peek() != '=') return fail("expected key = value");
    ++pos_;
    SaveValue parsed;
    parsed.line = line_;
    if (!value(parsed, 0)) return false;
    // Key "x" under [a] is stored as "a.x". Inside a member block `section` still holds the last
    // plain section's name, so in_member is what keeps the key bare.
    const std::string stored = !in_member && !section.empty() ? section + "." + key : key;
    if (!keys.emplace(stored, std::move(parsed)).second) return fail(stored + " given twice");
    skip_blank(false);
    if (!at_end() && peek() == '#') skip_comment();
    if (!at_end() && peek() != '\n') return fail("unexpected text after the value");
    return true;
  }

  bool count_value() {
    // An array counts as well as its items, so [1, 2] uses three values. The 8,192nd value passes
    // and the next one fails.
    if (++values_ <= kSaveMaxValues) return true;
    return fail("more than " + std::to_string(kSaveMaxValues) + " values: no save holds so many");
  }

  bool value(SaveValue& out, int depth) {
    if (!count_value()) return false;
    // Line feeds are not skipped, so a key's value must start on the line of its equals sign.
    // Inside an array the caller has already skipped them.
    skip_blank(false);
    if (at_end()) return fail("missing value");
    if (peek() == '"') return string(out);
    if (peek() == '[') return array(out, depth + 1);
    return number(out);
  }

  bool string(SaveValue& out) {
    out.is_string = true;
    ++pos_;
    for (;;) {
      if (at_end() || peek() == '\n') return fail("unterminated string");
      char c = peek();
      ++pos_;
      if (c == '"') return true;
      // The character after a backslash loses any special meaning: \" adds a quote without ending
      // the string, and \n adds the letter n. A line feed is allowed only in this position and
      // must be counted.
      if (c == '\\') {
        if (at_end()) return fail("unterminated string");
        c = peek();
        ++pos_;
        if (c == '\n') ++line_;
      }
      out.string += c;
    }
  }

  bool array(SaveValue& out, int depth) {
    // tamrok: every value of a save file nests at most three deep (pairs and quads need two);
    // a deeper array is refused before it can use up the stack.
    if (depth > kSaveArrayDepth) return fail("arrays nested too deeply");
    ++pos_;
    for (;;) {
      skip_blank(true);
      // Testing for the bracket before reading an item accepts both an empty array and a comma
      // after the last item.
      if (!at_end() && peek() == ']') break;
      SaveValue item;
      if (!value(item, depth)) return false;
      out.items.push_back(std::move(item));
      skip_blank(true);
      if (!at_end() && peek() == ']') break;
      if (at_end() || peek() != ',') return fail("expected , or ] in an array");
      ++pos_;
    }
    ++pos_;
    return true;
  }

  bool number(SaveValue& out) {
    // The run takes in letters that cannot belong to a number, so "12abc" is reported whole as a
    // bad number and not as 12 with text after it.
    const std::size_t start = pos_;
    while (!at_end() && number_char(peek())) ++pos_;
    if (pos_ == start) return fail("expected a number, string or array");
    std::string run;
    for (const char c : text_.substr(start, pos_ - start)) {
      if (c != '_') run += c;
    }
    const bool hex = run.size() >= 3 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X');
    const bool ok = hex ? to_int64(std::string_view(run).substr(2), 16, &out.number)
                        : to_int64(run, 10, &out.number);
    if (!ok) return fail("not a number: " + quote_prefix(run));
    out.is_number = true;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::size_t values_ = 0;  // read so far, against kSaveMaxValues
  std::string error_;
};

}  // namespace

bool parse_save_toml(std::string_view text, SaveDocument& document, std::string* error) {
  Parser parser(text);
  if (parser.document(document)) return true;
  if (error != nullptr) *error = parser.error();
  return false;
}

}  // namespace tamrok::game
