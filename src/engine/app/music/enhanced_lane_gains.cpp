// The gain of each voice that plays on a lane synthesizer of its own, per sample pair of a
// frame: the voice's gain, its amplitude steps and its envelopes, placed in time by the ticks
// the driver has shown, shows in the lookahead, or will reach at its tempo.

#include <algorithm>
#include <cmath>

#include "app/music/enhanced_renderer_impl.h"

namespace tamrok::app {
namespace {

using Impl = EnhancedRenderer::Impl;

struct TimedGain {
  double end = 0.0;    // sample time the ramp reaches `target`
  double start = 0.0;  // sample time the ramp begins
  double target = 1.0;
};

struct Instance {
  double start = 1.0;
  std::vector<TimedGain> segments;

  double at(double u) const {
    double v = start;
    for (const TimedGain& g : segments) {
      if (u >= g.end) {
        v = g.target;
      } else if (u >= g.start && g.end != g.start) {
        v += (u - g.start) * (g.target - v) / (g.end - g.start);
      }
    }
    return v;
  }
};

// First lookahead frame of the same song whose slot `o` has reached `tick`, or -1.
long first_reaching(const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead, int o,
                    std::int64_t tick, bool stop_at_other_song) {
  for (std::size_t k = 0; k < lookahead.size(); ++k) {
    if (!same_song(frame, lookahead[k])) {
      if (stop_at_other_song) return -1;
      continue;
    }
    if (lookahead[k].slots[static_cast<std::size_t>(o)].ticks >= tick) return static_cast<long>(k);
  }
  return -1;
}

}  // namespace

void Impl::lane_gains(int i, const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead,
                      int pairs) {
  const Song& a = *arrangement;
  const Voice& v = a.voices[i];
  const int o = v.slot;
  const EnhancedFrame::Slot& s = frame.slots[static_cast<std::size_t>(o)];
  const std::int64_t t = s.ticks;
  const std::uint64_t now = frame.frame_index * kFrameSamples;

  double g0 = v.gain, g1 = v.gain;
  for (std::uint64_t k = 0; k < v.amplitude_count; ++k) {
    const Amplitude& step = v.amplitudes[k];
    if (step.from <= t) {
      g0 = g1 = step.gain;
      continue;
    }
    if (lookahead.empty()) continue;
    // A ramp over `ramp_frames` frames that ends where the lookahead reaches the step's tick.
    const long reach = first_reaching(frame, lookahead, o, step.from, true);
    const long r = step.ramp_frames;
    if (reach < 0 || r <= reach) continue;
    const double d = step.gain - g1;
    g0 += d * static_cast<double>(r - reach - 1) / static_cast<double>(r);
    g1 += d * static_cast<double>(r - reach) / static_cast<double>(r);
  }

  // Sample time at which tick `p` sounds (or sounded) in slot `o`.
  auto time = [&](std::int64_t p) -> double {
    const auto& times = tick_times[static_cast<std::size_t>(o)];
    if (auto it = times.find(static_cast<std::int32_t>(p)); it != times.end()) {
      return static_cast<double>(it->second);
    }
    const long k = first_reaching(frame, lookahead, o, p, false);
    if (k >= 0)
      return static_cast<double>(frame.frame_index + static_cast<std::uint64_t>(k) + 1) *
             kFrameSamples;
    double f = 0.0;
    if (p != t) {
      const double divisor = s.tempo < 16 ? 16.0 - s.tempo : 1.0;
      f = std::floor((s.tempo_phase + static_cast<double>(p - t - 1) * 16.0) / divisor) + 1.0;
    }
    return (static_cast<double>(frame.frame_index) + f) * kFrameSamples;
  };

  std::vector<Instance> instances(v.envelope_count);
  for (std::uint64_t k = 0; k < v.envelope_count; ++k) {
    const Envelope& e = v.envelopes[k];
    std::int64_t first = 0, last = 0;
    if (e.period != 0) {
      const std::int64_t q = (t - e.from) / e.period;
      first = std::max<std::int64_t>(q, 1) - 1;
      last = (q < 0 ? -1 : q) + 1;
    }
    Instance& in = instances[k];
    in.start = first == 0 || e.point_count == 0 ? e.start_gain : e.points[e.point_count - 1].gain;
    for (std::int64_t r = first; r <= last; ++r) {
      for (std::uint64_t n = 0; n < e.point_count; ++n) {
        const EnvelopePoint& point = e.points[n];
        if (r > 0 && point.tick < e.from) continue;
        const double end = time(point.tick + r * e.period) + 24.0 * point.delay_ms;
        in.segments.push_back({end, end - 24.0 * point.ramp_ms, point.gain});
      }
    }
  }

  std::vector<double>& gains = lane_gain[static_cast<std::size_t>(i)];
  gains.resize(static_cast<std::size_t>(pairs));
  for (int k = 0; k < pairs; ++k) {
    double g = g0 + (g1 - g0) * k / pairs;
    for (const Instance& in : instances)
      g *= in.at(static_cast<double>(now + static_cast<std::uint64_t>(k)));
    gains[static_cast<std::size_t>(k)] = g;
  }
  if (amplitude_sink && (v.amplitude_count != 0 || v.envelope_count != 0) && pairs > 0) {
    double first = g0;
    for (const Instance& in : instances) first *= in.at(static_cast<double>(now));
    amplitude_sink({frame.frame_index, a.key, i, first, gains.back()});
  }
}

}  // namespace tamrok::app
