#pragma once

// A save slot as an editable text file: one named field for each part of the game's saved state
// (save_fields.h), grouped in sections, with the four party members as [[member]] blocks. The
// game checks nothing but the format: any value in range is accepted, and the payload is
// rebuilt from the named fields alone (the save marker is always set). docs/SAVES.md is the
// players' guide to the file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/save_slots.h"

namespace tamrok::game {

inline constexpr int kSaveTextFormat = 2;

// The text of a 1,081-byte payload with the slot's host names (`names` may be null: then every
// name is the game's four bytes). Empty for a payload of any other length.
std::string save_to_text(std::span<const std::uint8_t> payload, const HostNames* names);

// Reads a slot text. On success `payload` holds the 1,081 bytes and `names` (when given) the
// four host names; on failure both are untouched and `error` (when given) holds the first
// problem in one line.
bool save_from_text(std::string_view text, std::vector<std::uint8_t>& payload,
                    std::string* error = nullptr, HostNames* names = nullptr);

// The quoted form of a text: backslashes and double quotes get a backslash before them.
std::string toml_string(std::string_view text);

}  // namespace tamrok::game
