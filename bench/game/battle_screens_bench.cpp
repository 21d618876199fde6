// The battle screens' paths that every battle message runs: a message started and continued in
// the word list with the session collecting its parts, a number into the number buffer, an
// enemy target's name, and the usable-item count the command menus ask for each member.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

std::unique_ptr<Wsc> make_machine() {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->out8(0x60, 0x80);  // colour mode: the battle RAM lies above 16 KiB
  wsc->cpu.ss = 0;
  wsc->cpu.ds = 0;
  wsc->cpu.sp = 0x2000;
  tamrok::game::Session::of(*wsc);
  return wsc;
}

void BM_AppendTwoParts(benchmark::State& state) {
  auto wsc = make_machine();
  for (int i = 0; i < 8; ++i) {
    wsc->ram[0x3000 + 2 * i] = static_cast<std::uint8_t>(0x20 + 2 * i);
    wsc->ram[0x3001 + 2 * i] = 0;
  }
  wsc->ram[0x3010] = 0xFF;
  wsc->ram[0x3011] = 0xFF;
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    wsc->cpu.ax = 255;
    wsc->cpu.si = 0x3000;
    wsc->cpu.bx = 0;
    tamrok::game::append_word_queue_core(m);
    wsc->cpu.bx = 0x00FF;
    tamrok::game::append_word_queue_core(m);
    benchmark::DoNotOptimize(wsc->ram[0xD55A]);
  }
}
BENCHMARK(BM_AppendTwoParts);

void BM_FormatNumber(benchmark::State& state) {
  auto wsc = make_machine();
  Machine m = Machine::of(*wsc);
  std::uint16_t value = 0;
  for (auto _ : state) {
    wsc->cpu.ax = value;
    wsc->cpu.cs = 0x6000;
    tamrok::game::format_number_core(m);
    value = static_cast<std::uint16_t>(value + 977);
    benchmark::DoNotOptimize(wsc->ram[0xD66F]);
  }
}
BENCHMARK(BM_FormatNumber);

void BM_EnemyTargetName(benchmark::State& state) {
  auto wsc = make_machine();
  Machine m = Machine::of(*wsc);
  wsc->ram[0xDBFF] = 6;
  wsc->ram[0xD71A + 6 * 32 + 31] = 41;
  wsc->ram[0xD6D5] = 40;
  wsc->ram[0xD6D7] = 41;
  for (auto _ : state) {
    tamrok::game::build_battle_member_display_core(m);
    benchmark::DoNotOptimize(wsc->ram[0xD62F]);
  }
}
BENCHMARK(BM_EnemyTargetName);

void BM_CountAvailableItems(benchmark::State& state) {
  auto wsc = make_machine();
  Machine m = Machine::of(*wsc);
  for (int s = 0; s < 8; ++s) {
    wsc->ram[0xD728 + 2 * 32 + 2 * s] = static_cast<std::uint8_t>(s + 1);
    wsc->ram[0xD729 + 2 * 32 + 2 * s] = static_cast<std::uint8_t>(s * 37);
  }
  for (auto _ : state) {
    wsc->cpu.ax = 2;
    tamrok::game::count_actor_available_items_core(m);
    benchmark::DoNotOptimize(wsc->cpu.ax);
  }
}
BENCHMARK(BM_CountAvailableItems);

}  // namespace
