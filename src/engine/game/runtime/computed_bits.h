#pragma once

// Logic, negation, compares and sign extension, flags as the V30MZ leaves them. AND, OR, XOR and
// TEST clear CF, OF and AF and set ZF, SF and PF of the result; NEG is the subtraction 0 - value;
// NOT, CBW and CWD change no flags.

#include <cstdint>
#include <type_traits>

#include "game/runtime/computed_detail.h"

namespace tamrok::game::computed {

namespace detail {

template <Operand T>
T logic_result(Machine& m, std::uint32_t r) {
  set_flags(m, kKeepArithmetic, zsp<T>(r & kMask<T>));
  return static_cast<T>(r);
}

}  // namespace detail

// AND a, b.
template <Operand T>
T bit_and(Machine& m, T a, std::type_identity_t<T> b) {
  return detail::logic_result<T>(m, std::uint32_t{a} & b);
}

// OR a, b.
template <Operand T>
T bit_or(Machine& m, T a, std::type_identity_t<T> b) {
  return detail::logic_result<T>(m, std::uint32_t{a} | b);
}

// XOR a, b.
template <Operand T>
T bit_xor(Machine& m, T a, std::type_identity_t<T> b) {
  return detail::logic_result<T>(m, std::uint32_t{a} ^ b);
}

// TEST a, b: the flags of AND, no result.
template <Operand T>
void test(Machine& m, T a, std::type_identity_t<T> b) {
  detail::logic_result<T>(m, std::uint32_t{a} & b);
}

// NOT: no flags change.
template <Operand T>
constexpr T complement(T value) {
  return static_cast<T>(~value);
}

// NEG: 0 - value with the subtraction's flags (CF set unless the value is 0).
template <Operand T>
T negate(Machine& m, T value) {
  using namespace detail;
  const std::uint32_t r = (0u - value) & kMask<T>;
  std::uint16_t f = zsp<T>(r);
  if (value != 0) f |= V30MZ::kCF;
  if ((value ^ r) & 0x10) f |= V30MZ::kAF;
  if (value & r & kTop<T>) f |= V30MZ::kOF;
  set_flags(m, kKeepArithmetic, f);
  return static_cast<T>(r);
}

// CMP a, b: the flags of a - b, no result.
template <Operand T>
void compare(Machine& m, T a, std::type_identity_t<T> b) {
  using namespace detail;
  const std::uint32_t r = (std::uint32_t{a} - b) & kMask<T>;
  std::uint16_t f = zsp<T>(r);
  if (a < b) f |= V30MZ::kCF;
  if ((a ^ b ^ r) & 0x10) f |= V30MZ::kAF;
  if ((a ^ b) & (a ^ r) & kTop<T>) f |= V30MZ::kOF;
  set_flags(m, kKeepArithmetic, f);
}

// CBW: AX = AL sign-extended.
inline void extend_byte(Machine& m) {
  m.regs->ax = static_cast<std::uint16_t>(static_cast<std::int8_t>(m.regs->ax & 0xFF));
}

// CWD: DX = the sign of AX in every bit.
inline void extend_word(Machine& m) {
  m.regs->dx = (m.regs->ax & 0x8000) ? 0xFFFF : 0x0000;
}

}  // namespace tamrok::game::computed
