// The computed helpers against the interpreter running the instruction they stand for: a word
// division, a word multiplication, and a 64-word block copy (REP MOVSW), each from the same
// registers. Translated code calls the helpers in place of the instructions.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "emu/wsc.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;
namespace computed = tamrok::game::computed;

constexpr std::uint16_t kCode = 0x0100;

// A machine with all 64 KiB of RAM and `code` at 0000:0100.
std::unique_ptr<Wsc> make_machine(std::initializer_list<std::uint8_t> code) {
  auto wsc = std::make_unique<Wsc>(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  wsc->ports[0x60] = 0x80;
  std::uint16_t at = kCode;
  for (const std::uint8_t byte : code) wsc->ram[at++] = byte;
  wsc->cpu.sp = 0x2000;
  return wsc;
}

void set_operands(Wsc& wsc) {
  wsc.cpu.ax = 0x5678;
  wsc.cpu.dx = 0x0012;
  wsc.cpu.bx = 0x1234;
  wsc.cpu.cx = 64;
  wsc.cpu.si = 0x0400;
  wsc.cpu.di = 0x0800;
  // The operands come from memory as the routine finds them, not folded into the helper.
  benchmark::ClobberMemory();
}

// The interpreter: CS:IP back at the instruction, then one step (a repeated string instruction
// runs to CX = 0).
void interpret(benchmark::State& state, std::initializer_list<std::uint8_t> code) {
  auto wsc = make_machine(code);
  const auto end = static_cast<std::uint16_t>(kCode + code.size());
  for (auto _ : state) {
    set_operands(*wsc);
    wsc->cpu.cs = 0;
    wsc->cpu.ip = kCode;
    while (wsc->cpu.ip != end) wsc->cpu.step();
    benchmark::DoNotOptimize(wsc->cpu.ax);
  }
}

void BM_InterpretedDivWord(benchmark::State& state) {
  interpret(state, {0xF7, 0xF3});  // DIV BX
}
BENCHMARK(BM_InterpretedDivWord);

void BM_ComputedDivideWord(benchmark::State& state) {
  auto wsc = make_machine({});
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    set_operands(*wsc);
    const auto q = computed::divide<std::uint16_t>(m, std::uint32_t{m.regs->dx} << 16 | m.regs->ax,
                                                   m.regs->bx);
    m.regs->ax = q->quotient;
    m.regs->dx = q->remainder;
    benchmark::DoNotOptimize(wsc->cpu.ax);
  }
}
BENCHMARK(BM_ComputedDivideWord);

void BM_InterpretedMulWord(benchmark::State& state) {
  interpret(state, {0xF7, 0xE3});  // MUL BX
}
BENCHMARK(BM_InterpretedMulWord);

void BM_ComputedMultiplyWord(benchmark::State& state) {
  auto wsc = make_machine({});
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    set_operands(*wsc);
    const std::uint32_t product = computed::multiply<std::uint16_t>(m, m.regs->ax, m.regs->bx);
    m.regs->ax = static_cast<std::uint16_t>(product);
    m.regs->dx = static_cast<std::uint16_t>(product >> 16);
    benchmark::DoNotOptimize(wsc->cpu.ax);
  }
}
BENCHMARK(BM_ComputedMultiplyWord);

void BM_InterpretedRepMovsw64(benchmark::State& state) {
  interpret(state, {0xF3, 0xA5});  // REP MOVSW
}
BENCHMARK(BM_InterpretedRepMovsw64);

void BM_ComputedRepeatMoveString64(benchmark::State& state) {
  auto wsc = make_machine({});
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    set_operands(*wsc);
    computed::repeat_move_string<std::uint16_t>(m, m.regs->ds);
    benchmark::DoNotOptimize(wsc->ram[0x0800]);
  }
}
BENCHMARK(BM_ComputedRepeatMoveString64);

}  // namespace
