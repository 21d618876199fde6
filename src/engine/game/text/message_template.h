#pragma once

// Parsing a translated battle message template into template words (see text_messages.h): the
// text-table load calls it for every message row of a translation file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

class Charset;

// Appends the words of `text` to `words`. Literal runs become 2 x b per game byte (Japanese,
// encoded with `charset`) or one host string appended to `strings` (English); "{n}" and "{lf}"
// become a host string holding the token itself in both languages; any other token names a
// placeholder by number ("{2}") or by its name in `tokens` ("{target}"), 1-9. False with the
// reason in `error` ("unclosed {", "bad placeholder {x}", or the character set's message);
// `words` and `strings` may then hold part of the text, which the caller drops.
bool parse_template(std::string_view text, const Charset& charset, bool english,
                    std::vector<std::u32string>& strings, std::vector<std::uint16_t>& words,
                    std::string* error, const std::vector<std::string>& tokens);

// The decimal value of an all-digit text, saturated rather than wrapped, so that a number that
// overflows reads as out of range; -1 for an empty text or one with any other character.
std::int64_t decimal_value(std::string_view digits);

}  // namespace tamrok::game
