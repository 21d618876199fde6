#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/rom/rom_check.h"

namespace tamrok::app {

// The copy of the supported cartridge kept in the data directory's "rom" folder, so that later
// starts need no path, and the searches for a ROM the user has put somewhere obvious.

// A stored copy (a regular "*.wsc" in <data_dir>rom, in listing order) that is the supported
// cartridge; empty when there is none or data_dir is empty.
std::string stored_rom(const std::string& data_dir);

// Writes `bytes` atomically to <data_dir>rom/<stem of source_name>.wsc ("rom.wsc" when the
// name has no stem), then removes every other "*.wsc" there. Returns the copy's path, or empty
// with *error set to the writer's message (an older copy then stays).
std::string store_rom(const std::string& data_dir, const std::string& source_name,
                      const std::vector<std::uint8_t>& bytes, std::string* error);

// The first file holding the supported cartridge among the top-level ".wsc", ".zip" and ".7z"
// files (extension in any case, smaller than 64 MiB) of `first`, then of `second`, each folder
// in ascending path order; empty when there is none.
std::string detect_rom_beside(const std::string& first, const std::string& second);

// Checks a file the user picked or dropped, opened through SDL so that document addresses
// handed out by a platform's file picker open too. A file that cannot be had is unreadable, named
// "rom.wsc"; an archive is unpacked under `limits`.
RomCheck check_rom_selection(const std::string& path, const ArchiveLimits& limits = {});

}  // namespace tamrok::app
