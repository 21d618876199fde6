// The battle engine's round as the driver runs it: a ROM driver near-calls `run_battle_round`
// (a fiber-run native) with 4 members and 27 enemies. Every order entry runs through the status
// checks, the target resolution, the use counting and the dispatch into a handler that returns at
// once; the enemies choose, flash their group and act; the shuffle, the upkeep, the standing
// counts and the end check run. The frame wait is a stand-in that returns at once, so the figure
// is the host's own work. And a whole battle won in one round, frame by frame from `run_battle`,
// as host time per game step.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "emu/wsc.h"
#include "game/routines/registry.h"
#include "game/runtime/computed.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;
using tamrok::game::Routine;

constexpr std::uint16_t kDriver = 0xF000;   // CALL 0x04DA; JMP kDriver
constexpr std::uint16_t kHandler = 0xE200;  // RET
constexpr std::uint8_t kItem = 0x30;
constexpr int kEnemies = 27;

void near_return(Machine& m) {
  tamrok::game::computed::near_return(m);
}
void far_return(Machine& m) {
  tamrok::game::computed::far_return(m);
}

// The registry's routines but the frame wait, which waits for the next frame: a stand-in that
// returns at once.
std::vector<Routine> routines() {
  std::vector<Routine> rows;
  for (const Routine& r : tamrok::game::all_routines()) {
    if (r.address != 0x340009) rows.push_back(r);
  }
  rows.push_back({"bench_wait_vblank", 0x340009, 0, far_return, 1, 0, 0, 0, 0});
  return rows;
}

std::unique_ptr<Wsc> make_machine() {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  for (int i = 0; i < 128; ++i) {
    rom[0x360000 + 2 * i] = static_cast<std::uint8_t>(kHandler);
    rom[0x360000 + 2 * i + 1] = static_cast<std::uint8_t>(kHandler >> 8);
  }
  rom[0x360000 + kHandler] = 0xC3;
  for (int id = 0; id < 256; ++id) {  // every item: record 0x5000, action 5, any target
    rom[0x3941E0 + 2 * id] = 0x00;
    rom[0x3941E0 + 2 * id + 1] = 0x50;
  }
  for (int i = 0; i < 8; ++i) rom[0x395000 + i] = 0;
  rom[0x395000 + 2] = 0x05;
  for (int i = 0; i < 32; ++i) rom[0x36E400 + i] = 0;
  for (int id = 0; id < 200; ++id) {  // every monster: an empty record
    rom[0x36D1FB + 2 * id] = 0x00;
    rom[0x36D1FB + 2 * id + 1] = 0xE4;
  }
  const std::uint32_t driver = 0x360000 + kDriver;
  const auto call = static_cast<std::uint16_t>(0x04DA - (kDriver + 3));
  rom[driver] = 0xE8;
  rom[driver + 1] = static_cast<std::uint8_t>(call);
  rom[driver + 2] = static_cast<std::uint8_t>(call >> 8);
  rom[driver + 3] = 0xEB;
  rom[driver + 4] = 0xFB;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->out8(0x60, 0x80);
  return wsc;
}

// Four members aiming slot 0 at group 0; 27 enemies in three groups, every slot usable without
// end. Nobody is struck down, so every entry and the upkeep run.
void battle(Wsc& wsc) {
  for (int n = 0; n < 4 + kEnemies; ++n) {
    const int r = 0xD71A + 32 * n;
    for (int i = 0; i < 32; ++i) wsc.ram[r + i] = 0;
    wsc.ram[r + 3] = 100;
    wsc.ram[r + 5] = 100;
    wsc.ram[r + 9] = static_cast<std::uint8_t>(n * 37);
    for (int s = 0; s < 8; ++s) {
      wsc.ram[r + 14 + 2 * s] = kItem;
      wsc.ram[r + 15 + 2 * s] = 254;
    }
    if (n >= 4) wsc.ram[r + 31] = static_cast<std::uint8_t>(50 + (n - 4) / 9);
  }
  wsc.ram[0xD6D1] = kEnemies;
  wsc.ram[0xD6D4] = 3;
  for (int g = 0; g < 3; ++g) {
    wsc.ram[0xD6D5 + 2 * g] = static_cast<std::uint8_t>(50 + g);
    wsc.ram[0xD6D6 + 2 * g] = 9;
  }
  for (int m = 0; m < 4; ++m) {
    wsc.ram[0xDC62 + m] = 0;
    wsc.ram[0xDC6E + m] = 0;
    wsc.ram[0xDC20 + m] = 4;
    wsc.ram[0xDC6A + m] = 0x80;
    wsc.ram[0xDD66 + m] = 0;
  }
  wsc.ram[0xEC7D] = 0;
  wsc.cpu.cs = 0x6000;
  wsc.cpu.ip = kDriver;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x2000;
  wsc.cpu.ds = 0;
  wsc.cpu.es = 0;
}

