// One game step as the frame loop runs it, on the demo cartridge: the machine frame, the
// picture taken for presentation and, with sound, the step's request with its samples.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/shell/fidelity.h"
#include "app/shell/game_frame.h"
#include "core/config.h"
#include "core/settings.h"
#include "emu/wsc/wsc.h"

namespace {

// Three benchmarks share one runner and differ only in the screen mode they set and in whether
// sound is asked for. The cartridge is read from disk into a new machine, and run_game_frame is
// then called once per timed pass. Finished frames come back through a callback that only counts
// their samples.
std::vector<std::uint8_t> demo_rom() {
  std::ifstream in(std::string(TAMROK_CARTRIDGE_DIR) + "/demo.wsc", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void run(benchmark::State& state, int screen_mode, bool audio) {
  std::vector<std::uint8_t> rom = demo_rom();
  // A file that cannot be opened makes the stream iterators yield nothing, so a missing cartridge
  // arrives here as an empty vector.
  if (rom.empty()) {
    state.SkipWithError("demo.wsc not built");
    return;
  }
  tamrok::Config config;
  tamrok::Settings settings;
  settings.register_all(config, false);
  config.set(*settings.screen_mode, screen_mode);
  tamrok::Fidelity fidelity(tamrok::FidelityMode::kWsc, tamrok::FidelityMode::kWsc);
  tamrok::emu::Wsc machine(std::move(rom), 0);
  std::size_t samples = 0;
  // The game gets pointers to locals declared above it, so they outlive it.
  tamrok::app::GameFrame game({&machine, &settings, &fidelity, [] { return std::uint16_t{0}; },
                               [&](tamrok::app::EnhancedFrame f) { samples += f.samples.size(); }});
  for (int i = 0; i < 10; ++i) game.run_game_frame(audio);  // past the demo's set-up
  for (auto _ : state) game.run_game_frame(audio);
  // The ten set-up steps also fed the count, so they join the divisor: 1,000 timed steps divide by
  // 1,010.
  state.counters["samples/step"] =
      benchmark::Counter(static_cast<double>(samples) / (state.iterations() + 10));
}

void BM_GameFrame(benchmark::State& state) {
  run(state, 0, true);
}
void BM_GameFrameSilent(benchmark::State& state) {
  run(state, 0, false);
}
void BM_GameFrameLcdLook(benchmark::State& state) {
  run(state, 1, true);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameSilent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameLcdLook)->Unit(benchmark::kMicrosecond);

}  // namespace
