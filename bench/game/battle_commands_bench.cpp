// Host time of the battle menus' redraws and of the battle setup, on a 4 MiB image with every
// translated routine installed, a formation of three groups and a party of four:
// - the top menu (state 0), whose redraw waits a frame: each frame of a loop that calls the
//   dispatcher again and again holds one whole redraw;
// - a member's item list (state 1), the redraw after an item-list key: the body called alone;
// - the setup, which waits a frame first: one whole setup a frame.
// The frames are timed next to an idle machine's (`over_idle_ns`); the budget is well under 1 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect_frame_timing.h"
#include "emu/wsc.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"

namespace {

using tamrok::emu::Wsc;

constexpr std::uint16_t kCaller = 0xEE00;
constexpr std::uint16_t kVblankHandler = 0xEF00;
constexpr std::uint32_t kTrampolines = 0x36F800;  // CALL near; RETF, 4 bytes each

void put16(std::vector<std::uint8_t>& rom, std::uint32_t at, std::uint16_t word) {
  rom[at] = static_cast<std::uint8_t>(word);
  rom[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

// A far-callable trampoline to the near routine at 0x6000:`target`; its offset.
std::uint16_t trampoline(std::vector<std::uint8_t>& rom, int index, std::uint16_t target) {
  const auto at = static_cast<std::uint32_t>(kTrampolines + 4 * index);
  const auto offset = static_cast<std::uint16_t>(at & 0xFFFF);
  rom[at] = 0xE8;
  put16(rom, at + 1, static_cast<std::uint16_t>(target - (offset + 3)));
  rom[at + 3] = 0xCB;
  return offset;
}

// Formation 0: three groups of 5-7 enemies; monsters with two gear items; every item usable.
std::vector<std::uint8_t> battle_rom() {
  std::vector<std::uint8_t> rom(0x400000, 0);
  // Segment 0x9000's texts and names end at once.
  std::fill(rom.begin() + 0x390000, rom.begin() + 0x3A0000, 0xFF);
  put16(rom, 0x3811C8, 0x3000);
  const std::uint8_t formation[] = {0x03, 1, 0x75, 2, 0x75, 3, 0x75};
  for (std::size_t i = 0; i < sizeof formation; ++i) rom[0x383000 + i] = formation[i];
  for (int id = 0; id < 200; ++id) {
    const auto record = static_cast<std::uint16_t>(0xD400 + 16 * id);
    put16(rom, 0x36D1FB + 2 * static_cast<std::uint32_t>(id), record);
    const std::uint8_t bytes[] = {0x80, 1, 2, 50, 0, 10, 11, 12, 13, 0, 0, 4, 5};
    for (std::size_t i = 0; i < sizeof bytes; ++i) rom[0x360000 + record + i] = bytes[i];
  }
  for (int id = 0; id < 256; ++id) {
    const auto record = static_cast<std::uint16_t>(0x43E0 + 8 * id);
    put16(rom, 0x3941E0 + 2 * static_cast<std::uint32_t>(id), record);
    rom[0x390000 + record] = 1;
    rom[0x390000 + record + 3] = 9;
  }
  return rom;
}

void party(Wsc& wsc) {
  for (int k = 0; k < 4; ++k) {
    const int at = 0xD000 + 31 * k;
    wsc.ram[at] = 0;
    wsc.ram[at + 1] = static_cast<std::uint8_t>(0x20 + k);
    wsc.ram[at + 5] = static_cast<std::uint8_t>(k);
    wsc.ram[at + 6] = 80;
    wsc.ram[at + 8] = 99;
    for (int s = 0; s < 4; ++s) wsc.ram[at + 11 + s] = 40;
    for (int s = 0; s < 8; ++s) {
      wsc.ram[at + 15 + 2 * s] = static_cast<std::uint8_t>(10 + s);
      wsc.ram[at + 16 + 2 * s] = 5;
    }
  }
}

// A machine that calls the near routine at 0x6000:`target` once a frame (0: idles).
std::unique_ptr<Wsc> make_machine(std::uint16_t target) {
  std::vector<std::uint8_t> rom = battle_rom();
  const std::uint16_t entry = target == 0 ? 0 : trampoline(rom, 0, target);
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  tamrok::game::install(*wsc, tamrok::game::all_routines(), nullptr);
  // Every text of the session's table empty, as a loaded table with short texts.
  tamrok::game::TextTable& table = tamrok::game::Session::of(*wsc).text_table;
  table.blob.assign(16, 0xFF);
  table.key_offsets.assign(tamrok::game::kTextKeyCount, 0);
  table.original_key_offsets.assign(tamrok::game::kTextKeyCount, 0);
  wsc->out8(0x60, 0x80);
  party(*wsc);
  tamrok::bench::install_frame_counter(*wsc, kVblankHandler);
  tamrok::bench::start_call_loop(*wsc, kCaller, entry == 0 ? 0 : 0x6000, entry);
  return wsc;
}

void every_frame(benchmark::State& state, std::uint16_t target, std::uint8_t menu_state) {
  auto wsc = make_machine(target);
  auto idle = make_machine(0);
  wsc->ram[0xD6E2] = menu_state;
  wsc->ram[0xD6D4] = 3;
  tamrok::bench::time_effect_frames(state, *wsc, *idle, [](int, int) { return true; });
}

void BM_TopMenuRedrawFrame(benchmark::State& state) {
  every_frame(state, 0x1D60, 0);
}
BENCHMARK(BM_TopMenuRedrawFrame)->UseManualTime();

void BM_SetupBattleFrame(benchmark::State& state) {
  every_frame(state, 0x1A21, 5);
}
BENCHMARK(BM_SetupBattleFrame)->UseManualTime();

void BM_ItemListRedraw(benchmark::State& state) {
  auto wsc = make_machine(0);
  tamrok::game::Machine m = tamrok::game::Machine::of(*wsc);
  for (int k = 0; k < 4; ++k) {
    for (int s = 0; s < 8; ++s) {
      wsc->ram[0xD71A + 32 * k + 14 + 2 * s] = static_cast<std::uint8_t>(10 + s);
      wsc->ram[0xD71A + 32 * k + 15 + 2 * s] = 5;
    }
  }
  wsc->ram[0xD6D4] = 3;
  for (int g = 0; g < 3; ++g) wsc->ram[0xD6D6 + 2 * g] = 4;
  wsc->ram[0xD6E1] = 1;
  for (auto _ : state) {
    wsc->ram[0xD6E2] = 1;
    tamrok::game::battle_menu_dispatcher_core(m);
    benchmark::DoNotOptimize(wsc->ram[0x1800]);
  }
}
BENCHMARK(BM_ItemListRedraw);

}  // namespace
