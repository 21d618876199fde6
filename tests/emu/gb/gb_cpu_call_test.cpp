// The Game Boy processor's `call` (budget, HALT, the watch hook, the stack it leaves), the EI
// delay, and the order of the bus accesses of stack instructions.

#include <gtest/gtest.h>

#include <vector>

#include "emu/gb/gb_cpu.h"
#include "gb_test_bus.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kStackTop = 0xE000;

struct CallRig {
  GbTestBus bus;
  emu::GbCpu cpu;
  CallRig() {
    EXPECT_TRUE(bus.load_code("cpu_groups"));
    cpu.bus = &bus;
    cpu.SP = kStackTop;
  }
  // The address of routine `index` of code/cpu_groups.s (see the Routine enum there).
  std::uint16_t routine(int index) const {
    return bus.word(static_cast<std::uint16_t>(0x0200 + 2 * index));
  }
};

constexpr int kAluAdd = 0;
constexpr int kHaltHere = 49;
constexpr int kJrLoop = 53;

TEST(GbCpuCall, ZeroBudgetRunsNothingButPushesTheReturnAddress) {
  CallRig rig;
  rig.cpu.B = 0x55;
  EXPECT_FALSE(rig.cpu.call(rig.routine(kHaltHere), 0));
  EXPECT_EQ(rig.cpu.cycles, 0u);
  EXPECT_EQ(rig.cpu.B, 0x55) << "no instruction may run on a budget of 0";
  EXPECT_EQ(rig.bus.memory[kStackTop - 1], 0xFE);
  EXPECT_EQ(rig.bus.memory[kStackTop - 2], 0xFF);
  EXPECT_EQ(rig.cpu.SP, kStackTop);
}

TEST(GbCpuCall, SpentBudgetStopsAfterTheInstructionThatCrossesItAndRestoresSp) {
  CallRig rig;
  // LD B,3 (8 cycles) then DEC B (4): the budget of 10 is crossed by DEC B.
  EXPECT_FALSE(rig.cpu.call(rig.routine(kJrLoop), 10));
  EXPECT_EQ(rig.cpu.cycles, 12u);
  EXPECT_EQ(rig.cpu.B, 2);
  EXPECT_EQ(rig.cpu.SP, kStackTop) << "an over-budget call must not leave its frame on the stack";
  // Frame after frame of cut-short calls never walk the stack down.
  for (int frame = 0; frame < 100; ++frame) rig.cpu.call(rig.routine(kJrLoop), 10);
  EXPECT_EQ(rig.cpu.SP, kStackTop);
}

TEST(GbCpuCall, HaltEndsTheCallAndTheNextCallRunsNormally) {
  CallRig rig;
  EXPECT_FALSE(rig.cpu.call(rig.routine(kHaltHere), 1000));
  EXPECT_TRUE(rig.cpu.halted);
  EXPECT_EQ(rig.cpu.B, 9) << "the instruction after HALT ran";
  EXPECT_EQ(rig.cpu.cycles, 12u);
  EXPECT_EQ(rig.cpu.SP, kStackTop);
  EXPECT_EQ(rig.cpu.step(), 4) << "a halted processor idles 4 cycles a step";
  EXPECT_EQ(rig.cpu.B, 9);

  rig.cpu.A = 1;
  rig.cpu.B = 2;
  EXPECT_TRUE(rig.cpu.call(rig.routine(kAluAdd), 1000));
  EXPECT_FALSE(rig.cpu.halted);
  EXPECT_EQ(rig.cpu.A, 3);
}

TEST(GbCpuCall, WatchRunsOnEveryArrivalBeforeTheInstruction) {
  CallRig rig;
  const std::uint16_t loop = static_cast<std::uint16_t>(rig.routine(kJrLoop) + 2);  // DEC B
  std::vector<int> b_seen;
  rig.cpu.watch_pc = loop;
  rig.cpu.on_watch = [&] { b_seen.push_back(rig.cpu.B); };
  EXPECT_TRUE(rig.cpu.call(rig.routine(kJrLoop), 1000));
  EXPECT_EQ(b_seen, (std::vector<int>{3, 2, 1}));
  // LD B (8), three DEC B (4 each), two JR NZ taken (12), one not (8), RET (16).
  EXPECT_EQ(rig.cpu.cycles, 8u + 12u + 24u + 8u + 16u);
}

TEST(GbCpuCall, StateCarriesOverBetweenCalls) {
  CallRig rig;
  rig.cpu.A = 0x10;
  rig.cpu.B = 0x01;
  ASSERT_TRUE(rig.cpu.call(rig.routine(kAluAdd), 100));
  ASSERT_TRUE(rig.cpu.call(rig.routine(kAluAdd), 100));
  EXPECT_EQ(rig.cpu.A, 0x12);
  EXPECT_EQ(rig.cpu.cycles, 40u);
}

struct EiCase {
  const char* name;
  std::vector<std::uint8_t> code;
  std::vector<bool> ime_after_step;
};

TEST(GbCpuInterruptEnable, EiTakesEffectAfterTheFollowingInstruction) {
  const std::vector<EiCase> cases = {
      {"EI, NOP, NOP", {0xFB, 0x00, 0x00}, {false, false, true}},
      {"EI, DI cancels", {0xFB, 0xF3, 0x00, 0x00}, {false, false, false, false}},
      {"DI after IME", {0xFB, 0x00, 0x00, 0xF3}, {false, false, true, false}},
      {"RETI at once", {0xD9}, {true}},
  };
  for (const EiCase& c : cases) {
    GbTestBus bus;
    for (std::size_t i = 0; i < c.code.size(); ++i) bus.memory[0x100 + i] = c.code[i];
    bus.memory[0xD000] = 0x00;  // RETI's return address 0x0100 is irrelevant here
    emu::GbCpu cpu;
    cpu.bus = &bus;
    cpu.PC = 0x100;
    cpu.SP = 0xD000;
    for (std::size_t s = 0; s < c.ime_after_step.size(); ++s) {
      cpu.step();
      EXPECT_EQ(cpu.IME, c.ime_after_step[s]) << c.name << ", after step " << s + 1;
    }
  }
}

TEST(GbCpuBus, StackInstructionsTouchMemoryInTheChipsOrder) {
  GbTestBus bus;
  bus.load(0x0100, {0xCD, 0x34, 0x12});  // CALL 0x1234
  bus.load(0x1234, {0xC5});              // PUSH BC
  emu::GbCpu cpu;
  cpu.bus = &bus;
  cpu.PC = 0x0100;
  cpu.SP = 0xD000;
  cpu.set_bc(0xBEEF);
  bus.record = true;
  EXPECT_EQ(cpu.step(), 24);
  EXPECT_EQ(cpu.step(), 16);
  using A = GbTestBus::Access;
  const std::vector<A> expected = {
      {false, 0x0100, 0xCD}, {false, 0x0101, 0x34}, {false, 0x0102, 0x12},
      {true, 0xCFFF, 0x01},  {true, 0xCFFE, 0x03},  // return address 0x0103, high byte first
      {false, 0x1234, 0xC5}, {true, 0xCFFD, 0xBE},  {true, 0xCFFC, 0xEF},
  };
  EXPECT_EQ(bus.accesses, expected);
  EXPECT_EQ(cpu.SP, 0xCFFC);
}

}  // namespace
}  // namespace tamrok::test
