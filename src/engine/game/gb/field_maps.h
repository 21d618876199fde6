#pragma once

// The Game Boy field maps, built from authored CSV files: per handheld map NNN, a strip of Game
// Boy metatiles (NNN_strip.csv: set,metatile,flip rows) rendered from the cartridge, the cell
// grid (NNN_cells.csv: 80 rows of 80 strip entries, negative for none) turned into a sparse
// list, and NNN_lookup.csv and NNN_hidden.csv copied unchanged. Their readers check the rest.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/gb/gb_art.h"

namespace tamrok::game {

// Adds "gb/NNN_metatiles.png", "gb/NNN_cells.csv", "gb/NNN_lookup.csv" and "gb/NNN_hidden.csv"
// for every map whose strip file `sources` holds (name to text). False with *error at the first
// fault; files added before it stay in `out`.
bool build_gb_field_maps(const std::vector<std::uint8_t>& rom,
                         const std::map<std::string, std::string>& sources, GbFiles& out,
                         std::string* error);

namespace gb {

// Lines split at "\n", one trailing "\r" dropped, empty lines skipped, fields split at every ","
// (no quoting, no trimming).
std::vector<std::vector<std::string>> csv_rows(std::string_view text);

}  // namespace gb
}  // namespace tamrok::game
