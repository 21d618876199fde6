#pragma once

// The sample cartridge's music and sound effects, in the game's sound driver's format (bank
// 0x3D): the driver's tables (vibrato, waveforms, envelopes, semitone periods, output volumes,
// sweeps), the record tables of music and effect ids, the track table and the tracks.
//
// Music ids: 0 silences the music; the town's theme; the title's theme, which the opening's id
// plays too; the inn's jingle (a one-shot request of the inn). Effects: the ones the menus, the
// pickups and the floors play.

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

inline constexpr std::uint8_t kSilenceSong = 0;
inline constexpr std::uint8_t kTownSong = 1;
inline constexpr std::uint8_t kIntroSong = 0x92;  // the opening's request
inline constexpr std::uint8_t kTitleSong = 0x97;  // the title's request
inline constexpr std::uint8_t kInnJingle = 137;   // the inn's one-shot request

inline constexpr std::uint8_t kItemEffect = 23;
inline constexpr std::uint8_t kFloorEffect = 24;
inline constexpr std::uint8_t kErrorEffect = 42;
inline constexpr std::uint8_t kCursorEffect = 146;
inline constexpr std::uint8_t kConfirmEffect = 147;
inline constexpr std::uint8_t kCancelEffect = 148;

// Writes the driver's tables, the songs and the effects into a 4 MiB image (its own bytes only).
void write_songs(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
