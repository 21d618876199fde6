#pragma once

// Fast-forwarded sound: the game runs `speed` times faster, so of every speed × 60 ms of sound
// only one grain of 60 ms is kept. Each kept grain begins with a 10 ms cross-fade from the sound
// that followed the previous grain, so the seams do not click. Blocks are interleaved stereo
// signed 16-bit samples; the state carries over between blocks of one speed.

#include <cstdint>
#include <vector>

namespace tamrok::app {

class FastForwardAudio {
 public:
  static constexpr std::uint64_t kGrain = 1440;  // stereo frames kept per cycle (60 ms)
  static constexpr std::uint64_t kFade = 240;    // cross-faded frames at a grain's start (10 ms)

  // The block shortened for `speed`; at speed 1 or less it comes back unchanged. Works in place.
  std::vector<std::int16_t> process(std::vector<std::int16_t> block, int speed);

  int speed = 1;
  std::uint64_t phase = 0;         // position in the current cycle, in stereo frames
  std::vector<std::int16_t> tail;  // up to kFade frames that followed the last kept grain
};

}  // namespace tamrok::app
