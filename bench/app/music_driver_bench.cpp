// Following the game's sound driver: the enhanced observer's snapshot with all eight slots
// active (new items every frame, music slots under effects, a driver fade), and the sound
// unit's effects-mask provider, which it asks once a sample.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/music/driver/enhanced_observer.h"
#include "emu/wsc/wsc.h"

namespace {

constexpr std::uint16_t kRecords = 0x062C;
constexpr std::uint16_t kRecordSize = 50;

void put16(tamrok::emu::Wsc& wsc, std::uint16_t a, std::uint16_t v) {
  wsc.ram[a] = static_cast<std::uint8_t>(v);
  wsc.ram[static_cast<std::uint16_t>(a + 1)] = static_cast<std::uint8_t>(v >> 8);
}

// A handheld whose eight driver slots all play: slot i on channel i & 3, vibrato on, its step
// moved to `step` + i.
std::unique_ptr<tamrok::emu::Wsc> playing_machine() {
  std::vector<std::uint8_t> rom(0x400000);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i * 31 + 7);
  auto wsc = std::make_unique<tamrok::emu::Wsc>(std::move(rom), 0);
  wsc->ram[0x0624] = 1;  // a driver fade runs
  for (int i = 0; i < 8; ++i) {
    const auto r = static_cast<std::uint16_t>(kRecords + kRecordSize * i);
    wsc->ram[r + 2] = static_cast<std::uint8_t>(0x20 | (i & 3));
    put16(*wsc, static_cast<std::uint16_t>(r + 3), static_cast<std::uint16_t>(0x1000 + 0x200 * i));
    wsc->ram[r + 0x0D] = 0x10;
    wsc->ram[r + 0x0E] = 4;
    wsc->ram[r + 0x0F] = 2;
    wsc->ram[r + 0x12] = 0xCA;
    wsc->ram[r + 0x28] = 0x90;
  }
  return wsc;
}

void set_steps(tamrok::emu::Wsc& wsc, std::uint16_t step) {
  for (int i = 0; i < 8; ++i) {
    put16(wsc, static_cast<std::uint16_t>(kRecords + kRecordSize * i),
          static_cast<std::uint16_t>(step + i));
  }
}

void BM_EnhancedObserverFrame(benchmark::State& state) {
  auto wsc = playing_machine();
  tamrok::app::EnhancedObserver observer;
  std::uint16_t step = 2;
  for (auto _ : state) {
    set_steps(*wsc, step);
    step = static_cast<std::uint16_t>(step == 200 ? 2 : step + 1);
    benchmark::DoNotOptimize(observer.frame(*wsc));
  }
}
BENCHMARK(BM_EnhancedObserverFrame)->Unit(benchmark::kNanosecond);

void BM_SoundMaskProvider(benchmark::State& state) {
  auto wsc = playing_machine();
  set_steps(*wsc, 9);
  tamrok::app::EnhancedObserver observer;
  observer.cue_slots = 0x03;  // a cue owns two effect slots
  const tamrok::emu::Apu::EffectsMask provider =
      tamrok::app::effects_mask_provider(*wsc, &observer);
  for (auto _ : state) benchmark::DoNotOptimize(provider());
}
BENCHMARK(BM_SoundMaskProvider)->Unit(benchmark::kNanosecond);

}  // namespace
