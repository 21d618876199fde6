// Typing a 10,000-byte dialogue script with fast text: every byte through the top frame and the
// text layer's run lookup (300 translated runs loaded, none of them in this script), a glyph
// stored or a line broken (with the window's scroll) per token. Host time per script byte, and
// allocations per byte (there must be none).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "emu/wsc.h"
#include "game/routines/scripts/dialogue/routines.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

constexpr std::uint16_t kScript = 0x1000;  // bank-0x35 offset
constexpr int kBytes = 10'000;

std::unique_ptr<Wsc> make_machine() {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  for (int i = 0; i < kBytes; ++i) {
    rom[0x350000 + kScript + i] =
        i % 25 == 24 ? std::uint8_t{0x0D} : static_cast<std::uint8_t>(0x21 + i % 90);
  }
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0x10000);
  wsc->out8(0x60, 0x80);
  tamrok::game::Session& session = tamrok::game::Session::of(*wsc);
  session.text_table.blob.assign(300 * 8, 0x30);
  for (int run = 0; run < 300; ++run) {
    session.text_table.dialogue_starts[0x360000u + 16u * run] = run * 8;
    session.text_table.dialogue_ends[static_cast<std::uint16_t>(run * 8 + 5)] = 0;
  }
  wsc->cpu.cs = 0x5000;
  wsc->cpu.ss = wsc->cpu.ds = wsc->cpu.es = 0;
  wsc->cpu.sp = 0x3800;
  wsc->ram[0xD52B] = 1;  // the window is open
  wsc->ram[0xC82B] = 1;  // fast text
  return wsc;
}

void BM_TypeScriptFastText(benchmark::State& state) {
  auto wsc = make_machine();
  Machine m = Machine::of(*wsc);
  const std::uint64_t before = tamrok::bench::allocations();
  for (auto _ : state) {
    wsc->ram[0xC82A] = 1;
    wsc->ram[0xC82C] = kScript & 0xFF;
    wsc->ram[0xC82D] = kScript >> 8;
    wsc->ram[0xC82E] = 0x00;
    wsc->ram[0xC82F] = 0x50;
    wsc->ram[0xC830] = 0;
    wsc->ram[0xDD28] = 0x86;
    wsc->ram[0xDD29] = 0x03;
    for (int i = 0; i < kBytes; ++i) {
      tamrok::game::read_field_dialogue_token_core(m);
      tamrok::game::draw_field_dialogue_token_core(m);
    }
    benchmark::DoNotOptimize(wsc->ram[0x2400]);
  }
  state.SetItemsProcessed(state.iterations() * kBytes);
  state.counters["allocations_per_byte"] =
      static_cast<double>(tamrok::bench::allocations() - before) /
      static_cast<double>(state.iterations() * kBytes);
}
BENCHMARK(BM_TypeScriptFastText);

}  // namespace
