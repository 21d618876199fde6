// Multiplication, division and AAM against the interpreter: results, flags, the multiplier's
// latch that later divisions show, and the division faults (the helper reports the fault and
// changes nothing; the flags the refusal leaves come from `refused_division_flags`).

#include "game/runtime/computed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/runtime/computed_differential.h"

namespace tamrok::game {
namespace {

using namespace computed_test;
using computed::Divider;

// Multiplications, divisions and AAM run on the interpreter and through the helpers from equal
// registers, FLAGS and multiplier latch, and the outcomes must match. The latch ties them
// together: a multiplication writes it, and a refused division by the helpers shows it in CF and
// OF, so the tests that depend on it load it on both sides first. Divisions take their operands
// from division_cases and run in check_division, whose predicate keeps the quotients of exactly
// -128 and -32768 for a test of their own. The last test holds the helpers to fixed results
// without the interpreter.
TEST(ComputedAgainstInterpreter, MultiplyAndTheLatch) {
  struct Form {
    const char* name;
    std::uint8_t opcode, modrm;
    bool byte, is_signed;
  };
  const Form forms[] = {{"MUL BL", 0xF6, 0xE3, true, false},
                        {"IMUL BL", 0xF6, 0xEB, true, true},
                        {"MUL BX", 0xF7, 0xE3, false, false},
                        {"IMUL BX", 0xF7, 0xEB, false, true}};
  std::mt19937 random(3);
  Differential d;
  for (const Form& form : forms) {
    int failures = 0;
    // The byte forms get 16-bit pairs too, so AH and BH hold values they must ignore: 0x7FFF
    // multiplies as AL 0xFF.
    for (const auto& [a, b] : operand_pairs<std::uint16_t>()) {
      V30MZRegisters r{};
      r.ax = a;
      r.bx = b;
      // A byte multiplication must leave this DX alone, while a word one replaces it with the
      // product's high half.
      r.dx = 0x5555;
      r.sp = 0x2000;
      r.flags = flags_from(random());
      d.set(r);
      // The latch starts on or off at random, so a helper that forgot to write it would disagree
      // with the interpreter in some cases.
      d.set_multiply_latch((random() & 1) != 0);
      d.interpret_one({form.opcode, form.modrm});
      d.translate([&](Machine& m) {
        if (form.byte) {
          const std::uint8_t al = m.al();
          const std::uint8_t bl = m.bl();
          m.regs->ax = form.is_signed ? computed::multiply_signed<std::uint8_t>(m, al, bl)
                                      : computed::multiply<std::uint8_t>(m, al, bl);
        } else {
          const std::uint32_t product =
              form.is_signed ? computed::multiply_signed<std::uint16_t>(m, m.regs->ax, m.regs->bx)
                             : computed::multiply<std::uint16_t>(m, m.regs->ax, m.regs->bx);
          // The word product spans DX:AX: MUL of 0x8000 by 2 is 0x00010000, so AX becomes 0 and DX
          // 1.
          m.regs->ax = static_cast<std::uint16_t>(product);
          m.regs->dx = static_cast<std::uint16_t>(product >> 16);
        }
      });
      const std::string what = std::string(form.name) + format(" %04X, %04X", a, b);
      auto verdict = d.same(what);
      // The comparison of registers does not cover the latch, so it is checked separately once
      // they agree.
      if (verdict && !d.multiply_latches_agree()) {
        verdict = ::testing::AssertionFailure() << what << ": the multiplier's latch differs";
      }
      EXPECT_TRUE(verdict);
      if (!verdict && ++failures >= 5) break;
    }
  }
}

// The three-operand IMUL keeps the low word of the same product, with the same flags and latch.
TEST(ComputedAgainstInterpreter, MultiplyByAnImmediate) {
  std::mt19937 random(0x6B);
  Differential d;
  int failures = 0;
  for (const auto& [a, b] : operand_pairs<std::uint16_t>()) {
    // 0x7F and 0x85 lie on either side of the sign bit, and the pair's second value lends its low
    // byte as a fourth immediate.
    for (const std::uint8_t imm : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0x85},
                                   static_cast<std::uint8_t>(b)}) {
      V30MZRegisters r{};
      r.ax = 0x5555;
      r.bx = a;
      r.sp = 0x2000;
      r.flags = flags_from(random());
      d.set(r);
      d.set_multiply_latch((random() & 1) != 0);
      d.interpret_one({0x6B, 0xC3, imm});  // IMUL AX, BX, imm8 (sign-extended)
      d.translate([&](Machine& m) {
        // Going through int8_t extends the sign: 0x85 is -123 and becomes 0xFF85.
        const auto operand = static_cast<std::uint16_t>(static_cast<std::int8_t>(imm));
        // The high half of the product is dropped and DX stays 0, so a stray write to it would
        // show.
        m.regs->ax = static_cast<std::uint16_t>(
            computed::multiply_signed<std::uint16_t>(m, m.regs->bx, operand));
      });
      const std::string what = format("IMUL AX, %04X, %02X", a, imm);
      auto verdict = d.same(what);
      if (verdict && !d.multiply_latches_agree()) {
        verdict = ::testing::AssertionFailure() << what << ": the multiplier's latch differs";
      }
      EXPECT_TRUE(verdict);
      if (!verdict && ++failures >= 5) return;
    }
  }
}

