#pragma once

// Flag arithmetic, stack words and string copies for translated routines, computed exactly as
// the V30MZ does them: interpreted ROM code and other routines read the registers afterwards, so
// translated code and ROM code must agree to the last flag bit.
//
// An arithmetic helper replaces CF, PF, AF, ZF, SF and OF and keeps every other FLAGS bit; the
// increment keeps CF as well. PF is set when the low byte of the result has an even number of
// ones. Operands are unsigned; a helper works in the width of its first operand (8 or 16 bits).

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "emu/v30mz/v30mz.h"
#include "game/runtime/machine.h"

namespace tamrok::game::computed {

template <typename T>
concept Operand = std::same_as<T, std::uint8_t> || std::same_as<T, std::uint16_t>;

namespace detail {

using emu::V30MZ;

template <Operand T>
inline constexpr std::uint32_t kMask = sizeof(T) == 1 ? 0xFF : 0xFFFF;
template <Operand T>
inline constexpr std::uint32_t kTop = sizeof(T) == 1 ? 0x80 : 0x8000;

inline constexpr std::uint16_t kKeepArithmetic = 0xF72A;
inline constexpr std::uint16_t kKeepIncrement = 0xF72B;

constexpr std::uint16_t parity(std::uint32_t result) {
  return (std::popcount(result & 0xFF) & 1) == 0 ? V30MZ::kPF : 0;
}

// ZF, SF and PF of a result already masked to its width.
template <Operand T>
constexpr std::uint16_t zsp(std::uint32_t result) {
  std::uint16_t f = parity(result);
  if (result == 0) f |= V30MZ::kZF;
  if (result & kTop<T>) f |= V30MZ::kSF;
  return f;
}

inline void set_flags(Machine& m, std::uint16_t keep, std::uint16_t flags) {
  m.regs->flags = static_cast<std::uint16_t>((m.regs->flags & keep) | flags);
}

}  // namespace detail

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

// Shifts take their count modulo 32. A count of 0 keeps the value and CF, yet the V30MZ still
// writes the other flags as for a shift (SF, ZF, PF of the value, AF clear, OF by the shift's
// rule), and so does the interpreter: translated code must leave what the ROM code would.

// SHL of a word by `count`.
inline std::uint16_t shift_left(Machine& m, std::uint16_t value, int count) {
  using namespace detail;
  const int n = count & 31;
  if (n == 0) {
    const bool carry = (m.regs->flags & V30MZ::kCF) != 0;
    std::uint16_t f = zsp<std::uint16_t>(value);
    if (carry) f |= V30MZ::kCF;
    if (carry != ((value & 0x8000) != 0)) f |= V30MZ::kOF;
    set_flags(m, kKeepArithmetic, f);
    return value;
  }
  // x: the value before the last shift (n - 1 shifts of a 16-bit word).
  const std::uint16_t x = n > 16 ? 0 : static_cast<std::uint16_t>(value << (n - 1));
  const auto r = static_cast<std::uint16_t>(x << 1);
  std::uint16_t f = zsp<std::uint16_t>(r);
  if (x & 0x8000) f |= V30MZ::kCF;
  if (((x >> 15) ^ (x >> 14)) & 1) f |= V30MZ::kOF;
  set_flags(m, kKeepArithmetic, f);
  return r;
}

// SHR, or SAR when `arithmetic`, by `count`.
template <Operand T>
T shift_right(Machine& m, T value, int count, bool arithmetic) {
  using namespace detail;
  const int n = count & 31;
  if (n == 0) {
    std::uint16_t f = zsp<T>(value);
    f |= m.regs->flags & V30MZ::kCF;
    // OF of a right shift: the top two bits of the result differ.
    const std::uint32_t below_top = kTop<T> / 2;
    if (((value >> 1) ^ value) & below_top) f |= V30MZ::kOF;
    set_flags(m, kKeepArithmetic, f);
    return value;
  }
  std::uint32_t x = value;
  std::uint32_t r = value;
  for (int i = 0; i < n; ++i) {
    x = r;
    r = (r >> 1) | (arithmetic ? (r & kTop<T>) : 0);
  }
  std::uint16_t f = zsp<T>(r);
  if (x & 1) f |= V30MZ::kCF;
  if (n == 1 && !arithmetic && (value & kTop<T>)) f |= V30MZ::kOF;
  set_flags(m, kKeepArithmetic, f);
  return static_cast<T>(r);
}

// PUSH: SP -= 2, then the word at SS:SP.
inline void push(Machine& m, std::uint16_t value) {
  m.regs->sp = static_cast<std::uint16_t>(m.regs->sp - 2);
  m.wr16(m.regs->ss, m.regs->sp, value);
}

// POP: the word at SS:SP, then SP += 2.
inline std::uint16_t pop(Machine& m) {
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
