#pragma once

// The shell's few hand-over points to parts of the handheld and the game runtime that are still
// being built. Each does the least the shell needs until its part lands; the comment on each
// says what replaces it.

#include <cstdint>
#include <string>
#include <vector>

#include "present/battle_wipe.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

// The handheld's picture as 224x144 0x00RRGGBB words (plain colour output, the main picture).
std::vector<std::uint32_t> latest_picture_rgb(emu::Wsc& machine);

// Moves the sound unit's main and effects streams (interleaved stereo at 24,000 Hz) out.
void take_audio(emu::Wsc& machine, std::vector<std::int16_t>& main,
                std::vector<std::int16_t>& effects);

// Advances the sound unit by one frame's cycles without running the CPU (the game is paused).
void paused_tick(emu::Wsc& machine);

// Installs the translated game routines: all for "all", else the one named; starts a new
// session generation.
void install_natives(emu::Wsc& machine, const std::string& selection);

// Turns on the per-pixel layer capture (the second pair of planes off).
void capture_layers(emu::Wsc& machine);

// Sets the line flag that makes the line renderer also draw the second picture.
void set_second_picture_lines(emu::Wsc& machine);

// The captured layer planes of the last frame as the battle wipe reads them.
WipeLayers wipe_layers(const emu::Wsc& machine);

}  // namespace tamrok::app
