#pragma once

// Writes a tiny SoundFont 2 file for the music tests: presets of bank 0 (program 0 unless others
// are named) whose one instrument loops a single cycle of a sine, tuned so that key 69 plays
// 440 Hz.

#include <string>
#include <vector>

namespace tamrok::test {

// Returns false when the file cannot be written.
bool write_sine_soundfont(const std::string& path, const std::vector<int>& programs = {0});

}  // namespace tamrok::test
