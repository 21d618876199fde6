// The battle engine's action dispatch, run as the round runs it: a ROM driver near-calls
// `execute_battle_action` (a fiber-run native), which finds the handler through the cartridge's
// table and either runs a registered body (the once-per-entry announcement) or hands a stub to
// the interpreter and takes its return through the trap. And the round's turn order: 100 draws
// and 7 passes over 31 entries. Each reports its heap allocations per call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "emu/wsc.h"
#include "game/routines/battle/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

constexpr std::uint32_t kExecute = 0x360C1C;
constexpr std::uint16_t kDriver = 0xF000;           // CALL 0x0C1C; JMP kDriver
constexpr std::uint16_t kInterpretedStub = 0x6A9A;  // RET
constexpr std::uint16_t kRegisteredBody = 0x69B1;   // the announcement once per entry
constexpr std::uint8_t kItem = 0x30;

// A 4 MiB cartridge (banks 0x34-0x3F at segments 0x4000-0xF000 after reset): the handler table
// entry of action 5, item `kItem`'s record, a RET at the stub, the driver; a battle whose member
// 0 acts on enemy 30 (whose entry is the last of 31, the longest walk).
std::unique_ptr<Wsc> make_machine(std::uint16_t handler) {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  rom[0x360000 + 2 * 5] = static_cast<std::uint8_t>(handler);
  rom[0x360000 + 2 * 5 + 1] = static_cast<std::uint8_t>(handler >> 8);
  rom[0x3941E0 + 2 * kItem] = 0x00;
  rom[0x3941E0 + 2 * kItem + 1] = 0x50;
  rom[0x395000 + 2] = 0x05;  // action
  rom[0x360000 + kInterpretedStub] = 0xC3;
  const std::uint32_t driver = 0x360000 + kDriver;
  const auto call = static_cast<std::uint16_t>(0x0C1C - (kDriver + 3));
  rom[driver] = 0xE8;
  rom[driver + 1] = static_cast<std::uint8_t>(call);
  rom[driver + 2] = static_cast<std::uint8_t>(call >> 8);
  rom[driver + 3] = 0xEB;
  rom[driver + 4] = 0xFB;  // back to the CALL
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->out8(0x60, 0x80);
  for (int k = 0; k < 31; ++k) {
    wsc->ram[0xDB76 + 4 * k] = 0x40;
    wsc->ram[0xDB76 + 4 * k + 3] = static_cast<std::uint8_t>(k);
  }
  wsc->ram[0xDB76] = 1;
  wsc->ram[0xDB77] = 30;
  wsc->ram[0xDBFC] = kItem;
  wsc->ram[0xDBFE] = 0;
  wsc->ram[0xDBFF] = 30;
  // The announcement's text is at hand; with RAM 0xDBF7 non-zero it shows nothing.
  tamrok::game::TextTable& texts = tamrok::game::Session::of(*wsc).text_table;
  texts.key_offsets.assign(tamrok::game::kTextKeyCount, -1);
  texts.original_key_offsets.assign(tamrok::game::kTextKeyCount, -1);
  texts.key_offsets[tamrok::game::text_keys::show_battle_actor_failure_1] = 0;
  texts.original_key_offsets[tamrok::game::text_keys::show_battle_actor_failure_1] = 0;
  texts.blob.assign(16, 0xFF);
  wsc->cpu.cs = 0x6000;
  wsc->cpu.ip = kDriver;
  wsc->cpu.ss = 0;
  wsc->cpu.sp = 0x2000;
  wsc->cpu.ds = 0;
  wsc->cpu.di = 0xDB76;
  return wsc;
}

// One dispatch per iteration: the driver's CALL, the native (and the stub's RET with its trap),
// the driver's JMP.
void run_dispatch(benchmark::State& state, std::uint16_t handler) {
  auto wsc = make_machine(handler);
  tamrok::game::install(*wsc, nullptr);
  const std::uint64_t before = tamrok::bench::allocations();
  for (auto _ : state) {
    wsc->ram[0xDBF7] = 1;
    int steps = 0;
    do {
      wsc->tick(true, true);
    } while (wsc->cpu.ip != kDriver && ++steps < 64);
    if (steps >= 64) {
      state.SkipWithError("the dispatch did not come back");
      break;
    }
  }
  if (wsc->ram[0xDBFD] != 0x40) state.SkipWithError("the target's choice was not recorded");
  state.SetItemsProcessed(state.iterations());
  state.counters["allocations_per_call"] =
      static_cast<double>(tamrok::bench::allocations() - before) /
      static_cast<double>(state.iterations());
}

void BM_DispatchToRegisteredBody(benchmark::State& state) {
  run_dispatch(state, kRegisteredBody);
}
BENCHMARK(BM_DispatchToRegisteredBody);

void BM_DispatchToInterpretedStub(benchmark::State& state) {
  run_dispatch(state, kInterpretedStub);
}
BENCHMARK(BM_DispatchToInterpretedStub);

// The dispatch's body called directly, as the translated order-entry execution calls it: no
// driver, no fiber; the handler is the registered announcement.
void BM_DispatchBodyToRegisteredBody(benchmark::State& state) {
  auto wsc = make_machine(kRegisteredBody);
  Machine m = Machine::of(*wsc);
  const std::uint64_t before = tamrok::bench::allocations();
  for (auto _ : state) {
    wsc->ram[0xDBF7] = 1;
    tamrok::game::execute_battle_action_core(m);
    benchmark::DoNotOptimize(wsc->ram[0xDBFD]);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocations_per_call"] =
      static_cast<double>(tamrok::bench::allocations() - before) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchBodyToRegisteredBody);

// The shuffle's body with 27 enemies: 100 draws from 0-30 and 7 passes of 30 steps.
void BM_OrderShuffle27Enemies(benchmark::State& state) {
  auto wsc = make_machine(kRegisteredBody);
  Machine m = Machine::of(*wsc);
  wsc->ram[0xD6D1] = 27;
  for (int n = 0; n < 31; ++n) {
    wsc->ram[0xD71A + 32 * n + 2] = static_cast<std::uint8_t>(n % 9 == 0 ? 1 : 0);
    wsc->ram[0xD71A + 32 * n + 9] = static_cast<std::uint8_t>(n * 37);
  }
  const std::uint64_t before = tamrok::bench::allocations();
  for (auto _ : state) {
    tamrok::game::battle_order_shuffle_core(m);
    benchmark::DoNotOptimize(wsc->ram[0xDB79]);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocations_per_call"] =
      static_cast<double>(tamrok::bench::allocations() - before) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_OrderShuffle27Enemies);

}  // namespace
