#pragma once

// UTF-8 and UTF-32 conversions of the text code. Game text inside the program is UTF-32; files
// and keys are UTF-8. Neither direction validates: text comes from the game's own tables and
// from translators' files that the loader has already read, and a malformed byte must still
// come out as something the player can see and fix.

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrok::game {

// The length of the UTF-8 character a lead byte starts, as the game's text tools count it: 1
// below 0x80, 2 below 0xE0 (a stray continuation byte counts as a two-byte lead), 3 below 0xF0,
// else 4.
constexpr std::size_t utf8_lead_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Each lead byte below 0x80 is one character; otherwise its length is 2 below 0xE0, 3 below
// 0xF0, else 4, and its value takes six bits from each following byte (stray continuation
// bytes act as two-byte leads; a sequence cut by the end keeps its partial value).
std::u32string utf8_to_u32(std::string_view text);

// The standard one- to four-byte form of each code point; values are not checked.
std::string name_utf8(std::u32string_view text);

}  // namespace tamrok::game
