// Host time of the nuclear bomb's frames, on the effect stand-ins' cartridge with every
// translated routine installed (the line-compare handlers among them), a sine wave table and a
// varied random table, the animation played again and again from a far call in RAM:
// - a converging frame from the 100th on: the 50 records aged and moved, up to 27 particles and
//   the core drawn, the core's colours copied, the sprite table and palettes sent;
// - a ripple frame: the wave handler run on lines 0-79, the palettes sent.
// The budget is 50 us each. An idle frame (the CPU halted between VBlanks) is timed next to each
// frame, and `over_idle_ns` gives the difference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect_frame_timing.h"
#include "emu/wsc.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;
namespace hooks = tamrok::game::hooks;

constexpr std::size_t kWaveTable = 0x340CD7;
constexpr std::size_t kRandomTable = 0x340BD7;

std::unique_ptr<Wsc> make_machine(std::uint16_t offset) {
  std::vector<std::uint8_t> rom = tamrok::bench::effect_standins_rom();
  if (!rom.empty()) {
    for (std::size_t a = 0; a < 256; ++a) {
      const auto word = static_cast<std::uint16_t>(std::lround(127.0 * std::sin(a * M_PI / 128)));
      rom[kWaveTable + 2 * a] = static_cast<std::uint8_t>(word);
      rom[kWaveTable + 2 * a + 1] = static_cast<std::uint8_t>(word >> 8);
      rom[kRandomTable + a] = static_cast<std::uint8_t>(a * 73 + 29);
    }
  }
  return tamrok::bench::effect_machine(std::move(rom), 1, offset);
}

// Times the next frame whose count of events 32 since the animation's start lies in
// [first, last], once an iteration.
void nuclear_frames(benchmark::State& state, int first, int last) {
  auto wsc = make_machine(0x7A6E);
  auto idle = make_machine(0);
  if (!wsc || !idle) return state.SkipWithError("effect_standins.wsc not found");
  int events = 0;
  auto& registry = tamrok::game::Session::of(*wsc).registry;
  const auto start = registry.subscribe(
      hooks::Event::battle_animation_start,
      [&events](tamrok::game::Machine&, const hooks::Args&) { events = 0; });
  const auto frame = registry.subscribe(
      hooks::Event::frame_wait, [&events](tamrok::game::Machine&, const hooks::Args& a) {
        if (a.a == 5) ++events;
      });
  tamrok::bench::time_effect_frames(state, *wsc, *idle, [&events, first, last](int, int) {
    return events >= first && events <= last;
  });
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
