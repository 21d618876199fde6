// The runtime's hot paths: a direct native run by `Wsc::tick`, a fiber-run native that calls ROM
// code and is resumed by the return trap, a bare fiber round trip, and firing hooks with no and
// with five subscribers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/runtime/fiber.h"
#include "game/runtime/hooks.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Fiber;
using tamrok::game::Machine;
using tamrok::game::Routine;
using tamrok::game::Session;
namespace hooks = tamrok::game::hooks;

constexpr std::uint32_t kRetf = 0x340100;     // ROM: RETF
constexpr std::uint32_t kDirect = 0x340200;   // a direct native
constexpr std::uint32_t kCallOut = 0x340300;  // a fiber-run native calling kRetf

// A 4 MiB cartridge (the game's size) with a RETF at kRetf; the machine runs bank 0x34 at
// CS 0x4000 with a stack in RAM.
std::unique_ptr<Wsc> make_machine() {
  std::vector<std::uint8_t> rom(0x400000, 0xFF);
  rom[kRetf] = 0xCB;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->cpu.cs = 0x4000;
  wsc->cpu.ss = 0x0000;
  wsc->cpu.sp = 0x2000;
  return wsc;
}

// Loops on itself: the next step runs it again.
void direct_native(Machine& m) {
  m.regs->ip = static_cast<std::uint16_t>(kDirect);
}

void call_out_native(Machine& m) {
  m.call_far_at(kRetf);
  m.regs->ip = static_cast<std::uint16_t>(kCallOut);
}

const Routine kRows[] = {
    {"direct_native", kDirect, 0, direct_native, 1, 1, 0, 0, 0},
    {"call_out_native", kCallOut, 0, call_out_native, 1, 0, 1, 0, 0},
};

// One step of `Wsc::tick` that runs a direct native (Machine built, native called, 16 cycles).
void BM_DirectNativeCall(benchmark::State& state) {
  auto wsc = make_machine();
  tamrok::game::install(*wsc, kRows, nullptr);
  wsc->cpu.ip = static_cast<std::uint16_t>(kDirect);
  for (auto _ : state) wsc->tick(true, true);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectNativeCall);

// A fiber-run native calling ROM code and taking the return: three steps (the native parks in
// its call-out, the interpreter runs RETF to the bank's last byte, the trap resumes the fiber
// and the native ends). One iteration is the whole round trip, fiber creation included.
void BM_FiberNativeCallOutAndReturn(benchmark::State& state) {
  auto wsc = make_machine();
  tamrok::game::install(*wsc, kRows, nullptr);
  wsc->cpu.ip = static_cast<std::uint16_t>(kCallOut);
  Session& session = Session::of(*wsc);
  for (auto _ : state) {
    wsc->tick(true, true);
    wsc->tick(true, true);
    wsc->tick(true, true);
  }
  if (!session.parked.empty() || wsc->cpu.ip != static_cast<std::uint16_t>(kCallOut)) {
    state.SkipWithError("the call-out did not come back");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiberNativeCallOutAndReturn);

// A bare fiber: made, resumed, yielded once, resumed to its end, destroyed.
void BM_FiberRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    Fiber fiber([] { Fiber::yield(); });
    fiber.resume();
    fiber.resume();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiberRoundTrip);

// One switch pair on a long-lived fiber: resume and yield.
void BM_FiberSwitch(benchmark::State& state) {
  bool stop = false;
  Fiber fiber([&] {
    while (!stop) Fiber::yield();
  });
  for (auto _ : state) fiber.resume();
  stop = true;
  fiber.resume();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiberSwitch);

void BM_EmitWithoutSubscribers(benchmark::State& state) {
  auto wsc = make_machine();
  Session::of(*wsc);
  Machine m = Machine::of(*wsc);
  for (auto _ : state) hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmitWithoutSubscribers);

void BM_EmitToFiveSubscribers(benchmark::State& state) {
  auto wsc = make_machine();
  Session& session = Session::of(*wsc);
  std::vector<hooks::Subscription> subscriptions;
  int calls = 0;
  for (int i = 0; i < 5; ++i) {
    subscriptions.push_back(session.registry.subscribe(
        hooks::Event::frame_wait, [&calls](Machine&, const hooks::Args& a) { calls += a.a; }));
  }
  Machine m = Machine::of(*wsc);
  for (auto _ : state) hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmitToFiveSubscribers);

}  // namespace
