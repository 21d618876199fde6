// Interpreter speed on an ALU, memory and string-instruction mix (cartridge v30mz_bench_mix):
// emulated CPU cycles per second and the multiple of the handheld's 3.072 MHz, on a flat bus
// (the interpreter alone) and on the machine (interpreter plus memory map, lines and timers).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emu/wsc/bus.h"
#include "emu/v30mz/v30mz.h"
#include "emu/wsc/wsc.h"

namespace {

using tamrok::emu::V30MZ;
using tamrok::emu::Wsc;

constexpr double kHandheldHz = 3'072'000.0;

std::vector<std::uint8_t> load_mix() {
  std::ifstream in(std::string(TAMROK_CARTRIDGE_DIR) + "/v30mz_bench_mix.wsc", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// 1 MiB of flat memory with the cartridge's last bank at 0xF0000; ports are plain storage.
class FlatBus final : public tamrok::emu::Bus {
 public:
  explicit FlatBus(const std::vector<std::uint8_t>& rom) : memory_(0x100000, 0) {
    const std::size_t bank = rom.size() - 0x10000;
    std::copy(rom.begin() + static_cast<std::ptrdiff_t>(bank), rom.end(),
              memory_.begin() + 0xF0000);
  }
  std::uint8_t read8(std::uint32_t address) override { return memory_[address & 0xFFFFF]; }
  void write8(std::uint32_t address, std::uint8_t value) override {
    address &= 0xFFFFF;
    if (address < 0xF0000) memory_[address] = value;
  }
  std::uint8_t in8(std::uint16_t port) override { return ports_[port & 0xFF]; }
  void out8(std::uint16_t port, std::uint8_t value) override { ports_[port & 0xFF] = value; }

 private:
  std::vector<std::uint8_t> memory_;
  std::uint8_t ports_[256] = {};
};

void report(benchmark::State& state, std::uint64_t cycles, std::int64_t steps) {
  state.SetItemsProcessed(steps);
  state.counters["cycles/s"] =
      benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
  // Emulated time over host time: 1 is the handheld's own speed.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(cycles) / kHandheldHz, benchmark::Counter::kIsRate);
}

void BM_InterpreterFlatBus(benchmark::State& state) {
  const std::vector<std::uint8_t> rom = load_mix();
  if (rom.size() < 0x10000) {
    state.SkipWithError("v30mz_bench_mix.wsc was not assembled");
    return;
  }
  FlatBus bus(rom);
  V30MZ cpu;
  cpu.bus = &bus;
  cpu.reset();
  for (int i = 0; i < 1000; ++i) cpu.step();  // past the set-up code
  const std::uint64_t start = cpu.cycles;
  std::int64_t steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) cpu.step();
    steps += 10000;
  }
  report(state, cpu.cycles - start, steps);
}

void BM_InterpreterOnMachine(benchmark::State& state) {
  std::vector<std::uint8_t> rom = load_mix();
  if (rom.size() < 0x10000) {
    state.SkipWithError("v30mz_bench_mix.wsc was not assembled");
    return;
  }
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->run_frame();
  const std::uint64_t start = wsc->cpu.cycles;
  std::int64_t frames = 0;
  for (auto _ : state) {
    wsc->run_frame();
    ++frames;
  }
  report(state, wsc->cpu.cycles - start, frames);
}

BENCHMARK(BM_InterpreterFlatBus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpreterOnMachine)->Unit(benchmark::kMicrosecond);

}  // namespace
