#pragma once

#include <string>
#include <vector>

namespace tamrok::app {

// The parsed command line. The parser fills the fields while it walks the arguments from left to
// right; a later option of the same kind replaces an earlier one unless said otherwise.
struct LaunchArgs {
  std::string rom;                // TAMROK_ROM when set, replaced by each "--rom PATH"
  bool any_rom = false;           // "--any-rom": accept a ROM whose digest is not the supported one
  std::string assets;             // "--assets PATH": an asset patch pack
  std::vector<std::string> mods;  // each "--mod PATH", in command-line order
  std::string english;            // "--english PATH": the English text file
};

}  // namespace tamrok::app
