#pragma once

// UTF-8 and UTF-32 conversions of the text code. Game text inside the program is UTF-32; files
// and keys are UTF-8. Decoding never fails: text comes from the game's own tables, translators'
// files and save files, and a malformed byte must still come out as something the player can see
// and fix, without taking the characters after it along.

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

// Shown in place of a byte that starts no whole UTF-8 character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Each well-formed UTF-8 character becomes its code point; every byte that does not start one
// (a stray continuation byte, a lead byte 0xC0, 0xC1 or 0xF5-0xFF, a character cut short or by
// the end of the text, an overlong form or a surrogate) becomes one U+FFFD, and decoding goes on
// at the next byte.
std::u32string utf8_to_u32(std::string_view text);

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when none starts
// there.
std::size_t utf8_sequence_length(std::string_view text);

// The standard one- to four-byte form of each code point; values are not checked.
std::string name_utf8(std::u32string_view text);

}  // namespace tamrok::game
