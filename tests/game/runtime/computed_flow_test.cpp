// Returns, FLAGS on the stack and the string instructions against the interpreter.

#include "game/runtime/computed.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "game/runtime/computed_differential.h"

namespace tamrok::game {
namespace {

using namespace computed_test;

// A stack holding IP 0x1234, CS 0x5678, FLAGS 0xFFFF (every bit, so the mask shows), at SP 0x1F00.
V30MZRegisters stacked(Differential& d) {
  d.poke16(0x1F00, 0x1234);
  d.poke16(0x1F02, 0x5678);
  d.poke16(0x1F04, 0xFFFF);
  V30MZRegisters r{};
  r.sp = 0x1F00;
  r.flags = 0x0002;
  return r;
}

TEST(ComputedAgainstInterpreter, ReturnsAndFlagsOnTheStack) {
  struct Form {
    const char* name;
    std::initializer_list<std::uint8_t> code;
    void (*helper)(Machine&);
  };
  const Form forms[] = {
      {"RET", {0xC3}, [](Machine& m) { computed::near_return(m); }},
      {"RET 6", {0xC2, 0x06, 0x00}, [](Machine& m) { computed::near_return(m, 6); }},
      {"RETF", {0xCB}, [](Machine& m) { computed::far_return(m); }},
      {"RETF 4", {0xCA, 0x04, 0x00}, [](Machine& m) { computed::far_return(m, 4); }},
      {"IRET", {0xCF}, [](Machine& m) { computed::interrupt_return(m); }},
      {"POPF", {0x9D}, [](Machine& m) { computed::pop_flags(m); }},
      {"PUSHF", {0x9C}, [](Machine& m) { computed::push_flags(m); }},
  };
  for (const Form& form : forms) {
    Differential d;
    d.set(stacked(d));
    d.interpret_one(form.code);
    d.translate([&](Machine& m) {
      // The interpreter ran the instruction at 0000:0100 and moved on; a helper that does not
      // transfer control leaves IP where the instruction ended.
      m.regs->ip = static_cast<std::uint16_t>(kCodeAt + form.code.size());
      form.helper(m);
    });
    EXPECT_TRUE(d.same(form.name, true));
    EXPECT_TRUE(d.same_destination(form.name));
  }
}

// One element and repeated forms, both directions, with a segment override and a wrap of SI at
// the segment's end.
TEST(ComputedAgainstInterpreter, StringInstructions) {
  struct Form {
    const char* name;
    std::initializer_list<std::uint8_t> code;
    void (*helper)(Machine&);
  };
  // ES: overrides put the source in ES (0x0000 here, like DS = 0x0010 it is RAM).
  const Form forms[] = {
      {"MOVSB", {0xA4}, [](Machine& m) { computed::move_string<std::uint8_t>(m, m.regs->ds); }},
      {"ES: MOVSW",
       {0x26, 0xA5},
       [](Machine& m) { computed::move_string<std::uint16_t>(m, m.regs->es); }},
      {"REP MOVSB",
       {0xF3, 0xA4},
       [](Machine& m) { computed::repeat_move_string<std::uint8_t>(m, m.regs->ds); }},
      {"REP MOVSW",
       {0xF3, 0xA5},
       [](Machine& m) { computed::repeat_move_string<std::uint16_t>(m, m.regs->ds); }},
      {"STOSW", {0xAB}, [](Machine& m) { computed::store_string<std::uint16_t>(m); }},
      {"REP STOSB",
       {0xF3, 0xAA},
       [](Machine& m) { computed::repeat_store_string<std::uint8_t>(m); }},
      {"LODSB", {0xAC}, [](Machine& m) { computed::load_string<std::uint8_t>(m, m.regs->ds); }},
      {"LODSW", {0xAD}, [](Machine& m) { computed::load_string<std::uint16_t>(m, m.regs->ds); }},
      {"CMPSB", {0xA6}, [](Machine& m) { computed::compare_string<std::uint8_t>(m, m.regs->ds); }},
      {"REPE CMPSW",
       {0xF3, 0xA7},
       [](Machine& m) { computed::repeat_compare_string<std::uint16_t>(m, m.regs->ds, true); }},
      {"REPNE CMPSB",
       {0xF2, 0xA6},
       [](Machine& m) { computed::repeat_compare_string<std::uint8_t>(m, m.regs->ds, false); }},
      {"SCASW", {0xAF}, [](Machine& m) { computed::scan_string<std::uint16_t>(m); }},
      {"REPE SCASB",
       {0xF3, 0xAE},
       [](Machine& m) { computed::repeat_scan_string<std::uint8_t>(m, true); }},
      {"REPNE SCASB",
       {0xF2, 0xAE},
       [](Machine& m) { computed::repeat_scan_string<std::uint8_t>(m, false); }},
  };
  struct Start {
    const char* what;
    std::uint16_t cx, si, di;
    bool down;
  };
  const Start starts[] = {{"CX 0", 0, 0x0300, 0x0400, false},
                          {"CX 5 up", 5, 0x0300, 0x0400, false},
                          {"CX 5 down", 5, 0x0308, 0x0408, true},
                          {"CX 40, a match part way", 40, 0x0300, 0x0400, false},
                          {"SI wraps", 3, 0xFFFF, 0x0500, false}};
  for (const Form& form : forms) {
    for (const Start& start : starts) {
      Differential d;
      // Source (0x0300) and destination (0x0400, 0x0500 for a wrapped source) agree on their
      // first six bytes and differ after; the destination holds AL's 0x42 at its eleventh byte.
      for (std::uint16_t i = 0; i < 64; ++i) {
        const auto word = static_cast<std::uint16_t>(0x4100 + i * 0x0303);
        d.poke16(static_cast<std::uint16_t>(0x0300 + 2 * i), word);
        d.poke16(static_cast<std::uint16_t>(0x0400 + 2 * i),
                 i < 3 ? word : static_cast<std::uint16_t>(word ^ 0x0F0F));
        d.poke16(static_cast<std::uint16_t>(0x0500 + 2 * i), word);
      }
      d.poke16(0x040A, 0x4242);
      d.poke16(0xFFFF, 0xBBAA);
      V30MZRegisters r{};
      r.ax = 0x1142;
      r.cx = start.cx;
      r.si = start.si;
      r.di = start.di;
      r.sp = 0x2000;
      r.flags = static_cast<std::uint16_t>(0x0002 | (start.down ? V30MZ::kDF : 0));
      d.set(r);
      d.interpret(form.code);
      d.translate(form.helper);
      EXPECT_TRUE(d.same(std::string(form.name) + ", " + start.what, true));
    }
  }
}

}  // namespace
}  // namespace tamrok::game
