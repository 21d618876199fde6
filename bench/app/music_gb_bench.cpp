// The Game Boy music's load-time conversions: the three cues and five effects appended to a
// Game Boy program (part of the player's load, whose whole budget is 10 ms), and the song maps'
// tick lookups the player makes every frame. The cartridge is built here: each cue track holds
// 80 notes (near what the appended bank holds), each effect 12.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/music/gb/gb_cues.h"
#include "app/music/gb/gb_song_maps.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSoundBank = 0x3D0000;

class Builder {
 public:
  Builder() : bytes(tamrok::app::kGbCueCartridgeBytes, 0) {}

  void sound(int key, int first, int count) {
    word(kSoundBank + 0x2E0 + 3 * key, first);
    bytes[kSoundBank + 0x2E0 + 3 * key + 2] = static_cast<std::uint8_t>(count);
  }
  void track(int record, int notes, int speed) {
    word(kSoundBank + 0x500 + 6 * record + 4, static_cast<int>(next));
    for (int b : {speed, 0, 0x0F, 0}) bytes[kSoundBank + next++] = static_cast<std::uint8_t>(b);
    for (int i = 0; i < notes; ++i) {
      bytes[kSoundBank + next++] = static_cast<std::uint8_t>(0x20 + i % 12);
      bytes[kSoundBank + next++] = static_cast<std::uint8_t>(2 + i % 30);
    }
    bytes[kSoundBank + next++] = 0xFF;
    bytes[kSoundBank + next++] = 0x00;
  }
  Bytes bytes;

 private:
  void word(std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  std::size_t next = 0x2000;
};

Bytes cartridge() {
  Builder b;
  for (int cue = 135; cue <= 137; ++cue) {
    b.sound(cue, (cue - 135) * 4, 4);
    for (int k = 0; k < 4; ++k) b.track((cue - 135) * 4 + k, 80, 0);
  }
  const int effects[] = {146, 147, 148, 42};
  for (int i = 0; i < 4; ++i) {
    b.sound(18 + effects[i], 12 + i, 1);
    b.track(12 + i, 12, 4);
  }
  return b.bytes;
}

void gb_append_cues_and_effects(benchmark::State& state) {
  const Bytes cart = cartridge();
  const Bytes program(tamrok::app::kGbProgramBytes, 0);
  for (auto _ : state) {
    Bytes image = program;
    const bool cues = tamrok::app::gb_append_cues(image, cart);
    const bool effects = tamrok::app::gb_append_effects(image, cart);
    if (!cues || !effects) state.SkipWithError("an append failed");
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(gb_append_cues_and_effects)->Unit(benchmark::kMicrosecond);

// One frame's lookup: the map by key, then the ticks of a song deep in its loop.
void gb_song_map_ticks(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    const tamrok::app::GbSongMap* map = tamrok::app::gb_song_map(141);
    benchmark::DoNotOptimize(map->gb_ticks_by(5000 + (n++ & 1023)));
  }
}
BENCHMARK(gb_song_map_ticks);

}  // namespace
