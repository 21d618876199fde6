// LightTags::load: a strict JSON reader of its own and the checks of every tag field. Every
// fault throws a message out of the reading, naming where it lies (a line and column of the text,
// or the JSON path of the entry); nothing is applied unless the whole file is valid.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "core/c_numbers.h"
#include "game/scene/light_tags.h"

namespace tamrok::game {
namespace {

constexpr int kMaxDepth = 32;  // levels below the root
// The member count at which the duplicate check changes from scanning the members to looking in a
// set.
constexpr std::size_t kSmallObject = 16;

// Being noreturn lets callers end a branch here without a return value, as `Node::get` does.
// `load` catches the exception and turns it into its error text.
[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

// Json and JsonMember contain each other. A vector may be declared with an incomplete element
// type, so this declaration is enough until `Json::find`, which needs the whole member and is
// therefore defined after it.
struct JsonMember;

struct Json {
  enum Kind { kObject, kArray, kString, kNumber, kBoolean, kNull };

  // `kind` tells which of the other fields is meaningful; those that do not belong to it keep
  // their defaults.
  Kind kind = kNull;
  // In text order. A tag file's objects hold a dozen members at most, so a scan beats a tree.
  std::vector<JsonMember> members;
  std::vector<Json> elements;
  std::string text;
  double number = 0;  // a boolean keeps 1 for true here

  // Null when the key is absent. The pointer leads into `members`, so it holds only as long as
  // that vector is not changed.
  const Json* find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  Json value;
};

const Json* Json::find(std::string_view key) const {
  for (const JsonMember& member : members) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

class Reader {
 public:
  // Only a reference is kept, so the text must outlive the reader.
  explicit Reader(const std::string& text) : text_(text) {}

  // Reads one value and leaves the position just behind it; trailing space is the caller's to
  // skip. Objects and arrays call this again one level deeper, and the first byte alone decides
  // which kind is tried.
  Json value(int depth) {
    // Depth 32 is still read and 33 is refused, which bounds the recursion: a long run of opening
    // brackets ends in a message rather than exhausting the stack.
    if (depth > kMaxDepth) fail_here("metadata nesting too deep");
    skip_space();
    Json result;
    // The end of the text is read as a zero byte, which matches none of the kinds below and so
    // ends in `number` with "expected JSON value".
    const char next = pos_ < text_.size() ? text_[pos_] : '\0';
    if (next == '{') {
      ++pos_;
      result.kind = Json::kObject;
      skip_space();
      // The empty object is settled before the loop, so the loop always wants a member after a
      // comma and {"a": 1,} is refused.
      if (peek('}')) return result;
      // Objects larger than any a tag file holds check their keys through a set, so that a
      // huge object costs no quadratic scan.
      std::set<std::string> large_keys;
      while (true) {
        std::string key = quoted();
        need(':');
        Json member = value(depth + 1);
        // Keys 1 to 16 are compared by scanning. The 16th member then copies all the known keys
        // into the set once, and from the 17th on the insertion itself is the test.
        const bool repeated = result.members.size() < kSmallObject ? result.find(key) != nullptr
                                                                   : !large_keys.insert(key).second;
        // The value has been read by now, so the reported position lies behind the repeated
        // member, not at its key.
        if (repeated) fail_here("duplicate field " + key);
        result.members.push_back({std::move(key), std::move(member)});
        if (result.members.size() == kSmallObject) {
          for (const JsonMember& known : result.members) large_keys.insert(known.key);
        }
        skip_space();
        if (peek('}')) return result;
        need(',');
      }
    }
    if (next == '[') {
      ++pos_;
      result.kind = Json::kArray;
      skip_space();
      if (peek(']')) return result;
      while (true) {
        result.elements.push_back(value(depth + 1));
        skip_space();
        if (peek(']')) return result;
        need(',');
      }
    }
    if (next == '"') {
      result.kind = Json::kString;
      result.text = quoted();
      return result;
    }
    if (next == 't' && word("true")) {
      result.kind = Json::kBoolean;
      result.number = 1;
      return result;
    }
    if (next == 'f' && word("false")) {
      result.kind = Json::kBoolean;
      return result;
    }
    // `kind` starts as kNull, so the result needs no change.
    if (next == 'n' && word("null")) return result;
    result.kind = Json::kNumber;
    result.number = number();
    return result;
  }

  // Reads a string from its opening quote, skipping space before it, to just past the closing one,
  // and returns it with the escapes resolved. It serves keys and values alike.
  std::string quoted() {
    need('"');
    std::string out;
    while (true) {
      // Plain bytes in one run.
      const std::size_t run = pos_;
      // Stops at a quote, a backslash, a control byte or the end of the text. The cast keeps UTF-8
      // bytes from 0x80 up out of the control range where char is signed.
      while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\' &&
             static_cast<unsigned char>(text_[pos_]) >= 0x20) {
        ++pos_;
      }
      out.append(text_, run, pos_ - run);
      if (pos_ >= text_.size()) fail_here("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) fail_here("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) fail_here("unterminated string");
      switch (const char escaped = text_[pos_++]) {
        case '"':
        case '\\':
        case '/':
          out += escaped;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          append_utf8(out, code_point());
          break;
        default:
          fail_here("bad string escape");
      }
    }
  }

  // Skips space and then consumes exactly this byte, so callers need not skip space before a
  // colon, comma or quote.
  void need(char c) {
    skip_space();
    if (pos_ >= text_.size() || text_[pos_] != c) fail_here(std::string("expected ") + c);
    ++pos_;
  }

  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  bool at_end() const { return pos_ == text_.size(); }

  // A fault of the text itself, at the line and column (in bytes, both from 1) where the
  // reading stopped: there is no entry to name yet.
  [[noreturn]] void fail_here(const std::string& message) const {
    const std::size_t at = std::min(pos_, text_.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    fail(message + " at line " + std::to_string(line) + ", column " +
         std::to_string(at - line_start + 1));
  }

 private:
  // Consumes the byte only if it matches and, unlike `need`, neither skips space nor fails.
  bool peek(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // The literal words; the byte after the word is left to the caller's next step.
  bool word(std::string_view literal) {
    // `compare` cuts the range at the end of the text, so a shortened word such as "tru" simply
    // differs.
    if (text_.compare(pos_, literal.size(), literal) != 0) return false;
    pos_ += literal.size();
    return true;
  }

  bool digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

  void digits() {
    while (digit()) ++pos_;
  }

  // Walks the number by JSON's grammar first and converts afterwards, so spellings the grammar
  // lacks, such as "+1", ".5" or "1.", are refused before any conversion sees them.
  double number() {
    const std::size_t start = pos_;
    peek('-');
    if (peek('0')) {
      // a leading zero ends the integer part: "01" leaves "1" for the caller to refuse
    } else if (digit()) {
      digits();
    } else {
      fail_here("expected JSON value");
    }
    if (peek('.')) {
      if (!digit()) fail_here("bad fraction");
      digits();
    }
    if (peek('e') || peek('E')) {
      // At most one sign is taken: the minus is tried only when there was no plus.
      if (!peek('+')) peek('-');
      if (!digit()) fail_here("bad exponent");
      digits();
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    double value = 0;
    // from_chars ignores the locale, so the decimal point is a dot on every system.
    if (std::from_chars(first, last, value).ec == std::errc{}) return value;
    // Beyond a double's range: the C reader gives infinity (which fails as "expected finite
    // number" where a field reads it) or zero.
    parse_decimal(std::string_view(first, static_cast<std::size_t>(last - first)), &value);
    return value;
  }

  int hex_unit() {
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) fail_here("short Unicode escape");
      const char c = text_[pos_++];
      int nibble;
      if (c >= '0' && c <= '9') {
        nibble = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        nibble = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        nibble = c - 'A' + 10;
      } else {
        fail_here("bad Unicode escape");
      }
      // The first digit ends up highest: "00e9" gives 0xE9.
      unit = unit << 4 | nibble;
    }
    return unit;
  }

  std::uint32_t code_point() {
    const int unit = hex_unit();
    if (unit >= 0xDC00 && unit <= 0xDFFF) fail_here("unpaired surrogate");
    if (unit < 0xD800 || unit > 0xDBFF) return static_cast<std::uint32_t>(unit);
    if (!word("\\u")) fail_here("missing low surrogate");
    const int low = hex_unit();
    if (low < 0xDC00 || low > 0xDFFF) fail_here("bad low surrogate");
    return 0x10000 + static_cast<std::uint32_t>(unit - 0xD800) * 0x400 +
           static_cast<std::uint32_t>(low - 0xDC00);
  }

  // Code points take one to four bytes, with six bits in each byte after the first. 0xE9 becomes
  // 0xC3 0xA9: the upper bits 3 go into the lead byte, the lower six, 0x29, into the next.
  static void append_utf8(std::string& out, std::uint32_t point) {
    const auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
    if (point < 0x80) {
      put(point);
    } else if (point < 0x800) {
      put(0xC0 | point >> 6);
      put(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      put(0xE0 | point >> 12);
      put(0x80 | (point >> 6 & 0x3F));
      put(0x80 | (point & 0x3F));
    } else {
      put(0xF0 | point >> 18);
      put(0x80 | (point >> 12 & 0x3F));
      put(0x80 | (point >> 6 & 0x3F));
      put(0x80 | (point & 0x3F));
    }
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

// A value of the tree with its JSON path (metatiles[3].light.radius), so that a refusal names
// the entry a modder must fix; the root's path is empty.
struct Node {
  // Refers into the tree that `load` holds, so a node must not outlive that tree.
  const Json& json;
  std::string path;

  [[noreturn]] void fail(const std::string& message) const {
    // The qualified name is needed because this method hides the free function of the same name.
    tamrok::game::fail(message + " at " + (path.empty() ? std::string("the top level") : path));
  }
  bool has(const std::string& key) const {
    return json.kind == Json::kObject && json.find(key) != nullptr;
  }
  // Asking for a key of something that is not an object reports the key as missing too. A child's
  // path grows from its parent's: "metatiles[3]" and "light" give "metatiles[3].light".
  Node get(const std::string& key) const {
    if (const Json* found = json.kind == Json::kObject ? json.find(key) : nullptr) {
      return {*found, path.empty() ? key : path + "." + key};
    }
    fail("missing " + key);
  }
  // The index is not checked here; callers establish the array's kind and size first.
  Node element(std::size_t i) const {
    return {json.elements[i], path + "[" + std::to_string(i) + "]"};
  }
};

double finite(const Node& value) {
  // A literal such as 1e400 is valid JSON but arrives as infinity, and is refused here with its
  // path.
  if (value.json.kind != Json::kNumber || !std::isfinite(value.json.number)) {
    value.fail("expected finite number");
  }
  return value.json.number;
}

int integer(const Node& value, int lo, int hi) {
  const double number = finite(value);
  // The range is tested while the value is still a double, since casting one that does not fit an
  // int is undefined. 3.0 passes as 3, 2.5 does not.
  if (number != std::floor(number) || number < lo || number > hi) {
    value.fail("integer out of range");
  }
  return static_cast<int>(number);
}

// Both limits are allowed, and the test comes before the narrowing to float.
float bounded(const Node& value, float lo, float hi) {
  const double number = finite(value);
  if (number < lo || number > hi) value.fail("number out of range");
  return static_cast<float>(number);
}

// The reference leads into the tree; callers copy the text where a tag must keep it.
const std::string& string_of(const Node& value) {
  if (value.json.kind != Json::kString) value.fail("expected string");
  return value.json.text;
}

bool boolean_of(const Node& value, const char* message) {
  if (value.json.kind != Json::kBoolean) value.fail(message);
  return value.json.number != 0;
}

using Key = std::pair<int, int>;

// The element's (metatile, mirror), which no earlier record of the same kind may hold.
Key claim_key(const Node& element, std::set<Key>& keys, const char* duplicate) {
  // Each kind has its own set, so a light and a water may share a key, in one element or in two.
  // Mirror -1 and mirror 0 count as different keys.
  const Key key{integer(element.get("metatile"), 0, 127), integer(element.get("mirror"), -1, 3)};
  if (!keys.insert(key).second) element.fail(duplicate);
  return key;
}

// A part that is null counts as absent. An element with neither part adds no tag, and its metatile
// and mirror are not read.
bool present(const Node& element, const char* part) {
  return element.has(part) && element.get(part).json.kind != Json::kNull;
}

WaterTag read_water(const Node& element, std::set<Key>& keys) {
  WaterTag water;
  std::tie(water.metatile, water.mirror) =
      claim_key(element, keys, "duplicate water metatile/mirror");
  const Node part = element.get("water");
  water.enabled = boolean_of(part.get("enabled"), "water enabled must be boolean");
  const Node kind = part.get("kind");
  water.kind = string_of(kind);
  if (water.kind != "still" && water.kind != "flowing") kind.fail("unknown water kind");
  const Node mask = part.get("mask");
  // The size test also covers the `element` calls below, which do not check their index.
  if (mask.json.kind != Json::kArray || mask.json.elements.size() != water.mask.size()) {
    mask.fail("water mask requires 16 rows");
  }
  for (std::size_t y = 0; y < water.mask.size(); ++y) {
    const Node line = mask.element(y);
    const std::string& row = string_of(line);
    if (row.size() != 16) line.fail("water mask row requires sixteen 0/1 pixels");
    for (int x = 0; x < 16; ++x) {
      if (row[x] != '0' && row[x] != '1') line.fail("water mask row requires sixteen 0/1 pixels");
      // Character x sets bit x, the order `mask_row` writes: "1100000000000000" becomes 0x0003.
      if (row[x] == '1') water.mask[y] |= static_cast<std::uint16_t>(1u << x);
    }
  }
  water.confidence = bounded(part.get("confidence"), 0, 1);
  water.evidence = string_of(part.get("evidence"));
  return water;
}

std::uint32_t color_of(const Node& value) {
  const std::string& text = string_of(value);
  if (text.size() != 7 || text[0] != '#') value.fail("color must be #RRGGBB");
  std::uint32_t color = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    std::uint32_t nibble;
    if (c >= '0' && c <= '9') {
      nibble = static_cast<std::uint32_t>(c - '0');
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      // Setting bit 0x20 folds A-F onto a-f, so both cases are accepted although `color_text`
      // writes capitals.
      nibble = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
    } else {
      value.fail("color must be #RRGGBB");
    }
    // Six digits fill the low 24 bits: "#FF8000" gives 0xFF8000.
    color = color << 4 | nibble;
  }
  return color;
}

LightTag read_light(const Node& element, std::set<Key>& keys) {
  static const std::set<std::string> kTypes = {"beam",   "flame",     "pulse",
                                               "beacon", "soft_glow", "harsh_electric"};
  LightTag light;
  std::tie(light.metatile, light.mirror) = claim_key(element, keys, "duplicate metatile/mirror");
  const Node part = element.get("light");
  light.enabled = boolean_of(part.get("enabled"), "enabled must be boolean");
  const Node type = part.get("type");
  light.type = string_of(type);
  if (kTypes.count(light.type) == 0) type.fail("unknown light type");
  // Anchor and direction may be left out, but one that is present must be valid: an explicit null
  // is refused as not a number.
  light.anchor = part.has("anchor") ? integer(part.get("anchor"), 1, 9) : 5;
  light.direction = part.has("direction") ? integer(part.get("direction"), 1, 9) : 5;
  // The fault names the light object, since "direction" may be absent and then has no path of its
  // own.
  if (light.type == "beam" && light.direction == 5) part.fail("beam requires a direction");
  light.color = color_of(part.get("color"));
  light.radius = bounded(part.get("radius"), 1, 96);
  light.intensity = bounded(part.get("intensity"), 0, 1);
  // The anchor gives the default centre, so it must be read first: 7 gives (0, 0) and 2 gives (8,
  // 16). An explicit offset replaces both coordinates.
  light.offset_x = anchor_offset_x(light.anchor);
  light.offset_y = anchor_offset_y(light.anchor);
  if (part.has("offset")) {
    const Node offset = part.get("offset");
    if (offset.json.kind != Json::kArray || offset.json.elements.size() != 2) {
      offset.fail("offset must have two coordinates");
    }
    light.offset_x = bounded(offset.element(0), 0, 16);
    light.offset_y = bounded(offset.element(1), 0, 16);
  }
  // The light's confidence and evidence stand in the entry, beside the "light" object.
  light.confidence = bounded(element.get("confidence"), 0, 1);
  light.evidence = string_of(element.get("evidence"));
  return light;
}

}  // namespace

bool LightTags::load(int tileset, const std::string& text, std::string* error) {
  try {
    Reader reader(text);
    const Json tree = reader.value(0);
    reader.skip_space();
    if (!reader.at_end()) reader.fail_here("trailing JSON content");
    const Node root{tree, ""};
    // Called only for its check: any version but 4 throws.
    integer(root.get("version"), 4, 4);
    const Node number = root.get("tileset");
    // The file must name the tileset it is loaded for. As its number is limited to 0-63, a call
    // with a tileset outside that range always fails.
    if (integer(number, 0, 63) != tileset) number.fail("wrong tileset/version");
    const Node metatiles = root.get("metatiles");
    if (metatiles.json.kind != Json::kArray) metatiles.fail("metatiles must be an array");

    // The tags gather in locals, so a fault in any element discards them and leaves the members
    // untouched.
    std::vector<LightTag> new_lights;
    std::vector<WaterTag> new_waters;
    std::set<Key> light_keys;
    std::set<Key> water_keys;
    for (std::size_t i = 0; i < metatiles.json.elements.size(); ++i) {
      const Node element = metatiles.element(i);
      // Water is read first, so its fault is the one reported when both parts of an element are
      // wrong.
      if (present(element, "water")) new_waters.push_back(read_water(element, water_keys));
      if (present(element, "light")) new_lights.push_back(read_light(element, light_keys));
    }

    // Both entries exist before anything moves, so nothing can fail half way; a light entry
    // made for a water entry that could not be made goes again.
    const auto [light_entry, light_added] = lights.try_emplace(tileset);
    std::map<int, std::vector<WaterTag>>::iterator water_entry;
    try {
      water_entry = waters.try_emplace(tileset).first;
    } catch (...) {
      if (light_added) lights.erase(light_entry);
      throw;
    }
    // Moving the vectors in does not throw. Both entries now exist even if a list is empty, so
    // `tilesets` also names a tileset whose file holds only water.
    light_entry->second = std::move(new_lights);
    water_entry->second = std::move(new_waters);
    // The table holds indices into the lights just replaced; kept, it could pick the wrong light
    // or point past the end of a shorter list.
    lookup.erase(tileset);
    return true;
  } catch (const std::exception& fault) {
    if (error) *error = fault.what();
    return false;
  }
}

}  // namespace tamrok::game
