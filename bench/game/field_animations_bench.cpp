// The field maps' tile animations, run once per field frame: the heaviest step (the
// progress-dependent handler's story branch on map 0x7A, 34 general DMA transfers of 128 bytes,
// 4.3 KB, with two bank writes) and a call that only counts down. The step should stay under
// 20 µs, a small share of the 13.25 ms field frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/field/field_effects/routines.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

// The stand-in cartridge's banks 0xCB-0xED of named blocks, the field's RAM on map 0x7A with
// story counter 6 at 14.
std::unique_ptr<Wsc> make_field() {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/field_animations_standins.wsc",
                     std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) return nullptr;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0x10000);
  wsc->out8(0x60, 0x80);
  wsc->cpu.cs = 0x5000;
  wsc->cpu.ds = wsc->cpu.es = wsc->cpu.ss = 0;
  wsc->cpu.sp = 0x3800;
  wsc->ram[0xD0DC] = 0x7A;
  wsc->ram[0xD0A9] = 14 << 4;
  return wsc;
}

// Calls the progress-dependent handler with the tile delay at `delay` each time; null when the
// cartridge is missing.
std::unique_ptr<Wsc> run_handler(benchmark::State& state, std::uint8_t delay) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_animations_standins.wsc not built");
    return nullptr;
  }
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    wsc->ram[0xD51F] = delay;
    tamrok::game::animate_field_progress_dependent_tiles_core(m);
  }
  return wsc;
}

void BM_ProgressTileStep(benchmark::State& state) {
  const auto wsc = run_handler(state, 1);
  if (!wsc) return;
  // The story branch's fifth block is frame n & 31 of the 32-frame strip, the last ends at 0x90FF.
  if (wsc->cpu.di != 0x9100 || wsc->ram[0x8200] != 0xEC) {
    state.SkipWithError("the step did not copy its 34 blocks");
  }
  state.SetBytesProcessed(state.iterations() * 34 * 128);
}
BENCHMARK(BM_ProgressTileStep)->Unit(benchmark::kMicrosecond);

void BM_TileCountdown(benchmark::State& state) {
  const auto wsc = run_handler(state, 0x80);
  if (!wsc) return;
  if (wsc->ram[0xD51E] != 0 || wsc->ram[0x8000] != 0) state.SkipWithError("a step was taken");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TileCountdown)->Unit(benchmark::kNanosecond);

}  // namespace
