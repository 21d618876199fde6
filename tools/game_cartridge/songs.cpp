#include "songs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"

namespace tamrok::cartgen {
namespace {

constexpr std::uint32_t kDriverBank = 0x3D0000;  // segment 0xD000
constexpr std::uint32_t kVibrato = kDriverBank + 0x0000;     // 15 rows of 16 signed offsets
constexpr std::uint32_t kWaveforms = kDriverBank + 0x00F0;   // 16 bytes a waveform
constexpr std::uint32_t kEnvelopes = kDriverBank + 0x01E0;   // 16 tables of 16 levels
constexpr std::uint16_t kMusicRecords = 0x02E0;              // 3 bytes an id
constexpr std::uint16_t kEffectRecords = 0x0316;             // 3 bytes an id
constexpr std::uint32_t kTrackTable = kDriverBank + 0x0500;  // 6 bytes a track
constexpr std::uint32_t kPeriods = kDriverBank + 0xCF06;     // 2 sets of 12 words
constexpr std::uint32_t kOutputVolumes = kDriverBank + 0xCF36;
constexpr std::uint32_t kSweeps = kDriverBank + 0xD035;
// The tracks: in the driver's bank, clear of its tables and of its code (0xC400 on).
constexpr std::uint16_t kTracksBegin = 0x1000;
constexpr std::uint16_t kTracksEnd = 0x4000;

// Waveforms: 32 four-bit samples, two a byte, the first in the low nibble. The title's and the
// opening's tracks play on instruments of their own numbers: the enhanced music's arrangement of
// each song voices a record by the instrument it plays, so the songs it arranges must use the
// instruments it knows (the title: a flute 13 over a bass 4; the opening: a reed 5 over a bass 4).
enum Wave : std::uint8_t {
  kSquare = 0,
  kTriangle = 1,
  kSaw = 2,
  kPulse = 3,
  kBass = 4,    // a square
  kReed = 5,    // a triangle
  kFlute = 13,  // a triangle
};
// Envelopes (the high nibble of the record's envelope byte): 1 a slow decay, 2 a pluck.
constexpr std::uint8_t kDecay = 1;
constexpr std::uint8_t kPluck = 2;

constexpr std::uint8_t kEnd = 0xFF;

// One track: the record that plays it, its hardware channel, its header and its events.
struct Track {
  std::uint8_t record;   // 0-3 effects, 4-7 music
  std::uint8_t channel;  // hardware channel 0-3
  std::array<std::uint8_t, 4> header;  // tempo, waveform (or noise tap), volume, sweep/noise flag
  std::vector<std::uint8_t> events;
};

// Events from a score: "C5:16" a note (name, optional #, octave) of 16 frames, "R:8" a rest,
// "[" a loop start and "]" a jump back to it forever, "@c:n" an envelope (table c, n frames),
// "~v" vibrato row v, "end" the end of the track.
std::vector<std::uint8_t> score(std::string_view text) {
  std::vector<std::uint8_t> events;
  std::size_t at = 0;
  const auto add = [&events](int b0, int b1) {
    events.push_back(static_cast<std::uint8_t>(b0));
    events.push_back(static_cast<std::uint8_t>(b1));
  };
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t space = text.find(' ', at);
    const std::string_view token = text.substr(at, space == std::string_view::npos ? text.npos : space - at);
    at += token.size();
    if (token == "[") {
      add(0xFD, 0x00);  // slot 0 keeps the position
    } else if (token == "]") {
      add(0xB0, 0xF0);  // back to slot 0, every time
    } else if (token == "end") {
      add(kEnd, 0x00);
    } else if (token[0] == '@') {
      const std::size_t colon = token.find(':');
      add(0xC0 | std::stoi(std::string(token.substr(1, colon - 1))), std::stoi(std::string(token.substr(colon + 1))));
    } else if (token[0] == '~') {
      add(0xA3, std::stoi(std::string(token.substr(1))) << 4);
    } else {
      const std::size_t colon = token.find(':');
      const int length = std::stoi(std::string(token.substr(colon + 1)));
      if (length < 1 || length > 255) throw std::invalid_argument("note length out of range");
      if (token[0] == 'R') {
        add(0x0C, length);
        continue;
      }
      constexpr std::string_view kNames = "C D EF G A B";
      const std::size_t name = kNames.find(token[0]);
      if (name == std::string_view::npos) throw std::invalid_argument("bad note " + std::string(token));
      const bool sharp = token[1] == '#';
      const int semitone = static_cast<int>(name) + (sharp ? 1 : 0);
      const int octave = token[sharp ? 2 : 1] - '0';
      if (octave < 2 || octave > 9) throw std::invalid_argument("octave out of the driver's range");
      add(octave << 4 | semitone, length);
    }
  }
  return events;
}

Track music(std::uint8_t record, std::uint8_t channel, Wave wave, std::uint8_t volume, std::string_view notes) {
  return {record, channel, {0, wave, volume, 0}, score(notes)};
}

Track noise(std::uint8_t record, std::uint8_t tap, std::uint8_t volume, std::string_view hits) {
  return {record, 3, {0, tap, volume, 1}, score(hits)};
}

struct Sound {
  std::uint8_t id;
  bool effect;
  std::vector<Track> tracks;
};

// A bar of four beats is 64 frames (about 70 beats a minute at the handheld's 75.47 Hz).
std::vector<Sound> sounds() {
  std::vector<Sound> s;
  // Silence: every music record plays an empty track and falls idle.
  s.push_back({kSilenceSong, false,
               {music(4, 0, kSquare, 0, "end"), music(5, 1, kSquare, 0, "end"),
                music(6, 2, kSquare, 0, "end"), music(7, 3, kSquare, 0, "end")}});
  // The town: a walking tune in C over a plucked bass and a soft beat.
  s.push_back({kTownSong, false,
               {music(4, 0, kTriangle, 12,
                      "@1:30 ~0 [ C5:16 E5:16 G5:16 E5:16 F5:16 A5:16 G5:32 E5:16 G5:16 F5:16 D5:16 "
                      "C5:32 G4:32 A4:16 C5:16 E5:16 C5:16 D5:16 F5:16 E5:32 D5:16 B4:16 G4:16 "
                      "B4:16 C5:64 ]"),
                music(5, 1, kSquare, 8,
                      "@2:12 [ C3:32 G3:32 F3:32 C3:32 C3:32 G3:32 C3:32 G2:32 A2:32 E3:32 D3:32 "
                      "A2:32 G2:32 D3:32 C3:32 G2:32 ]"),
                noise(7, 3, 5, "@2:6 [ C5:4 R:12 C5:2 R:14 ]")}});
  // The title: a slow air in A minor; the opening plays it too, on its own instruments.
  constexpr std::string_view kAir =
      "@1:60 ~1 [ A4:32 C5:32 E5:32 D5:16 C5:16 B4:32 G4:32 E4:64 F4:32 A4:32 C5:32 "
      "B4:16 A4:16 G4:32 B4:32 A4:64 ]";
  constexpr std::string_view kAirBass =
      "@1:40 [ A2:64 A2:64 E3:64 E2:64 F2:64 F2:64 G2:64 A2:64 ]";
  s.push_back(
      {kTitleSong, false, {music(4, 0, kFlute, 11, kAir), music(5, 1, kBass, 7, kAirBass)}});
  s.push_back(
      {kIntroSong, false, {music(4, 0, kReed, 11, kAir), music(5, 1, kBass, 7, kAirBass)}});
  // The inn: a rising chord and a held note, then the records fall idle. A music cue: its tracks
  // take the effect records over the town's tune, as the game's jingles do, on the instrument the
  // enhanced arrangement of the jingle voices there (a bass 4); on the music records that
  // arrangement would hear nothing while it silenced the handheld's music.
  s.push_back({kInnJingle, false,
               {music(0, 0, kBass, 12, "@1:20 C5:8 E5:8 G5:8 C6:48 R:8 end"),
                music(1, 1, kBass, 8, "@1:40 C3:24 G3:24 C4:48 end")}});
  // Effects, on records of their own: the menus' on channel 2, which the music leaves free.
  s.push_back({kCursorEffect, true, {music(2, 2, kPulse, 10, "C6:3 end")}});
  s.push_back({kConfirmEffect, true, {music(2, 2, kPulse, 11, "G5:3 C6:5 end")}});
  s.push_back({kCancelEffect, true, {music(2, 2, kPulse, 10, "C5:3 G4:5 end")}});
  s.push_back({kErrorEffect, true, {music(2, 2, kSquare, 12, "C3:6 R:2 C3:6 end")}});
  s.push_back({kItemEffect, true,
               {music(0, 0, kPulse, 12, "G5:5 C6:5 E6:5 G6:20 end"),
                music(1, 1, kSquare, 9, "E5:5 G5:5 C6:5 E6:20 end")}});
  s.push_back({kFloorEffect, true, {noise(3, 6, 13, "@1:12 C4:12 end")}});
  return s;
}

void write_tables(std::span<std::uint8_t> rom) {
  // Vibrato: row 0 a gentle wobble of 2, row 1 a wider one of 4; the others still.
  for (std::uint32_t row = 0; row < 15; ++row) {
    const double depth = row == 0 ? 2.0 : row == 1 ? 4.0 : 0.0;
    for (std::uint32_t i = 0; i < 16; ++i) {
      const auto offset = static_cast<int>(std::lround(depth * std::sin(i * 2 * M_PI / 16)));
      put8(rom, kVibrato + 16 * row + i, static_cast<std::uint8_t>(static_cast<std::int8_t>(offset)));
    }
  }
  // Waveforms.
  for (std::uint32_t w = 0; w < 16; ++w) {
    for (std::uint32_t i = 0; i < 16; ++i) {
      const auto sample = [w](std::uint32_t n) -> std::uint8_t {
        switch (w) {
          case kSquare:
          case kBass: return n < 16 ? 15 : 0;
          case kTriangle:
          case kReed:
          case kFlute: return static_cast<std::uint8_t>(n < 16 ? n : 31 - n);
          case kSaw: return static_cast<std::uint8_t>(n / 2);
          case kPulse: return n < 8 ? 15 : 0;
          default: return 8;  // unused: a flat line, silent
        }
      };
      put8(rom, kWaveforms + 16 * w + i, static_cast<std::uint8_t>(sample(2 * i) | sample(2 * i + 1) << 4));
    }
  }
  // Envelopes: level (high nibble) by step 0-15 of the envelope's length.
  for (std::uint32_t q = 0; q < 16; ++q) {
    put8(rom, kEnvelopes + 16 * kDecay + q, static_cast<std::uint8_t>((15 - q / 2) << 4));
    put8(rom, kEnvelopes + 16 * kPluck + q, static_cast<std::uint8_t>((q < 2 ? 15u : std::max(4u, 15 - q)) << 4));
  }
  // Semitone periods: the note of octave o sounds at 96 kHz / (period >> o); octave 4 holds
  // the octave from middle C. The second set (a table switch of the tracks) is the same.
  for (std::uint32_t s = 0; s < 12; ++s) {
    const double hz = 261.6256 * std::pow(2.0, s / 12.0);
    const auto period = static_cast<std::uint16_t>(std::lround(96000.0 * 16 / hz));
    put16(rom, kPeriods + 2 * s, period);
    put16(rom, kPeriods + 24 + 2 * s, period);
  }
  // Output volume by envelope level (high nibble) and volume: their product, as a level.
  for (std::uint32_t level = 0; level < 16; ++level) {
    for (std::uint32_t volume = 0; volume < 16; ++volume) {
      put8(rom, kOutputVolumes + (level << 4 | volume),
           static_cast<std::uint8_t>(((level * volume + 7) / 15) << 4));
    }
  }
  for (std::uint32_t i = 0; i < 16; ++i) put8(rom, kSweeps + i, 0);
}

}  // namespace

