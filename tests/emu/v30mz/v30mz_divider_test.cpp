// The V30MZ's divider as the chip behaves: which signed divisions it refuses (a quotient of
// magnitude 0x80 or 0x8000 and more, -128 and -32768 included, yet not the two divisions of the
// most negative dividend by 0), and the flags AAM by 0 leaves before its interrupt.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_test_bus.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

constexpr std::uint16_t kCodeSegment = 0x0400;
constexpr std::uint16_t kHandlerSegment = 0x0500;

class V30mzDivider : public ::testing::Test {
 protected:
  V30mzDivider() { cpu.bus = &bus; }

  // Runs `bytes` as one instruction from a fresh CPU with vector 0 pointing at a handler;
  // returns whether the instruction entered the division exception.
  bool run(std::initializer_list<std::uint8_t> bytes, std::uint16_t ax, std::uint16_t dx,
           std::uint16_t bx, std::uint16_t flags, bool mul_overflow) {
    cpu.reset();
    cpu.cs = kCodeSegment;
    cpu.sp = 0x2000;
    cpu.ax = ax;
    cpu.dx = dx;
    cpu.bx = bx;
    cpu.flags = flags;
    cpu.mul_overflow = mul_overflow;
    bus.poke16(0x0000, 0x0040);
    bus.poke16(0x0002, kHandlerSegment);
    bus.load(V30MZ::linear(kCodeSegment, 0), bytes);
    cpu.step();
    return cpu.cs == kHandlerSegment;
  }

  V30MZTestBus bus;
  V30MZ cpu;
};

TEST_F(V30mzDivider, SignedDivisionRefusesQuotientsOfMagnitude0x80AndMore) {
  struct Row {
    const char* what;
    bool word;  // IDIV BX (DX:AX) or IDIV BL (AX)
    std::uint16_t dx, ax, bx;
    bool faults;
    std::uint16_t quotient, remainder;  // when it does not fault
  };
  const Row rows[] = {
      // Byte form: AX / BL -> AL quotient, AH remainder.
      {"0xFF80 / 1 = -128", false, 0, 0xFF80, 0x01, true, 0, 0},
      {"0xFF00 / 2 = -128", false, 0, 0xFF00, 0x02, true, 0, 0},
      {"0x0080 / -1 = 128", false, 0, 0x0080, 0xFF, true, 0, 0},
      {"0x0080 / 1 = 128", false, 0, 0x0080, 0x01, true, 0, 0},
      {"0xFF81 / 1 = -127", false, 0, 0xFF81, 0x01, false, 0x81, 0x00},
      {"0x007F / 1 = 127", false, 0, 0x007F, 0x01, false, 0x7F, 0x00},
      {"0xFF01 / 2 = -127 r -1", false, 0, 0xFF01, 0x02, false, 0x81, 0xFF},
      {"0x0100 / 0", false, 0, 0x0100, 0x00, true, 0, 0},
      {"0x8000 / 0 (no fault)", false, 0, 0x8000, 0x00, false, 0x81, 0x00},
      // Word form: DX:AX / BX -> AX quotient, DX remainder.
      {"0xFFFF8000 / 1 = -32768", true, 0xFFFF, 0x8000, 0x0001, true, 0, 0},
      {"0xFFFF0000 / 2 = -32768", true, 0xFFFF, 0x0000, 0x0002, true, 0, 0},
      {"0x00008000 / -1 = 32768", true, 0x0000, 0x8000, 0xFFFF, true, 0, 0},
      {"0xFFFF8001 / 1 = -32767", true, 0xFFFF, 0x8001, 0x0001, false, 0x8001, 0x0000},
      {"0x00007FFF / 1 = 32767", true, 0x0000, 0x7FFF, 0x0001, false, 0x7FFF, 0x0000},
      {"0xFFFF0001 / 2 = -32767 r -1", true, 0xFFFF, 0x0001, 0x0002, false, 0x8001, 0xFFFF},
      {"0x80000000 / 0 (no fault)", true, 0x8000, 0x0000, 0x0000, false, 0x8001, 0x0000},
  };
  for (const Row& row : rows) {
    const bool faulted = row.word ? run({0xF7, 0xFB}, row.ax, row.dx, row.bx, 0, false)
                                  : run({0xF6, 0xFB}, row.ax, row.dx, row.bx, 0, false);
    ASSERT_EQ(faulted, row.faults)
        << row.what << ": expected " << (row.faults ? "the division exception" : "a quotient");
    if (faulted) {
      EXPECT_EQ(cpu.ax, row.ax) << row.what << ": a refused division leaves AX";
      EXPECT_EQ(cpu.dx, row.dx) << row.what << ": a refused division leaves DX";
    } else if (row.word) {
      EXPECT_EQ(cpu.ax, row.quotient) << row.what;
      EXPECT_EQ(cpu.dx, row.remainder) << row.what;
    } else {
      EXPECT_EQ(cpu.ax & 0xFF, row.quotient) << row.what << ": AL";
      EXPECT_EQ(cpu.ax >> 8, row.remainder) << row.what << ": AH";
    }
  }
}

TEST_F(V30mzDivider, AamByZeroSetsZfOnlyWhileAlIsBelow0x40) {
  constexpr std::uint16_t kArithmetic =
      V30MZ::kCF | V30MZ::kPF | V30MZ::kAF | V30MZ::kZF | V30MZ::kSF | V30MZ::kOF;
  const std::uint8_t als[] = {0x00, 0x01, 0x3F, 0x40, 0x7F, 0x80, 0xBF, 0xC0, 0xFF};
  for (const bool latch : {false, true}) {
    for (const std::uint16_t before : {std::uint16_t{0}, kArithmetic}) {
      for (const std::uint8_t al : als) {
        const auto ax = static_cast<std::uint16_t>(0x5A00 | al);
        const std::uint16_t flags = before | V30MZ::kDF;
        ASSERT_TRUE(run({0xD4, 0x00}, ax, 0, 0, flags, latch)) << "AAM 0 must fault";
        std::uint16_t expected = V30MZ::kDF;  // outside the arithmetic flags nothing changes
        if (latch) expected |= V30MZ::kCF | V30MZ::kOF;
        if (al < 0x40) expected |= V30MZ::kZF;
        // The handler sees FLAGS as pushed; the CPU clears IF and TF only on entry.
        const std::uint16_t pushed = bus.peek16(V30MZ::linear(cpu.ss, cpu.sp + 4));
        EXPECT_EQ(pushed & V30MZ::kFlagsMask, expected)
            << "AAM 0 with AL = 0x" << std::hex << int{al} << ", flags before 0x" << before
            << ", multiplier latch " << latch;
        EXPECT_EQ(cpu.ax, ax) << "AAM 0 leaves AX";
      }
    }
  }
}

}  // namespace
}  // namespace tamrok::test
