// The shared reverb's delay lines and its per-frame step.

#include "app/music/shared_reverb.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tamrok::app {

namespace {

// Freeverb's tunings at 44,100 Hz; the right side adds the stereo spread.
constexpr std::array<int, SharedReverb::kCombs> kCombTuning = {1116, 1188, 1277, 1356,
                                                               1422, 1491, 1557, 1617};
constexpr std::array<int, SharedReverb::kAllpasses> kAllpassTuning = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

// Scales a 44,100 Hz tuning to the given rate. At 24,000 Hz, 1116 becomes 607 samples, and the
// right side's 1116 + 23 becomes 619.
std::size_t delay_length(std::int32_t rate, int tuning) {
  const double length = std::floor(static_cast<double>(rate) / 44100.0 * tuning);
  // A delay line of at least one sample keeps the wrap well defined at any rate.
  return static_cast<std::size_t>(std::max(length, 1.0));
}

// Returns the sample stored one buffer length ago and writes the input plus the damped feedback in
// its place. The lowpass sits only in the feedback path, so the tail grows duller with each pass
// while the first echo stays undamped.
inline float comb_step(SharedReverb::Comb& comb, float x, float feedback, float damp) {
  const float y = comb.buffer[comb.position];
  comb.lowpass = y * (1.0f - damp) + comb.lowpass * damp;
  comb.buffer[comb.position] = x + comb.lowpass * feedback;
  if (++comb.position == comb.buffer.size()) comb.position = 0;
  return y;
}

inline float allpass_step(SharedReverb::Allpass& allpass, float s) {
  const float b = allpass.buffer[allpass.position];
  allpass.buffer[allpass.position] = s + b * SharedReverb::kAllpassFeedback;
  if (++allpass.position == allpass.buffer.size()) allpass.position = 0;
  return b - s;
}

}  // namespace

SharedReverb::SharedReverb(std::int32_t rate, double room, double damping, double width,
                           double gain)
    : feedback_(static_cast<float>(0.7 + 0.28 * room)),
      damp_(static_cast<float>(0.4 * damping)),
      wet1_(static_cast<float>((width / 2.0 + 0.5) * 3.0 * gain)),
      wet2_(static_cast<float>(((1.0 - width) / 2.0) * 3.0 * gain)) {
  for (int i = 0; i < kCombs; ++i) {
    left_combs_[i].buffer.assign(delay_length(rate, kCombTuning[static_cast<std::size_t>(i)]),
                                 0.0f);
    right_combs_[i].buffer.assign(
        delay_length(rate, kCombTuning[static_cast<std::size_t>(i)] + kStereoSpread), 0.0f);
  }
  for (int i = 0; i < kAllpasses; ++i) {
    left_allpasses_[i].buffer.assign(
        delay_length(rate, kAllpassTuning[static_cast<std::size_t>(i)]), 0.0f);
    right_allpasses_[i].buffer.assign(
        delay_length(rate, kAllpassTuning[static_cast<std::size_t>(i)] + kStereoSpread), 0.0f);
  }
}

// Clears in place and keeps the buffer sizes. The lowpass memory has to go too, or its remainder
// would be fed back into the emptied lines.
void SharedReverb::reset() {
  for (Comb* side : {left_combs_, right_combs_}) {
    for (int i = 0; i < kCombs; ++i) {
      std::fill(side[i].buffer.begin(), side[i].buffer.end(), 0.0f);
      side[i].lowpass = 0.0f;
      side[i].position = 0;
    }
  }
  for (Allpass* side : {left_allpasses_, right_allpasses_}) {
    for (int i = 0; i < kAllpasses; ++i) {
      std::fill(side[i].buffer.begin(), side[i].buffer.end(), 0.0f);
      side[i].position = 0;
    }
  }
}

void SharedReverb::process(const float* in, float* out, int count) {
  for (int frame = 0; frame < count; ++frame) {
    const float x = (in[2 * frame] + in[2 * frame + 1]) * kInputGain;
    float left = 0.0f;
    float right = 0.0f;
    // The combs run in parallel on the same input and are summed; the all-passes then run in
    // series on that sum.
    for (int i = 0; i < kCombs; ++i) left += comb_step(left_combs_[i], x, feedback_, damp_);
    for (int i = 0; i < kCombs; ++i) right += comb_step(right_combs_[i], x, feedback_, damp_);
    for (int i = 0; i < kAllpasses; ++i) left = allpass_step(left_allpasses_[i], left);
    for (int i = 0; i < kAllpasses; ++i) right = allpass_step(right_allpasses_[i], right);
    // Both sides are finished before either output is written, because each output takes a share
    // of both.
    out[2 * frame] += left * wet1_ + right * wet2_;
    out[2 * frame + 1] += right * wet1_ + left * wet2_;
  }
}

}  // namespace tamrok::app
