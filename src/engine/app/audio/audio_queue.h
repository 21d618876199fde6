#pragma once

// The jitter policy between the game's sound and the audio device. Blocks arrive at the game's
// pace, which neither matches the device's clock nor comes evenly; the device pulls at its own.
// The policy keeps about 100 ms queued: silence pads the queue up after a dropout, audio is
// skipped when the queue overflows, an enlarged queue shrinks slowly by resampling blocks one
// frame in 240 shorter, and every dropout fades out and fades back in. It owns no device and
// takes the time as an argument, so it runs the same under a test's clock.
//
// Units: a frame is one stereo pair of signed 16-bit samples (4 bytes).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamrok::app {

struct AudioQueue {
  static constexpr std::uint64_t kTarget = 2400;     // 100 ms at 24,000 Hz; the smallest target
  static constexpr std::uint64_t kCap = 4080;        // 170 ms: beyond it audio is skipped
  static constexpr std::uint64_t kGrowth = 480;      // target added per dropout
  static constexpr std::uint64_t kMaxTarget = 3120;  // 130 ms
  static constexpr std::uint64_t kTrimStep = 48;     // target removed per second when enlarged
  static constexpr std::uint64_t kFadeFrames = 120;  // 5 ms fades
  static constexpr std::uint64_t kTrimBlock = 240;   // at most one frame trimmed per 240
  static constexpr std::uint64_t kSecondNs = 1'000'000'000;
  static constexpr std::uint64_t kCalmNs =
      10'000'000'000;  // no shrinking this soon after a dropout

  // What one submission does: silence before the block, frames dropped from its start, and
  // frames removed from the rest by resampling.
  struct Plan {
    std::uint64_t pad = 0;
    std::uint64_t skip = 0;
    std::uint64_t trim = 0;
    bool operator==(const Plan&) const = default;
  };

  std::uint64_t target = kTarget;
  std::uint64_t fade_position = kFadeFrames;  // fade-in frames still to apply
  std::uint64_t trim_budget = 0;              // frames still to remove by trimming
  std::uint8_t pad_pending = 1;    // the next submission pads with silence up to the target
  std::uint8_t in_underrun = 1;    // a dropout fade was sent; no block prepared since
  std::uint8_t overflowing = 0;    // cutting the queue back to the target
  std::uint8_t discontinuity = 0;  // frames were dropped: cross-fade from the last frame
  std::uint64_t next_trim = 0;     // earliest time (ns) of the next target reduction
  std::uint64_t underruns = 0;
  std::uint64_t dropped = 0;  // frames skipped on overflow
  std::uint64_t trimmed = 0;  // frames removed by resampling
  std::array<std::int16_t, 2> fade_origin = {0, 0};
  std::array<std::int16_t, 2> last_frame = {0, 0};  // the last frame handed to the device
  std::array<std::int16_t, 2 * kFadeFrames> fade_buffer = {};

  // Plans one submission of `incoming` frames onto `queued` frames at `now`.
  Plan plan(std::uint64_t queued, std::uint64_t incoming, std::uint64_t now);
  // The device wanted more than was queued. Returns the fade-out (240 samples) for the first
  // call of a dropout, nothing for the later ones.
  std::span<const std::int16_t> underrun(std::uint64_t now);
  // Fades the block in after a dropout or a skip and trims it; returns the frames to send.
  std::size_t prepare(std::span<std::int16_t> block, std::uint64_t trim);
  // Back to the start state (pads and fades in again).
  void reset();
};

}  // namespace tamrok::app
