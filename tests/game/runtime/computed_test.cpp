// The computed-flag helpers against the interpreter: each helper and the instruction it stands
// for run on the same operands and flags (boundary values and seeded random ones), and must leave
// the same result, FLAGS word, registers and memory. Translated code and ROM code must agree.

#include "game/runtime/computed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "game/runtime/body_helpers.h"
#include "game/runtime/computed_differential.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using namespace computed_test;
using emu::V30MZ;
using emu::V30MZRegisters;

// Runs each helper and the machine instruction it replaces from the same starting state, then
// compares what they leave. Two-operand helpers go through check_binary; the other comparisons
// drive a Differential by hand: set the registers, interpret the instruction bytes, translate
// through a lambda calling the helper, then ask same for the verdict. Starting flags and part of
// the operands come from fixed-seed generators, so a failure repeats on the next run. The last
// test uses no interpreter: it calls the helpers on one machine and checks literal results and
// flags, where each call starts from the flags the one before left.
TEST(ComputedAgainstInterpreter, AddAndAddWithCarry) {
  check_binary<std::uint8_t>("ADD AL, BL", 0x00, false, computed::add<std::uint8_t>);
  // ADC shares its helper with ADD; the true marks the form that takes CF in as a third operand,
  // which ADD must ignore.
  check_binary<std::uint8_t>("ADC AL, BL", 0x10, true, computed::add<std::uint8_t>);
  check_binary<std::uint16_t>("ADD AX, BX", 0x01, false, computed::add<std::uint16_t>);
  check_binary<std::uint16_t>("ADC AX, BX", 0x11, true, computed::add<std::uint16_t>);
}

TEST(ComputedAgainstInterpreter, SubtractAndSubtractWithBorrow) {
  check_binary<std::uint8_t>("SUB AL, BL", 0x28, false, computed::subtract<std::uint8_t>);
  // As with ADC, one helper serves both forms: SBB also subtracts the incoming CF, SUB does not.
  check_binary<std::uint8_t>("SBB AL, BL", 0x18, true, computed::subtract<std::uint8_t>);
  check_binary<std::uint16_t>("SUB AX, BX", 0x29, false, computed::subtract<std::uint16_t>);
  check_binary<std::uint16_t>("SBB AX, BX", 0x19, true, computed::subtract<std::uint16_t>);
}

TEST(ComputedAgainstInterpreter, RoutineBodyCompareAndAluFlags) {
  const auto cmp8 = [](Machine& m, std::uint8_t a, std::uint8_t b, int) {
    const bool equal = misc_cmp(m, a, b, 8);
    EXPECT_EQ(equal, a == b);
    // CMP discards the difference, so the value to compare is AL itself, which must come through
    // unchanged.
    return static_cast<std::uint8_t>(m.al());
  };
  const auto cmp16 = [](Machine& m, std::uint16_t a, std::uint16_t b, int) {
    misc_cmp(m, a, b, 16);
    return m.regs->ax;
  };
  check_binary<std::uint8_t>("CMP AL, BL", 0x38, false, cmp8);
  check_binary<std::uint16_t>("CMP AX, BX", 0x39, false, cmp16);
  // The lambdas drop the carry argument because plain ADD and SUB do not read CF; the operator is
  // chosen by the character and the width by the bit count.
  check_binary<std::uint8_t>("ADD AL, BL", 0x00, false,
                             [](Machine& m, std::uint8_t a, std::uint8_t b, int) {
                               return static_cast<std::uint8_t>(misc_alu_flags(m, a, b, 8, '+'));
                             });
  check_binary<std::uint16_t>("SUB AX, BX", 0x29, false,
                              [](Machine& m, std::uint16_t a, std::uint16_t b, int) {
                                return misc_alu_flags(m, a, b, 16, '-');
                              });
}

