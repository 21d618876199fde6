// The VBlank handler as the game runs it every frame: eight channel records playing looped notes
// with vibrato and envelopes, so every tick steps all of them and reads events. Reports the heap
// allocations per frame (there must be none).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "emu/wsc.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/sound_internal.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

constexpr std::size_t kBank = 0x3D0000;

void put16(std::vector<std::uint8_t>& rom, std::size_t at, std::uint16_t v) {
  rom[at] = static_cast<std::uint8_t>(v);
  rom[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Music 0 and effect 0 each name four tracks; track k plays on record k, channel k & 3, a note
// of 7 frames in an endless loop with an envelope and vibrato.
std::vector<std::uint8_t> sound_rom() {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  for (int s = 0; s < 24; ++s) put16(rom, kBank + 0xCF06 + 2 * s, 1024 - 16 * (s % 12));
  for (int i = 0; i < 256; ++i) {
    rom[kBank + 0xCF36 + i] = static_cast<std::uint8_t>((i & 0x0F) * 0x11);
    rom[kBank + 0x01E0 + i] = static_cast<std::uint8_t>(0xF0 - (i & 0x0F) * 8);
    rom[kBank + 0x00F0 + i] = static_cast<std::uint8_t>(i * 7);
  }
  for (int i = 0; i < 240; ++i) rom[kBank + i] = static_cast<std::uint8_t>(i % 7 - 3);
  for (int k = 0; k < 8; ++k) {
    const std::size_t entry = kBank + 0x0500 + 6 * k;
    const auto header = static_cast<std::uint16_t>(0x1000 + 0x40 * k);
    put16(rom, entry, static_cast<std::uint16_t>(50 * k));
    rom[entry + 2] = static_cast<std::uint8_t>(k & 3);
    put16(rom, entry + 4, header);
    const std::uint8_t track[] = {0x02,
                                  static_cast<std::uint8_t>(k),
                                  0x0C,
                                  0x00,  // header
                                  0xFD,
                                  0x00,
                                  0xC1,
                                  0x10,
                                  0xA3,
                                  0x12,
                                  static_cast<std::uint8_t>(0x40 + k),
                                  0x07,
                                  0xB0,
                                  0xF0};
    for (std::size_t i = 0; i < sizeof track; ++i) rom[kBank + header + i] = track[i];
  }
  put16(rom, kBank + 0x02E0, 4);  // music 0: tracks 4-7
  rom[kBank + 0x02E2] = 4;
  put16(rom, kBank + 0x0316, 0);  // effect 0: tracks 0-3
  rom[kBank + 0x0318] = 4;
  return rom;
}

void BM_VblankWithEightRecords(benchmark::State& state) {
  Wsc wsc(sound_rom(), 0);
  wsc.out8(0x60, 0x80);
  wsc.cpu.cs = 0xF000;
  wsc.cpu.ss = 0;
  wsc.cpu.ds = 0;
  Machine m = Machine::of(wsc);
  tamrok::game::sound::sound_init_body(m);
  m.regs->ax = 0;
  tamrok::game::sound_request_core(m);
  tamrok::game::play_sound_effect_core(m, 0);
  const std::uint64_t before = tamrok::bench::allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    m.regs->sp = 0x2000;  // the interrupt's frame: FLAGS, CS, IP
    tamrok::game::computed::push(m, m.regs->flags);
    tamrok::game::computed::push(m, m.regs->cs);
    tamrok::game::computed::push(m, m.regs->ip);
    tamrok::game::irq_vblank(m);
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(tamrok::bench::allocations() - before) / static_cast<double>(frames);
  state.counters["active_records"] = __builtin_popcount(wsc.ram[0x0619]);
}
BENCHMARK(BM_VblankWithEightRecords);

}  // namespace
