#pragma once

// The sample cartridge's Game Boy music: the Game Boy program's header and its sound bank (bank
// 7 of the edition's eight, 0x33C000-0x33FFFF), which the program's Game Boy music runs in place
// of the handheld's. The driver's code is the project's test driver (tests/emu/gb/code); its song
// table holds the Game Boy songs the music player starts for the sample's songs (the song maps'
// Game Boy numbers of the town's theme, the opening and the title); its effects are the test
// driver's (a blip, a burst and silence for the others).

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// The Game Boy songs the music player starts for the handheld's town theme, opening and title.
inline constexpr std::uint8_t kGbTownSong = 1;
inline constexpr std::uint8_t kGbIntroSong = 9;
inline constexpr std::uint8_t kGbTitleSong = 14;

// Writes the Game Boy program's header and sound bank into a 4 MiB image (its own bytes only).
void write_gb_sound(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
