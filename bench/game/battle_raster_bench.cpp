// Host time per game frame of the battle screens' raster transitions, on the formation stand-ins'
// cartridge with every translated routine installed, each transition far-called again and again
// from RAM:
// - the sweep: the line timer's handler on every display line, the rows stepped each frame;
// - the wave fade: the line compare's handler on every display line, the wave computed line by
//   line, the palettes stepped every 16th frame.
// The budget is well under 1 ms a frame. An idle frame (the CPU halted between VBlanks) is timed
// next to each, and `over_idle_ns` gives the difference.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effect_frame_timing.h"
#include "emu/wsc.h"
#include "game/routines/registry.h"
#include "game/runtime/install.h"

namespace {

using tamrok::emu::Wsc;

constexpr std::uint16_t kCaller = 0xEE00;
constexpr std::uint16_t kVblankHandler = 0xEF00;
constexpr std::size_t kSetDirectory = 0x100000;  // port 0xC2 = 0xD0 in a 4 MiB image

// Formation set 0 in bank 0x2A: 16 tiles, four palettes, a 30 x 10 map.
void formation_set(std::vector<std::uint8_t>& rom) {
  rom[kSetDirectory] = 0x2A;
  rom[kSetDirectory + 47] = 0x00;
  rom[kSetDirectory + 48] = 0x10;
  rom[kSetDirectory + 49] = 0x00;
  rom[kSetDirectory + 50] = 0x20;
  rom[kSetDirectory + 51] = 0x00;
  rom[kSetDirectory + 52] = 0x30;
  rom[kSetDirectory + 329] = 16;
  rom[kSetDirectory + 330] = 0;
}

std::unique_ptr<Wsc> make_machine(std::uint16_t offset) {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/battle_formation_standins.wsc",
                     std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) return nullptr;
  formation_set(rom);
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  tamrok::game::install(*wsc, tamrok::game::all_routines(), nullptr);
  wsc->out8(0x60, 0x80);
  tamrok::bench::install_frame_counter(*wsc, kVblankHandler);
  tamrok::bench::start_call_loop(*wsc, kCaller, 0x6000, offset);
  return wsc;
}

void transition_frames(benchmark::State& state, std::uint16_t offset) {
  auto wsc = make_machine(offset);
  auto idle = make_machine(0);
  if (!wsc || !idle) return state.SkipWithError("battle_formation_standins.wsc not found");
  tamrok::bench::time_effect_frames(state, *wsc, *idle, [](int, int) { return true; });
}

void BM_RasterSweepFrame(benchmark::State& state) {
  transition_frames(state, 0xC4E0);
}
void BM_RasterWaveFadeFrame(benchmark::State& state) {
  transition_frames(state, 0x4C4F);
}
BENCHMARK(BM_RasterSweepFrame)->UseManualTime();
BENCHMARK(BM_RasterWaveFadeFrame)->UseManualTime();

}  // namespace
