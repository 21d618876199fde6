// Host time of the innate magic's heaviest frames, on the effect stand-ins' cartridge with every
// translated routine installed, each animation played again and again from a far call in RAM:
// - a flare step frame while columns stand: all 128 sprites hidden, eight particles stepped (two
//   columns, a burst and falling flashes laid out), the sprite table and palettes sent;
// - a whirlpool background step frame: a 28 x 11 map drawn to screen 1 and both tables sent.
// The budget is 30 us each. An idle frame (the CPU halted between VBlanks) is timed next to each
// frame, and `over_idle_ns` gives the difference.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "effect_frame_timing.h"
#include "emu/wsc.h"

namespace {

using tamrok::emu::Wsc;

constexpr std::size_t kTables = 0x380000;  // 0x8000:0000

// The flare's particles (start step, column step, start Y, X, landing Y): bursts and columns
// overlap from step 20 on.
void flare_tables(std::vector<std::uint8_t>& rom) {
  for (std::size_t i = 0; i < 8; ++i) {
    rom[kTables + 0x3C20 + i] = static_cast<std::uint8_t>(2 * i);
    rom[kTables + 0x3C28 + i] = static_cast<std::uint8_t>(20 + 2 * i);
    rom[kTables + 0x3C30 + 2 * i] = 40;
    rom[kTables + 0x3C31 + 2 * i] = static_cast<std::uint8_t>(20 + 16 * i);
    rom[kTables + 0x3C40 + i] = 64;
  }
  for (std::size_t s = 0; s < 30; ++s) rom[kTables + 0x3D70 + s] = static_cast<std::uint8_t>(s);
}

std::unique_ptr<Wsc> make_machine(std::uint16_t offset) {
  std::vector<std::uint8_t> rom = tamrok::bench::effect_standins_rom();
  if (!rom.empty()) flare_tables(rom);
  return tamrok::bench::effect_machine(std::move(rom), 1, offset);
}

// Times the next frame in which `wanted(step before, step after)` holds, once an iteration.
template <class Wanted>
void animation_frames(benchmark::State& state, std::uint16_t offset, Wanted wanted) {
  auto wsc = make_machine(offset);
  auto idle = make_machine(0);
  if (!wsc || !idle) return state.SkipWithError("effect_standins.wsc not found");
  tamrok::bench::time_effect_frames(state, *wsc, *idle, wanted);
}

// Steps 29-33: every particle on screen, two or more columns standing.
void BM_FlareBusyStepFrame(benchmark::State& state) {
  animation_frames(state, 0x3B50, [](int before, int after) {
    return after != before && after >= 29 && after <= 33;
  });
}
void BM_WhirlpoolBackgroundFrame(benchmark::State& state) {
  animation_frames(state, 0x4300, [](int before, int after) { return after != before; });
}
BENCHMARK(BM_FlareBusyStepFrame)->UseManualTime();
BENCHMARK(BM_WhirlpoolBackgroundFrame)->UseManualTime();

}  // namespace
