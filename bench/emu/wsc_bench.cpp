// run_frame of a busy cartridge (ALU and memory loop, VBlank and HBlank-timer interrupts on):
// frames per second and emulated cycles per second, without natives, with the sound unit run at
// every step instead of lazily, with every step through `tick`, and with a table the size of the
// game's (1,321 routines) bound where the cartridge never runs, so every step pays the native
// lookup.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emu/wsc/wsc.h"

namespace {

using tamrok::emu::Wsc;

std::vector<std::uint8_t> load_busy_cartridge() {
  std::ifstream in(std::string(TAMROK_CARTRIDGE_DIR) + "/wsc_bench_busy.wsc", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// `step_by_step`: a step callback that does nothing makes every step go through `tick`, as
// `run_frame` did before it ran plain instructions in one loop.
void run_frames(benchmark::State& state, bool with_natives, bool sound_every_step = false,
                bool step_by_step = false) {
  std::vector<std::uint8_t> rom = load_busy_cartridge();
  if (rom.empty()) {
    state.SkipWithError("wsc_bench_busy.wsc was not assembled");
    return;
  }
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->sound_every_step = sound_every_step;
  if (step_by_step) wsc->step_callback = [](Wsc&) {};
  if (with_natives) {
    // Bank 0 holds only data; spread the offsets over its 64 KiB like the game's routines.
    std::uint32_t offset = 0x1234;
    for (int i = 0; i < 1321; ++i) {
      offset = (offset * 1103515245u + 12345u) & 0xFFFF;
      wsc->set_native(offset, [](Wsc&) { return 16; });
    }
  }
  wsc->run_frame();  // the short first frame
  const std::uint64_t start_cycles = wsc->cpu.cycles;
  std::int64_t frames = 0;
  for (auto _ : state) {
    wsc->run_frame();
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["cycles/s"] = benchmark::Counter(
      static_cast<double>(wsc->cpu.cycles - start_cycles), benchmark::Counter::kIsRate);
}

void BM_RunFrameBusy(benchmark::State& state) {
  run_frames(state, false);
}
void BM_RunFrameBusyWithNatives(benchmark::State& state) {
  run_frames(state, true);
}

// The sound unit run at every step instead of lazily: what the lazy unit saves.
void BM_RunFrameBusySoundEveryStep(benchmark::State& state) {
  run_frames(state, false, true);
}

// Every step through `tick`: what `run_frame`'s loop of instructions saves.
void BM_RunFrameBusyStepByStep(benchmark::State& state) {
  run_frames(state, false, false, true);
}

BENCHMARK(BM_RunFrameBusy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameBusyStepByStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameBusySoundEveryStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameBusyWithNatives)->Unit(benchmark::kMicrosecond);

}  // namespace
