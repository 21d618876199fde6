#pragma once

// Loudness measures over captured sound (one channel's samples), for the audio review's tests.

#include <algorithm>
#include <cmath>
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

}  // namespace tamrok::test
