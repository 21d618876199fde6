// The enhanced-audio thread without a renderer (the handheld's blocks with their effects, as a
// machine without FluidSynth plays them): a frame's submission, and the CPU the process spends
// per frame while the main thread waits; and fast-forwarded sound at speeds 2-4, one game
// step's block at a time.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <vector>

#include "app/music/enhanced_audio.h"
#include "app/music/fast_forward_audio.h"

namespace {

using tamrok::app::EnhancedAudio;
using tamrok::app::EnhancedFrame;

constexpr std::size_t kStep = 636;  // one game step of stereo samples
constexpr int kBurst = 30;          // frames per round: below the ring's 31

EnhancedFrame step_frame() {
  EnhancedFrame f;
  f.samples.assign(kStep, 1200);
  f.effect_samples.assign(kStep, -300);
  f.delay_frames = 8;
  return f;
}

double process_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Time of `submit` alone: the frames are built before the clock starts.
void BM_EnhancedAudioSubmit(benchmark::State& state) {
  EnhancedAudio audio("");
  audio.wait_initialized();
  std::uint64_t submitted = 0;
  std::vector<EnhancedFrame> frames(kBurst);
  for (auto _ : state) {
    for (EnhancedFrame& f : frames) f = step_frame();
    const auto start = std::chrono::steady_clock::now();
    for (EnhancedFrame& f : frames) benchmark::DoNotOptimize(audio.submit(std::move(f)));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kBurst);
    submitted += kBurst;
    audio.wait_processed(submitted);
    benchmark::DoNotOptimize(audio.take());
  }
}
// Each round also waits for the thread (about a millisecond), so the rounds are counted.
BENCHMARK(BM_EnhancedAudioSubmit)->UseManualTime()->Iterations(2000)->Unit(benchmark::kNanosecond);

// The process's CPU per frame while the main thread sleeps in wait_processed: the thread's
// work, its idle sleeps' wake-ups and the submissions.
void BM_EnhancedAudioThreadCpuPerFrame(benchmark::State& state) {
  EnhancedAudio audio("");
  audio.wait_initialized();
  std::uint64_t submitted = 0;
  double cpu = 0;
  std::vector<EnhancedFrame> frames(kBurst);
  for (auto _ : state) {
    state.PauseTiming();
    for (EnhancedFrame& f : frames) f = step_frame();
    state.ResumeTiming();
    const double before = process_cpu_ns();
    for (EnhancedFrame& f : frames) audio.submit(std::move(f));
    submitted += kBurst;
    audio.wait_processed(submitted);
    cpu += process_cpu_ns() - before;
    benchmark::DoNotOptimize(audio.take());
  }
  state.counters["cpu_us/frame"] = cpu / 1000.0 / static_cast<double>(submitted);
}
BENCHMARK(BM_EnhancedAudioThreadCpuPerFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_FastForwardAudio(benchmark::State& state) {
  const int speed = static_cast<int>(state.range(0));
  tamrok::app::FastForwardAudio ff;
  std::vector<std::int16_t> source(kStep);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::int16_t>(i * 97);
  std::vector<std::int16_t> block;
  for (auto _ : state) {
    block.assign(source.begin(), source.end());
    block = ff.process(std::move(block), speed);
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_FastForwardAudio)->DenseRange(2, 4)->Unit(benchmark::kNanosecond);

}  // namespace
