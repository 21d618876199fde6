#pragma once

// The sample cartridge's Game Boy edition art, in the eight banks the game keeps it in
// (0x320000-0x33FFFF), laid out as the Game Boy art extraction reads them: background tile
// groups, tilesets and rooms, the field sprites and the character types' sets, the objects, the
// cursor hand and the corpse, the font's 1-bit glyphs and 2-bit frame tiles, and a few monster
// pictures in their size classes. Four grey levels: 0 white, 1 light, 2 dark, 3 black.
//
// The title picture is not a block of its own: the extraction photographs the title from a run
// without the program's routines, so the reset entry holds a small program that shows it. The
// battle effects' action records are left to the battle.

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace tamrok::cartgen {

// The Game Boy tileset of the town's ground (grass, path, tree, wall, roof, door: metatiles 0-5)
// and the room that uses it.
inline constexpr int kGbTownTileset = 0;
inline constexpr int kGbTownRoom = 0;
inline constexpr int kGbGroundMetatiles = 6;  // the town's first six grounds

// The town's Game Boy field map as the program reads it from its "gb_maps" folder (files it
// turns into the Game Boy art's field maps when it builds its archives): "001_strip.csv", the
// strip of the grounds' metatiles, "001_lookup.csv", the strip entry of each of the handheld's
// metatiles (the program takes no map without it), and "001_cells.csv", each map cell's strip
// entry. These are
// authored files, not cartridge bytes: the generator writes them beside the program. The story
// intro's field scenes walk the town too: its maps ("201_strip.csv" to "204_cells.csv") are
// written with it.
std::map<std::string, std::string> gb_town_field_map();

// The same files for another map drawn with the town's grounds (`ground_at` gives the ground of
// a map cell, x and y from -8 to 71).
std::map<std::string, std::string> gb_field_map(int map, int (*ground_at)(int x, int y));

// Writes the Game Boy art into a 4 MiB image (its own bytes only).
void write_gb_art(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
