// Host time of the nuclear bomb's frames, on the effect stand-ins' cartridge with every
// translated routine installed (the line-compare handlers among them), a sine wave table and a
// varied random table, the animation played again and again from a far call in RAM:
// - a converging frame from the 100th on: the 50 records aged and moved, up to 27 particles and
//   the core drawn, the core's colours copied, the sprite table and palettes sent;
// - a ripple frame: the wave handler run on lines 0-79, the palettes sent.
// The budget is 50 us each. An idle frame (the CPU halted between VBlanks) is timed next to each
// frame, and `over_idle_ns` gives the difference.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effect_frame_timing.h"
#include "emu/wsc.h"
#include "game/routines/registry.h"
#include "game/runtime/hooks.h"
#include "game/runtime/install.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;

constexpr std::uint16_t kCaller = 0xEE00;
constexpr std::size_t kWaveTable = 0x340CD7;
constexpr std::size_t kRandomTable = 0x340BD7;

std::unique_ptr<Wsc> make_machine(std::uint16_t offset) {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/effect_standins.wsc", std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) return nullptr;
  for (std::size_t a = 0; a < 256; ++a) {
    const auto word = static_cast<std::uint16_t>(std::lround(127.0 * std::sin(a * M_PI / 128)));
    rom[kWaveTable + 2 * a] = static_cast<std::uint8_t>(word);
    rom[kWaveTable + 2 * a + 1] = static_cast<std::uint8_t>(word >> 8);
    rom[kRandomTable + a] = static_cast<std::uint8_t>(a * 73 + 29);
  }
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

// Times the next frame whose event 32 count since the animation's start lies in
// [first, last], once an iteration.
void nuclear_frames(benchmark::State& state, int first, int last) {
  using Clock = std::chrono::steady_clock;
  auto wsc = make_machine(0x7A6E);
  auto idle = make_machine(0);
  if (!wsc || !idle) return state.SkipWithError("effect_standins.wsc not found");
  int events = 0;
  auto& registry = tamrok::game::Session::of(*wsc).registry;
  using tamrok::game::hooks::Event;
  const auto start = registry.subscribe(
      Event::battle_animation_start,
      [&events](tamrok::game::Machine&, const tamrok::game::hooks::Args&) { events = 0; });
  const auto frame = registry.subscribe(
      Event::frame_wait, [&events](tamrok::game::Machine&, const tamrok::game::hooks::Args& a) {
        if (a.a == 5) ++events;
      });
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  double idle_total = 0;
  double frame_total = 0;
  for (auto _ : state) {
    const auto idle_start = Clock::now();
    idle->run_frame();
    const double idle_time = seconds(Clock::now() - idle_start);
    for (;;) {
      const auto frame_start = Clock::now();
      wsc->run_frame();
      const double time = seconds(Clock::now() - frame_start);
      if (events >= first && events <= last) {
        state.SetIterationTime(time);
        frame_total += time;
        idle_total += idle_time;
        break;
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["idle_ns"] = idle_total / n * 1e9;
    state.counters["over_idle_ns"] = (frame_total - idle_total) / n * 1e9;
  }
}

// Events 16-215 are the converging frames; from the 100th most particles move.
void BM_NuclearConvergingFrame(benchmark::State& state) {
  nuclear_frames(state, 16 + 100, 16 + 199);
}
// Events 431-686 are the ripple frames.
void BM_NuclearRippleFrame(benchmark::State& state) {
  nuclear_frames(state, 432, 686);
}
BENCHMARK(BM_NuclearConvergingFrame)->UseManualTime();
BENCHMARK(BM_NuclearRippleFrame)->UseManualTime();

}  // namespace
