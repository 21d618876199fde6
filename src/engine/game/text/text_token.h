#pragma once

// Text tokens in braces that stand for a button or a named icon: "{A}", "{Start}", "{X2}",
// "{icon:key Enter}". The reader is one function template over the character type: the host UI
// and the host font read UTF-32 text, the options skin its UTF-8 strings (code units then count
// as characters, and the content must be printable ASCII in both).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tamrok {

struct TextToken {
  int button = -1;         // 0-12 for a button token (kButtonTokenNames), -1 for a named icon
  std::string name;        // a named icon's name (the text after "icon:")
  std::size_t length = 0;  // characters of the whole token, braces included
};

// The thirteen button token names by button number: 0-10 the handheld's keys, 11 and 12 the
// whole X and Y pads.
inline constexpr std::array<std::string_view, 13> kButtonTokenNames = {
    "X1", "X2", "X3", "X4", "Y1", "Y2", "Y3", "Y4", "A", "B", "Start", "X", "Y",
};

// The eleven value token names ("{hp}", "{gold}", ...), in their fixed order: the names the
// text reads fill in. Kept here, below the reads, so that loading a translation knows them too.
inline constexpr std::array<std::u32string_view, 11> kValueTokenNames = {
    U"hp",    U"maxhp",  U"hearts", U"gold", U"floor",      U"topfloor",
    U"value", U"amount", U"item",   U"name", U"generation",
};

// True when a button or icon token starts the text; fills `token`. The first "}" must follow
// the "{" within 40 characters and everything between must be printable ASCII; the content is
// "icon:" and a non-empty name, or a button name (letter case included). Once the braces and
// the content pass, `token` is reset (length set) even when the name is refused.
template <typename Char>
bool text_token_at(std::basic_string_view<Char> text, TextToken* token) {
  constexpr std::size_t kMaxClose = 40;  // position of the "}": at most 39 content characters
  if (text.empty() || text[0] != Char('{')) return false;
  const std::size_t close = text.find(Char('}'));
  if (close == std::basic_string_view<Char>::npos || close > kMaxClose) return false;
  std::string content;
  for (std::size_t i = 1; i < close; ++i) {
    const auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
    if (c < 0x20 || c > 0x7E) return false;
    content += static_cast<char>(c);
  }
  token->button = -1;
  token->name.clear();
  token->length = close + 1;
  constexpr std::string_view kIcon = "icon:";
  if (content.starts_with(kIcon)) {
    token->name = content.substr(kIcon.size());
    return !token->name.empty();
  }
  for (std::size_t b = 0; b < kButtonTokenNames.size(); ++b) {
    if (content == kButtonTokenNames[b]) {
      token->button = static_cast<int>(b);
      return true;
    }
  }
  return false;
}

}  // namespace tamrok
