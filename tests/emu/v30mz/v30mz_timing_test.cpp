// The V30MZ's cycle model: instruction sequences and their cycle totals as the prefetch queue,
// the calibration table, bus accesses and flushes add them up.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_test_bus.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

constexpr std::uint16_t kCodeSegment = 0x0400;  // code at linear 0x4000 (even)

struct Trace {
  std::vector<int> costs;
  int total = 0;
};

class V30mzTiming : public ::testing::Test {
 protected:
  V30mzTiming() {
    cpu.bus = &bus;
    cpu.reset();
    cpu.cs = kCodeSegment;
    cpu.ip = 0;
    cpu.sp = 0x2000;
  }

  Trace run(std::initializer_list<std::uint8_t> code, int steps) {
    bus.load(V30MZ::linear(kCodeSegment, 0), code);
    Trace r;
    for (int i = 0; i < steps; ++i) {
      r.costs.push_back(cpu.step());
      r.total += r.costs.back();
    }
    return r;
  }

  V30MZTestBus bus;
  V30MZ cpu;
};

TEST_F(V30mzTiming, TableHoldsTheCalibrationRecords) {
  EXPECT_EQ(V30MZ::kTimingTable.size(), 280u);
  int filled = 0;
  for (const std::int8_t entry : V30MZ::kTiming) filled += entry != V30MZ::kTimingEmpty;
  EXPECT_EQ(filled, 282);  // the list plus the two repeated-move entries
  EXPECT_EQ(V30MZ::kTiming[V30MZ::timing_index(0, 0xEB, 0, 1, 0)], 2);
  EXPECT_EQ(V30MZ::kTiming[V30MZ::timing_index(0, 0xEB, 0, 0, 0)], 3);
  EXPECT_EQ(V30MZ::kTiming[V30MZ::timing_index(1, 0xFF, 2, 0, 0)], 1);
  EXPECT_EQ(V30MZ::kTiming[V30MZ::timing_index(2, 0xA5, 0, 1, 0)], 9);
  EXPECT_EQ(V30MZ::kTiming[V30MZ::timing_index(2, 0xAB, 0, 1, 0)], 10);
  EXPECT_EQ(V30MZ::kTiming[V30MZ::timing_index(0, 0x86, 16, 0, 0)], 4);
  EXPECT_EQ(V30MZ::kTiming[V30MZ::timing_index(0, 0x27, 0, 0, 0)], V30MZ::kTimingEmpty);
}

TEST_F(V30mzTiming, NopsFillTheQueue) {
  // The first NOP starts with an empty queue (1 fetch) and runs its table cycle; the queue then
  // stays ahead and every NOP costs 1.
  const Trace r = run({0x90, 0x90, 0x90}, 3);
  EXPECT_EQ(r.costs, (std::vector<int>{2, 1, 1}));
}

