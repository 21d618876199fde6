#pragma once

// The handheld sounds the Game Boy driver has no counterpart for, converted into its formats:
// the three four-track cues 135-137 become Game Boy songs 18-20, and the handheld effects 146,
// 147, 148 and 42 become Game Boy effects 37-40, with one built-in effect 41 after them (the
// driver numbers its effects from 1: effect n plays the tables' entry n - 1). Both appenders add
// a ninth 16 KiB bank to the Game Boy program, a copy of the driver's bank 7 whose song and
// effect tables are moved and extended, so the driver plays the new material from bank 8 as
// its own. They read the handheld sound driver's data in the cartridge bank at 0x3D0000.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tamrok::app {

// One note of a converted handheld track.
struct GbCueNote {
  std::int32_t pitch = 0;        // MIDI note number, 36 or more
  std::int32_t duration = 0;     // handheld driver ticks, 2-255
  std::uint8_t voice_param = 0;  // the track's voice parameter when the note started
  std::uint8_t level = 0;        // volume 0-15
};

struct GbCueVoice {
  std::vector<GbCueNote> cue_notes;
  std::int32_t loop_index = -1;  // note the track loops back to, -1: plays once
};

// A cue as Game Boy song `song_number` (cue - 117): voices for Game Boy channels 1, 2 and 3
// (the two pulse channels and the wave channel).
struct GbCue {
  std::uint8_t song_number = 0;
  std::array<GbCueVoice, 3> cue_voices;
};

struct GbEffectTrack {
  GbCueVoice voice;
  std::int32_t speed = 0;  // the handheld track's effect speed, 0-15
};

// The program sizes before and after the appended bank.
inline constexpr std::size_t kGbProgramBytes = 0x20000;
inline constexpr std::size_t kGbProgramWithBank8Bytes = 0x24000;
// The cartridge must reach past the end of the handheld sound bank.
inline constexpr std::size_t kGbCueCartridgeBytes = 0x3E0000;

// Cue 135, 136 or 137 read from the handheld sound data; none when the cue's records or any of
// its three converted tracks are unusable.
std::optional<GbCue> gb_read_cue(std::span<const std::uint8_t> cartridge, int cue);

// Handheld effect `effect` as a single track that plays once; none when unusable.
std::optional<GbEffectTrack> gb_read_effect(std::span<const std::uint8_t> cartridge, int effect);

// Ticks cut from the end of each note of a cue's pulse channel (0-based `channel` 0 or 1) and
// played as a rest, so cue 136 keeps its detached notes; 0 elsewhere.
std::int32_t gb_cue_gap(int cue, int channel);

// The Game Boy song format's length codes (indexes into its length table) that add up to
// `ticks`, longest first, never leaving a single tick; none when `ticks` cannot be split so.
std::optional<std::vector<std::uint8_t>> gb_cue_length_codes(std::int32_t ticks);

// Appends bank 8 with the three cues to a 0x20000-byte program. False, with the program
// unchanged, when the program has another size, a cue is unreadable or the bank overflows.
bool gb_append_cues(std::vector<std::uint8_t>& program, std::span<const std::uint8_t> cartridge);

// Appends bank 8 (or extends the one `gb_append_cues` added) with Game Boy effects 36-40. False,
// with the program unchanged, on any failure.
bool gb_append_effects(std::vector<std::uint8_t>& program, std::span<const std::uint8_t> cartridge);

}  // namespace tamrok::app
