// The presentation diagnostics' own cost: hashing one picture for the trace, one view's rows,
// one round of the GPU timestamp slots, and a pass timer while timing is off (should be free).

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "present/diagnostics/gpu_pass_timer.h"
#include "present/diagnostics/presentation_trace.h"

extern "C" {
#include "sdl_ext/driver/tamrok_timing_slots.h"
}

namespace tamrok {
namespace {

using presentation_diagnostics::hash_range;

void BM_TraceHashPicture(benchmark::State& state) {
  const std::vector<std::uint32_t> picture(224 * 144, 0x00336699);
  for (auto _ : state) benchmark::DoNotOptimize(hash_range(picture).value);
  // Four bytes per pixel makes 224 * 144 * 4 = 129024 bytes per iteration, from which the library
  // reports throughput.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(picture.size() * 4));
}
BENCHMARK(BM_TraceHashPicture);

// begin + the compositor's eight rows of one view, written to /dev/null.
void BM_TraceView(benchmark::State& state) {
  // Writing to the null device keeps disk speed out of the figure while the rows still go through
  // a real stdio stream.
  presentation_diagnostics::Trace trace(std::fopen("/dev/null", "w"));
  const std::vector<std::uint32_t> picture(224 * 144, 0x00336699);
  const std::vector<std::uint8_t> mask(224 * 144, 1);
  const std::vector<std::int32_t> records(64, 7);
  std::uint64_t frame = 0;
  for (auto _ : state) {
    // Each iteration begins a new frame number, starting at 1, so no two views in the trace share
    // one.
    trace.begin(++frame);
    trace.range("Enhanced.picture", std::span<const std::uint32_t>(picture));
    trace.range("Enhanced.gb", std::span<const std::uint32_t>(picture));
    trace.range("Enhanced.mask", mask);
    trace.range("Enhanced.water", records);
    trace.range("Enhanced.background", records);
    trace.range("Enhanced.actors", records);
    trace.range("Enhanced.lights", records);
    trace.range("Enhanced.uniforms", records);
  }
}
BENCHMARK(BM_TraceView);

void BM_TimingSlotsRound(benchmark::State& state) {
  // The callbacks do no GPU work, so a round measures the slot bookkeeping and the indirect calls.
  // Lambdas without captures convert to plain C function pointers.
  TamrokTimingOps ops{};
  ops.write_start = [](void*, void*, Uint32) {};
  ops.write_end = [](void*, void*, Uint32) {};
  // The fence reports itself signalled at once, so the poll at the end of a round never has a
  // pending fence to wait on.
  ops.fence_signalled = [](void*, void*) { return true; };
  ops.read = [](void*, Uint32, Uint64 out[4]) {
    out[0] = 0;
    out[1] = 1;
    out[2] = 100;
    out[3] = 1;
    return true;
  };
  ops.fence_acquire = [](void*, void*) {};
  ops.fence_release = [](void*, void*) {};
  // The slots live outside the loop, so each round starts from the state the previous one left.
  TamrokTimingSlots slots{};
  slots.valid_bits = 64;
  slots.period_ns = 1.0;
  // Only the addresses of these two ints are used, as handles; the callbacks above ignore them.
  int cb = 0;
  int fence = 0;
  Uint64 id = 0;
  double ms = 0;
  for (auto _ : state) {
    // One round keeps the order of a real frame: start, before submit, after submit, then poll.
    TamrokTimingStart(&slots, &ops, &cb, ++id);
    TamrokTimingBeforeSubmit(&slots, &ops, &cb);
    TamrokTimingAfterSubmit(&slots, &ops, &cb, &fence);
    benchmark::DoNotOptimize(TamrokTimingPoll(&slots, &ops, &id, &ms));
  }
}
BENCHMARK(BM_TimingSlotsRound);

void BM_GpuPassTimerOff(benchmark::State& state) {
  for (auto _ : state) {
    // The timer is created and destroyed in every iteration, so the figure covers both constructor
    // and destructor.
    GpuPassTimer timer(nullptr, "off");
    benchmark::DoNotOptimize(timer.started());
  }
}
BENCHMARK(BM_GpuPassTimerOff);

}  // namespace
}  // namespace tamrok
