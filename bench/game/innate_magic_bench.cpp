// Host time of the innate magic's heaviest frames, on the effect stand-ins' cartridge with every
// translated routine installed, each animation played again and again from a far call in RAM:
// - a flare step frame while columns stand: all 128 sprites hidden, eight particles stepped (two
//   columns, a burst and falling flashes laid out), the sprite table and palettes sent;
// - a whirlpool background step frame: a 28 x 11 map drawn to screen 1 and both tables sent.
// The budget is 30 us each. An idle frame (the CPU halted between VBlanks) is timed next to each
// frame, and `over_idle_ns` gives the difference.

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
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/effect_standins.wsc", std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) return nullptr;
  flare_tables(rom);
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  tamrok::game::install(*wsc, tamrok::game::all_routines(), nullptr);
  wsc->out8(0x60, 0x80);
  wsc->ram[0xD6D4] = 1;
  wsc->out8(0xB0, 0x20);
  wsc->out8(0xB2, 1u << Wsc::kIrqVblank);
  const std::uint16_t vector = (0x20 + Wsc::kIrqVblank) * 4;
  wsc->ram[vector + 1] = 0x0F;
  wsc->ram[vector + 3] = 0xE0;
  tamrok::bench::start_call_loop(*wsc, kCaller, 0x7000, offset);
  return wsc;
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