void BM_BattleRound4Members27Enemies(benchmark::State& state) {
  auto wsc = make_machine();
  const std::vector<Routine> rows = routines();
  tamrok::game::install(*wsc, rows, nullptr);
  battle(*wsc);
  // Past the driver's CALL once, so that every iteration starts at the call.
  const std::uint64_t before = tamrok::bench::allocations();
  for (auto _ : state) {
    int steps = 0;
    do {
      wsc->tick(true, true);
    } while (!(wsc->cpu.cs == 0x6000 && wsc->cpu.ip == kDriver && steps > 0) && ++steps < 100000);
    if (steps >= 100000) {
      state.SkipWithError("the round did not come back");
      break;
    }
  }
  if ((wsc->ram[0xDCC2] & 0x01) == 0) state.SkipWithError("the round did not finish");
  state.SetItemsProcessed(state.iterations());
  state.counters["allocations_per_round"] =
      static_cast<double>(tamrok::bench::allocations() - before) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_BattleRound4Members27Enemies)->Unit(benchmark::kMicrosecond);

// --- A whole victory ---

constexpr std::uint16_t kBattleDriver = 0xF010;  // CALL FAR 0x6000:0x0062; JMP $
constexpr std::uint16_t kBattleOver = kBattleDriver + 5;

void end_check(Machine& m) {  // every record of a side down: its bit
  auto down = [&](int n) { return (m.rd8(0, static_cast<std::uint16_t>(0xD71A + 32 * n + 2)) & 3) != 0; };
  bool party = true;
  bool enemies = true;
  for (int n = 0; n < 4; ++n) party = party && down(n);
  for (int n = 4; n < 4 + m.rd8(0, 0xD6D1); ++n) enemies = enemies && down(n);
  m.wr8(0, 0xDCC2,
        static_cast<std::uint8_t>(m.rd8(0, 0xDCC2) | (party ? 0x04 : 0) | (enemies ? 0x02 : 0)));
  near_return(m);
}
void strike_down(Machine& m) {  // the handler: the target falls
  const auto at = static_cast<std::uint16_t>(0xD71A + 32 * m.rd8(0, 0xDBFF) + 2);
  m.wr8(0, at, static_cast<std::uint8_t>(m.rd8(0, at) | 0x01));
  near_return(m);
}
void commands_complete(Machine& m) {  // the setup and the command menu
  m.wr8(0, 0xD6E2, 5);
  near_return(m);
}

std::vector<Routine> victory_routines() {
  std::vector<Routine> rows = routines();
  for (const std::uint32_t address :
       {0x3619E1, 0x362A39, 0x366507, 0x3630D1, 0x3619B6, 0x3632C5, 0x361D60, 0x364610,
        0x363F20, 0x36AADC, 0x36AA95, 0x36AB1B, 0x36AB9C}) {
    rows.push_back({"bench_screen", address, 0, near_return, 1, 1, 0, 0, 0});
  }
  rows.push_back({"bench_flush", 0x360142, 0, far_return, 1, 0, 0, 0, 0});
  rows.push_back({"bench_setup", 0x361A21, 0, commands_complete, 1, 1, 0, 0, 0});
  rows.push_back({"bench_command_menu", 0x3611FF, 0, commands_complete, 1, 1, 0, 0, 0});
  rows.push_back({"bench_end_check", 0x360ABC, 0, end_check, 1, 1, 0, 0, 0});
  rows.push_back({"bench_strike", 0x360000 + kHandler, 0, strike_down, 1, 1, 0, 0, 0});
  return rows;
}

void BM_BattleVictoryPerGameStep(benchmark::State& state) {
  auto wsc = make_machine();
  const std::uint32_t driver = 0x360000 + kBattleDriver;
  const std::uint8_t code[] = {0x9A, 0x62, 0x00, 0x00, 0x60, 0xEB, 0xFE};
  for (std::size_t i = 0; i < sizeof code; ++i) wsc->rom[driver + i] = code[i];
  const std::vector<Routine> rows = victory_routines();
  tamrok::game::install(*wsc, rows, nullptr);
  battle(*wsc);
  wsc->ram[0xEC7D] = 2;  // the party strikes first: the first entry decides it
  wsc->cpu.ip = kBattleDriver;
  const std::vector<std::uint8_t> start(wsc->ram.begin(), wsc->ram.end());
  std::uint64_t steps = 0;
  for (auto _ : state) {
    std::copy(start.begin(), start.end(), wsc->ram.begin());
    wsc->cpu.cs = 0x6000;
    wsc->cpu.ip = kBattleDriver;
    wsc->cpu.sp = 0x2000;
    int frames = 0;
    // Past the driver's CALL, then frames (A on every other one) until it comes back.
    wsc->tick(true, true);
    while (!(wsc->cpu.cs == 0x6000 && wsc->cpu.ip == kBattleOver) && ++frames < 5000) {
      wsc->keys = (frames & 1) != 0 ? Wsc::kKeyA : 0;
      wsc->run_frame();
    }
    if (frames >= 5000) {
      state.SkipWithError("the battle did not end");
      break;
    }
    steps += static_cast<std::uint64_t>(frames);
  }
  if ((wsc->ram[0xDCC2] & 0x02) == 0 || wsc->ram[0xD6E2] != 8) {
    state.SkipWithError("the battle was not won");
  }
  if (steps == 0) return;
  state.counters["game_steps_per_battle"] =
      static_cast<double>(steps) / static_cast<double>(state.iterations());
  state.counters["host_time_per_game_step"] = benchmark::Counter(
      static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BattleVictoryPerGameStep)->Unit(benchmark::kMillisecond);

}  // namespace
