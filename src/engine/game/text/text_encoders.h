#pragma once

// The byte forms the text-table load stores in the blob, beside the character set's own
// encoding: fixed-width name and description records, dialogue runs with their control bytes,
// and the token-icon strings of menu texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamrok::game {

class Charset;

// A name or description record: each character encoded alone ("[XX]" in either case and the
// game-byte code point U+E000 + b each stand for byte b), a character without a glyph becomes
// the blank 0xD9; cut or padded with 0xD9 to `width` bytes, then the end mark 0xFF. Never fails.
std::vector<std::uint8_t> encode_record(std::string_view text, const Charset& charset,
                                        std::size_t width);

// The dialogue bytes of a translated run (without its end mark). Controls come from "{n}",
// "{lf}", "{box}", "{clear}", "{wait}", "{pause:N}" and "{name:N}" (N 0-255); "[XX]" below 0x20 is
// that raw control byte. Japanese characters (and "[XX]" escapes in English) are stored as their
// game byte + 0x20; any other English character as 0xF9 (the blank) with its code point in
// `glyphs` under blob offset base + its position. False with "unclosed {", "unknown " and the
// token, or the character set's message in `error`.
bool encode_dialogue(std::string_view text, const Charset& charset, bool english, std::size_t base,
                     std::vector<std::uint8_t>& bytes,
                     std::unordered_map<std::uint16_t, char32_t>& glyphs, std::string* error);

// True when `token` ("{" to "}") is one of the dialogue controls encode_dialogue takes.
bool dialogue_control(std::string_view token);

// The token-icon string of a menu text's token form: each token copied one code point per byte,
// every other character (or escape) that encodes to one game byte b as U+E000 + b; characters
// that do not are dropped.
std::u32string icon_glyphs(std::string_view text, const Charset& charset);

}  // namespace tamrok::game
