// The soundfont renderer's cost per handheld frame with Debian's TimGM6mb soundfont: song 142
// (14 lanes, drums, the main synthesizer and the cue layer playing cue 152 a third of the time)
// and song 138 (the main synthesizer only), each frame mixed with eight frames of lookahead.
// Reported: the mean and 99th percentile of a frame, and the processor seconds a second of
// music costs (75.47 frames). Also the time from the renderer's construction to its ready pool
// of 30 synthesizers. Without FluidSynth or the soundfont the benchmarks report an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/music/enhanced_renderer.h"

namespace {

using tamrok::app::EnhancedFrame;
using tamrok::app::EnhancedRenderer;

constexpr const char* kTimGm6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr std::size_t kPairs = 318;
constexpr double kFramesPerSecond = 75.47;

// Frame i of a steady stream: a tick a frame from 577 (inside song 142's drum loop), a new note
// on every music slot every four frames, and for song 142 the cue on effect slots 0-2 during
// 60 of every 180 frames.
EnhancedFrame stream_frame(int song, std::uint64_t i) {
  static const int k142[4] = {5, 4, 0, 13};
  static const int k138[4] = {7, 3, 5, 11};
  EnhancedFrame f;
  f.frame_index = i;
  f.song = song;
  f.song_serial = 1;
  f.music_gain = 0.8f;
  f.samples.assign(2 * kPairs, 0);
  const std::uint16_t tones[] = {1750, 1830, 1700, 1900, 1640, 1860};
  for (int o = 4; o < 8; ++o) {
    auto& s = f.slots[static_cast<std::size_t>(o)];
    s.kind = i % 4 == 0 ? 'N' : '-';
    s.step = 1;
    s.ticks = static_cast<std::uint32_t>(577 + i);
    s.channel = static_cast<std::uint8_t>(o - 4);
    s.instrument = static_cast<std::uint8_t>((song == 142 ? k142 : k138)[o - 4]);
    s.note_frequency = tones[(i / 4 + static_cast<std::uint64_t>(o)) % 6];
    s.frequency = s.note_frequency;
    s.volume = 0xCC;
    s.length = 4;
  }
  if (song == 142 && i % 180 < 60) {
    f.cue = 152;
    f.cue_serial = 1 + i / 180;
    f.cue_slots = 0x07;
    f.cue_gain = 0.8f;
    const int cue_instruments[3] = {5, 5, 4};
    for (int o = 0; o < 3; ++o) {
      auto& s = f.slots[static_cast<std::size_t>(o)];
      s.kind = i % 6 == 0 ? 'N' : '-';
      s.step = 1;
      s.ticks = static_cast<std::uint32_t>(i % 180);
      s.channel = static_cast<std::uint8_t>(o);
      s.instrument = static_cast<std::uint8_t>(cue_instruments[o]);
      s.note_frequency = tones[(i / 6 + static_cast<std::uint64_t>(o)) % 6];
      s.frequency = s.note_frequency;
      s.volume = 0xAA;
    }
  }
  return f;
}

void renderer_mix(benchmark::State& state) {
  const int song = static_cast<int>(state.range(0));
  if (!std::filesystem::exists(kTimGm6mb)) {
    state.SkipWithError("TimGM6mb.sf2 is not installed");
    return;
  }
  EnhancedRenderer renderer{std::string(kTimGm6mb)};
  if (!renderer.available()) {
    state.SkipWithError("FluidSynth or the soundfont is unavailable");
    return;
  }
  std::deque<EnhancedFrame> window;
  std::uint64_t next = 0;
  while (window.size() < 9) window.push_back(stream_frame(song, next++));
  std::vector<EnhancedFrame> lookahead;
  std::vector<double> costs;
  for (auto _ : state) {
    state.PauseTiming();
    lookahead.assign(window.begin() + 1, window.end());
    EnhancedFrame& frame = window.front();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    renderer.mix(frame, lookahead);
    costs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    benchmark::DoNotOptimize(frame.samples.data());
    state.PauseTiming();
    window.pop_front();
    window.push_back(stream_frame(song, next++));
    state.ResumeTiming();
  }
  if (costs.empty()) return;
  double total = 0.0;
  for (double c : costs) total += c;
  std::sort(costs.begin(), costs.end());
  const double mean = total / static_cast<double>(costs.size());
  state.counters["mean_ms"] = mean;
  state.counters["p99_ms"] = costs[costs.size() * 99 / 100];
  state.counters["cpu_s_per_music_s"] = mean * kFramesPerSecond / 1000.0;
  state.counters["notes"] = static_cast<double>(renderer.stats().notes);
}
BENCHMARK(renderer_mix)->Arg(142)->Arg(138)->Iterations(3000)->Unit(benchmark::kMillisecond);

void renderer_ready(benchmark::State& state) {
  if (!std::filesystem::exists(kTimGm6mb)) {
    state.SkipWithError("TimGM6mb.sf2 is not installed");
    return;
  }
  std::unique_ptr<EnhancedRenderer> renderer;
  for (auto _ : state) {
    state.PauseTiming();  // the previous renderer's teardown is not part of the start-up cost
    renderer.reset();
    state.ResumeTiming();
    renderer = std::make_unique<EnhancedRenderer>(std::string(kTimGm6mb));
    while (renderer->synth_stats().ready < 30 && renderer->available()) {
      std::this_thread::yield();
    }
  }
}
BENCHMARK(renderer_ready)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
