#pragma once

// Game text bytes to UTF-8 and back. The game stores one byte per character in its own
// encoding (`kSystemCharset`); any byte can also be written as the escape "[XX]" (two
// hexadecimal digits), which is how bytes without a character are shown and kept.
//
// Encoding is forgiving, as translators write plain ASCII: where the set lacks a character, a
// fixed chain finds the game's nearest form (". , - ;" to the game's punctuation, quotes to
// byte 0xD1, macron vowels to plain ones, ASCII to the full-width forms, lower case to capitals).
//
// A built set is read-only and may be shared between threads; `system_charset()` is the one
// process-wide copy the frequent converters use.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamrok::game {

struct CharsetRow {
  std::uint8_t code;
  const char* text;  // one UTF-8 character
};

inline constexpr std::size_t kSystemCharsetRows = 210;
extern const std::array<CharsetRow, kSystemCharsetRows> kSystemCharset;

class Charset {
 public:
  // The 210 characters of the game's alphabet.
  static Charset system();

  // Adds "code,text" rows (two hexadecimal digits, then the text); a header row "code", short
  // rows and rows with an empty first cell are skipped. A code already in the set keeps its
  // text for decoding; the text encodes to the new code either way. Stops at the first bad
  // code with "charset: bad code \"...\"" (earlier rows stay applied).
  bool add_csv(std::string_view text, std::string* error = nullptr);

  // The text of one game byte, or its escape when the set has no text for it that encodes
  // back to the same single byte.
  std::string decode(std::uint8_t byte) const;

  // Appends the game bytes of `text` to `out`. False at the first character without a glyph,
  // with "no glyph for \"c\"" in `error`; the bytes encoded before it stay in `out`.
  bool encode(std::string_view text, std::vector<std::uint8_t>& out,
              std::string* error = nullptr) const;

 private:
  // The byte each ASCII character encodes to through the whole fallback chain (-1: none), kept
  // current with the maps: English texts are mostly ASCII.
  void index_ascii();
  std::array<std::int16_t, 0x80> ascii_ = [] {
    std::array<std::int16_t, 0x80> none;
    none.fill(-1);
    return none;
  }();

  // Looked up by string_view, so encoding a character needs no string of its own.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::uint8_t, std::string> decode_map_;
  std::unordered_map<std::string, std::uint8_t, TextHash, std::equal_to<>> encode_map_;
};

// The system set, built once on first use and kept for the life of the process.
const Charset& system_charset();

// The host code point of a game byte in UTF-32 text: its character when it decodes to exactly
// one code point, otherwise the game-byte code point U+E000 + byte.
char32_t game_char(std::uint8_t byte);
// The reverse for line breaking: U+E000 + b becomes b's single decoded code point when it has
// one; every other code point is returned unchanged.
char32_t plain_char(char32_t c);

}  // namespace tamrok::game
