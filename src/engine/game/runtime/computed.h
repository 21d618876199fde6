#pragma once

// Flag arithmetic, stack words and string copies for translated routines, computed exactly as
// the V30MZ does them: interpreted ROM code and other routines read the registers afterwards, so
// translated code and ROM code must agree to the last flag bit.
//
// An arithmetic helper replaces CF, PF, AF, ZF, SF and OF and keeps every other FLAGS bit; the
// increment keeps CF as well. PF is set when the low byte of the result has an even number of
// ones. Operands are unsigned; a helper works in the width of its first operand (8 or 16 bits).
//
// Families: arithmetic and the stack (here), logic, compares and sign extension
// (computed_bits.h), shifts and rotates (computed_shift.h), multiplication, division and AAM with
// the multiplier's latch (computed_muldiv.h), returns and FLAGS on the stack (computed_flow.h),
// string instructions (computed_string.h). Each is checked against the interpreter running the
// instruction it stands for (tests/game/runtime/computed_*_test.cpp).

#include <cstdint>
#include <type_traits>

#include "core/always_inline.h"
#include "game/runtime/computed_detail.h"
#include "emu/v30mz/v30mz.h"
#include "game/runtime/machine.h"

namespace tamrok::game::computed {

// ADD / ADC: a + b + carry.
template <Operand T>
T add(Machine& m, T a, std::type_identity_t<T> b, int carry) {
  using namespace detail;
  const std::uint32_t r = std::uint32_t{a} + b + static_cast<std::uint32_t>(carry);
  std::uint16_t f = zsp<T>(r & kMask<T>);
  if (r > kMask<T>) f |= V30MZ::kCF;
  if ((a ^ b ^ r) & 0x10) f |= V30MZ::kAF;
  if ((a ^ r) & (b ^ r) & kTop<T>) f |= V30MZ::kOF;
  set_flags(m, kKeepArithmetic, f);
  return static_cast<T>(r);
}

// SUB / SBB: a - b - borrow.
template <Operand T>
T subtract(Machine& m, T a, std::type_identity_t<T> b, int borrow) {
  using namespace detail;
  const std::uint32_t r = std::uint32_t{a} - b - static_cast<std::uint32_t>(borrow);
  std::uint16_t f = zsp<T>(r & kMask<T>);
  if (std::uint32_t{a} < std::uint32_t{b} + static_cast<std::uint32_t>(borrow)) f |= V30MZ::kCF;
  if ((a ^ b ^ r) & 0x10) f |= V30MZ::kAF;
  if ((a ^ b) & (a ^ r) & kTop<T>) f |= V30MZ::kOF;
  set_flags(m, kKeepArithmetic, f);
  return static_cast<T>(r);
}

// INC, or DEC when `decrement`; CF is kept.
template <Operand T>
T increment(Machine& m, T value, bool decrement) {
  using namespace detail;
  const std::uint32_t r =
      (decrement ? std::uint32_t{value} - 1 : std::uint32_t{value} + 1) & kMask<T>;
  std::uint16_t f = zsp<T>(r);
  if ((value ^ r) & 0x10) f |= V30MZ::kAF;
  if (decrement ? value == kTop<T> : value == kTop<T> - 1) f |= V30MZ::kOF;
  set_flags(m, kKeepIncrement, f);
  return static_cast<T>(r);
}

// PUSH: SP -= 2, then the word at SS:SP. (One call in the sanitized build, as the machine view's
// accessors are: core/always_inline.h.)
TAMROK_MEMORY_ACCESS inline void push(Machine& m, std::uint16_t value) {
  m.regs->sp = static_cast<std::uint16_t>(m.regs->sp - 2);
  m.wr16(m.regs->ss, m.regs->sp, value);
}

// POP: the word at SS:SP, then SP += 2.
TAMROK_MEMORY_ACCESS inline std::uint16_t pop(Machine& m) {
  const std::uint16_t value = m.rd16(m.regs->ss, m.regs->sp);
  m.regs->sp = static_cast<std::uint16_t>(m.regs->sp + 2);
  return value;
}

// PUSHA: AX, CX, DX, BX, the SP before the first push, BP, SI, DI.
inline void save_registers(Machine& m) {
  emu::V30MZRegisters& r = *m.regs;
  const std::uint16_t sp = r.sp;
  push(m, r.ax);
  push(m, r.cx);
  push(m, r.dx);
  push(m, r.bx);
  push(m, sp);
  push(m, r.bp);
  push(m, r.si);
  push(m, r.di);
}

// POPA: DI, SI, BP, one word dropped (SP's slot), BX, DX, CX, AX.
inline void restore_registers(Machine& m) {
  emu::V30MZRegisters& r = *m.regs;
  r.di = pop(m);
  r.si = pop(m);
  r.bp = pop(m);
  pop(m);
  r.bx = pop(m);
  r.dx = pop(m);
  r.cx = pop(m);
  r.ax = pop(m);
}

// REP MOVSW: CX words from DS:SI to ES:DI, downwards when DF is set.
inline void copy_words(Machine& m) {
  emu::V30MZRegisters& r = *m.regs;
  const std::uint16_t step = (r.flags & emu::V30MZ::kDF) ? 0xFFFE : 2;
  while (r.cx != 0) {
    const std::uint16_t word = m.rd16(r.ds, r.si);
    m.wr16(r.es, r.di, word);
    r.si = static_cast<std::uint16_t>(r.si + step);
    r.di = static_cast<std::uint16_t>(r.di + step);
    r.cx = static_cast<std::uint16_t>(r.cx - 1);
  }
}

}  // namespace tamrok::game::computed

// The other families: logic, compares and sign extension; shifts and rotates; multiplication and
// division; returns and FLAGS on the stack; string instructions.
#include "game/runtime/computed_bits.h"
#include "game/runtime/computed_flow.h"
#include "game/runtime/computed_muldiv.h"
#include "game/runtime/computed_shift.h"
#include "game/runtime/computed_string.h"