TEST(ComputedAgainstInterpreter, IncrementAndDecrement) {
  struct Form {
    const char* name;
    std::initializer_list<std::uint8_t> code;
    bool byte;
    bool decrement;
  };
  const Form forms[] = {{"INC AL", {0xFE, 0xC0}, true, false},
                        {"DEC AL", {0xFE, 0xC8}, true, true},
                        {"INC AX", {0x40}, false, false},
                        {"DEC AX", {0x48}, false, true}};
  std::mt19937 random(42);
  Differential d;
  for (const Form& form : forms) {
    // Only the first of each pair is used, as these instructions have one operand. The byte forms
    // also start with the full 16-bit value in AX, so AH holds data that must survive.
    for (const auto& [value, ignored] : operand_pairs<std::uint16_t>()) {
      V30MZRegisters r{};
      r.ax = value;
      r.sp = 0x2000;
      // Random starting flags matter here because INC and DEC leave CF as it was: both a set and a
      // clear CF have to come through.
      r.flags = flags_from(random());
      d.set(r);
      d.interpret(form.code);
      d.translate([&](Machine& m) {
        if (form.byte) {
          m.set_al(computed::increment<std::uint8_t>(m, m.al(), form.decrement));
        } else {
          m.regs->ax = computed::increment<std::uint16_t>(m, m.regs->ax, form.decrement);
        }
      });
      ASSERT_TRUE(d.same(std::string(form.name) + format(" %04X (FLAGS %04X)", value, r.flags)));
    }
  }
}

// Shifts by CL = 0 to 33 (counts are taken modulo 32: 0 and 32 keep the value and CF but write
// the other flags) on boundary and random values.
TEST(ComputedAgainstInterpreter, Shifts) {
  struct Form {
    const char* name;
    std::uint8_t opcode, modrm;
    bool byte;
    int kind;  // 0 SHL, 1 SHR, 2 SAR
  };
  // The opcode picks the width (0xD2 byte, 0xD3 word) and the ModRM byte picks the operation on AL
  // or AX: 0xE0 SHL, 0xE8 SHR, 0xF8 SAR.
  const Form forms[] = {{"SHL AX, CL", 0xD3, 0xE0, false, 0}, {"SHL AL, CL", 0xD2, 0xE0, true, 0},
                        {"SHR AL, CL", 0xD2, 0xE8, true, 1},  {"SAR AL, CL", 0xD2, 0xF8, true, 2},
                        {"SHR AX, CL", 0xD3, 0xE8, false, 1}, {"SAR AX, CL", 0xD3, 0xF8, false, 2}};
  std::mt19937 random(7);
  Differential d;
  std::vector<std::uint16_t> values = {0x0000, 0x0001, 0x0040, 0x007F, 0x0080, 0x00C1,
                                       0x00FF, 0x4000, 0x7FFF, 0x8000, 0xC001, 0xFFFF};
  for (int i = 0; i < 60; ++i) values.push_back(static_cast<std::uint16_t>(random()));
  for (const Form& form : forms) {
    int failures = 0;
    for (int count = 0; count <= 33; ++count) {
      for (const std::uint16_t value : values) {
        V30MZRegisters r{};
        r.ax = value;
        // CH holds 1 while CL holds the count, so a count of 3 gives CX = 0x0103; the helpers are
        // passed CL alone.
        r.cx = static_cast<std::uint16_t>(count | 0x0100);
        r.sp = 0x2000;
        r.flags = flags_from(random());
        d.set(r);
        d.interpret({form.opcode, form.modrm});
        d.translate([&](Machine& m) {
          if (form.kind == 0 && form.byte) {
            m.set_al(computed::shift_left<std::uint8_t>(m, m.al(), m.cl()));
          } else if (form.kind == 0) {
            m.regs->ax = computed::shift_left(m, m.regs->ax, m.cl());
          } else if (form.byte) {
            m.set_al(computed::shift_right<std::uint8_t>(m, m.al(), m.cl(), form.kind == 2));
          } else {
            m.regs->ax =
                computed::shift_right<std::uint16_t>(m, m.regs->ax, m.cl(), form.kind == 2);
          }
        });
        const auto verdict = d.same(std::string(form.name) +
                                    format(" %04X by %u (FLAGS %04X)", value, count, r.flags));
        EXPECT_TRUE(verdict);
        // The break leaves only the loop over values. Since failures is kept for the whole form,
        // from the fifth failure on each later count stops at its first mismatch, which limits the
        // output while still trying every count.
        if (!verdict && ++failures >= 5) break;
      }
    }
  }
}

