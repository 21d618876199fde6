#pragma once

// Loudness measures over captured sound (one channel's samples), for the audio review's tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrok::test {

inline double rms(const std::vector<double>& x) {
  double sum = 0;
  for (const double v : x) sum += v * v;
  return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// The RMS of the difference of two captures, over their common length.
inline double rms_difference(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> d(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = a[i] - b[i];
  return rms(d);
}

// The left channel of game frames [first, last) of a WAV capture (44-byte header, 318 stereo
// sample frames a game frame), as far as the capture holds them.
inline std::vector<double> wav_left(const std::string& wav, int first, int last) {
  constexpr std::size_t kFrameBytes = 318 * 4;
  std::vector<double> out;
  const std::size_t end = 44 + static_cast<std::size_t>(std::max(last, 0)) * kFrameBytes;
  for (std::size_t at = 44 + static_cast<std::size_t>(std::max(first, 0)) * kFrameBytes;
       at + 3 < wav.size() && at < end; at += 4) {
    out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) |
                                            static_cast<std::uint8_t>(wav[at + 1]) << 8));
  }
  return out;
}

}  // namespace tamrok::test
