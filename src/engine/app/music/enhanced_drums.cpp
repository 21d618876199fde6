// The drum parts of songs 142, 143 and 145: hits scheduled on the music's tick clock at sample
// offsets of the frame, the boost window's gain with its ramps, and the drum synthesizer
// rendered up to each hit's sample so that no hit waits for the next frame.

#include <algorithm>
#include <cmath>

#include "app/music/enhanced_renderer_impl.h"

namespace tamrok::app {
namespace {

using Impl = EnhancedRenderer::Impl;

// Note-offs follow a drum hit after 120 ms and a timpani note after 400 ms.
constexpr std::uint64_t kDrumRelease = 2880;
// In samples, 24 to the millisecond: 9600 / 24 = 400.
constexpr std::uint64_t kTimpaniRelease = 9600;
// About a fifth of the drum signal (0.197) is also added to the `send` buffer.
constexpr double kDrumSend = 25.0 / 127.0;
constexpr int kMusicTickSlot = 4;  // the music slots share one tick count

std::int64_t music_tick(const EnhancedFrame& frame) {
  return frame.slots[kMusicTickSlot].ticks;
}

}  // namespace

// Fills `drum_level` for each sample pair of the frame, then queues the hits of a newly reached
// tick in `drum_ons`, from which `render_drums` plays them. The level comes first because a frame
// that repeats a tick still needs its gain.
void Impl::drum_events(const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead) {
  if (drums == nullptr || arrangement == nullptr) return;
  const Song& a = *arrangement;
  const std::int64_t t = music_tick(frame);
  // Decibels to an amplitude factor: 6 dB gives about 2.0.
  const double boost = std::pow(10.0, a.boost_db / 20.0);
  // The window is tested on the folded tick, with `boost_until` itself outside it.
  auto level_at = [&](std::int64_t tick) {
    const std::int64_t folded = fold_tick(tick, a.loop_start, a.loop_length);
    return a.boost_from <= folded && folded < a.boost_until ? boost : 1.0;
  };
  const double d = level_at(t);
  const std::size_t n = frame.samples.size() / 2;
  drum_level.assign(n, d);
  if (a.boost_db != 0.0) {
    // Ramp towards the first change the lookahead shows, ending where it begins.
    for (std::size_t i = 1; i <= lookahead.size(); ++i) {
      const EnhancedFrame& next = lookahead[i - 1];
      // Another song's ticks say nothing about this song's window.
      if (!same_song(frame, next)) break;
      const double w = level_at(music_tick(next));
      if (w == d) continue;
      const double length = a.boost_ramp_ms * 24.0;
      // `along` reaches 1 at x = kFrameSamples * i, the start of the frame with the new level, and
      // is 0 until `length` samples before that. A ramp longer than one frame is thus continued by
      // the next call, which finds the same change at i - 1.
      for (std::size_t x = 0; x < n; ++x) {
        const double along =
            (length + static_cast<double>(x) - static_cast<double>(kFrameSamples * i)) / length;
        drum_level[x] += (w - d) * std::clamp(along, 0.0, 1.0);
      }
      break;
    }
    if (amplitude_sink && !drum_level.empty()) {
      amplitude_sink({last_frame, a.key, -1, drum_level.front(), drum_level.back()});
    }
  }
  // A tick can last several frames; its hits were queued on the first, and queuing them again
  // would double them.
  if (t == drum_tick) return;

  // The next tick and how many frames away the lookahead shows it.
  std::int64_t f = t + 1;
  std::uint64_t g = 1;
  for (std::size_t i = 1; i <= lookahead.size(); ++i) {
    if (!same_song(frame, lookahead[i - 1])) break;
    if (music_tick(lookahead[i - 1]) > t) {
      f = music_tick(lookahead[i - 1]);
      g = i;
      break;
    }
  }
  const double now = static_cast<double>(t);
  for (std::uint64_t h = 0; h < a.hit_count; ++h) {
    const Hit& hit = a.hits[h];
    double u = hit.tick;
    // Moves a hit inside the loop to its first repeat at or after `now`: tick 10 with a loop of 96
    // from 0 and now = 200 gives 10 + 2 * 96 = 202. Hits before the loop keep their tick and play
    // once.
    if (u >= a.loop_start && u < now && a.loop_length != 0) {
      u += std::ceil((now - u) / a.loop_length) * a.loop_length;
    }
    // `f` is excluded, since a hit there is queued when that tick arrives.
    if (u < now || u >= static_cast<double>(f)) continue;
    // Hits may fall between ticks: halfway to a tick three frames away is 1.5 frames of samples.
    const double offset =
        static_cast<double>(g) * (u - now) / static_cast<double>(f - t) * kFrameSamples;
    drum_ons.push_back({drum_clock + static_cast<std::uint64_t>(std::nearbyint(offset)), u,
                        hit.channel, hit.key, hit.velocity});
  }
  drum_tick = static_cast<std::int32_t>(t);
}

// Adds `m` sample pairs of drums to `out`, and to `send` unless it is null. `first` is where the
// stretch begins in `drum_level`, which `drum_events` must already have filled that far.
void Impl::render_drums(float* out, int m, int first, float* send) {
  if (drums == nullptr || arrangement == nullptr) return;
  const Song& a = *arrangement;
  fluid_synth_t* synth = drums->handle;
  std::vector<float>& buffer = drums->output;
  buffer.resize(2 * static_cast<std::size_t>(m));
  auto program = [&](std::uint32_t channel) { return channel != 0 ? a.kit : kTimpaniProgram; };
  int from = 0;
  for (;;) {
    // Note-offs go before note-ons, so a key struck again on the sample of its release is not cut
    // off at once.
    for (auto it = drum_offs.begin(); it != drum_offs.end();) {
      if (it->at > drum_clock) {
        ++it;
        continue;
      }
      api->fluid_synth_noteoff(synth, static_cast<int>(it->channel), static_cast<int>(it->key));
      if (drum_sink) {
        drum_sink({last_frame, drum_clock, static_cast<double>(drum_tick), a.key,
                   static_cast<std::int32_t>(it->channel), program(it->channel),
                   static_cast<std::int32_t>(it->key), 0});
      }
      it = drum_offs.erase(it);
    }
    for (auto it = drum_ons.begin(); it != drum_ons.end();) {
      if (it->at > drum_clock) {
        ++it;
        continue;
      }
      // Copied because the erase ends the element's life.
      const DrumOn on = *it;
      it = drum_ons.erase(it);
      if (api->fluid_synth_noteon(synth, static_cast<int>(on.channel), static_cast<int>(on.key),
                                  static_cast<int>(on.velocity)) != 0) {
        ++counters.noteon_failures;
      }
      const std::uint64_t release = on.channel == kTimpaniChannel ? kTimpaniRelease : kDrumRelease;
      drum_offs.push_back({drum_clock + release, on.channel, on.key});
      if (drum_sink) {
        drum_sink({last_frame, drum_clock, on.tick, a.key, static_cast<std::int32_t>(on.channel),
                   program(on.channel), static_cast<std::int32_t>(on.key),
                   static_cast<std::int32_t>(on.velocity)});
      }
    }
    // Render up to the next event inside this stretch.
    std::uint64_t to = static_cast<std::uint64_t>(m);
    for (const DrumOff& off : drum_offs) to = std::min(to, from + (off.at - drum_clock));
    for (const DrumOn& on : drum_ons) to = std::min(to, from + (on.at - drum_clock));
    const int g = static_cast<int>(to);
    float* stretch = buffer.data() + 2 * static_cast<std::size_t>(from);
    // Left and right share one buffer at offsets 0 and 1 with a stride of 2, which interleaves
    // them.
    api->fluid_synth_write_float(synth, g - from, stretch, 0, 2, stretch, 1, 2);
    drum_clock += static_cast<std::uint64_t>(g - from);
    // An event exactly at the end stays queued and is played first in the next call.
    if (g >= m) break;
    from = g;
  }

  const double k = a.drum_gain / a.gain;
  for (std::size_t x = 0; x < 2 * static_cast<std::size_t>(m); ++x) {
    // x / 2 gives both channels of a pair the same level.
    const double v = k * buffer[x] * drum_level[static_cast<std::size_t>(first) + x / 2];
    out[x] += static_cast<float>(v);
    if (send != nullptr) send[x] += static_cast<float>(v * kDrumSend);
  }
}

}  // namespace tamrok::app
