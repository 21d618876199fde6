// run_frame of a busy cartridge (ALU and memory loop, VBlank and HBlank-timer interrupts on):
// frames per second, emulated cycles per second and host time per emulated instruction, in mono
// and colour mode without natives, with the sound unit run at every step instead of lazily, with
// every step through `tick`, and with a table the size of the game's (1,321 routines) bound
// where the cartridge never runs, so every step pays the native lookup.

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

// What a run sets up: the colour mode, natives bound, the sound unit at every step, every step
// through `tick` (a step callback that does nothing, as `run_frame` ran before its loop of
// instructions).
struct Setup {
  bool colour = false;
  bool with_natives = false;
  bool sound_every_step = false;
  bool step_by_step = false;
};

std::unique_ptr<Wsc> make_machine(const std::vector<std::uint8_t>& rom, const Setup& setup) {
  auto wsc = std::make_unique<Wsc>(rom, 0);
  if (setup.colour) wsc->out8(0x60, static_cast<std::uint8_t>(wsc->ports[0x60] | 0x80));
  wsc->sound_every_step = setup.sound_every_step;
  if (setup.step_by_step) wsc->step_callback = [](Wsc&) {};
  if (setup.with_natives) {
    // Bank 0 holds only data; spread the offsets over its 64 KiB like the game's routines.
    std::uint32_t offset = 0x1234;
    for (int i = 0; i < 1321; ++i) {
      offset = (offset * 1103515245u + 12345u) & 0xFFFF;
      wsc->set_native(offset, [](Wsc&) { return 16; });
    }
  }
  wsc->run_frame();  // the short first frame
  return wsc;
}

// Frames per second, emulated cycles per second and host time per emulated instruction. The
// instructions are counted on a twin machine run in step with the timed one outside the timing
// (its counting step callback would send every step through `tick`).
void run_frames(benchmark::State& state, const Setup& setup) {
  const std::vector<std::uint8_t> rom = load_busy_cartridge();
  if (rom.empty()) {
    state.SkipWithError("wsc_bench_busy.wsc was not assembled");
    return;
  }
  auto wsc = make_machine(rom, setup);
  auto twin = make_machine(rom, setup);
  std::uint64_t instructions = 0;
  twin->step_callback = [&instructions](Wsc&) { ++instructions; };
  const std::uint64_t start_cycles = wsc->cpu.cycles;
  std::int64_t frames = 0;
  for (auto _ : state) {
    wsc->run_frame();
    ++frames;
    state.PauseTiming();
    twin->run_frame();
    state.ResumeTiming();
  }
  if (twin->cpu.cycles != wsc->cpu.cycles) {
    state.SkipWithError("the counting twin ran apart from the timed machine");
    return;
  }
  state.SetItemsProcessed(frames);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["cycles/s"] = benchmark::Counter(
      static_cast<double>(wsc->cpu.cycles - start_cycles), benchmark::Counter::kIsRate);
  // Emulated time over host time: 1 is the handheld's own speed (3.072 MHz).
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(wsc->cpu.cycles - start_cycles) / 3'072'000.0,
                         benchmark::Counter::kIsRate);
  state.counters["s/instruction"] = benchmark::Counter(
      static_cast<double>(instructions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RunFrameBusy(benchmark::State& state) {
  run_frames(state, {});
}
// The colour mode: RAM read through direct pages as well.
void BM_RunFrameBusyColour(benchmark::State& state) {
  run_frames(state, {.colour = true});
}
void BM_RunFrameBusyWithNatives(benchmark::State& state) {
  run_frames(state, {.with_natives = true});
}

// The sound unit run at every step instead of lazily: what the lazy unit saves.
void BM_RunFrameBusySoundEveryStep(benchmark::State& state) {
  run_frames(state, {.sound_every_step = true});
}

// Every step through `tick`: what `run_frame`'s loop of instructions saves.
void BM_RunFrameBusyStepByStep(benchmark::State& state) {
  run_frames(state, {.step_by_step = true});
}

BENCHMARK(BM_RunFrameBusy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameBusyColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameBusyStepByStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameBusySoundEveryStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameBusyWithNatives)->Unit(benchmark::kMicrosecond);

}  // namespace
