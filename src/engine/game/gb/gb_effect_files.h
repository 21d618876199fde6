#pragma once

// The readers of the Game Boy files a mod or the Game Boy archive may hold, kept apart from the
// graphics swap that uses them so that they can be exercised on their own:
//   "gb/effect_actions.csv", "gb/effect_rows.csv" and "gb/effect_<n>.png", the battle effects;
//   "gb/title.png", the title picture.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/gb/gb_battle_effects.h"

namespace tamrok::game::gb {

// A file's bytes by its name; empty when there is no such file.
using FileReader = std::function<std::vector<std::uint8_t>(const std::string& name)>;

// Reads the battle effects into `effects` (by effect number) and the action records into
// `action_effect` and `action_flags`. False with an empty `error` when either table is missing
// (no effects, no fault); false with the message, opening with the file's name and, for a row,
// its line ("gb/effect_rows.csv: line 4: ..."), when a table or a sheet cannot be used. A bad
// table leaves no effects; a bad sheet keeps the effects decoded before it. Rows with another
// number of cells than their table's (3, 11) are skipped, each table's told in one line of
// `warnings` with their count and the first.
bool load_effect_files(const FileReader& reader, std::map<int, GbBattleEffect>& effects,
                       std::array<std::int32_t, 256>& action_effect,
                       std::array<std::int32_t, 256>& action_flags, std::string* error,
                       std::vector<std::string>* warnings = nullptr);

// The title picture, 224 × 144 in the four greys, as 12-bit colour words, rows from the top; false
// with the reason when the file is not such a picture.
bool read_title_picture(const std::vector<std::uint8_t>& png, std::vector<std::uint16_t>* words,
                        std::string* error);

}  // namespace tamrok::game::gb
