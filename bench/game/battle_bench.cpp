// The battle engine's hottest small paths: an HP write through `BattleActorState` that asks the
// host (one VB 8 subscriber, as a cheat would keep), and the knock-out check of a target still
// standing, which every damaging hit runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/runtime/hooks.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

std::unique_ptr<Wsc> make_machine() {
  std::vector<std::uint8_t> rom(0x10000, 0xFF);
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->out8(0x60, 0x80);  // colour mode: the battle RAM lies above 16 KiB
  wsc->cpu.ss = 0;
  wsc->cpu.sp = 0x2000;
  return wsc;
}

void BM_GuardedHpWrite(benchmark::State& state) {
  auto wsc = make_machine();
  tamrok::game::Session& session = tamrok::game::Session::of(*wsc);
  auto veto =
      session.registry.subscribe(tamrok::game::hooks::VB::battle_actor_write,
                                 [](Machine&, bool value, const tamrok::game::hooks::Args& args) {
                                   return value && args.a != 0;
                                 });
  Machine m = Machine::of(*wsc);
  std::uint16_t hp = 0xFFFF;
  for (auto _ : state) {
    tamrok::game::BattleActorState::of(m, 7).write_hp(hp);
    hp = static_cast<std::uint16_t>(hp - 1);
    if (hp == 0) hp = 0xFFFF;
    benchmark::DoNotOptimize(wsc->ram[0xD71A + 7 * 32 + 3]);
  }
}
BENCHMARK(BM_GuardedHpWrite);

void BM_KnockOutCheckStanding(benchmark::State& state) {
  auto wsc = make_machine();
  Machine m = Machine::of(*wsc);
  wsc->ram[0xDBFF] = 5;
  wsc->ram[0xD71A + 5 * 32 + 3] = 40;
  for (auto _ : state) {
    tamrok::game::check_target_knocked_out_core(m);
    benchmark::DoNotOptimize(wsc->cpu.flags);
  }
}
BENCHMARK(BM_KnockOutCheckStanding);

}  // namespace
