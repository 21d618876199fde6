#pragma once

// A starting state from play: an input movie replayed on a cartridge from power-on, the state
// of the handheld taken after a given number of game frames. The replay runs the cartridge's
// own program alone (no native routines, host screens or settings), as a run with
// "--native none" in a fresh data folder does, so the state is the one such a run reached.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"

namespace tamrok::app {

// The state after `frames` game frames of the movie at `path` on `rom`. Nothing, with the reason
// in *error (when not null), when the movie cannot be read or names another cartridge.
std::optional<emu::Wsc::Snapshot> state_from_movie(const std::vector<std::uint8_t>& rom,
                                                   const std::string& path, std::uint64_t frames,
                                                   std::string* error);

}  // namespace tamrok::app
