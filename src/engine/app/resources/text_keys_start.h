#pragma once

// The recovered text-key addresses at start: the "text/keys.csv" member of the current "wsc"
// archive is read, checked and put in force for the run (game::install_text_key_places), before
// the game runs. Without the member, or when it is refused, only the addresses the key table
// gives stand, and the routines that need the others decline to the cartridge's own code.

#include <string>

#include "app/resources/tmz_archive.h"

namespace tamrok::app {

// From an archive's content already read. False when the member is missing or refused; a
// refusal is logged as a WARNING in "text" naming the member and the fault.
bool install_text_keys(const TmzContent& wsc_content);

// Reads the current "wsc" archive of the data directory (wsc.tmz, stamped for rom_sha1) and
// installs its keys. False, with a WARNING, when the archive cannot be used.
bool install_text_keys(const std::string& data_dir, const std::string& rom_sha1);

}  // namespace tamrok::app
