// One frame of an achievement card's wave as the card plays it: the 32 wave bytes stepped, then
// a whole frame of the handheld with the line interrupt on, whose native handler moves the
// screen-2 window on lines 48-79 and reports each line through Event 33 to one subscriber. The
// processor idles in HLT meanwhile, as the card does inside its frame wait, and the picture is
// not drawn, so the figure is the wave's own cost. It must stay well under 1 ms of host time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "emu/wsc.h"
#include "game/routines/registry.h"
#include "game/routines/story/title_internal.h"
#include "game/runtime/hooks.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

constexpr std::uint16_t kIdle = 0x0600;     // hlt; jmp $-3
constexpr std::uint16_t kVblank = 0x0700;   // acknowledge, iret
constexpr std::uint8_t kVectorBase = 0x20;  // as the game: line compare at 0x24, VBlank at 0x26

void put(Wsc& wsc, std::uint16_t at, std::initializer_list<std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) wsc.ram[at++] = b;
}

void BM_CardWaveFrame(benchmark::State& state) {
  auto wsc = std::make_unique<Wsc>(std::vector<std::uint8_t>(0x400000, 0xFF), 0);
  wsc->out8(0x60, 0x80);
  wsc->render_enabled = false;
  wsc->audio_enabled = false;
  tamrok::game::Session& session = tamrok::game::Session::of(*wsc);
  tamrok::game::install(*wsc, tamrok::game::all_routines(), "irq_achievement_window");
  int lines = 0;
  auto subscription = session.registry.subscribe(
      tamrok::game::hooks::Event::intro_scene,
      [&lines](Machine&, const tamrok::game::hooks::Args& a) { lines += a.a == 13; });
  put(*wsc, kIdle, {0xF4, 0xEB, 0xFD});
  put(*wsc, kVblank, {0x50, 0xB0, 0x40, 0xE6, 0xB6, 0x58, 0xCF});
  put(*wsc, (kVectorBase + 4) * 4, {0x94, 0x3C, 0x00, 0xC0});
  put(*wsc, (kVectorBase + 6) * 4, {0x00, 0x07, 0x00, 0x00});
  wsc->out8(0xB0, kVectorBase);
  wsc->out8(0x03, 48);
  wsc->out8(0xB2, 0x50);  // line compare and VBlank
  wsc->cpu.cs = 0;
  wsc->cpu.ip = kIdle;
  wsc->cpu.ss = 0;
  wsc->cpu.sp = 0xFE00;
  wsc->cpu.flags = 0x0202;
  Machine m = Machine::of(*wsc);
  for (std::uint16_t i = 0; i < 32; ++i) wsc->ram[0xD6FE + i] = static_cast<std::uint8_t>(i * 3);
  wsc->run_frame();
  lines = 0;
  const std::uint64_t before = tamrok::bench::allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    tamrok::game::title_steps::advance_wave(m);
    wsc->run_frame();
    ++frames;
  }
  state.counters["lines_per_frame"] = static_cast<double>(lines) / static_cast<double>(frames);
  state.counters["allocations_per_frame"] =
      static_cast<double>(tamrok::bench::allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_CardWaveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
