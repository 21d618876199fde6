#pragma once

#include <string>

#include "app/shell/launch_args.h"
#include "app/rom/rom_loader.h"
#include "core/sha1.h"

namespace tamrok::app {

// The English part of load_rom. The text is args.english when given; else the data
// directory's "en.csv" (or, without one, its "english.csv"); else "text/en.csv" beside the
// program, completed by "text/en_fill.csv" there. The file taken is named in the log (and on the
// terminal with --verbose). The graphics pack "graphics.tmr" is taken from the folder the text
// came from (the --english file's folder, the data directory, or the program's folder) and kept
// only when it was made for the cartridge with digest rom_sha1. Problems are logged; English is
// then simply missing.
void load_english(const LaunchArgs& args, const std::string& base_dir, const std::string& data_dir,
                  const Sha1Digest& rom_sha1, LoadedRom& out);

}  // namespace tamrok::app
