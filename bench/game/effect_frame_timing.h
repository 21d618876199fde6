#pragma once

// Times the frames of a battle effect animation (or a battle screen transition) one by one on a
// machine that plays it again and again: an iteration's time is that of the next frame of the
// kind asked for (`wanted`, from the step number at RAM 0xDC19 before and after the frame). An
// idle machine's frame is timed just before each, so that the counter `over_idle_ns` compares
// frames run under the same load.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/registry.h"
#include "game/runtime/install.h"

namespace tamrok::bench {

// Puts a VBlank handler at 0000:`at` that counts frames as the game's does and points the
// handheld's VBlank interrupt at it (interrupt base 0x20):
// PUSH AX; INC WORD [SS:0xC80C]; INC BYTE [SS:0xC80E]; MOV AL, 0x40; OUT 0xB6, AL; POP AX; IRET.
inline void install_frame_counter(emu::Wsc& wsc, std::uint16_t at) {
  const std::uint8_t handler[] = {0x50, 0x36, 0xFF, 0x06, 0x0C, 0xC8, 0x36, 0xFE, 0x06,
                                  0x0E, 0xC8, 0xB0, 0x40, 0xE6, 0xB6, 0x58, 0xCF};
  for (std::size_t i = 0; i < sizeof handler; ++i) wsc.ram[at + i] = handler[i];
  wsc.out8(0xB0, 0x20);
  wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
  const std::uint16_t vector = (0x20 + emu::Wsc::kIrqVblank) * 4;
  wsc.ram[vector] = static_cast<std::uint8_t>(at);
  wsc.ram[vector + 1] = static_cast<std::uint8_t>(at >> 8);
  wsc.ram[vector + 2] = 0;
  wsc.ram[vector + 3] = 0;
}

// Starts a loop in RAM at 0000:`at` that far-calls `segment`:`offset` again and again (offset 0:
// halts from VBlank to VBlank instead), with SS:SP = 0000:2000, DS = ES = 0 and interrupts on,
// and runs four frames into it.
inline void start_call_loop(emu::Wsc& wsc, std::uint16_t at, std::uint16_t segment,
                            std::uint16_t offset) {
  // HLT; JMP back, or CALL FAR segment:offset; JMP back.
  const std::uint8_t idle[] = {0xF4, 0xEB, 0xFD};
  const std::uint8_t call[] = {0x9A,
                               static_cast<std::uint8_t>(offset),
                               static_cast<std::uint8_t>(offset >> 8),
                               static_cast<std::uint8_t>(segment),
                               static_cast<std::uint8_t>(segment >> 8),
                               0xEB,
                               0xF9};
  if (offset == 0) {
    for (std::size_t i = 0; i < sizeof idle; ++i) wsc.ram[at + i] = idle[i];
  } else {
    for (std::size_t i = 0; i < sizeof call; ++i) wsc.ram[at + i] = call[i];
  }
  wsc.cpu.cs = 0;
  wsc.cpu.ip = at;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x2000;
  wsc.cpu.ds = 0;
  wsc.cpu.es = 0;
  wsc.cpu.set_flag(emu::V30MZ::kIF, true);
  for (int i = 0; i < 4; ++i) wsc.run_frame();
}

// The effect stand-ins' cartridge image, empty when it is missing.
inline std::vector<std::uint8_t> effect_standins_rom() {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/effect_standins.wsc", std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) rom.clear();
  return rom;
}

// A machine on `rom` (the effect stand-ins' image, null when empty) with every translated
// routine installed, `groups` enemy groups, the VBlank interrupt on the cartridge's handler at
// 0xE000:0x0F00, in the call loop of `start_call_loop` on 0x7000:`offset`.
inline std::unique_ptr<emu::Wsc> effect_machine(std::vector<std::uint8_t> rom,
                                                std::uint8_t groups, std::uint16_t offset) {
  if (rom.empty()) return nullptr;
  auto wsc = std::make_unique<emu::Wsc>(std::move(rom), 0);
  game::install(*wsc, game::all_routines(), nullptr);
  wsc->out8(0x60, 0x80);
  wsc->ram[0xD6D4] = groups;
  wsc->out8(0xB0, 0x20);
  wsc->out8(0xB2, 1u << emu::Wsc::kIrqVblank);
  const std::uint16_t vector = (0x20 + emu::Wsc::kIrqVblank) * 4;
  wsc->ram[vector + 1] = 0x0F;
  wsc->ram[vector + 3] = 0xE0;
  start_call_loop(*wsc, 0xEE00, 0x7000, offset);
  return wsc;
}

template <class Wanted>
void time_effect_frames(benchmark::State& state, emu::Wsc& wsc, emu::Wsc& idle, Wanted wanted) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  double idle_total = 0;
  double frame_total = 0;
  for (auto _ : state) {
    const auto idle_start = Clock::now();
    idle.run_frame();
    const double idle_time = seconds(Clock::now() - idle_start);
    for (;;) {
      const std::uint8_t before = wsc.ram[0xDC19];
      const auto start = Clock::now();
      wsc.run_frame();
      const double time = seconds(Clock::now() - start);
      if (wanted(before, wsc.ram[0xDC19])) {
        state.SetIterationTime(time);
        frame_total += time;
        idle_total += idle_time;
        break;
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["idle_ns"] = idle_total / n * 1e9;
    state.counters["over_idle_ns"] = (frame_total - idle_total) / n * 1e9;
  }
}

}  // namespace tamrok::bench
