// The Game Boy sound host as the music player drives it: `frame_dual(1, 55574.528)` (one
// handheld frame) with a play routine of about 10,000 cycles that keeps three channels sounding,
// typical and with the wave channel at frequency 2047 (a wave step every 2 cycles, the sound
// unit's worst case), the samples taken each frame at 24,000 Hz; and `render_gb_song` over one
// second of music (60 Game Boy frames). Reported as frames a second and as a multiple of real
// time (75.47 handheld frames, or 59.73 Game Boy frames, a second).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "emu/gb/gb_song_render.h"
#include "emu/gb/gb_sound_host.h"

namespace {

using tamrok::emu::GbSoundHost;

constexpr double kHandheldFrame = 55574.528;
constexpr double kHandheldRate = 4194304.0 / kHandheldFrame;
constexpr double kGbRate = 4194304.0 / 70224.0;

// A driver in bank 7 at the descriptor's addresses: init powers the unit on, play rewrites and
// retriggers pulses 1 and 2 and the wave channel, then spends about 10,000 cycles in a loop.
std::vector<std::uint8_t> bench_program(bool wave_at_top) {
  std::vector<std::uint8_t> rom(0x20000, 0xFF);
  std::size_t at = 0;
  const auto put = [&](std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) rom[0x1C000 + at++] = b;
  };
  put({0xC3, 0x10, 0x40, 0xC3, 0x40, 0x40});  // JP init; JP play
  at = 0x10;                                  // init
  put({0x3E, 0x80, 0xE0, 0x26, 0x3E, 0x77, 0xE0, 0x24, 0x3E, 0xFF, 0xE0, 0x25});
  for (std::uint8_t i = 0; i < 16; ++i)
    put({0x3E, static_cast<std::uint8_t>(i * 37), 0xE0, static_cast<std::uint8_t>(0x30 + i)});
  put({0xC9});
  at = 0x40;                                              // play
  put({0x3E, 0x80, 0xE0, 0x11, 0xE0, 0x16, 0xE0, 0x1A,    // duty, wave DAC on
       0x3E, 0xF3, 0xE0, 0x12, 0xE0, 0x17,                // envelopes
       0x3E, 0x20, 0xE0, 0x1C,                            // wave level
       0x3E, 0xD6, 0xE0, 0x13, 0x3E, 0x86, 0xE0, 0x14,    // pulse 1 at about 440 Hz
       0x3E, 0x39, 0xE0, 0x18, 0x3E, 0x87, 0xE0, 0x19});  // pulse 2 at about 660 Hz
  const std::uint8_t wave_low = wave_at_top ? 0xFF : 0xD6;
  const std::uint8_t wave_high = wave_at_top ? 0x87 : 0x86;
  put({0x3E, wave_low, 0xE0, 0x1D, 0x3E, wave_high, 0xE0, 0x1E});
  put({0x0E, 0x03,        // LD C,3
       0x06, 0xD0,        // outer: LD B,208
       0x05, 0x20, 0xFD,  // inner: DEC B; JR NZ inner  (16 cycles a pass)
       0x0D, 0x20, 0xF8,  // DEC C; JR NZ outer
       0xC9});
  rom[0x1C000 + 0x2AA8] = 0xC9;  // the effect routine: nothing to do
  return rom;
}

void gb_host_frame_dual(benchmark::State& state, bool wave_at_top) {
  GbSoundHost host(bench_program(wave_at_top), tamrok::emu::velk1_sound_driver());
  host.apu.set_sample_rate(24000);
  if (!host.init()) state.SkipWithError("init did not return");
  const std::uint64_t before = host.cpu.cycles;
  host.frame_dual(1, kHandheldFrame);
  state.counters["play_cycles"] = static_cast<double>(host.cpu.cycles - before);
  for (auto _ : state) {
    if (!host.frame_dual(1, kHandheldFrame)) state.SkipWithError("play did not return");
    benchmark::DoNotOptimize(host.apu.take());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / kHandheldRate, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(gb_host_frame_dual, typical, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gb_host_frame_dual, wave_at_2047, true)->Unit(benchmark::kMicrosecond);

void gb_render_song_second(benchmark::State& state) {
  const std::vector<std::uint8_t> program = bench_program(false);
  const tamrok::emu::GbSoundDriver driver = tamrok::emu::velk1_sound_driver();
  constexpr int kFrames = 60;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::emu::render_gb_song(program, driver, 1, 0, kFrames));
  }
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFrames / kGbRate, benchmark::Counter::kIsRate);
}
BENCHMARK(gb_render_song_second)->Unit(benchmark::kMillisecond);

}  // namespace
