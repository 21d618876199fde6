// What the first start's Game Boy archive build costs: the real cartridge runs 2,050 frames for
// the title and 8,000 for the effects' warm-up undrawn, then every effect's frames drawn with
// layer capture; the sheets are encoded once. The fixture's boot code spins forever (no HLT), so
// every frame interprets a full frame of instructions as the game's loop does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/gb/effect_capture.h"
#include "game/gb/gb_art.h"

namespace {

using tamrok::emu::Wsc;

// The 4 MiB image around the fixture's code bank, with the spinning game loop, effect 1 set to
// return after 30 frames and named by action 1, and varied bytes where the art is read.
std::vector<std::uint8_t> busy_cartridge() {
  std::ifstream in(std::string(TAMROK_CARTRIDGE_DIR) + "/gb_effect_player.wsc", std::ios::binary);
  const std::vector<std::uint8_t> code((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> rom(0x400000, 0);
  for (std::size_t i = 0x320000; i < 0x340000; ++i) rom[i] = static_cast<std::uint8_t>(i * 37 >> 3);
  const std::uint8_t classes[10] = {4, 4, 2, 2, 8, 8, 1, 1, 3, 3};
  std::copy(std::begin(classes), std::end(classes), rom.begin() + 0x32B9C8);
  const std::uint16_t starts[5] = {0x4000, 0x4800, 0x5000, 0x6000, 0x7000};
  for (int k = 0; k < 5; ++k) {
    rom[0x32B9D2 + 2 * k] = static_cast<std::uint8_t>(starts[k]);
    rom[0x32B9D3 + 2 * k] = static_cast<std::uint8_t>(starts[k] >> 8);
  }
  for (std::size_t i = 0x33B700; i < 0x33B700 + 2048; ++i) rom[i] = 0;
  if (code.size() >= 0x10000) std::copy(code.end() - 0x10000, code.end(), rom.end() - 0x10000);
  rom[0x3F9400] = 1;                 // spin instead of halting
  rom[0x3F9000 + 4 * 1 + 3] = 30;    // effect 1: 30 frames
  rom[0x33B700 + 8 * 1 + 1] = 0x80;  // action 1 names it
  rom[0x33B700 + 8 * 1 + 6] = 1;
  return rom;
}

void BM_GbWarmUpFrames(benchmark::State& state) {
  const std::vector<std::uint8_t> rom = busy_cartridge();
  Wsc wsc(rom, 0x8000);
  wsc.render_enabled = false;
  for (auto _ : state) wsc.run_frame();
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GbWarmUpFrames)->Unit(benchmark::kMicrosecond);

void BM_GbCapturedFrames(benchmark::State& state) {
  const std::vector<std::uint8_t> rom = busy_cartridge();
  Wsc wsc(rom, 0x8000);
  for (int i = 0; i < 10; ++i) wsc.run_frame();
  wsc.capture_layers(true, true);
  bool done = false;
  wsc.step_callback = [&done](Wsc& machine) {
    if (machine.cpu.cs == 0xF000 && machine.cpu.ip == 0xFFFF) done = true;
  };
  std::vector<tamrok::game::gb::EffectFrame> frames(1);
  for (auto _ : state) {
    wsc.run_frame();
    tamrok::game::gb::effect_frame(wsc, frames[0]);
  }
  benchmark::DoNotOptimize(done);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GbCapturedFrames)->Unit(benchmark::kMicrosecond);

void BM_GbSheetEncodes(benchmark::State& state) {
  const std::vector<std::uint8_t> rom = busy_cartridge();
  for (auto _ : state) {
    tamrok::game::GbFiles files;
    tamrok::game::gb::add_sprites(rom, files);
    tamrok::game::gb::add_objects(rom, files);
    tamrok::game::gb::add_font(rom, files);
    tamrok::game::gb::add_monsters(rom, files);
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_GbSheetEncodes)->Unit(benchmark::kMillisecond);

// The whole extraction: 2,050 + 8,000 spinning frames and one effect of 31 captured frames.
void BM_GbExtractShared(benchmark::State& state) {
  const std::vector<std::uint8_t> rom = busy_cartridge();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::game::extract_gb_shared(rom, {}));
  }
}
BENCHMARK(BM_GbExtractShared)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
