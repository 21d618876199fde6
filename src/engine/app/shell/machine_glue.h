#pragma once

// The shell's few hand-over points to parts of the handheld and the game runtime that are still
// being built. Each does the least the shell needs until its part lands; the comment on each
// says what replaces it.

#include <cstdint>
#include <string>
#include <vector>

#include "present/battle_wipe.h"
#include "present/scene_links.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

// The handheld's picture as 224x144 0x00RRGGBB words (plain colour output, the main picture).
std::vector<std::uint32_t> latest_picture_rgb(emu::Wsc& machine);

// The handheld as the per-frame presentation update reads it: the session's generation, the
// frame counter and whether a second (Game Boy art) picture exists. The line key stays 0 until
// the scene observer's raster key lands.
HandheldView handheld_view(emu::Wsc& machine);

// The handheld's own pictures, layer 0 the main one and layer 1 the second; never held, no host
// screen owns. What --shot-native-ui shows, and a game step's host picture until the program
// puts the compositor's (compositor_picture.h) in its place.
class MachineHostPicture final : public HostPicture {
 public:
  explicit MachineHostPicture(emu::Wsc& machine) : machine_(machine) {}
  void picture(int layer, std::vector<std::uint32_t>& out) override;

 private:
  emu::Wsc& machine_;
};

// Moves the sound unit's main and effects streams (interleaved stereo at 24,000 Hz) out.
void take_audio(emu::Wsc& machine, std::vector<std::int16_t>& main,
                std::vector<std::int16_t>& effects);

// Installs the translated game routines: all for "all", else the one named; starts a new
// session generation.
void install_natives(emu::Wsc& machine, const std::string& selection);

// Turns on the per-pixel layer capture (the second pair of planes off).
void capture_layers(emu::Wsc& machine);

// Draws the second picture with every line of the coming frame (`live`), or only when a host
// asks for it (`Wsc::refresh_second`).
void set_second_picture_lines(emu::Wsc& machine, bool live);

// The battle-entry wipe is on the presented screen: the line-compare interrupt is on and points
// at the game's wipe handler (the scene observer's predicate).
bool presented_battle_entry_wipe(emu::Wsc& machine);

// The captured layer planes of the last frame as the battle wipe reads them.
WipeLayers wipe_layers(const emu::Wsc& machine);

}  // namespace tamrok::app
