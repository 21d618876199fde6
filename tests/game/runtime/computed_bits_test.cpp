// Logic, negation, compares, sign extension, 8-bit left shifts and rotates against the
// interpreter on boundary and seeded random operands.

#include "game/runtime/computed.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

#include "game/runtime/body_helpers.h"
#include "game/runtime/computed_differential.h"

namespace tamrok::game {
namespace {

using namespace computed_test;

// Each test runs an instruction on the interpreter and the matching helper on a second machine
// that starts with the same registers and FLAGS, then requires both to end alike. Logic and
// compares go through check_binary, which supplies the operands and stores what the lambda returns
// in AL or AX. The one-operand forms and the rotates load their own registers and drive the
// Differential in a fixed order: set, interpret, translate, same. The generators have constant
// seeds, so a failing case comes back on the next run.
TEST(ComputedAgainstInterpreter, LogicAndCompare) {
  check_binary<std::uint8_t>("AND AL, BL", 0x20, false,
                             [](Machine& m, std::uint8_t a, std::uint8_t b, int) {
                               return computed::bit_and<std::uint8_t>(m, a, b);
                             });
  check_binary<std::uint16_t>("AND AX, BX", 0x21, false,
                              [](Machine& m, std::uint16_t a, std::uint16_t b, int) {
                                return computed::bit_and<std::uint16_t>(m, a, b);
                              });
  check_binary<std::uint8_t>("OR AL, BL", 0x08, false,
                             [](Machine& m, std::uint8_t a, std::uint8_t b, int) {
                               return computed::bit_or<std::uint8_t>(m, a, b);
                             });
  check_binary<std::uint16_t>("XOR AX, BX", 0x31, false,
                              [](Machine& m, std::uint16_t a, std::uint16_t b, int) {
                                return computed::bit_xor<std::uint16_t>(m, a, b);
                              });
  check_binary<std::uint8_t>("TEST AL, BL", 0x84, false,
                             [](Machine& m, std::uint8_t a, std::uint8_t b, int) {
                               computed::test<std::uint8_t>(m, a, b);
                               // check_binary writes the returned value into AL, and TEST leaves
                               // AL alone, so the first operand is handed back and only the flags
                               // can differ.
                               return a;
                             });
  check_binary<std::uint16_t>("CMP AX, BX", 0x39, false,
                              [](Machine& m, std::uint16_t a, std::uint16_t b, int) {
                                computed::compare<std::uint16_t>(m, a, b);
                                return a;
                              });
  check_binary<std::uint8_t>("CMP AL, BL", 0x38, false,
                             [](Machine& m, std::uint8_t a, std::uint8_t b, int) {
                               computed::compare<std::uint8_t>(m, a, b);
                               return a;
                             });
  // The routine bodies' own AND.
  check_binary<std::uint8_t>("AND AL, BL", 0x20, false,
                             [](Machine& m, std::uint8_t a, std::uint8_t b, int) {
                               // This helper takes the width as a number and the operation as a
                               // character, so the result is narrowed to AL's width here.
                               return static_cast<std::uint8_t>(misc_alu_flags(m, a, b, 8, '&'));
                             });
  check_binary<std::uint16_t>("AND AX, BX", 0x21, false,
                              [](Machine& m, std::uint16_t a, std::uint16_t b, int) {
                                return misc_alu_flags(m, a, b, 16, '&');
                              });
}

// One-operand instructions on AL or AX: NEG, NOT, CBW, CWD.
TEST(ComputedAgainstInterpreter, NegateComplementAndSignExtension) {
  struct Form {
    const char* name;
    std::initializer_list<std::uint8_t> code;
    void (*helper)(Machine&);
  };
  // NOT changes no flags, which is why its helper takes no Machine. CBW and CWD copy the sign
  // upwards: AL 0x80 becomes AX 0xFF80, and AX 0x8000 puts 0xFFFF in DX.
  const Form forms[] = {
      {"NEG AL",
       {0xF6, 0xD8},
       [](Machine& m) { m.set_al(computed::negate<std::uint8_t>(m, m.al())); }},
      {"NEG AX",
       {0xF7, 0xD8},
       [](Machine& m) { m.regs->ax = computed::negate<std::uint16_t>(m, m.regs->ax); }},
      {"NOT AL", {0xF6, 0xD0}, [](Machine& m) { m.set_al(computed::complement(m.al())); }},
      {"NOT AX", {0xF7, 0xD0}, [](Machine& m) { m.regs->ax = computed::complement(m.regs->ax); }},
      {"CBW", {0x98}, [](Machine& m) { computed::extend_byte(m); }},
      {"CWD", {0x99}, [](Machine& m) { computed::extend_word(m); }},
  };
  std::mt19937 random(99);
  Differential d;
  for (const Form& form : forms) {
    int failures = 0;
    for (const auto& [value, other] : operand_pairs<std::uint16_t>()) {
      V30MZRegisters r{};
      r.ax = value;
      // DX starts from the pair's second value, so CWD has old contents to overwrite and the other
      // forms must leave it as it was.
      r.dx = other;
      r.sp = 0x2000;
      r.flags = flags_from(random());
      // One Differential serves all the forms because set overwrites the registers both sides kept
      // from the case before.
      d.set(r);
      d.interpret(form.code);
      d.translate(form.helper);
      const auto verdict =
          d.same(std::string(form.name) + format(" %04X (FLAGS %04X)", value, r.flags));
      EXPECT_TRUE(verdict);
      if (!verdict && ++failures >= 5) break;
    }
  }
}

// Rotates by CL = 0 to 33, through CF and not, in both widths.
TEST(ComputedAgainstInterpreter, Rotates) {
  struct Form {
    const char* name;
    // The opcode gives the width, 0xD2 for AL and 0xD3 for AX; the middle three bits of modrm
    // choose the rotate.
    std::uint8_t opcode, modrm;
    bool left, through_carry;
  };
  const Form forms[] = {
      {"ROL AL, CL", 0xD2, 0xC0, true, false}, {"ROR AL, CL", 0xD2, 0xC8, false, false},
      {"RCL AL, CL", 0xD2, 0xD0, true, true},  {"RCR AL, CL", 0xD2, 0xD8, false, true},
      {"ROL AX, CL", 0xD3, 0xC0, true, false}, {"ROR AX, CL", 0xD3, 0xC8, false, false},
      {"RCL AX, CL", 0xD3, 0xD0, true, true},  {"RCR AX, CL", 0xD3, 0xD8, false, true}};
  std::mt19937 random(11);
  // The fixed values set or clear the bits at the ends of AL and AX and their neighbours, which
  // decide CF and OF. A byte form rotates the low half only, so the high half must survive in AH.
  std::vector<std::uint16_t> values = {0x0000, 0x0001, 0x0040, 0x0080, 0x00C1,
                                       0x00FF, 0x4000, 0x8000, 0xC001, 0xFFFF};
  for (int i = 0; i < 30; ++i) values.push_back(static_cast<std::uint16_t>(random()));
  Differential d;
  for (const Form& form : forms) {
    int failures = 0;
    // The counts pass a full turn of every form. Through CF a byte returns to its start after 9
    // steps and a word after 17, not 8 and 16.
    for (int count = 0; count <= 33; ++count) {
      for (const std::uint16_t value : values) {
        V30MZRegisters r{};
        r.ax = value;
        // CH is set to 2 to show that CL alone is the count: count 5 gives CX 0x0205.
        r.cx = static_cast<std::uint16_t>(count | 0x0200);
        r.sp = 0x2000;
        r.flags = flags_from(random());
        d.set(r);
        d.interpret({form.opcode, form.modrm});
        d.translate([&](Machine& m) {
          const bool byte = form.opcode == 0xD2;
          if (byte && form.left) {
            // The helper gets CL as it stands, so any limit on the count is its own work.
            m.set_al(computed::rotate_left<std::uint8_t>(m, m.al(), m.cl(), form.through_carry));
          } else if (byte) {
            m.set_al(computed::rotate_right<std::uint8_t>(m, m.al(), m.cl(), form.through_carry));
          } else if (form.left) {
            m.regs->ax =
                computed::rotate_left<std::uint16_t>(m, m.regs->ax, m.cl(), form.through_carry);
          } else {
            m.regs->ax =
                computed::rotate_right<std::uint16_t>(m, m.regs->ax, m.cl(), form.through_carry);
          }
        });
        const auto verdict = d.same(std::string(form.name) +
                                    format(" %04X by %u (FLAGS %04X)", value, count, r.flags));
        EXPECT_TRUE(verdict);
        // This leaves the loop over values only. The failure count belongs to the form, so after
        // five failures each later count stops at its first.
        if (!verdict && ++failures >= 5) break;
      }
    }
  }
}

}  // namespace
}  // namespace tamrok::game