TEST(ComputedAgainstInterpreter, StackWords) {
  Differential d;
  V30MZRegisters r{};
  r.ax = 0x1234;
  r.bx = 0x5678;
  r.cx = 0x9ABC;
  r.dx = 0xDEF0;
  r.bp = 0x1111;
  r.si = 0x2222;
  r.di = 0x3333;
  r.ss = 0x0000;
  r.sp = 0x0001;  // the first push wraps below offset 0 of the stack segment
  r.flags = 0x0002;
  d.set(r);
  // SP goes from 0x0001 to 0xFFFF with PUSH AX, to 0xFFEF with the eight words of PUSHA, and to
  // 0xFFED with PUSH BX.
  d.interpret({0x50, 0x60, 0x53});  // PUSH AX; PUSHA; PUSH BX
  d.translate([](Machine& m) {
    computed::push(m, m.regs->ax);
    computed::save_registers(m);
    computed::push(m, m.regs->bx);
  });
  ASSERT_TRUE(d.same("PUSH AX; PUSHA; PUSH BX", true));

  // POP CX; POPA (skipping SP's slot, which is overwritten first); POP DX.
  d.poke16(0xFFF5, 0xEEEE);
  // No set comes between the rounds, so the pops read the stack the pushes left. CX first takes
  // BX's 0x5678, then POPA puts 0x9ABC back; DX ends with the 0x1234 pushed first.
  d.interpret({0x59, 0x61, 0x5A});
  d.translate([](Machine& m) {
    m.regs->cx = computed::pop(m);
    computed::restore_registers(m);
    m.regs->dx = computed::pop(m);
  });
  ASSERT_TRUE(d.same("POP CX; POPA; POP DX", true));
  EXPECT_EQ(d.native_cpu().sp, 0x0001);
  EXPECT_EQ(d.native_cpu().ax, 0x1234);
}

TEST(ComputedAgainstInterpreter, MenuRestoreIsPopSsEsDsAndPopa) {
  Differential d;
  V30MZRegisters r{};
  r.ss = 0x0000;
  r.sp = 0x1F00;
  r.flags = 0x0002;
  d.set(r);
  // The frame a menu routine built: PUSHA, PUSH DS, PUSH ES, PUSH SS.
  const std::uint16_t words[] = {0x0000 /*SS*/, 0x0700 /*ES*/, 0x0800 /*DS*/, 0x4444,
                                 0x5555,        0x6666,        0x0000,        0x7777,
                                 0x8888,        0x9999,        0xAAAA};
  for (std::size_t i = 0; i < std::size(words); ++i) {
    d.poke16(static_cast<std::uint16_t>(0x1F00 + 2 * i), words[i]);
  }
  d.interpret({0x17, 0x07, 0x1F, 0x61});  // POP SS; POP ES; POP DS; POPA
  d.translate([](Machine& m) { menu_restore(m); });
  ASSERT_TRUE(d.same("POP SS; POP ES; POP DS; POPA", true));
  EXPECT_EQ(d.native_cpu().ax, 0xAAAA);
  EXPECT_EQ(d.native_cpu().ds, 0x0800);
}

TEST(ComputedAgainstInterpreter, CopyWords) {
  struct Case {
    const char* what;
    std::uint16_t cx, si, di;
    bool down;
  };
  // In the overlapping case each word written is the next one read, so 0x1000 is repeated from
  // 0x0302 to 0x0310; a copy that buffered its source would differ. The downward case starts at
  // the last word, 0x0304, and works back to 0x0300.
  const Case cases[] = {
      {"CX 0 copies nothing", 0, 0x0300, 0x0400, false},
      {"three words up", 3, 0x0300, 0x0400, false},
      {"three words down", 3, 0x0304, 0x0404, true},
      {"overlapping, destination above", 8, 0x0300, 0x0302, false},
      {"source wraps at the segment end", 2, 0xFFFF, 0x0500, false},
  };
  for (const Case& c : cases) {
    // A new pair per case, so that no copy sees words an earlier one moved.
    Differential d;
    for (std::uint16_t i = 0; i < 32; ++i) {
      d.poke16(static_cast<std::uint16_t>(0x0300 + 2 * i), static_cast<std::uint16_t>(0x1000 + i));
    }
    d.poke16(0xFFFF, 0xBBAA);
    V30MZRegisters r{};
    r.cx = c.cx;
    r.si = c.si;
    r.di = c.di;
    r.sp = 0x2000;
    // DF set makes REP MOVSW step SI and DI by -2 instead of +2.
    r.flags = static_cast<std::uint16_t>(0x0002 | (c.down ? V30MZ::kDF : 0));
    d.set(r);
    d.interpret({0xF3, 0xA5});  // REP MOVSW
    d.translate([](Machine& m) { computed::copy_words(m); });
    EXPECT_TRUE(d.same(c.what, true));
  }
}

