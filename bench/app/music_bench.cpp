// The shared reverb over one handheld frame (318 stereo frames at 24,000 Hz), and a synthesizer
// pool's construction with the renderer's target of 30: the soundfont loaded once and 30
// synthesizers attached to it before the constructor returns. The pool uses Debian's TimGM6mb
// soundfont (package timgm6mb-soundfont); without it, or without FluidSynth, that benchmark
// reports an error and the others run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/music/shared_reverb.h"
#include "app/music/synth_pool.h"

namespace {

constexpr int kFrame = 318;
constexpr const char* kTimGm6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void shared_reverb_frame(benchmark::State& state) {
  tamrok::app::SharedReverb reverb(24000, 0.55, 0.3, 0.8, 0.4);
  std::vector<float> in(2 * kFrame), out(2 * kFrame, 0.0f);
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = static_cast<float>((i * 7919 % 200) - 100) / 400.0f;
  for (auto _ : state) {
    reverb.process(in.data(), out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(shared_reverb_frame);

void synth_pool_ready(benchmark::State& state) {
  if (!std::filesystem::exists(kTimGm6mb)) {
    state.SkipWithError("TimGM6mb.sf2 is not installed");
    return;
  }
  std::unique_ptr<tamrok::app::SynthPool> pool;
  for (auto _ : state) {
    state.PauseTiming();  // the previous pool's teardown is not part of the start-up cost
    pool.reset();
    state.ResumeTiming();
    pool = std::make_unique<tamrok::app::SynthPool>(kTimGm6mb, 30);
    if (!pool->available()) {
      state.SkipWithError(pool->reason().c_str());
      break;
    }
    if (pool->stats().ready != 30) state.SkipWithError("the pool was not ready");
  }
  pool.reset();
}
BENCHMARK(synth_pool_ready)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