TEST_F(V30mzTiming, ShortJumpOverQueuedBytes) {
  // nop ; jmp $+4 ; (2 bytes) ; nop: the jump costs its table cycles (2) and one refill, and
  // the target starts where the refill left the queue.
  const Trace r = run({0x90, 0xEB, 0x02, 0xCC, 0xCC, 0x90}, 3);
  EXPECT_EQ(r.costs, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(cpu.ip, 6);
}

TEST_F(V30mzTiming, ConditionalJumpTakenAndNot) {
  cpu.flags = 0;
  EXPECT_EQ(run({0x74, 0x02}, 1).total, 2);  // jz not taken
  cpu.reset();
  cpu.cs = kCodeSegment;
  cpu.flags = V30MZ::kZF;
  EXPECT_EQ(run({0x74, 0x02}, 1).total, 4);  // taken: table 2, first fetch 1, refill 1
}

TEST_F(V30mzTiming, WordAccessAlignmentAndTheBatteryWindow) {
  // mov ax, [addr]: 3 code bytes need a second fetch; the word costs 1, 2 + 1 misaligned
  // cycle, or 2 in the battery-RAM window (an 8-bit bus, no misalignment cycle).
  struct Row {
    std::uint16_t ds;
    std::uint16_t offset;
    int cycles;
  };
  for (const Row row : {Row{0x0000, 0x0100, 4}, Row{0x0000, 0x0101, 6}, Row{0x1000, 0x0001, 5}}) {
    cpu.reset();
    cpu.cs = kCodeSegment;
    cpu.ds = row.ds;
    const auto lo = static_cast<std::uint8_t>(row.offset);
    const auto hi = static_cast<std::uint8_t>(row.offset >> 8);
    EXPECT_EQ(run({0xA1, lo, hi}, 1).total, row.cycles)
        << "mov ax, [" << std::hex << row.ds << ":" << row.offset << "]";
  }
}

TEST_F(V30mzTiming, SegmentPrefixUsesItsOwnClass) {
  // es: mov ax, [0x0100]: class 1 has 0 internal cycles for 0xA1; the 4 code bytes need two
  // fetches and the queue is then exhausted, so one refill follows.
  EXPECT_EQ(run({0x26, 0xA1, 0x00, 0x01}, 1).total, 4);
}

TEST_F(V30mzTiming, StackWordsAtEvenAndOddSp) {
  EXPECT_EQ(run({0x50, 0x5B}, 2).costs, (std::vector<int>{3, 1}));  // push ax ; pop bx
  cpu.reset();
  cpu.cs = kCodeSegment;
  cpu.sp = 0x2001;
  EXPECT_EQ(run({0x50, 0x5B}, 2).costs, (std::vector<int>{5, 3}));
}

TEST_F(V30mzTiming, OpcodesOutsideTheTableUseTheirOwnCount) {
  // DAA has no calibration entry: its 10 base cycles less one, plus the first fetch.
  EXPECT_EQ(run({0x27}, 1).total, 10);
}

TEST_F(V30mzTiming, ModrmOperandClass) {
  cpu.bx = 0x0100;
  // add [bx], al: no class-0 entry, so base 3 - 1 = 2 internal; read and write 1 each.
  EXPECT_EQ(run({0x00, 0x07}, 1).total, 5);
  cpu.reset();
  cpu.cs = kCodeSegment;
  cpu.bx = 0x0100;
  // es: add [bx], al: class 1 operand class 1 has 0 internal cycles.
  EXPECT_EQ(run({0x26, 0x00, 0x07}, 1).total, 4);
}

TEST_F(V30mzTiming, OpcodesWithoutAnOperandClassIgnoreTheLastModrmByte) {
  // The modrm byte an earlier instruction decoded stays in the CPU; an instruction without an
  // operand class is timed by its class-0 entry (or its own count) whatever that byte was.
  struct Row {
    std::initializer_list<std::uint8_t> code;
    std::uint16_t flags;
    int cycles;
  };
  const Row rows[] = {
      {{0x90}, 0, 2},                   // nop: table 1, first fetch 1
      {{0x27}, 0, 10},                  // daa: no entry, its own count
      {{0x74, 0x02}, V30MZ::kZF, 4},    // jz taken: table 2, first fetch 1, refill 1
      {{0xEB, 0x02, 0xCC, 0xCC}, 0, 4}  // jmp short: the same
  };
  for (const Row& row : rows) {
    for (const std::uint8_t leftover : {0x00, 0x07, 0x3F, 0x86, 0xC0, 0xD8, 0xFF}) {
      cpu.reset();
      cpu.cs = kCodeSegment;
      cpu.flags = row.flags;
      cpu.modrm = leftover;
      cpu.modrm_memory = leftover < 0xC0;
      EXPECT_EQ(run(row.code, 1).total, row.cycles)
          << "opcode " << std::hex << +*row.code.begin() << " after modrm " << +leftover;
    }
  }
}

TEST_F(V30mzTiming, PortWaitStates) {
  struct Row {
    std::uint8_t opcode;
    std::uint8_t port;
    int cycles;
  };
  for (const Row row :
       {Row{0xE4, 0x90, 10}, Row{0xE4, 0xC0, 9}, Row{0xE4, 0x20, 8}, Row{0xE5, 0x91, 12}}) {
    cpu.reset();
    cpu.cs = kCodeSegment;
    EXPECT_EQ(run({row.opcode, row.port}, 1).total, row.cycles)
        << "opcode " << std::hex << +row.opcode << " port " << +row.port;
  }
}

TEST_F(V30mzTiming, RepeatedMoveChargesEachElement) {
  // rep movsw, CX = 2: the first element runs with the repeat class and jumps back onto its
  // opcode (table 9, one refill); the second is a plain continuation (class 0, 5 cycles).
  cpu.cx = 2;
  cpu.si = 0x0100;
  cpu.di = 0x0200;
  const Trace r = run({0xF3, 0xA5}, 2);
  EXPECT_EQ(r.costs, (std::vector<int>{13, 7}));
  EXPECT_EQ(cpu.cx, 0);
  EXPECT_EQ(cpu.ip, 2);
}

TEST_F(V30mzTiming, EmptyQueueAfterNative) {
  run({0x90, 0x90}, 1);
  // What the machine does after a native routine ran.
  cpu.expected_fetch = V30MZ::kNoFetch;
  cpu.queue_flushed = true;
  EXPECT_EQ(cpu.step(), 2);
}

TEST_F(V30mzTiming, CyclesAccumulate) {
  cpu.cycles = 1000;
  const Trace r = run({0x90, 0xEB, 0x02, 0xCC, 0xCC, 0x90}, 3);
  EXPECT_EQ(cpu.cycles, 1000u + static_cast<std::uint64_t>(r.total));
}

}  // namespace
}  // namespace tamrok::test
