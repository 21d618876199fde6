#pragma once

// The ROM selection screen: a small window of its own, before the game's window exists, in which
// the user supplies the cartridge (the ROM found beside the program, the open-file dialog, or a
// file dropped on the window), and the resource archives are then built behind a progress bar.
// The shell also opens it in rebuild mode when the archives of the stored ROM are out of date.

#include <string>

#include "app/rom/rom_screen_controller.h"

namespace tamrok::app {

// data_dir: where the ROM is stored and the archives are built; base_dir: the program's folder
// (searched first for a ROM to offer); gb_maps_dir: the authored Game Boy maps, for the build;
// rebuild_rom: empty for the first run, the stored ROM's path for a rebuild.
// Returns the ROM to load (the stored copy after a setup, rebuild_rom after a rebuild), or empty
// when the window was closed by the user or could not be made. The two differ for the caller
// (a closed screen ends the program quietly, a missing display is an error): *failure (when not
// null) gets "no window could be made: <SDL's reason>" in the second case and "" otherwise.
std::string run_rom_screen(const std::string& data_dir, const std::string& base_dir,
                           const std::string& gb_maps_dir, const std::string& rebuild_rom,
                           std::string* failure = nullptr);

// The same with the archive build given (tests).
std::string run_rom_screen(const std::string& data_dir, const std::string& base_dir,
                           const std::string& rebuild_rom, const RomScreenBuild& build,
                           std::string* failure = nullptr);

}  // namespace tamrok::app
