// Snapshots and the raster hash on the demo cartridge after 60 frames (a machine with a picture,
// sound in its buffers and 8 KiB of battery RAM), and the cost the second picture adds to a
// frame when drawn live and on demand.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"

namespace {

using tamrok::emu::Wsc;

std::vector<std::uint8_t> demo_rom() {
  std::ifstream in(std::string(TAMROK_CARTRIDGE_DIR) + "/demo.wsc", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<Wsc> demo_machine() {
  const std::vector<std::uint8_t> rom = demo_rom();
  if (rom.empty()) return nullptr;
  auto wsc = std::make_unique<Wsc>(rom, 8192);
  for (int i = 0; i < 60; ++i) wsc->run_frame();
  return wsc;
}

void BM_Snapshot(benchmark::State& state) {
  auto wsc = demo_machine();
  if (!wsc) return state.SkipWithError("demo.wsc not built");
  for (auto _ : state) {
    Wsc::Snapshot s = wsc->snapshot();
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Snapshot);

void BM_Restore(benchmark::State& state) {
  auto wsc = demo_machine();
  if (!wsc) return state.SkipWithError("demo.wsc not built");
  const Wsc::Snapshot s = wsc->snapshot();
  for (auto _ : state) {
    wsc->restore(s);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Restore);

// The Game Boy extraction's pattern: rewind, then run one frame forward.
void BM_RestoreAndRunFrame(benchmark::State& state) {
  auto wsc = demo_machine();
  if (!wsc) return state.SkipWithError("demo.wsc not built");
  const Wsc::Snapshot s = wsc->snapshot();
  for (auto _ : state) {
    wsc->restore(s);
    wsc->run_frame();
  }
}
BENCHMARK(BM_RestoreAndRunFrame);

// Arg 0: no capture; 1: main capture slots; 2: all four slots and a second picture.
void BM_RasterHash(benchmark::State& state) {
  auto wsc = demo_machine();
  if (!wsc) return state.SkipWithError("demo.wsc not built");
  if (state.range(0) >= 1) wsc->capture_layers(true, state.range(0) >= 2);
  if (state.range(0) >= 2) wsc->set_second(true);
  wsc->run_frame();
  for (auto _ : state) benchmark::DoNotOptimize(wsc->raster_hash());
}
BENCHMARK(BM_RasterHash)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Arg 0: no second picture; 1: drawn live; 2: on demand, refreshed once a frame.
void BM_FrameWithSecondPicture(benchmark::State& state) {
  auto wsc = demo_machine();
  if (!wsc) return state.SkipWithError("demo.wsc not built");
  if (state.range(0) >= 1) wsc->set_second(true);
  if (state.range(0) == 2) wsc->second_live = 0;
  for (auto _ : state) {
    wsc->run_frame();
    if (state.range(0) == 2) wsc->refresh_second();
    wsc->apu.take();
    wsc->apu.take_effects();
  }
}
BENCHMARK(BM_FrameWithSecondPicture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