// The cases the helpers' contract spells out, with their expected values.
TEST(ComputedHelpers, DocumentedCases) {
  emu::Wsc wsc(test::CartridgeImage().bytes(), 0);
  Machine m = Machine::of(wsc);
  constexpr std::uint16_t kArithmetic =
      V30MZ::kCF | V30MZ::kPF | V30MZ::kAF | V30MZ::kZF | V30MZ::kSF | V30MZ::kOF;
  const auto flags = [&] { return static_cast<std::uint16_t>(m.regs->flags & kArithmetic); };

  m.regs->flags = 0x0002;
  // 0xFF + 1 carries out of bit 3 (AF) and bit 7 (CF) and leaves 0, which sets ZF and, having an
  // even number of one bits, PF.
  EXPECT_EQ(computed::add<std::uint8_t>(m, 0xFF, 0x01, 0), 0);
  EXPECT_EQ(flags(), V30MZ::kCF | V30MZ::kZF | V30MZ::kAF | V30MZ::kPF);
  // PF looks at the low byte only: 0x8000 has low byte 0x00, so it is set although the word has a
  // single one bit.
  EXPECT_EQ(computed::add<std::uint16_t>(m, 0x7FFF, 1, 0), 0x8000);
  EXPECT_EQ(flags(), V30MZ::kOF | V30MZ::kSF | V30MZ::kAF | V30MZ::kPF);
  EXPECT_EQ(computed::subtract<std::uint8_t>(m, 0x00, 0x01, 0), 0xFF);
  EXPECT_EQ(flags(), V30MZ::kCF | V30MZ::kSF | V30MZ::kAF | V30MZ::kPF);
  // CF is planted because neither increment nor decrement may touch it.
  m.regs->flags = 0x0002 | V30MZ::kCF;
  EXPECT_EQ(computed::increment<std::uint8_t>(m, 0x7F, false), 0x80);
  EXPECT_TRUE(m.regs->flags & V30MZ::kOF);
  EXPECT_TRUE(m.regs->flags & V30MZ::kCF) << "INC keeps CF";
  EXPECT_EQ(computed::increment<std::uint8_t>(m, 0x80, true), 0x7F);
  EXPECT_TRUE(m.regs->flags & V30MZ::kOF);
  // The top bit moves out into CF and the result's top bit is 0; the two differ, so OF is set.
  EXPECT_EQ(computed::shift_left(m, 0x8000, 1), 0);
  EXPECT_EQ(flags(), V30MZ::kCF | V30MZ::kZF | V30MZ::kPF | V30MZ::kOF);
  // 0x81 shifted right drops a 1 into CF. The arithmetic form copies the sign down, giving 0xC0
  // with OF clear; the logical form below gives 0x40, and the changed sign sets OF.
  EXPECT_EQ(computed::shift_right<std::uint8_t>(m, 0x81, 1, true), 0xC0);
  EXPECT_EQ(flags() & (V30MZ::kCF | V30MZ::kOF), V30MZ::kCF);
  EXPECT_EQ(computed::shift_right<std::uint8_t>(m, 0x81, 1, false), 0x40);
  EXPECT_EQ(flags() & (V30MZ::kCF | V30MZ::kOF), V30MZ::kCF | V30MZ::kOF);
  // A count of 32 is a count of 0: value and CF kept, the other flags written as the V30MZ does.
  m.regs->flags = 0x0002 | V30MZ::kCF | V30MZ::kAF | V30MZ::kZF;
  // CF and the top bit of 0x8001 are both 1, so OF is 0; the low byte 0x01 has one bit set, so PF
  // is clear too.
  EXPECT_EQ(computed::shift_left(m, 0x8001, 32), 0x8001);
  EXPECT_EQ(flags(), V30MZ::kCF | V30MZ::kSF) << "OF = CF XOR the top bit; AF, ZF cleared";
  // Every bit but OF starts set, so an addition that rebuilt the FLAGS word instead of merging the
  // arithmetic bits would show as lost bits.
  m.regs->flags = 0xF7FF;
  computed::add<std::uint8_t>(m, 1, 1, 0);
  EXPECT_EQ(m.regs->flags & ~kArithmetic, 0xF7FF & ~kArithmetic) << "other FLAGS bits kept";
}

}  // namespace
}  // namespace tamrok::game