void write_songs(std::span<std::uint8_t> rom) {
  write_tables(rom);
  std::uint16_t track_index = 0;
  std::uint16_t at = kTracksBegin;
  std::set<std::uint16_t> entries;  // the bytes of the record tables taken, which overlap by id
  for (const Sound& sound : sounds()) {
    const std::uint16_t entry = static_cast<std::uint16_t>((sound.effect ? kEffectRecords : kMusicRecords) + 3 * sound.id);
    for (std::uint16_t b = entry; b < entry + 3; ++b) {
      if (!entries.insert(b).second) throw std::logic_error("two sounds share a record table entry");
    }
    put16(rom, kDriverBank + entry, track_index);
    put8(rom, kDriverBank + entry + 2u, static_cast<std::uint8_t>(sound.tracks.size()));
    for (const Track& track : sound.tracks) {
      const std::uint32_t row = kTrackTable + 6u * track_index++;
      put16(rom, row, static_cast<std::uint16_t>(50 * track.record));
      put8(rom, row + 2, track.channel);
      put8(rom, row + 3, 0);
      put16(rom, row + 4, at);
      if (at + 4 + track.events.size() > kTracksEnd) throw std::length_error("the tracks outgrow their room");
      put(rom, kDriverBank + at, track.header);
      put(rom, kDriverBank + at + 4u, track.events);
      at = static_cast<std::uint16_t>(at + 4 + track.events.size());
    }
  }
  if (kTrackTable + 6u * track_index > kDriverBank + kTracksBegin) throw std::length_error("too many tracks");
}

}  // namespace tamrok::cartgen
