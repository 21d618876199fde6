/*
 * Turns UTF-8 host text into the byte and code point forms the game side stores. The encoders walk
 * their text from the front, testing for tokens and "[XX]" escapes before handing a single
 * character to the Charset. They differ in what an unencodable character does: a record gets a
 * blank, dialogue stops with an error, and an icon string drops it. Dialogue tokens are recognised
 * in one place, so the public token test and the dialogue encoder accept the same set.
 */
#include "game/text/text_encoders.h"

#include <algorithm>

#include "game/text/charset.h"
#include "game/text/dialogue_runs.h"
#include "game/text/host_codes.h"
#include "game/text/message_template.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr std::uint8_t kBlank = 0xD9;
constexpr std::uint8_t kEndMark = 0xFF;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of a "[XX]" escape (either case) at the start of the text, or -1.
int escape_at(std::string_view text) {
  // The size test comes first because the indexes 1 to 3 are read without further checks. "[4a]"
  // gives 4 * 16 + 10 = 74; "[4g]" gives -1, and its "[" is then treated as an ordinary character.
  if (text.size() < 4 || text[0] != '[' || text[3] != ']') return -1;
  const int high = hex_digit(text[1]);
  const int low = hex_digit(text[2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// `at` must lie inside the text. The clamp keeps a multi-byte character cut off at the end of the
// text from reaching past it: a three-byte lead with one byte left gives 1.
std::size_t char_length(std::string_view text, std::size_t at) {
  return std::min(utf8_lead_length(static_cast<unsigned char>(text[at])), text.size() - at);
}

// A dialogue control token, or -1 (with the byte N of "{pause:N}" and "{name:N}" in `value`).
int control_of(std::string_view token, int& value) {
  // Stays -1 for controls without a number, which is how the caller tells them from "{pause:0}",
  // whose argument byte 0 must still be written.
  value = -1;
  if (token == "{n}") return kDialogueNewLine;
  if (token == "{lf}") return kDialogueLineFeed;
  if (token == "{box}") return kDialogueNewBox;
  if (token == "{clear}") return kDialogueClear;
  if (token == "{wait}") return kDialogueWait;
  for (const auto& [prefix, control] :
       {std::pair<std::string_view, int>{"{pause:", kDialoguePause},
        std::pair<std::string_view, int>{"{name:", kDialogueName}}) {
    // The number lies between the prefix and the last character, taken to be the closing brace:
    // "{pause:12}" has 10 characters and a prefix of 7, so 10 - 7 - 1 = 2 characters, "12", are
    // parsed.
    if (!token.starts_with(prefix)) continue;
    // A number from a file: anything past one byte is refused, never wrapped.
    const std::int64_t n =
        decimal_value(token.substr(prefix.size(), token.size() - prefix.size() - 1));
    if (n < 0 || n > 0xFF) return -1;
    value = static_cast<int>(n);
    return control;
  }
  return -1;
}

}  // namespace

// Asks the same parser as encode_dialogue, so a bad number counts too: "{pause:255}" is a control,
// "{pause:256}" is not.
bool dialogue_control(std::string_view token) {
  int value = -1;
  return control_of(token, value) >= 0;
}

std::vector<std::uint8_t> encode_record(std::string_view text, const Charset& charset,
                                        std::size_t width) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(width + 8);
  std::size_t at = 0;
  // The width is checked only between characters, so one that encodes to several bytes may run
  // past it; the resize after the loop cuts the excess.
  while (at < text.size() && bytes.size() < width) {
    if (const int escaped = escape_at(text.substr(at)); escaped >= 0) {
      bytes.push_back(static_cast<std::uint8_t>(escaped));
      at += 4;
      continue;
    }
    const std::size_t length = char_length(text, at);
    const std::string_view character = text.substr(at, length);
    at += length;
    // U+E000-U+E0FF in UTF-8: EE 80 80 to EE 83 BF.
    if (length == 3 && static_cast<unsigned char>(character[0]) == 0xEE &&
        (static_cast<unsigned char>(character[1]) & 0xFC) == 0x80) {
      // The mask 0xFC accepts second bytes 0x80 to 0x83, which are exactly the 256 code points of
      // the game-byte range, so the difference fits a byte: U+E04A gives 0x4A.
      const char32_t code = utf8_to_u32(character)[0];
      bytes.push_back(static_cast<std::uint8_t>(code - kGameGlyph));
      continue;
    }
    // Remembered so that bytes left behind by a refused encode can be taken back. An encode that
    // succeeds without adding a byte also becomes a blank, so no character vanishes from the
    // record.
    const std::size_t before = bytes.size();
    if (!charset.encode(character, bytes) || bytes.size() == before) {
      bytes.resize(before);
      bytes.push_back(kBlank);
    }
  }
  // Cuts or pads in one step, so the result has width + 1 bytes whatever the text was; an empty
  // text gives only blanks and the end mark.
  bytes.resize(width, kBlank);
  bytes.push_back(kEndMark);
  return bytes;
}

// Appends to `bytes` and `glyphs` without clearing them. On failure the output made before the bad
// token or character is still there, so the caller must not take it as a complete run.
bool encode_dialogue(std::string_view text, const Charset& charset, bool english, std::size_t base,
                     std::vector<std::uint8_t>& bytes,
                     std::unordered_map<std::uint16_t, char32_t>& glyphs, std::string* error) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '{') {
      const std::size_t close = text.find('}', at);
      if (close == std::string_view::npos) {
        if (error != nullptr) *error = "unclosed {";
        return false;
      }
      const std::string_view token = text.substr(at, close + 1 - at);
      int value = -1;
      const int control = control_of(token, value);
      if (control < 0) {
        if (error != nullptr) *error = "unknown " + std::string(token);
        return false;
      }
      bytes.push_back(static_cast<std::uint8_t>(control));
      if (value >= 0) bytes.push_back(static_cast<std::uint8_t>(value));
      at = close + 1;
      continue;
    }
    // In English a "[" goes through the character set too, whether or not it begins an escape;
    // every other character skips to the placeholder path below.
    if (!english || text[at] == '[') {
      std::string_view character = text.substr(at, char_length(text, at));
      if (const int escaped = escape_at(text.substr(at)); escaped >= 0) {
        character = text.substr(at, 4);
        // The export writes a control byte that has no token as the escape of its raw value;
        // every game byte below 0x20 has a glyph, so such an escape can only mean the control.
        if (escaped < kDialogueGlyphBase) {
          bytes.push_back(static_cast<std::uint8_t>(escaped));
          at += 4;
          continue;
        }
      }
      at += character.size();
      // Encoded into a separate buffer because each byte must be raised by the glyph base, while
      // control bytes already in `bytes` must stay as they are. Game byte 0x4A is stored as 0x6A.
      std::vector<std::uint8_t> encoded;
      if (!charset.encode(character, encoded, error)) return false;
      for (const std::uint8_t b : encoded) {
        bytes.push_back(static_cast<std::uint8_t>(b + kDialogueGlyphBase));
      }
      continue;
    }
    const std::size_t length = char_length(text, at);
    const std::u32string code = utf8_to_u32(text.substr(at, length));
    at += length;
    // The key is computed before the push, so it names the placeholder's own position: with base
    // 0x100 and three bytes already written, the character is filed under 0x103.
    glyphs[static_cast<std::uint16_t>(base + bytes.size())] = code.empty() ? U' ' : code[0];
    bytes.push_back(static_cast<std::uint8_t>(kBlank + kDialogueGlyphBase));
  }
  return true;
}

std::u32string icon_glyphs(std::string_view text, const Charset& charset) {
  std::u32string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '{') {
      std::size_t close = text.find('}', at);
      // An unclosed brace takes the rest of the text as its token here, where encode_dialogue
      // would fail.
      close = close == std::string_view::npos ? text.size() : close + 1;
      for (; at < close; ++at) out += static_cast<char32_t>(static_cast<unsigned char>(text[at]));
      continue;
    }
    const std::size_t length = escape_at(text.substr(at)) >= 0 ? 4 : char_length(text, at);
    std::vector<std::uint8_t> encoded;
    // The error is left out on purpose of the call: a refused character, or one needing several
    // game bytes, has no single glyph to show and is passed over.
    if (charset.encode(text.substr(at, length), encoded) && encoded.size() == 1) {
      out += kGameGlyph + encoded[0];
    }
    at += length;
  }
  return out;
}

}  // namespace tamrok::game
