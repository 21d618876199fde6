// One frame of the sound unit (40,704 cycles, 318 stereo samples) with all four channels on:
// wave channels 1 and 2, channel 3 sweeping, channel 4 playing noise, and the samples taken at
// the end of the frame as the shell does. Variants: the whole frame in one run, the frame in
// runs of 7 cycles (the machine runs the unit once per instruction), the effects stream split
// off, taking into recycled vectors, and the worst case of every channel at the highest
// frequency (a wave step every cycle, the noise register stepped 40,704 times).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "emu/apu/apu.h"

namespace {

using tamrok::emu::Apu;

constexpr int kFrameCycles = 40704;

struct Unit {
  std::array<std::uint8_t, 256> ports{};
  std::array<std::uint8_t, 0x10000> ram{};
  Apu apu{ports.data(), ram.data()};

  void out(int port, int value) {
    ports[port] = static_cast<std::uint8_t>(value);
    apu.write(static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(value));
  }

  explicit Unit(bool highest_frequency) {
    for (int i = 0; i < 64; ++i) ram[0x1000 + i] = static_cast<std::uint8_t>(i * 73 + 5);
    out(0x8F, 0x40);
    // Game-like tones: 480 Hz, 1 kHz, a swept bass, noise stepping every 16 cycles.
    const int frequencies[] = {2048 - 200, 2048 - 96, 0x300, 2048 - 16};
    for (int c = 0; c < 4; ++c) {
      const int f = highest_frequency ? 0x7FF : frequencies[c];
      out(0x80 + 2 * c, f & 0xFF);
      out(0x81 + 2 * c, f >> 8);
      out(0x88 + c, 0x9C - c * 0x11);
    }
    out(0x8C, highest_frequency ? 0 : 1);
    out(0x8D, 2);
    out(0x8E, 0x18);
    out(0x90, 0xCF);
  }
};

void frames(benchmark::State& state, bool highest_frequency, int run_cycles, bool effects,
            bool recycle) {
  Unit unit(highest_frequency);
  if (effects) unit.apu.set_effects_mask([] { return std::uint8_t{0x08}; });
  std::vector<std::int16_t> main;
  std::vector<std::int16_t> effect;
  std::int64_t samples = 0;
  for (auto _ : state) {
    for (int done = 0; done < kFrameCycles; done += run_cycles) {
      unit.apu.run(done + run_cycles <= kFrameCycles ? run_cycles : kFrameCycles - done);
    }
    if (recycle) {
      unit.apu.take(main);
      unit.apu.take_effects(effect);
    } else {
      main = unit.apu.take();
      effect = unit.apu.take_effects();
    }
    samples += static_cast<std::int64_t>(main.size() / 2);
    benchmark::DoNotOptimize(main.data());
    benchmark::DoNotOptimize(effect.data());
    // Keep the sweep from running channel 3 off its range over millions of frames.
    unit.out(0x84, 0x00);
    unit.out(0x85, 0x03);
  }
  state.SetItemsProcessed(samples);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ApuFrame(benchmark::State& s) {
  frames(s, false, kFrameCycles, false, false);
}
void BM_ApuFramePerInstruction(benchmark::State& s) {
  frames(s, false, 7, false, false);
}
void BM_ApuFrameWithEffects(benchmark::State& s) {
  frames(s, false, 7, true, false);
}
void BM_ApuFrameRecycled(benchmark::State& s) {
  frames(s, false, 7, true, true);
}
void BM_ApuFrameHighestFrequency(benchmark::State& s) {
  frames(s, true, 7, true, false);
}

BENCHMARK(BM_ApuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApuFramePerInstruction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApuFrameWithEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApuFrameRecycled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApuFrameHighestFrequency)->Unit(benchmark::kMicrosecond);

}  // namespace
