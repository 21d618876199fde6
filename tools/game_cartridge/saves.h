#pragma once

// The sample cartridge's save and load screens: the field menu's category list (its handlers and
// cursor positions, through which the player saves from the field), its directly opened categories
// that the game's Continue and the save tab reach, and the texts of the save list, its slot
// summaries, the load screen and its prompt, placed where the program finds the release's.

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// Writes the save and load screens' tables and texts into a 4 MiB image (its own bytes only).
void write_saves(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
