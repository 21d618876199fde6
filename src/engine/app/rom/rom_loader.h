#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/asset_pack.h"
#include "app/shell/launch_args.h"

namespace tamrok::app {

// What load_rom hands the shell: the cartridge image with the command line's asset patch packs
// applied, and the English text and graphics pack kept for the language switch.
struct LoadedRom {
  std::vector<std::uint8_t> rom;
  std::string english_text;                      // CSV ("key", "text"); empty without English
  std::optional<AssetArchive> english_graphics;  // only when made for this cartridge
  std::string rom_sha1;  // of the image as read, before any pack: the resource archives' stamp
};

// Loads the ROM at args.rom (a plain image, or a zip or 7z holding it): checks its size and its
// identity (unless args.any_rom), stores a copy of the supported cartridge in the data
// directory, applies the asset patch packs (args.assets, then every args.mods entry ending in
// ".tmr") and finds the English text and graphics pack. Returns 0, or 1 after reporting why the
// program cannot go on. base_dir is the program's folder (SDL's base path; the English text
// "text/en.csv" and its "graphics.tmr" are looked for there); gb_maps_dir the authored Game
// Boy maps for the resource archives.
int load_rom(const LaunchArgs& args, const std::string& base_dir, const std::string& gb_maps_dir,
             LoadedRom& out);

// The same with the data directory given instead of data_dir() (empty: nothing is stored).
int load_rom(const LaunchArgs& args, const std::string& base_dir, const std::string& gb_maps_dir,
             const std::string& data_dir, LoadedRom& out);

}  // namespace tamrok::app
