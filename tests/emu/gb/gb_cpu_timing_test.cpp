// Every opcode's T-cycles against the published LR35902 timing table (in machine cycles of 4
// T-cycles), conditional branches both taken and not, and the CB page.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "emu/gb/gb_cpu.h"
#include "gb_test_bus.h"

namespace tamrok::test {
namespace {

// Machine cycles with conditions not met. HALT, STOP and the undefined opcodes take 1 here (the
// model's no-operations); 0xCB is timed with its second byte below.
// clang-format off
constexpr std::array<int, 256> kMachineCycles = {
    1,3,2,2,1,1,2,1,5,2,2,2,1,1,2,1,
    1,3,2,2,1,1,2,1,3,2,2,2,1,1,2,1,
    2,3,2,2,1,1,2,1,2,2,2,2,1,1,2,1,
    2,3,2,2,3,3,3,1,2,2,2,2,1,1,2,1,
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,
    2,2,2,2,2,2,1,2,1,1,1,1,1,1,2,1,
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,
    2,3,3,4,3,4,2,4,2,4,3,0,3,6,2,4,
    2,3,3,1,3,4,2,4,2,4,3,1,3,1,2,4,
    3,3,2,1,1,4,2,4,4,1,4,1,1,1,2,4,
    3,3,2,1,1,4,2,4,3,2,4,1,1,1,2,4,
};
// clang-format on

// Extra machine cycles of a conditional instruction whose condition holds, and its condition
// code (0 NZ, 1 Z, 2 NC, 3 C).
struct Branch {
  std::uint8_t opcode;
  int extra;
};
constexpr std::array<Branch, 16> kBranches = {{
    {0x20, 1},
    {0x28, 1},
    {0x30, 1},
    {0x38, 1},  // JR cc
    {0xC2, 1},
    {0xCA, 1},
    {0xD2, 1},
    {0xDA, 1},  // JP cc
    {0xC4, 3},
    {0xCC, 3},
    {0xD4, 3},
    {0xDC, 3},  // CALL cc
    {0xC0, 3},
    {0xC8, 3},
    {0xD0, 3},
    {0xD8, 3},  // RET cc
}};

int extra_when_taken(std::uint8_t opcode, std::uint8_t flags) {
  for (const Branch& b : kBranches) {
    if (b.opcode != opcode) continue;
    const int code = (opcode >> 3) & 3;
    const bool z = flags & emu::GbCpu::kFlagZ;
    const bool c = flags & emu::GbCpu::kFlagC;
    const bool holds = code == 0 ? !z : code == 1 ? z : code == 2 ? !c : c;
    return holds ? b.extra : 0;
  }
  return 0;
}

int run_one(std::uint8_t opcode, std::uint8_t second, std::uint8_t flags) {
  GbTestBus bus;
  bus.memory[0x0100] = opcode;
  bus.memory[0x0101] = second;
  emu::GbCpu cpu;
  cpu.bus = &bus;
  cpu.PC = 0x0100;
  cpu.SP = 0xD000;
  cpu.set_hl(0xC000);
  cpu.F = flags;
  const int spent = cpu.step();
  EXPECT_EQ(cpu.cycles, static_cast<std::uint64_t>(spent));
  return spent;
}

TEST(GbCpuTiming, EveryOpcodeTakesItsPublishedCycles) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (opcode == 0xCB) continue;
    for (std::uint8_t flags : {std::uint8_t{0x00}, std::uint8_t{0xF0}}) {
      const auto op = static_cast<std::uint8_t>(opcode);
      const int expected = 4 * (kMachineCycles[op] + extra_when_taken(op, flags));
      EXPECT_EQ(run_one(op, 0x00, flags), expected)
          << "opcode " << std::hex << opcode << " with F=" << int(flags);
    }
  }
}

TEST(GbCpuTiming, CbPageTakesTwoCyclesOnRegistersAndMoreOnHl) {
  for (int second = 0; second < 256; ++second) {
    const bool on_hl = (second & 7) == 6;
    const bool bit_test = (second >> 6) == 1;
    const int machine = !on_hl ? 2 : bit_test ? 3 : 4;
    EXPECT_EQ(run_one(0xCB, static_cast<std::uint8_t>(second), 0x00), 4 * machine)
        << "CB " << std::hex << second;
  }
}

}  // namespace
}  // namespace tamrok::test
