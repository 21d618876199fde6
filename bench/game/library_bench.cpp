// The system library's hot paths, native against the interpreter running the same work from the
// library's stand-in cartridge (tests/cartridges/routines/menus/library_standins.asm): one idle
// menu frame (a VBlank wait and a keypad read, the frame's rendering included on both sides), and
// clearing all 1,024 tile patterns (32,768 bus writes).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;
using tamrok::game::Routine;

constexpr std::uint16_t kIdleMenu = 0x0100;  // F000:0100 in the stand-in cartridge
constexpr std::uint32_t kClearTiles = 0x3402A3;

std::unique_ptr<Wsc> make_machine() {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/library_standins.wsc", std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.empty()) return nullptr;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->out8(0x60, 0x80);
  return wsc;
}

std::vector<Routine> library_rows(std::initializer_list<std::uint32_t> addresses) {
  std::vector<Routine> rows;
  for (const Routine& routine : tamrok::game::all_routines()) {
    for (const std::uint32_t address : addresses) {
      if (routine.address == address) rows.push_back(routine);
    }
  }
  return rows;
}

// One frame of a menu loop that waits for the VBlank and reads the keys, nothing else.
void idle_frames(benchmark::State& state, bool native) {
  auto wsc = make_machine();
  if (!wsc) {
    state.SkipWithError("library_standins.wsc not built");
    return;
  }
  // Both sides run under a game session (its per-frame work included); only the natives differ.
  const std::vector<Routine> rows =
      native ? library_rows({0x340009, 0x34005C}) : std::vector<Routine>{};
  tamrok::game::install(*wsc, rows, nullptr);
  wsc->cpu.cs = 0xF000;
  wsc->cpu.ip = kIdleMenu;
  for (int i = 0; i < 3; ++i) wsc->run_frame();
  for (auto _ : state) wsc->run_frame();
  state.SetItemsProcessed(state.iterations());
}

void BM_IdleMenuFrameNative(benchmark::State& state) {
  idle_frames(state, true);
}
BENCHMARK(BM_IdleMenuFrameNative);

void BM_IdleMenuFrameInterpreted(benchmark::State& state) {
  idle_frames(state, false);
}
BENCHMARK(BM_IdleMenuFrameInterpreted);

// The rendering alone, for taking it out of the two figures above: the CPU halted all frame.
void BM_HaltedFrame(benchmark::State& state) {
  auto wsc = make_machine();
  if (!wsc) {
    state.SkipWithError("library_standins.wsc not built");
    return;
  }
  tamrok::game::install(*wsc, std::vector<Routine>{}, nullptr);
  wsc->cpu.cs = 0xF000;
  wsc->cpu.ip = 0x0000;  // CLI; HLT
  for (auto _ : state) wsc->run_frame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HaltedFrame);

// The native body on the machine view: 16,384 word writes, each two byte writes through the bus.
void BM_ClearTilesNative(benchmark::State& state) {
  auto wsc = make_machine();
  if (!wsc) {
    state.SkipWithError("library_standins.wsc not built");
    return;
  }
  wsc->cpu.ss = 0;
  wsc->cpu.sp = 0x2000;
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    m.regs->sp = 0x2000 - 4;  // a far return address for the native's RETF
    tamrok::game::clear_tiles(m);
  }
  state.SetBytesProcessed(state.iterations() * 0x8000);
}
BENCHMARK(BM_ClearTilesNative);

// The stand-in's REP STOSW on the interpreter, from a far call to its return.
void BM_ClearTilesInterpreted(benchmark::State& state) {
  auto wsc = make_machine();
  if (!wsc) {
    state.SkipWithError("library_standins.wsc not built");
    return;
  }
  for (auto _ : state) {
    wsc->cpu.cs = 0x4000;
    wsc->cpu.ip = static_cast<std::uint16_t>(kClearTiles);
    wsc->cpu.ss = 0;
    wsc->cpu.sp = 0x1FFC;
    wsc->ram[0x1FFC] = 0x00;
    wsc->ram[0x1FFD] = 0x00;
    wsc->ram[0x1FFE] = 0x00;
    wsc->ram[0x1FFF] = 0xF0;  // returns to F000:0000 (CLI; HLT)
    while (!(wsc->cpu.cs == 0xF000 && wsc->cpu.ip == 0x0000)) wsc->tick(false, false);
  }
  state.SetBytesProcessed(state.iterations() * 0x8000);
}
BENCHMARK(BM_ClearTilesInterpreted);

}  // namespace
