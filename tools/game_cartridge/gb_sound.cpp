#include "gb_sound.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gb_sound_driver.inc"
#include "image.h"

namespace tamrok::cartgen {
namespace {

constexpr std::uint32_t kProgram = 0x320000;      // the Game Boy program in the cartridge
constexpr std::uint32_t kSoundBank = 0x33C000;    // its bank 7, seen at 0x4000-0x7FFF
constexpr std::uint16_t kSongTable = 0x5000;      // 8 bytes a song, as the driver reads them
constexpr std::uint16_t kSequencesEnd = 0x6A44;   // the driver's jingles and effects

std::uint32_t in_bank(std::uint16_t address) {
  return kSoundBank + (address - 0x4000u);
}

// A pulse channel's frequency value for a note ("A4" with an optional # after the name).
std::uint16_t pulse_value(std::string_view note) {
  constexpr std::string_view kNames = "C D EF G A B";
  const std::size_t name = kNames.find(note[0]);
  if (name == std::string_view::npos) {
    throw std::invalid_argument("bad note " + std::string(note));
  }
  const bool sharp = note.size() > 1 && note[1] == '#';
  const int octave = note[sharp ? 2 : 1] - '0';
  const int midi = 12 * (octave + 1) + static_cast<int>(name) + (sharp ? 1 : 0);
  const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  const long value = 2048 - std::lround(131072.0 / hz);
  if (value < 0 || value > 2047) throw std::invalid_argument("note out of the pulse's range");
  return static_cast<std::uint16_t>(value);
}

// One channel's sequence at `at`: "A4:32" a note of 32 game frames (played as the Game Boy
// song's 48 ticks: its arrangement runs half as fast again), "[" a loop start, "]" the jump
// back to it. Without a loop the sequence ends.
std::vector<std::uint8_t> sequence(std::uint16_t at, std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint16_t loop = at;
  std::size_t pos = 0;
  bool looped = false;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    const std::size_t space = text.find(' ', pos);
    const std::size_t length = space == std::string_view::npos ? text.npos : space - pos;
    const std::string_view token = text.substr(pos, length);
    pos += token.size();
    if (token == "[") {
      loop = static_cast<std::uint16_t>(at + out.size());
    } else if (token == "]") {
      out.insert(out.end(),
                 {0x00, static_cast<std::uint8_t>(loop), static_cast<std::uint8_t>(loop >> 8)});
      looped = true;
    } else {
      const std::size_t colon = token.find(':');
      const int ticks = std::stoi(std::string(token.substr(colon + 1))) * 3 / 2;
      if (ticks < 1 || ticks > 253) throw std::invalid_argument("note length out of range");
      const std::uint16_t value = pulse_value(token.substr(0, colon));
      out.insert(out.end(), {static_cast<std::uint8_t>(ticks), static_cast<std::uint8_t>(value),
                             static_cast<std::uint8_t>(value >> 8)});
    }
  }
  if (!looped) out.push_back(0xFF);
  return out;
}

struct Song {
  std::uint8_t number;
  std::uint8_t envelope;  // the pulses' NR12/NR22
  std::string_view melody;
  std::string_view bass;
};

// The Game Boy arrangements: the handheld's tunes on the two pulses, the melody an octave up.
constexpr std::string_view kTownMelody =
    "[ C6:16 E6:16 G6:16 E6:16 F6:16 A6:16 G6:32 E6:16 G6:16 F6:16 D6:16 C6:32 G5:32 A5:16 "
    "C6:16 E6:16 C6:16 D6:16 F6:16 E6:32 D6:16 B5:16 G5:16 B5:16 C6:64 ]";
constexpr std::string_view kTownBass =
    "[ C3:32 G3:32 F3:32 C3:32 C3:32 G3:32 C3:32 G2:32 A2:32 E3:32 D3:32 A2:32 G2:32 D3:32 "
    "C3:32 G2:32 ]";
constexpr std::string_view kAir =
    "[ A5:32 C6:32 E6:32 D6:16 C6:16 B5:32 G5:32 E5:64 F5:32 A5:32 C6:32 B5:16 A5:16 G5:32 "
    "B5:32 A5:64 ]";
constexpr std::string_view kAirBass = "[ A2:64 A2:64 E3:64 E2:64 F2:64 F2:64 G2:64 A2:64 ]";

void write_song_table(std::span<std::uint8_t> rom) {
  const Song songs[] = {{kGbTownSong, 0xC0, kTownMelody, kTownBass},
                        {kGbIntroSong, 0x90, kAir, kAirBass},
                        {kGbTitleSong, 0xA0, kAir, kAirBass}};
  // Every song number up to the last is a row: the driver indexes the table unchecked, and the
  // rows of no song leave all three channels unused (silence).
  constexpr int kRows = kGbTitleSong + 1;
  for (int row = 0; row < kRows; ++row) {
    put(rom, in_bank(static_cast<std::uint16_t>(kSongTable + 8 * row)),
        std::vector<std::uint8_t>(8, 0));
  }
  auto at = static_cast<std::uint16_t>(kSongTable + 8 * kRows);
  for (const Song& song : songs) {
    const std::uint32_t row = in_bank(static_cast<std::uint16_t>(kSongTable + 8 * song.number));
    put8(rom, row + 1, song.envelope);
    std::uint32_t pointer = row + 2;
    for (const std::string_view voice : {song.melody, song.bass}) {
      const std::vector<std::uint8_t> bytes = sequence(at, voice);
      if (at + bytes.size() > kSequencesEnd) {
        throw std::length_error("the Game Boy songs outgrow their room");
      }
      put(rom, in_bank(at), bytes);
      put16(rom, pointer, at);
      pointer += 2;
      at = static_cast<std::uint16_t>(at + bytes.size());
    }
  }
}

}  // namespace

void write_gb_sound(std::span<std::uint8_t> rom) {
  put(rom, in_bank(kGbDriverCodeAt), kGbDriverCode);
  put(rom, in_bank(kGbDriverEffectsAt), kGbDriverEffects);
  write_song_table(rom);
  // The header's title and its checksum, which the music player checks before it runs a
  // program it does not know.
  constexpr std::string_view kTitle = "TAMROK SAMPLE";
  for (std::uint32_t i = 0; i < kTitle.size(); ++i) {
    put8(rom, kProgram + 0x134 + i, static_cast<std::uint8_t>(kTitle[i]));
  }
  std::uint8_t sum = 0;
  for (std::uint32_t i = 0x134; i <= 0x14C; ++i) {
    sum = static_cast<std::uint8_t>(sum - rom[kProgram + i] - 1);
  }
  put8(rom, kProgram + 0x14D, sum);
}

}  // namespace tamrok::cartgen
