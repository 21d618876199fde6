#pragma once

// Writes a tiny SoundFont 2 file for the music tests: one preset (bank 0, program 0) whose one
// instrument loops a single cycle of a sine, tuned so that key 69 plays 440 Hz.

#include <string>

namespace tamrok::test {

// Returns false when the file cannot be written.
bool write_sine_soundfont(const std::string& path);

}  // namespace tamrok::test
