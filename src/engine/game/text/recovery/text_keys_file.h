#pragma once

// The recovered text-key addresses as a file: "text/keys.csv" in the resource archive, written
// when the archive is built and read at start. Header "key,site,text", then one row per key the
// recovery found, in key order: the key's name and the two ROM addresses as "0x" and six upper-
// case hexadecimal digits (site empty for a table text). Rows of keys the recovery left unknown
// are absent, so a discarded recovery is the header line alone.

#include <string>
#include <string_view>

#include "game/text/text_key_places.h"

namespace tamrok::game {

// The rows of `places` that differ from the given places.
std::string text_keys_file(const TextKeyPlaces& places);

// The given places with the file's rows laid over them. The file comes from the data directory,
// so every row is checked: a known key, addresses of six hex digits, a text inside the bank of
// the key's segment, no key twice, nothing that contradicts an address the key table gives.
// Any fault rejects the whole file: false with *error ("line N: ..."), *places untouched.
bool read_text_keys_file(std::string_view text, TextKeyPlaces* places, std::string* error);

}  // namespace tamrok::game
