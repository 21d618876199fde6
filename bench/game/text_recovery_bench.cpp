// The text-key recovery runs once per build of the "wsc" archive, on the ROM screen's worker
// thread: over the recovery test cartridge (routines among 0xFF padding, whose walks run through
// whole banks) and over 4 MiB of noise (every bank full of branches and word loads).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/text/recovery/text_key_recovery.h"

namespace {

namespace game = tamrok::game;

void recover(benchmark::State& state, const std::vector<std::uint8_t>& rom) {
  if (rom.empty()) {
    state.SkipWithError("no cartridge");
    return;
  }
  for (auto _ : state) {
    const game::TextKeyRecovery recovery = game::recover_text_keys(rom);
    benchmark::DoNotOptimize(recovery.recovered);
  }
}

void BM_TextRecoveryCartridge(benchmark::State& state) {
  std::ifstream in(std::string(TAMROK_CARTRIDGE_DIR) + "/text_recovery.wsc", std::ios::binary);
  const std::vector<std::uint8_t> rom((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
  recover(state, rom);
}
BENCHMARK(BM_TextRecoveryCartridge)->Unit(benchmark::kMillisecond);

void BM_TextRecoveryNoise(benchmark::State& state) {
  std::vector<std::uint8_t> rom(0x400000);
  std::mt19937 random(31);
  for (std::uint8_t& byte : rom) byte = static_cast<std::uint8_t>(random());
  recover(state, rom);
}
BENCHMARK(BM_TextRecoveryNoise)->Unit(benchmark::kMillisecond);

}  // namespace
