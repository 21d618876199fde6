#pragma once

// Host text codes: private-use code points that UTF-32 host text carries for what no Unicode
// character says (the game's own glyph of a byte, item-run leads, key-item marks, escaped
// braces and brackets, seal orbs and spans). None has a glyph of the host font; their widths
// are fixed by `text_width`.

#include <string>

namespace tamrok::game {

// U+E000 + b: the game's own 8x8 glyph of game text byte b.
inline constexpr char32_t kGameGlyph = 0xE000;
inline constexpr char32_t kGameGlyphLast = 0xE0FF;
// U+F0000 + n: lead of an item name run of item n (n < 0x100); U+F0100 for any higher item.
inline constexpr char32_t kItemRunLead = 0xF0000;
inline constexpr char32_t kItemRunGap = 0xF0100;
// U+F0200 + id: the key-item mark in front of a key item's name; U+F0300 ends the marked run.
inline constexpr char32_t kKeyItemMark = 0xF0200;
inline constexpr char32_t kKeyItemMarkLast = 0xF02FF;
inline constexpr char32_t kItemRunEnd = 0xF0300;
// A literal "{" that opens no token, and a literal "[" that opens no escape.
inline constexpr char32_t kEscapedBrace = 0xF0301;
inline constexpr char32_t kEscapedBracket = 0xF0302;

// `text` as it is to be drawn, letter for letter, with its braces and brackets escaped so that
// they open no token or escape: for text the player wrote or a file brought (a typed name, a
// save's member name), which must never draw a seal, an icon or a colour.
inline std::u32string literal_text(std::u32string text) {
  for (char32_t& c : text) c = c == U'{' ? kEscapedBrace : c == U'[' ? kEscapedBracket : c;
  return text;
}
// U+F0310 + k: seal orb of kind k (black, blue, white, red, fourfold) opening a seal span;
// U+F0315 ends it; U+F0320 + k continues span k at the start of a wrapped line.
inline constexpr char32_t kSealOrb = 0xF0310;
inline constexpr char32_t kSealEnd = 0xF0315;
inline constexpr char32_t kSealContinue = 0xF0320;
inline constexpr int kSealKinds = 5;

}  // namespace tamrok::game
