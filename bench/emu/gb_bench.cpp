// The Game Boy sound unit over one handheld frame (55,574 Game Boy cycles) at 24,000 Hz, the
// samples taken at the end as the music player does: a typical song's four channels, and the
// worst case of the wave channel at frequency 2047 (a wave step every 2 cycles) beside noise
// stepping every 8. And the Game Boy processor running a loop of mixed instructions, reported
// as T-cycles a second and as a multiple of the real chip's speed.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "emu/gb/gb_apu.h"
#include "emu/gb/gb_bus.h"
#include "emu/gb/gb_cpu.h"

namespace {

using tamrok::emu::GbApu;
using tamrok::emu::GbCpu;

constexpr std::int64_t kHandheldFrame = 55574;

GbApu programmed(bool worst) {
  GbApu apu;
  apu.set_sample_rate(24000);
  apu.write(0xFF24, 0x77);
  apu.write(0xFF25, 0xFF);
  for (int i = 0; i < 16; ++i)
    apu.write(static_cast<std::uint16_t>(0xFF30 + i), static_cast<std::uint8_t>(i * 37));
  // Pulses at about 440 Hz and 660 Hz, the wave at 220 Hz, noise at a drum's rate.
  apu.write(0xFF10, 0x00);
  apu.write(0xFF11, 0x80);
  apu.write(0xFF12, 0xF3);
  apu.write(0xFF13, 0xD6);
  apu.write(0xFF14, 0x86);
  apu.write(0xFF16, 0x40);
  apu.write(0xFF17, 0xA2);
  apu.write(0xFF18, 0x39);
  apu.write(0xFF19, 0x87);
  apu.write(0xFF1A, 0x80);
  apu.write(0xFF1C, 0x20);
  apu.write(0xFF1D, worst ? 0xFF : 0xD6);
  apu.write(0xFF1E, worst ? 0x87 : 0x86);
  apu.write(0xFF21, 0xF1);
  apu.write(0xFF22, worst ? 0x00 : 0x51);
  apu.write(0xFF23, 0x80);
  return apu;
}

void gb_apu_frame(benchmark::State& state, bool worst) {
  GbApu apu = programmed(worst);
  for (auto _ : state) {
    apu.run(kHandheldFrame);
    benchmark::DoNotOptimize(apu.take());
    if (!apu.channel(2).enabled) state.SkipWithError("the wave channel stopped");
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(gb_apu_frame, typical, false);
BENCHMARK_CAPTURE(gb_apu_frame, wave_at_2047, true);

class FlatBus final : public tamrok::emu::GbBus {
 public:
  std::array<std::uint8_t, 0x10000> memory{};
  std::uint8_t read(std::uint16_t address) override { return memory[address]; }
  void write(std::uint16_t address, std::uint8_t value) override { memory[address] = value; }
};

void gb_cpu_speed(benchmark::State& state) {
  FlatBus bus;
  // A sound-driver-like loop: loads through HL, arithmetic, a CB operation, a call and a
  // conditional jump back, 256 passes per call.
  const std::uint8_t code[] = {
      0x21, 0x00, 0xC0,  // 0x0100 LD HL,0xC000
      0x06, 0x00,        //        LD B,0
      0x2A,              // loop:  LD A,(HL+)
      0x86,              //        ADD A,(HL)
      0xCB, 0x3F,        //        SRL A
      0xE0, 0x12,        //        LDH (0x12),A
      0xCD, 0x20, 0x01,  //        CALL 0x0120
      0x05,              //        DEC B
      0x20, 0xF4,        //        JR NZ,loop
      0xC9,              //        RET
  };
  for (std::size_t i = 0; i < sizeof code; ++i) bus.memory[0x100 + i] = code[i];
  const std::uint8_t sub[] = {0xC5, 0x4F, 0x79, 0xE6, 0x0F, 0xC1, 0xC9};  // PUSH BC ... RET
  for (std::size_t i = 0; i < sizeof sub; ++i) bus.memory[0x120 + i] = sub[i];
  GbCpu cpu;
  cpu.bus = &bus;
  cpu.SP = 0xDFFF;
  for (auto _ : state) {
    if (!cpu.call(0x0100, 1u << 30)) state.SkipWithError("the loop did not return");
  }
  const double cycles = static_cast<double>(cpu.cycles);
  state.counters["T-cycles/s"] = benchmark::Counter(cycles, benchmark::Counter::kIsRate);
  state.counters["x real chip"] =
      benchmark::Counter(cycles / 4194304.0, benchmark::Counter::kIsRate);
}
BENCHMARK(gb_cpu_speed);

}  // namespace
