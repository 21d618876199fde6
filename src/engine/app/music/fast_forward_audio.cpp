/*
 * Keeps the first grain of each cycle, saves the frames right after it in `tail`, and fades from
 * them into the next grain. `phase` and `tail` carry over, so blocks must arrive in playing order.
 */
#include "app/music/fast_forward_audio.h"

#include <cstddef>

namespace tamrok::app {

std::vector<std::int16_t> FastForwardAudio::process(std::vector<std::int16_t> block, int speed) {
  if (speed <= 1) {
    // The next faster block then counts as a speed change and starts a fresh cycle.
    this->speed = 1;
    return block;
  }
  if (speed != this->speed) {
    this->speed = speed;
    phase = 0;
    tail.clear();
  }
  if (tail.capacity() < 2 * kFade) tail.reserve(2 * kFade);
  const std::uint64_t cycle = static_cast<std::uint64_t>(speed) * kGrain;
  const std::size_t frames = block.size() / 2;  // an odd trailing sample is ignored
  // Kept frames are written over the block: the write position never passes the read position.
  std::size_t out = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint64_t p = phase;
    int left = block[2 * i];
    int right = block[2 * i + 1];
    if (p < kGrain) {
      // After a speed change `tail` is empty, so the first grain starts without a fade.
      if (p < kFade && tail.size() >= 2 * p + 2) {
        // Frame 0 is all tail; frame 120 has weight 128, half of each.
        const int w = static_cast<int>(256 * p / kFade);
        left = (left * w + tail[2 * p] * (256 - w)) / 256;
        right = (right * w + tail[2 * p + 1] * (256 - w)) / 256;
      }
      block[out++] = static_cast<std::int16_t>(left);
      block[out++] = static_cast<std::int16_t>(right);
      if (p == kGrain - 1) tail.clear();
    } else if (p < kGrain + kFade) {
      tail.push_back(static_cast<std::int16_t>(left));
      tail.push_back(static_cast<std::int16_t>(right));
    }
    phase = p + 1 == cycle ? 0 : p + 1;
  }
  block.resize(out);
  return block;
}

}  // namespace tamrok::app
