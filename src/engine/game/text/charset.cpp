/*
 * Converts between game bytes and UTF-8 through two maps, filled together from the built-in rows
 * or from CSV, and an ASCII index derived from them. Encoding tries the index, then an escape,
 * then the map, then the fallback chain; decoding looks the byte up and encodes the result again
 * to check that it leads back. The index is itself computed by encoding, so it has to be rebuilt
 * after the maps change. The code point helpers at the end work on the shared system set alone.
 */
#include "game/text/charset.h"

#include <algorithm>
#include <array>
#include <optional>

#include "game/text/csv.h"
#include "game/text/host_codes.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of an escape "[XX]" at the start of `text`, or none.
std::optional<std::uint8_t> escape_at(std::string_view text) {
  // Only the first four characters are looked at, so a caller may pass the whole rest of its text
  // and then step over four.
  if (text.size() < 4 || text[0] != '[' || text[3] != ']') return std::nullopt;
  const int high = hex_value(text[1]);
  const int low = hex_value(text[2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high * 16 + low);
}

std::string escape_of(std::uint8_t byte) {
  return {'[', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F], ']'};
}

// The punctuation and macron fallbacks: the game's nearest character for what it lacks.
const std::unordered_map<std::string_view, std::string_view>& fallbacks() {
  static const std::unordered_map<std::string_view, std::string_view> table = {
      {".", "。"},    {",", "、"}, {"-", "ー"}, {";", "："}, {"'", "[D1]"},
      {"\"", "[D1]"}, {"Ō", "O"},  {"ō", "o"},  {"Ū", "U"},  {"ū", "u"},
  };
  return table;
}

// The full-width form of a printable ASCII byte: U+3000 for space, U+FEE0 + b otherwise.
std::string full_width(unsigned char ascii) {
  // 0xFEE0 + 0x20 would be U+FF00, which is not the wide space, so the space is a case of its own.
  return ascii == ' ' ? std::string("\xE3\x80\x80") : name_utf8(std::u32string(1, 0xFEE0 + ascii));
}

}  // namespace

Charset Charset::system() {
  Charset set;
  for (const CharsetRow& row : kSystemCharset) {
    // For a code listed twice the first text stays for decoding; for a text listed twice the last
    // code wins for encoding.
    set.decode_map_.try_emplace(row.code, row.text);
    set.encode_map_[row.text] = row.code;
  }
  set.index_ascii();
  return set;
}

bool Charset::add_csv(std::string_view text, std::string* error) {
  bool failed = false;
  read_csv(text, [&](const CsvRow& row, std::size_t) {
    // The reader cannot be stopped from here, so after a bad code the remaining rows are passed
    // over.
    if (failed || row.size() < 2 || row[0] == "code" || row[0].empty()) return;
    // The length is checked first because escape_at ignores what follows its fourth character: the
    // cell "41]" would otherwise pass as 0x41.
    const std::optional<std::uint8_t> code =
        row[0].size() == 2 ? escape_at("[" + row[0] + "]") : std::nullopt;
    if (!code) {
      if (error != nullptr) *error = "charset: bad code \"" + row[0] + "\"";
      failed = true;
      return;
    }
    decode_map_.try_emplace(*code, row[1]);
    encode_map_[row[1]] = *code;
  });
  // Rebuilt after a failure too, since the rows before the bad one are already in the maps.
  index_ascii();
  return !failed;
}

std::string Charset::decode(std::uint8_t byte) const {
  const auto found = decode_map_.find(byte);
  // If a later row gives the text of byte 0x10 to 0x20, that text encodes to 0x20, so 0x10 decodes
  // to "[10]" instead. A text holding "[" is refused because it could be read back as an escape.
  if (found != decode_map_.end() && found->second.find('[') == std::string::npos) {
    std::vector<std::uint8_t> back;
    if (encode(found->second, back) && back.size() == 1 && back[0] == byte) return found->second;
  }
  return escape_of(byte);
}

void Charset::index_ascii() {
  // Cleared first so that encode below runs the full chain for each character instead of answering
  // from a stale entry.
  ascii_.fill(-1);
  for (int c = 0; c < 0x80; ++c) {
    const char ascii = static_cast<char>(c);
    // The index takes nothing that starts an escape, so "[XX]" keeps its meaning.
    std::vector<std::uint8_t> bytes;
    if (c != '[' && encode(std::string_view(&ascii, 1), bytes) && bytes.size() == 1) {
      ascii_[c] = bytes[0];
    }
  }
}

bool Charset::encode(std::string_view text, std::vector<std::uint8_t>& out,
                     std::string* error) const {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80 && ascii_[lead] >= 0) {
      out.push_back(static_cast<std::uint8_t>(ascii_[lead]));
      ++at;
      continue;
    }
    if (const std::optional<std::uint8_t> escaped = escape_at(text.substr(at))) {
      out.push_back(*escaped);
      at += 4;
      continue;
    }
    const std::size_t length =
        std::min(utf8_lead_length(static_cast<unsigned char>(text[at])), text.size() - at);
    if (const auto found = encode_map_.find(text.substr(at, length)); found != encode_map_.end()) {
      out.push_back(found->second);
      at += length;
      continue;
    }
    std::string character(text.substr(at, length));
    at += length;

    if (!encode_map_.contains(character)) {
      const auto fallback = fallbacks().find(character);
      if (fallback != fallbacks().end()) {
        if (const std::optional<std::uint8_t> escaped = escape_at(fallback->second)) {
          out.push_back(*escaped);
          continue;
        }
        // The replacement goes on through the steps below: "ō" becomes "o", then U+FF4F is tried,
        // then U+FF2F for the capital.
        character = fallback->second;
      }
    }
    if (const auto found = encode_map_.find(character); found != encode_map_.end()) {
      out.push_back(found->second);
      continue;
    }
    if (character.size() == 1 && character[0] >= 0x20 && character[0] <= 0x7E) {
      const unsigned char ascii = static_cast<unsigned char>(character[0]);
      if (const auto wide = encode_map_.find(full_width(ascii)); wide != encode_map_.end()) {
        out.push_back(wide->second);
        continue;
      }
      const unsigned char upper = (ascii >= 'a' && ascii <= 'z') ? ascii - 0x20 : ascii;
      if (const auto wide = encode_map_.find(full_width(upper)); wide != encode_map_.end()) {
        out.push_back(wide->second);
        continue;
      }
    }
    if (error != nullptr) *error = "no glyph for \"" + character + "\"";
    return false;
  }
  return true;
}

const Charset& system_charset() {
  static const Charset set = Charset::system();
  return set;
}

char32_t game_char(std::uint8_t byte) {
  // Asked once for every glyph the dialogue types: decoded once, then read without allocating.
  static const std::array<char32_t, 256> characters = [] {
    std::array<char32_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
      const std::u32string text = utf8_to_u32(system_charset().decode(static_cast<std::uint8_t>(b)));
      // An escape is four code points long, so a byte that decodes to one fails this test and gets
      // its U+E000 form.
      table[static_cast<std::size_t>(b)] = text.size() == 1 ? text[0] : kGameGlyph + b;
    }
    return table;
  }();
  return characters[byte];
}

char32_t plain_char(char32_t c) {
  if (c < kGameGlyph || c > kGameGlyphLast) return c;
  const std::u32string text =
      utf8_to_u32(system_charset().decode(static_cast<std::uint8_t>(c - kGameGlyph)));
  return text.size() == 1 ? text[0] : c;
}

}  // namespace tamrok::game