// The true quotient of a signed division, when the divisor is not 0.
std::int64_t signed_quotient(std::uint32_t dividend, std::uint32_t divisor, bool byte) {
  // The operands are first narrowed to their signed width, then widened to 64 bits so that the
  // quotient cannot overflow: 0x80000000 by 0xFFFF is -2147483648 / -1, which does not fit 32
  // bits.
  const std::int64_t n = byte ? std::int16_t(dividend) : std::int32_t(dividend);
  const std::int64_t v = byte ? std::int8_t(divisor) : std::int16_t(divisor);
  return n / v;
}

// Dividends and divisors: boundaries, quotients near the limit, and seeded random ones.
std::vector<std::pair<std::uint32_t, std::uint32_t>> division_cases(bool byte) {
  // For bytes, top is 0x80, the first magnitude past the positive signed range, mask is the
  // largest divisor and wide the largest dividend.
  const std::uint32_t top = byte ? 0x80 : 0x8000;
  const std::uint32_t mask = byte ? 0xFF : 0xFFFF;
  const std::uint32_t wide = byte ? 0xFFFF : 0xFFFFFFFF;
  std::vector<std::uint32_t> divisors = {0, 1, 2, 3, 7, top - 1, top, top + 1, mask - 1, mask};
  // Several of these land on a limit. For bytes, top * mask is 0x7F80, which divided by 0x80 gives
  // 0xFF, the last unsigned quotient that fits; wide - top + 1 is 0xFF80, or -128 when signed.
  std::vector<std::uint32_t> dividends = {0,          1,
                                          top - 1,    top,
                                          top * top,  wide / 2 + 1,
                                          wide,       (top - 1) * mask,
                                          top * mask, wide - top + 1};
  std::mt19937 random(byte ? 81 : 161);
  for (int i = 0; i < 24; ++i) {
    divisors.push_back(random() & mask);
    dividends.push_back(random() & wide);
    // Shorter dividends make smaller quotients, so more of the random cases divide instead of
    // faulting.
    dividends.push_back((random() & (byte ? 0xFFF : 0xFFFFFF)));
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cases;
  for (std::uint32_t n : dividends) {
    // Every dividend meets every divisor, zero included: 58 by 34, or 1972 cases for each width.
    for (std::uint32_t v : divisors) cases.emplace_back(n, v);
  }
  return cases;
}

struct DivisionForm {
  const char* name;
  std::uint8_t opcode, modrm;
  bool byte, is_signed;
  // Selects the rule by which refused_division_flags sets FLAGS when this form faults.
  Divider divider;
};
constexpr DivisionForm kDivisions[] = {{"DIV BL", 0xF6, 0xF3, true, false, Divider::div_byte},
                                       {"IDIV BL", 0xF6, 0xFB, true, true, Divider::idiv_byte},
                                       {"DIV BX", 0xF7, 0xF3, false, false, Divider::div_word},
                                       {"IDIV BX", 0xF7, 0xFB, false, true, Divider::idiv_word}};

// A quotient of exactly -128 or -32768: the chip refuses it (the helpers follow the chip).
bool at_minus_top(const DivisionForm& form, std::uint32_t n, std::uint32_t v) {
  // The zero test must come first, because signed_quotient divides by v. Quotients are truncated,
  // so -257 / 2 counts as -128 too.
  return form.is_signed && v != 0 &&
         signed_quotient(n, v, form.byte) == -std::int64_t(form.byte ? 0x80 : 0x8000);
}

// Runs every division case of `form` for which `include` holds; returns the failures.
template <typename Include>
int check_division(const DivisionForm& form, Include include) {
  std::mt19937 random(form.opcode + form.modrm);
  Differential d;
  int failures = 0;
  for (const auto& [n, v] : division_cases(form.byte)) {
    if (!include(n, v)) continue;
    V30MZRegisters r{};
    r.ax = static_cast<std::uint16_t>(n);
    // A byte division takes its dividend from AX alone, so DX holds a marker that must survive; a
    // word division needs the dividend's high half there.
    r.dx = form.byte ? 0x1234 : static_cast<std::uint16_t>(n >> 16);
    r.bx = static_cast<std::uint16_t>(form.byte ? (0xA500 | v) : v);
    r.sp = 0x2000;
    r.flags = flags_from(random());
    d.set(r);
    d.set_multiply_latch((random() & 1) != 0);
    // False means that the instruction ended in the exception handler.
    const bool completed = d.interpret_one({form.opcode, form.modrm});
    bool refused = false;
    d.translate([&](Machine& m) {
      if (form.byte) {
        const auto q = form.is_signed ? computed::divide_signed<std::uint8_t>(m, m.regs->ax, m.bl())
                                      : computed::divide<std::uint8_t>(m, m.regs->ax, m.bl());
        // The quotient goes to AL and the remainder to AH: 0x0107 / 0x10 is 0x10 remainder 7, so
        // AX becomes 0x0710.
        if (q) m.regs->ax = static_cast<std::uint16_t>(q->remainder << 8 | q->quotient);
        refused = !q;
      } else {
        const std::uint32_t dividend = std::uint32_t{m.regs->dx} << 16 | m.regs->ax;
        const auto q = form.is_signed
                           ? computed::divide_signed<std::uint16_t>(m, dividend, m.regs->bx)
                           : computed::divide<std::uint16_t>(m, dividend, m.regs->bx);
        if (q) {
          m.regs->ax = q->quotient;
          m.regs->dx = q->remainder;
        }
        refused = !q;
      }
      // The division helper reports a refusal by an empty result; the flags come from this second
      // call, made on the same machine.
      if (refused) computed::refused_division_flags(m, form.divider);
    });
    const std::string what = std::string(form.name) + format(" %08X / %04X", n, v);
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    // The two values have opposite senses, so equality means that one side divided and the other
    // faulted.
    if (completed == refused) {
      verdict = ::testing::AssertionFailure()
                << what << ": the interpreter " << (completed ? "divided" : "faulted")
                << ", the helper " << (refused ? "reported a fault" : "divided");
    } else if (completed) {
      verdict = d.same(what);
    } else if (d.rom_cpu().flags != d.native_cpu().flags || d.native_cpu().sp != 0x2000) {
      // Taking the exception pushed a frame and moved the interpreter's SP, so the full comparison
      // cannot be used. FLAGS must still match, and the helper's SP must not have moved.
      verdict = ::testing::AssertionFailure() << what << ": FLAGS after the fault: interpreter "
                                              << format("%04X", d.rom_cpu().flags) << ", helper "
                                              << format("%04X", d.native_cpu().flags);
    }
    EXPECT_TRUE(verdict);
    if (!verdict && ++failures >= 5) break;
  }
  return failures;
}

TEST(ComputedAgainstInterpreter, DivideAndItsFaults) {
  for (const DivisionForm& form : kDivisions) {
    // A zero divisor is never at_minus_top, so those cases are all run here.
    check_division(form,
                   [&](std::uint32_t n, std::uint32_t v) { return !at_minus_top(form, n, v); });
  }
}

// The chip refuses IDIV's quotient of exactly -128 / -32768, where later x86 chips take it.
TEST(ComputedAgainstInterpreter, SignedDivideRefusesMinusTopLikeTheChip) {
  for (const DivisionForm& form : kDivisions) {
    if (!form.is_signed) continue;
    check_division(form,
                   [&](std::uint32_t n, std::uint32_t v) { return at_minus_top(form, n, v); });
  }
}

TEST(ComputedAgainstInterpreter, AdjustAfterMultiply) {
  std::mt19937 random(0xD4);
  Differential d;
  int failures = 0;
  // AAM divides AL by its immediate, leaving the quotient in AH and the remainder in AL: 75 by 10
  // gives AX 0x0705. Zero is left to the tests below.
  for (const int base : {1, 2, 7, 10, 16, 0x3F, 0x80, 0xFF}) {
    for (int al = 0; al < 256; ++al) {
      V30MZRegisters r{};
      r.ax = static_cast<std::uint16_t>(0x5A00 | al);
      r.sp = 0x2000;
      r.flags = flags_from(random());
      d.set(r);
      d.interpret_one({0xD4, static_cast<std::uint8_t>(base)});
      d.translate([&](Machine& m) {
        const auto ax = computed::adjust_after_multiply(m, static_cast<std::uint8_t>(base));
        // A failed ASSERT leaves only this lambda; AX then keeps its old value and the comparison
        // below still runs.
        ASSERT_TRUE(ax.has_value());
        m.regs->ax = *ax;
      });
      const auto verdict = d.same(format("AAM %u with AL %02X", base, al));
      EXPECT_TRUE(verdict);
      if (!verdict && ++failures >= 5) return;
    }
  }
}

TEST(ComputedAgainstInterpreter, AdjustAfterMultiplyByZeroFaults) {
  Differential d;
  for (const int al : {0x00, 0x3F, 0x40, 0xC0}) {
    V30MZRegisters r{};
    r.ax = static_cast<std::uint16_t>(0x1200 | al);
    r.sp = 0x2000;
    r.flags = 0x0002;
    d.set(r);
    EXPECT_FALSE(d.interpret_one({0xD4, 0x00})) << "AAM 0 raises the division exception";
    d.translate([&](Machine& m) {
      EXPECT_FALSE(computed::adjust_after_multiply(m, 0).has_value()) << "AL " << al;
    });
    // Only the helper's side is checked, because the interpreter has gone into its exception
    // handler.
    EXPECT_EQ(d.native_cpu().ax, r.ax) << "a refused AAM changes nothing";
  }
}

// The chip's AAM 0 flags: ZF set when AL < 0x40 (bits 6 and 7 both clear).
TEST(ComputedAgainstInterpreter, AdjustAfterMultiplyByZeroFlagsLikeTheChip) {
  Differential d;
  for (int al = 0; al < 256; ++al) {
    for (const bool latch : {false, true}) {
      V30MZRegisters r{};
      r.ax = static_cast<std::uint16_t>(al);
      r.sp = 0x2000;
      // All the flags that flags_from lets through start set, so one that the refusal should clear
      // is noticed.
      r.flags = flags_from(0xFFFF);
      d.set(r);
      d.set_multiply_latch(latch);
      d.interpret_one({0xD4, 0x00});
      d.translate([](Machine& m) { computed::refused_division_flags(m, Divider::aam); });
      EXPECT_EQ(d.rom_cpu().flags, d.native_cpu().flags) << format("AAM 0 with AL %02X", al);
    }
  }
}

// The chip facts themselves, as the helpers must keep them whatever the interpreter does.
TEST(ComputedHelpers, DivisionChipFacts) {
  emu::Wsc wsc(test::CartridgeImage().bytes(), 0);
  Machine m = Machine::of(wsc);
  EXPECT_FALSE(computed::divide_signed<std::uint8_t>(m, 0xFF80, 0x01)) << "-128 / 1 faults";
  EXPECT_FALSE(computed::divide_signed<std::uint8_t>(m, 0x0080, 0xFF)) << "128 / -1 faults";
  EXPECT_FALSE(computed::divide_signed<std::uint16_t>(m, 0xFFFF8000u, 0x0001));
  // 0xFF81 is -127, the lowest quotient accepted, one step from the refused -128.
  const auto kept = computed::divide_signed<std::uint8_t>(m, 0xFF81, 0x01);
  ASSERT_TRUE(kept) << "-127 / 1 divides";
  EXPECT_EQ(kept->quotient, 0x81);
  // A zero divisor does not fault for the most negative dividend. The quotient is then 0x81, or
  // 0x8001 for words, the same bits as the lowest quotient an ordinary division may give.
  const auto odd = computed::divide_signed<std::uint8_t>(m, 0x8000, 0x00);
  ASSERT_TRUE(odd) << "-32768 / 0 ends without a fault";
  EXPECT_EQ(odd->quotient, 0x81);
  const auto odd_word = computed::divide_signed<std::uint16_t>(m, 0x80000000u, 0x0000);
  ASSERT_TRUE(odd_word);
  EXPECT_EQ(odd_word->quotient, 0x8001);

  struct Case {
    std::uint8_t al;
    bool latch;
    std::uint16_t flags;  // CF, PF, AF, ZF, SF, OF after AAM 0 refused
  };
  // ZF follows the top two bits of AL and CF and OF follow the latch: 0x80 with the latch on
  // clears ZF and sets the other two.
  const Case cases[] = {{0x3F, false, V30MZ::kZF},
                        {0x40, false, 0},
                        {0x80, true, V30MZ::kCF | V30MZ::kOF},
                        {0x00, true, V30MZ::kZF | V30MZ::kCF | V30MZ::kOF}};
  for (const Case& c : cases) {
    m.regs->ax = c.al;
    // AF, PF, SF and ZF start set and CF and OF clear, so the rows show flags being cleared as
    // well as set.
    m.regs->flags = 0x0002 | V30MZ::kAF | V30MZ::kPF | V30MZ::kSF | V30MZ::kZF;
    wsc.cpu.mul_overflow = c.latch;
    computed::refused_division_flags(m, Divider::aam);
    EXPECT_EQ(m.regs->flags & computed::detail::kArithmetic, c.flags) << format("AL %02X", c.al);
  }
}

}  // namespace
}  // namespace tamrok::game
