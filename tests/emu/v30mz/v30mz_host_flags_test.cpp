// The flags Intel defines for ADD, ADC, SUB, SBB, CMP, AND, OR, XOR, INC, DEC and NEG, compared
// with the host CPU's own results (x86-64): all 8-bit operand pairs, and 16-bit boundary and
// random operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_test_bus.h"

namespace tamrok::test {
namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// Runs ALU operations twice, once as a real x86-64 instruction in inline assembly and once on the
// emulated CPU, and compares results and defined flag bits. The macros generate one host function
// per instruction and width, and the tables index the binary ones by the operation number that
// alu8 and alu16 take. The host goes first, because its flags, inverted, become the CPU's starting
// flags for the direct calls. The instruction-path test uses step() instead and carries flags from
// one instruction to the next. On other hosts or compilers a skipped test takes their place.
constexpr std::uint16_t kDefined = 0x08D5;                   // OF SF ZF AF PF CF
// Clearing bit 4 of 0x08D5 leaves 0x08C5, so logic operations are still checked for OF, SF, ZF, PF
// and CF.
constexpr std::uint16_t kLogicDefined = kDefined & ~0x0010;  // AF is undefined for logic

// The host's flags after `insn` on (a, b) with CF = carry. The stack pointer steps over the
// red zone before PUSHF so that no compiler-held data below it is overwritten.
#define TAMROK_HOST_BINARY(name, insn, T, constraint)                                     \
  inline T name(T a, T b, bool carry, std::uint16_t& flags) {                             \
    std::uint64_t f = 0;                                                                  \
    T r = a;                                                                              \
    asm volatile("btl $0, %k[c]\n\t" insn                                                 \
                 " %[b], %[r]\n\t"                                                        \
                 "lea -128(%%rsp), %%rsp\n\tpushfq\n\tpopq %[f]\n\tlea 128(%%rsp), %%rsp" \
                 : [r] "+" constraint(r), [f] "=r"(f)                                     \
                 : [b] constraint(b), [c] "r"(static_cast<std::uint32_t>(carry))          \
                 : "cc");                                                                 \
    flags = static_cast<std::uint16_t>(f);                                                \
    return r;                                                                             \
  }
// INC and DEC do not write CF, so the CF that BTL copies from `carry` must come out again in
// `flags`; that is how the tests see whether the CPU preserves it. Nothing that changes flags may
// be placed between BTL and PUSHF except the tested instruction. LEA moves the stack pointer for
// that reason, as ADD or SUB would overwrite the flags.
#define TAMROK_HOST_UNARY(name, insn, T, constraint)                                      \
  inline T name(T a, bool carry, std::uint16_t& flags) {                                  \
    std::uint64_t f = 0;                                                                  \
    T r = a;                                                                              \
    asm volatile("btl $0, %k[c]\n\t" insn                                                 \
                 " %[r]\n\t"                                                              \
                 "lea -128(%%rsp), %%rsp\n\tpushfq\n\tpopq %[f]\n\tlea 128(%%rsp), %%rsp" \
                 : [r] "+" constraint(r), [f] "=r"(f)                                     \
                 : [c] "r"(static_cast<std::uint32_t>(carry))                             \
                 : "cc");                                                                 \
    flags = static_cast<std::uint16_t>(f);                                                \
    return r;                                                                             \
  }

// The mnemonic's suffix and T must have the same width, because the operand is printed as a
// register of T's size, such as AL for a byte or AX for a word. "q" asks for a register that has a
// byte form.
TAMROK_HOST_BINARY(host_add8, "addb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_or8, "orb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_adc8, "adcb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_sbb8, "sbbb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_and8, "andb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_sub8, "subb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_xor8, "xorb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_cmp8, "cmpb", std::uint8_t, "q")
TAMROK_HOST_BINARY(host_add16, "addw", std::uint16_t, "r")
TAMROK_HOST_BINARY(host_or16, "orw", std::uint16_t, "r")
TAMROK_HOST_BINARY(host_adc16, "adcw", std::uint16_t, "r")
TAMROK_HOST_BINARY(host_sbb16, "sbbw", std::uint16_t, "r")
TAMROK_HOST_BINARY(host_and16, "andw", std::uint16_t, "r")
TAMROK_HOST_BINARY(host_sub16, "subw", std::uint16_t, "r")
TAMROK_HOST_BINARY(host_xor16, "xorw", std::uint16_t, "r")
TAMROK_HOST_BINARY(host_cmp16, "cmpw", std::uint16_t, "r")
TAMROK_HOST_UNARY(host_inc8, "incb", std::uint8_t, "q")
TAMROK_HOST_UNARY(host_dec8, "decb", std::uint8_t, "q")
TAMROK_HOST_UNARY(host_neg8, "negb", std::uint8_t, "q")
TAMROK_HOST_UNARY(host_inc16, "incw", std::uint16_t, "r")
TAMROK_HOST_UNARY(host_dec16, "decw", std::uint16_t, "r")
TAMROK_HOST_UNARY(host_neg16, "negw", std::uint16_t, "r")

template <typename T>
using HostBinary = T (*)(T, T, bool, std::uint16_t&);

// Host operations in the CPU's ALU order: ADD, OR, ADC, SBB, AND, SUB, XOR, CMP.
constexpr HostBinary<std::uint8_t> kHost8[8] = {host_add8, host_or8,  host_adc8, host_sbb8,
                                                host_and8, host_sub8, host_xor8, host_cmp8};
// Both tables must keep the same positions: one index selects the host function and is also passed
// to the CPU, so a swapped entry would compare two different operations.
constexpr HostBinary<std::uint16_t> kHost16[8] = {host_add16, host_or16,  host_adc16, host_sbb16,
                                                  host_and16, host_sub16, host_xor16, host_cmp16};
// Parallel to the host tables. The literal operation numbers elsewhere rely on this order too: 1,
// 4 and 6 in is_logic, 5 (SUB) for NEG, and 7 (CMP) where the result is ignored.
constexpr const char* kOpNames[8] = {"ADD", "OR", "ADC", "SBB", "AND", "SUB", "XOR", "CMP"};

bool is_logic(int op) {
  return op == 1 || op == 4 || op == 6;
}

// GoogleTest builds a new fixture object for each test, so memory, registers and the failure count
// do not carry over between tests.
class V30mzHostFlags : public ::testing::Test {
 protected:
  V30mzHostFlags() {
    cpu.bus = &bus;
    cpu.reset();
  }

  // Loads CF and sets every other flag to the opposite of what one would expect from a fresh
  // state, so a flag the CPU forgets to write shows up.
  void preset(bool carry, std::uint16_t noise) {
    // CF cannot be inverted like the rest because ADC and SBB read it. For 0xFF + 0x01 the host
    // flags are 0x0055 (ZF AF PF CF), so the CPU starts with 0x0880 (OF SF) plus the carry. A CF
    // that ADD left unwritten would still be caught, since both carry values are run and one of
    // them disagrees.
    cpu.flags = static_cast<std::uint16_t>((noise & 0x08D4) | (carry ? 1 : 0));
  }

  V30MZTestBus bus;
  emu::V30MZ cpu;
  // Caps the reports of the ALU loops at 10, so that one broken flag does not print a message for
  // thousands of operand pairs.
  int failures = 0;
};

TEST_F(V30mzHostFlags, EightBitAluAllOperands) {
  for (int op = 0; op < 8; ++op) {
    const std::uint16_t mask = is_logic(op) ? kLogicDefined : kDefined;
    // Once the limit is reached, the break below leaves only the innermost loop; these conditions
    // then end the `a` and `carry` loops, and later operations run no comparisons.
    for (int carry = 0; carry < 2 && failures < 10; ++carry) {
      for (int a = 0; a < 256 && failures < 10; ++a) {
        for (int b = 0; b < 256; ++b) {
          std::uint16_t host_flags = 0;
          const std::uint8_t want = kHost8[op](static_cast<std::uint8_t>(a),
                                               static_cast<std::uint8_t>(b), carry, host_flags);
          // Needs the host's flags, so it has to follow the host call, and it must come right
          // before the CPU call that it prepares.
          preset(carry != 0, static_cast<std::uint16_t>(~host_flags));
          const std::uint8_t got =
              cpu.alu8(op, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
          // CMP writes no destination, so the host function returns `a` unchanged; for operation 7
          // only the flags are compared.
          if ((op != 7 && got != want) || (cpu.flags & mask) != (host_flags & mask)) {
            // The unary plus in the message promotes the byte to int; without it the stream would
            // print a character.
            ADD_FAILURE() << kOpNames[op] << " 8-bit 0x" << std::hex << a << ", 0x" << b
                          << " CF=" << carry << ": host result 0x" << +want << " flags 0x"
                          << (host_flags & mask) << ", CPU result 0x" << +got << " flags 0x"
                          << (cpu.flags & mask);
            if (++failures >= 10) break;
          }
        }
      }
    }
  }
}

std::vector<std::uint16_t> word_operands() {
  // The values sit on both sides of the places where flags change: 0x000F/0x0010 for AF,
  // 0x00FF/0x0100 for the low byte that PF is taken from, and 0x7FFF/0x8000 for SF and OF.
  std::vector<std::uint16_t> v = {0x0000, 0x0001, 0x0002, 0x000F, 0x0010, 0x007F, 0x0080,
                                  0x00FF, 0x0100, 0x0FFF, 0x1000, 0x7FFE, 0x7FFF, 0x8000,
                                  0x8001, 0xFF00, 0xFF7F, 0xFF80, 0xFFFE, 0xFFFF};
  // A fixed seed gives the same operands on every run, so a reported failure can be reproduced.
  std::mt19937 rng(0x30A2u);
  for (int i = 0; i < 300; ++i) v.push_back(static_cast<std::uint16_t>(rng()));
  return v;
}

TEST_F(V30mzHostFlags, SixteenBitAluBoundaryAndRandomOperands) {
  const auto operands = word_operands();
  // The list holds 20 boundary and 300 random words. Every ordered pair is run with both carries
  // for 8 operations: 320 * 320 * 2 * 8 = 1,638,400 comparisons.
  for (int op = 0; op < 8 && failures < 10; ++op) {
    const std::uint16_t mask = is_logic(op) ? kLogicDefined : kDefined;
    for (int carry = 0; carry < 2; ++carry) {
      for (const std::uint16_t a : operands) {
        for (const std::uint16_t b : operands) {
          std::uint16_t host_flags = 0;
          const std::uint16_t want = kHost16[op](a, b, carry, host_flags);
          preset(carry != 0, static_cast<std::uint16_t>(~host_flags));
          const std::uint16_t got = cpu.alu16(op, a, b);
          if ((op != 7 && got != want) || (cpu.flags & mask) != (host_flags & mask)) {
            ADD_FAILURE() << kOpNames[op] << " 16-bit 0x" << std::hex << a << ", 0x" << b
                          << " CF=" << carry << ": host result 0x" << want << " flags 0x"
                          << (host_flags & mask) << ", CPU result 0x" << got << " flags 0x"
                          << (cpu.flags & mask);
            if (++failures >= 10) return;
          }
        }
      }
    }
  }
}

TEST_F(V30mzHostFlags, IncDecNegAllByteAndWordBoundaryOperands) {
  // Pairs a host function with the CPU member function it checks. The host side takes the carry as
  // an argument, while the CPU side finds it in its flags.
  struct Unary8 {
    const char* name;
    std::uint8_t (*host)(std::uint8_t, bool, std::uint16_t&);
    std::uint8_t (emu::V30MZ::*cpu)(std::uint8_t);
  };
  struct Unary16 {
    const char* name;
    std::uint16_t (*host)(std::uint16_t, bool, std::uint16_t&);
    std::uint16_t (emu::V30MZ::*cpu)(std::uint16_t);
  };
  // NEG runs through the ALU as 0 - operand, the way group 3 executes it.
  const Unary8 ops8[] = {{"INC", host_inc8, &emu::V30MZ::inc8},
                         {"DEC", host_dec8, &emu::V30MZ::dec8}};
  const Unary16 ops16[] = {{"INC", host_inc16, &emu::V30MZ::inc16},
                           {"DEC", host_dec16, &emu::V30MZ::dec16}};
  for (int carry = 0; carry < 2; ++carry) {
    for (int a = 0; a < 256; ++a) {
      const auto v = static_cast<std::uint8_t>(a);
      for (const auto& op : ops8) {
        std::uint16_t host_flags = 0;
        const std::uint8_t want = op.host(v, carry, host_flags);
        preset(carry != 0, static_cast<std::uint16_t>(~host_flags));
        // The parentheses are required, because a call binds tighter than `.*`; `op.cpu` is the
        // member pointer and the outer `cpu` is the fixture's CPU.
        const std::uint8_t got = (cpu.*op.cpu)(v);
        EXPECT_EQ(got, want) << op.name << " 8-bit 0x" << std::hex << a;
        // The mask includes CF, so this also checks that INC and DEC leave the carry they were
        // given.
        EXPECT_EQ(cpu.flags & kDefined, host_flags & kDefined)
            << op.name << " 8-bit 0x" << std::hex << a << " CF=" << carry;
      }
      std::uint16_t host_flags = 0;
      const std::uint8_t want = host_neg8(v, carry, host_flags);
      preset(carry != 0, static_cast<std::uint16_t>(~host_flags));
      // Operation 5 is SUB, so this computes 0 - v. For v = 0x80 the result is 0x80 again with OF,
      // SF and CF set; for v = 0 CF stays clear.
      EXPECT_EQ(cpu.alu8(5, 0, v), want) << "NEG 8-bit 0x" << std::hex << a;
      EXPECT_EQ(cpu.flags & kDefined, host_flags & kDefined) << "NEG 8-bit 0x" << std::hex << a;
    }
    for (const std::uint16_t v : word_operands()) {
      for (const auto& op : ops16) {
        std::uint16_t host_flags = 0;
        const std::uint16_t want = op.host(v, carry, host_flags);
        preset(carry != 0, static_cast<std::uint16_t>(~host_flags));
        const std::uint16_t got = (cpu.*op.cpu)(v);
        EXPECT_EQ(got, want) << op.name << " 16-bit 0x" << std::hex << v;
        EXPECT_EQ(cpu.flags & kDefined, host_flags & kDefined)
            << op.name << " 16-bit 0x" << std::hex << v << " CF=" << carry;
      }
      std::uint16_t host_flags = 0;
      const std::uint16_t want = host_neg16(v, carry, host_flags);
      preset(carry != 0, static_cast<std::uint16_t>(~host_flags));
      EXPECT_EQ(cpu.alu16(5, 0, v), want) << "NEG 16-bit 0x" << std::hex << v;
      EXPECT_EQ(cpu.flags & kDefined, host_flags & kDefined) << "NEG 16-bit 0x" << std::hex << v;
    }
  }
}

// The instruction path: NEG, INC and ADC executed from code bytes match the host as well.
TEST_F(V30mzHostFlags, ExecutedInstructionsMatchHost) {
  std::mt19937 rng(77);
  for (int i = 0; i < 2000; ++i) {
    const auto a = static_cast<std::uint16_t>(rng());
    const auto b = static_cast<std::uint16_t>(rng());
    const bool carry = (rng() & 1) != 0;
    // adc ax, bx ; neg cl ; inc dx ; hlt
    bus.load(0x1000, {0x11, 0xD8, 0xF6, 0xD9, 0x42, 0xF4});
    cpu.reset();
    cpu.cs = 0x0100;
    cpu.ip = 0;
    cpu.sp = 0x2000;
    cpu.ax = a;
    cpu.bx = b;
    cpu.cx = static_cast<std::uint16_t>(b & 0xFF);
    cpu.dx = a;
    // TF is clear, so no single-step trap gets between the three instructions.
    cpu.flags = carry ? 1 : 0;
    std::uint16_t host_flags = 0;
    const std::uint16_t sum = host_adc16(a, b, carry, host_flags);
    cpu.step();
    ASSERT_EQ(cpu.ax, sum);
    ASSERT_EQ(cpu.flags & kDefined, host_flags & kDefined) << "ADC AX, BX";
    // NEG ignores the incoming carry, so any value serves here. The host operand is the low byte
    // of `b`, the same byte that CL holds.
    const std::uint8_t neg = host_neg8(static_cast<std::uint8_t>(b), false, host_flags);
    cpu.step();
    ASSERT_EQ(cpu.cx & 0xFF, neg);
    ASSERT_EQ(cpu.flags & kDefined, host_flags & kDefined) << "NEG CL";
    // INC keeps CF, so the host's INC must start from the carry NEG left: 0 if CL was 0, otherwise
    // 1. It has to be read before the next host call overwrites `host_flags`.
    const bool neg_carry = (host_flags & 1) != 0;
    const std::uint16_t inc = host_inc16(a, neg_carry, host_flags);
    cpu.step();
    ASSERT_EQ(cpu.dx, inc);
    ASSERT_EQ(cpu.flags & kDefined, host_flags & kDefined) << "INC DX";
  }
}

#else

// Can share the suite name with the fixture above because the preprocessor keeps only one of the
// two branches.
TEST(V30mzHostFlags, NeedsAnX86Host) {
  GTEST_SKIP() << "host flag comparison needs x86-64";
}

#endif

}  // namespace
}  // namespace tamrok::test
