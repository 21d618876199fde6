#include "game/data/player_names.h"

#include <utility>

#include "game/text/charset.h"
#include "game/text/host_codes.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr char32_t kFullWidthFirst = 0xFF01;
constexpr char32_t kFullWidthLast = 0xFF5E;
constexpr char32_t kFullWidthShift = 0xFEE0;
// From here on a character may be one the game draws with its own glyph.
constexpr char32_t kGameScriptFirst = 0x3000;

bool full_width(char32_t c) {
  return c >= kFullWidthFirst && c <= kFullWidthLast;
}

// A game byte's text as the system set decodes it; `escape` tells whether it is the "[XX]" form
// of a byte without a character.
std::u32string decoded(std::uint8_t byte, bool* escape) {
  std::u32string text = utf8_to_u32(system_charset().decode(byte));
  *escape = text.size() == 4 && text.front() == U'[' && text.back() == U']';
  return text;
}

}  // namespace

bool valid_player_name_char(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c <= 0x10FFFF;
}

bool valid_player_name(std::string_view name) {
  const std::u32string text = utf8_to_u32(name);
  if (text.size() > kPlayerNameStored) return false;
  // The decoder accepts anything; a round trip to the same bytes proves the input well-formed
  // and of shortest form.
  if (name_utf8(text) != name) return false;
  for (const char32_t c : text) {
    if (!valid_player_name_char(c)) return false;
  }
  return true;
}

void PlayerNames::accept(std::size_t slot) {
  if (slot >= names.size()) return;
  std::u32string text;
  for (const std::uint64_t e : pending) {
    if (text.size() > kPlayerNameShown - 1) break;
    if (const char32_t host = entry_host(e); host != 0) {
      // tamrok: the name-entry filter passes any value; a control character or surrogate would
      // reach the save file and make the slot unreadable at the next start, so it is dropped.
      if (valid_player_name_char(host)) text += host;
      continue;
    }
    bool escape = false;
    const std::uint8_t byte = entry_byte(e);
    const std::u32string chars = decoded(byte, &escape);
    if (escape) {
      text += kGameGlyph + byte;
      continue;
    }
    for (const char32_t c : chars) {
      const char32_t plain = full_width(c) ? c - kFullWidthShift : c;
      if (valid_player_name_char(plain)) text += plain;
    }
  }
  // An entry can decode to more than one character; the name still keeps at most eight.
  if (text.size() > kPlayerNameShown) text.resize(kPlayerNameShown);
  names[slot] = name_utf8(text);
}

std::u32string PlayerNames::rendered(std::size_t slot) const {
  if (slot >= names.size()) return {};
  std::u32string text = utf8_to_u32(names[slot]);
  if (text.size() > kPlayerNameShown) text.resize(kPlayerNameShown);
  for (char32_t& c : text) {
    if (c < kGameScriptFirst || full_width(c)) continue;
    std::vector<std::uint8_t> bytes;
    if (system_charset().encode(name_utf8(std::u32string(1, c)), bytes) && bytes.size() == 1) {
      c = kGameGlyph + bytes[0];
    }
  }
  return literal_text(std::move(text));
}

std::u32string PlayerNames::draft_text() const {
  std::u32string text;
  for (const std::uint64_t e : pending) {
    if (const char32_t host = entry_host(e); host != 0) {
      text += host;
      continue;
    }
    bool escape = false;
    const std::uint8_t byte = entry_byte(e);
    const std::u32string chars = decoded(byte, &escape);
    if (escape) {
      text += kGameGlyph + byte;
      continue;
    }
    for (const char32_t c : chars) {
      text += c < kGameScriptFirst || full_width(c) ? c : kGameGlyph + byte;
    }
  }
  return literal_text(std::move(text));
}

}  // namespace tamrok::game
