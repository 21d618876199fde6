#pragma once

// Shifts and rotates, flags as the V30MZ leaves them. Counts are taken modulo 32 and applied a
// bit at a time, so a rotate by more than the operand's width keeps going round. A count of 0
// keeps the value and CF, yet the chip still writes the other flags the operation writes (a
// shift: SF, ZF, PF of the value, AF clear, OF by the shift's rule; a rotate: OF by its rule),
// and so does the interpreter: translated code must leave what the ROM code would.

#include <cstdint>

#include "game/runtime/computed_detail.h"

namespace tamrok::game::computed {

// SHL (SAL) of a byte or a word by `count`.
template <Operand T>
T shift_left(Machine& m, T value, int count) {
  using namespace detail;
  const int n = count & 31;
  if (n == 0) {
    const bool carry = (m.regs->flags & V30MZ::kCF) != 0;
    std::uint16_t f = zsp<T>(value);
    if (carry) f |= V30MZ::kCF;
    if (carry != ((value & kTop<T>) != 0)) f |= V30MZ::kOF;
    set_flags(m, kKeepArithmetic, f);
    return value;
  }
  // x: the value before the last shift (n - 1 shifts within the operand's width).
  const std::uint32_t x = n - 1 >= kBits<T> ? 0 : (std::uint32_t{value} << (n - 1)) & kMask<T>;
  const std::uint32_t r = (x << 1) & kMask<T>;
  std::uint16_t f = zsp<T>(r);
  if (x & kTop<T>) f |= V30MZ::kCF;
  if (((x >> (kBits<T> - 1)) ^ (x >> (kBits<T> - 2))) & 1) f |= V30MZ::kOF;
  set_flags(m, kKeepArithmetic, f);
  return static_cast<T>(r);
}

// SHL of a word: the form most routines use, callable with a plain number.
inline std::uint16_t shift_left(Machine& m, std::uint16_t value, int count) {
  return shift_left<std::uint16_t>(m, value, count);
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

// ROL, or RCL when `through_carry`, by `count`. Only CF and OF change: CF is the last bit
// rotated out, OF is CF XOR the result's top bit.
template <Operand T>
T rotate_left(Machine& m, T value, int count, bool through_carry) {
  using namespace detail;
  const int n = count & 31;
  std::uint32_t r = value;
  std::uint32_t carry = m.regs->flags & V30MZ::kCF;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t out = r >> (kBits<T> - 1);
    r = ((r << 1) | (through_carry ? carry : out)) & kMask<T>;
    carry = out;
  }
  std::uint16_t f = static_cast<std::uint16_t>(carry);
  if ((carry ^ (r >> (kBits<T> - 1))) & 1) f |= V30MZ::kOF;
  set_flags(m, static_cast<std::uint16_t>(~(V30MZ::kCF | V30MZ::kOF)), f);
  return static_cast<T>(r);
}

// ROR, or RCR when `through_carry`, by `count`. Only CF and OF change: CF is the last bit
// rotated out, OF is set when the result's top two bits differ.
template <Operand T>
T rotate_right(Machine& m, T value, int count, bool through_carry) {
  using namespace detail;
  const int n = count & 31;
  std::uint32_t r = value;
  std::uint32_t carry = m.regs->flags & V30MZ::kCF;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t out = r & 1;
    r = (r >> 1) | ((through_carry ? carry : out) << (kBits<T> - 1));
    carry = out;
  }
  std::uint16_t f = static_cast<std::uint16_t>(carry);
  if (((r >> (kBits<T> - 1)) ^ (r >> (kBits<T> - 2))) & 1) f |= V30MZ::kOF;
  set_flags(m, static_cast<std::uint16_t>(~(V30MZ::kCF | V30MZ::kOF)), f);
  return static_cast<T>(r);
}

}  // namespace tamrok::game::computed
