// Host time of one frame while the bow animation plays, on the effect stand-ins' cartridge (its
// VBlank handler; the bow's graphics bank holds whatever bytes it has) with every translated
// routine installed: the bow plays again and again from a far call in RAM. A step frame lays out
// 100 tile words and sends the sprite table and palettes; a waiting frame only counts. Compare
// both with an idle frame (the CPU halted between VBlanks): the budget is 20 us for a step frame
// and 3 us for a waiting frame above the idle one. The flame's heaviest frame, where its second
// run loads 173 tiles and a palette and places the grid before it draws step 0, is timed the
// same way, and a step frame of the missile projectile, which places sixteen missiles at the
// waiting point and up to sixteen along their paths, each through its adjusting routine.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effect_frame_timing.h"
#include "emu/wsc.h"
#include "game/routines/registry.h"
#include "game/runtime/install.h"

namespace {

using tamrok::emu::Wsc;

constexpr std::uint16_t kCaller = 0xEE00;

enum class Loop { idle, wait_vblank, bow, flame, missile };

std::unique_ptr<Wsc> make_machine(Loop loop) {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/effect_standins.wsc", std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) return nullptr;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  tamrok::game::install(*wsc, tamrok::game::all_routines(), nullptr);
  wsc->out8(0x60, 0x80);
  wsc->ram[0xD6D4] = 2;
  wsc->ram[0xDC12] = 1;
  // The VBlank interrupt to the cartridge's handler at 0xE000:0x0F00.
  wsc->out8(0xB0, 0x20);
  wsc->out8(0xB2, 1u << Wsc::kIrqVblank);
  const std::uint16_t vector = (0x20 + Wsc::kIrqVblank) * 4;
  wsc->ram[vector + 1] = 0x0F;
  wsc->ram[vector + 3] = 0xE0;
  // idle: HLT; JMP back. wait_vblank: CALL FAR 0x4000:0x0009; JMP back. bow: CALL FAR
  // 0x7000:0x0770; JMP back. flame: CALL FAR 0x7000:0x3090; JMP back. missile: CALL FAR
  // 0x7000:0x0DC0; JMP back.
  const std::vector<std::uint8_t> code =
      loop == Loop::idle ? std::vector<std::uint8_t>{0xF4, 0xEB, 0xFD}
      : loop == Loop::wait_vblank
          ? std::vector<std::uint8_t>{0x9A, 0x09, 0x00, 0x00, 0x40, 0xEB, 0xF9}
      : loop == Loop::bow   ? std::vector<std::uint8_t>{0x9A, 0x70, 0x07, 0x00, 0x70, 0xEB, 0xF9}
      : loop == Loop::flame ? std::vector<std::uint8_t>{0x9A, 0x90, 0x30, 0x00, 0x70, 0xEB, 0xF9}
                            : std::vector<std::uint8_t>{0x9A, 0xC0, 0x0D, 0x00, 0x70, 0xEB, 0xF9};
  for (std::size_t i = 0; i < code.size(); ++i) wsc->ram[kCaller + i] = code[i];
  wsc->cpu.cs = 0;
  wsc->cpu.ip = kCaller;
  wsc->cpu.ss = 0;
  wsc->cpu.sp = 0x2000;
  wsc->cpu.ds = 0;
  wsc->cpu.es = 0;
  wsc->cpu.set_flag(tamrok::emu::V30MZ::kIF, true);
  for (int i = 0; i < 4; ++i) wsc->run_frame();
  return wsc;
}

void frames(benchmark::State& state, Loop loop) {
  auto wsc = make_machine(loop);
  if (!wsc) return state.SkipWithError("effect_standins.wsc not found");
  for (auto _ : state) wsc->run_frame();
}
void BM_IdleFrame(benchmark::State& state) {
  frames(state, Loop::idle);
}
// The cartridge's own frame wait called from ROM code every frame: what any waiting routine
// costs, for comparison with the bow's waiting frame.
void BM_WaitVblankFrame(benchmark::State& state) {
  frames(state, Loop::wait_vblank);
}
BENCHMARK(BM_IdleFrame);
BENCHMARK(BM_WaitVblankFrame);

// Frames of an animation against an idle machine's (effect_frame_timing.h).
template <class Wanted>
void animation_frames(benchmark::State& state, Loop loop, Wanted wanted) {
  auto wsc = make_machine(loop);
  auto idle = make_machine(Loop::idle);
  if (!wsc || !idle) return state.SkipWithError("effect_standins.wsc not found");
  tamrok::bench::time_effect_frames(state, *wsc, *idle, wanted);
}
void BM_BowStepFrame(benchmark::State& state) {
  animation_frames(state, Loop::bow, [](int before, int after) { return after != before; });
}
void BM_BowWaitingFrame(benchmark::State& state) {
  animation_frames(state, Loop::bow, [](int before, int after) { return after == before; });
}
// The frame from the first run's last step (21) to the second run's step 0.
void BM_FlameSecondRunFrame(benchmark::State& state) {
  animation_frames(state, Loop::flame,
                   [](int before, int after) { return before == 21 && after == 0; });
}
void BM_MissileStepFrame(benchmark::State& state) {
  animation_frames(state, Loop::missile, [](int before, int after) { return after != before; });
}
BENCHMARK(BM_BowStepFrame)->UseManualTime();
BENCHMARK(BM_MissileStepFrame)->UseManualTime();
BENCHMARK(BM_BowWaitingFrame)->UseManualTime();
BENCHMARK(BM_FlameSecondRunFrame)->UseManualTime();

}  // namespace
