#pragma once

// Times the frames of a battle effect animation one by one on a machine that plays it again and
// again: an iteration's time is that of the next frame of the kind asked for (`wanted`, from the
// step number at RAM 0xDC19 before and after the frame). An idle machine's frame is timed just
// before each, so that the counter `over_idle_ns` compares frames run under the same load.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "emu/wsc.h"

namespace tamrok::bench {

template <class Wanted>
void time_effect_frames(benchmark::State& state, emu::Wsc& wsc, emu::Wsc& idle, Wanted wanted) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  double idle_total = 0;
  double frame_total = 0;
  for (auto _ : state) {
    const auto idle_start = Clock::now();
    idle.run_frame();
    const double idle_time = seconds(Clock::now() - idle_start);
    for (;;) {
      const std::uint8_t before = wsc.ram[0xDC19];
      const auto start = Clock::now();
      wsc.run_frame();
      const double time = seconds(Clock::now() - start);
      if (wanted(before, wsc.ram[0xDC19])) {
        state.SetIterationTime(time);
        frame_total += time;
        idle_total += idle_time;
        break;
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["idle_ns"] = idle_total / n * 1e9;
    state.counters["over_idle_ns"] = (frame_total - idle_total) / n * 1e9;
  }
}

}  // namespace tamrok::bench
