#pragma once

// Multiplication, division and AAM as the V30MZ's multiplier and divider do them. They leave
// flags Intel calls undefined in fixed states:
// - MUL and IMUL clear AF, PF and SF, set ZF, and set CF and OF when the product does not fit
//   the operand's width. The chip keeps that CF/OF in a latch shared with the divider, which a
//   later byte DIV, and every refused byte division, shows in CF and OF. So a translated
//   multiplication sets the latch too (`multiply`, `multiply_signed` do), or a later
//   interpreted DIV or AAM would see the wrong one.
// - A division that completes clears the six arithmetic flags and sets ZF when the remainder is
//   0 and the quotient odd; byte IDIV instead sets SF, ZF and PF of the quotient; byte DIV adds
//   the latch. AAM sets SF, ZF and PF of the remainder (the new AL).
// - A division the divider refuses (divisor 0, quotient too large) raises the division
//   exception. These helpers then change nothing and report the fault: the routine hands the
//   instruction to the ROM code (a call-out to it) or declines before any side effect.
//   `refused_division_flags` gives the flags the refusal leaves, for the few places that need
//   them.
//
// Two chip facts that differ from the simpler model: AAM 0 sets ZF when AL < 0x40 and clears it
// otherwise; IDIV refuses every quotient of magnitude 0x80 (byte) or 0x8000 (word) or more,
// also exactly -128 or -32768. The divider's one exception stays: -32768 / 0 (byte form) and
// -2^31 / 0 (word form) end without a fault with 0x81 and 0x8001 as the quotient.

#include <cstdint>
#include <optional>
#include <type_traits>

#include "game/runtime/computed_detail.h"

namespace tamrok::game::computed {

// The dividend of a division by a T: AX for a byte, DX:AX for a word.
template <Operand T>
using Dividend = std::conditional_t<sizeof(T) == 1, std::uint16_t, std::uint32_t>;

template <Operand T>
struct Quotient {
  T quotient;
  T remainder;
};

namespace detail {

inline constexpr std::uint16_t kMulDiv = kArithmetic;

inline bool& multiply_latch(Machine& m) {
  return m.wsc->cpu.mul_overflow;
}

inline void set_multiply_flags(Machine& m, bool overflow) {
  multiply_latch(m) = overflow;
  set_flags(m, static_cast<std::uint16_t>(~kMulDiv),
            V30MZ::kZF | (overflow ? V30MZ::kCF | V30MZ::kOF : 0));
}

inline std::uint16_t latch_flags(Machine& m) {
  return multiply_latch(m) ? V30MZ::kCF | V30MZ::kOF : 0;
}

// ZF of a completed division: remainder 0 with an odd quotient.
inline std::uint16_t division_zero(std::uint32_t quotient, std::uint32_t remainder) {
  return (remainder == 0 && (quotient & 1)) ? V30MZ::kZF : 0;
}

}  // namespace detail

// MUL: a × b unsigned; the product is the double-width result (AX, or DX:AX).
template <Operand T>
Dividend<T> multiply(Machine& m, T a, std::type_identity_t<T> b) {
  const std::uint32_t product = std::uint32_t{a} * b;
  detail::set_multiply_flags(m, (product >> detail::kBits<T>) != 0);
  return static_cast<Dividend<T>>(product);
}

// IMUL: a × b signed; the product's bits in double width. The three-operand IMUL keeps the low
// word of the same product and the same flags.
template <Operand T>
Dividend<T> multiply_signed(Machine& m, T a, std::type_identity_t<T> b) {
  using S = std::make_signed_t<T>;
  const std::int32_t product =
      std::int32_t{static_cast<S>(a)} * std::int32_t{static_cast<S>(static_cast<T>(b))};
  detail::set_multiply_flags(m, product != static_cast<S>(product));
  return static_cast<Dividend<T>>(static_cast<std::uint32_t>(product));
}

// DIV: dividend / divisor unsigned; nothing when the divider refuses.
template <Operand T>
std::optional<Quotient<T>> divide(Machine& m, Dividend<T> dividend, T divisor) {
  using namespace detail;
  if (divisor == 0 || dividend / divisor > kMask<T>) return std::nullopt;
  const std::uint32_t quotient = dividend / divisor;
  const std::uint32_t remainder = dividend % divisor;
  std::uint16_t f = division_zero(quotient, remainder);
  if constexpr (sizeof(T) == 1) f |= latch_flags(m);
  set_flags(m, static_cast<std::uint16_t>(~kMulDiv), f);
  return Quotient<T>{static_cast<T>(quotient), static_cast<T>(remainder)};
}

// IDIV: dividend / divisor signed (quotient rounded towards 0, remainder with the dividend's
// sign); nothing when the divider refuses.
template <Operand T>
std::optional<Quotient<T>> divide_signed(Machine& m, Dividend<T> dividend, T divisor) {
  using namespace detail;
  using S = std::make_signed_t<T>;
  using WideS = std::make_signed_t<Dividend<T>>;
  std::uint32_t quotient = 0;
  std::uint32_t remainder = 0;
  const Dividend<T> most_negative = Dividend<T>{1} << (2 * kBits<T> - 1);
  if (divisor == 0 && dividend == most_negative) {
    // The divider's signed path ends this one with top + 1 and no fault.
    quotient = kTop<T> + 1;
  } else {
    if (divisor == 0) return std::nullopt;
    const std::int64_t n = static_cast<WideS>(dividend);
    const std::int64_t d = static_cast<S>(divisor);
    const std::int64_t q = n / d;
    // tamrok: the chip refuses a quotient of exactly -top as well (see above).
    if (q >= std::int64_t{kTop<T>} || q <= -std::int64_t{kTop<T>}) return std::nullopt;
    quotient = static_cast<std::uint32_t>(q) & kMask<T>;
    remainder = static_cast<std::uint32_t>(n % d) & kMask<T>;
  }
  if constexpr (sizeof(T) == 1) {
    set_flags(m, static_cast<std::uint16_t>(~kMulDiv), zsp<T>(quotient));
  } else {
    set_flags(m, static_cast<std::uint16_t>(~kMulDiv), division_zero(quotient, remainder));
  }
  return Quotient<T>{static_cast<T>(quotient), static_cast<T>(remainder)};
}

// AAM base: AH = AL / base, AL = AL % base; the new AX, or nothing when base is 0.
inline std::optional<std::uint16_t> adjust_after_multiply(Machine& m, std::uint8_t base) {
  using namespace detail;
  if (base == 0) return std::nullopt;
  const auto al = static_cast<std::uint8_t>(m.regs->ax);
  const auto quotient = static_cast<std::uint8_t>(al / base);
  const auto remainder = static_cast<std::uint8_t>(al % base);
  set_flags(m, static_cast<std::uint16_t>(~kMulDiv), zsp<std::uint8_t>(remainder));
  return static_cast<std::uint16_t>(quotient << 8 | remainder);
}

// The instructions whose refusal `refused_division_flags` describes.
enum class Divider { div_byte, idiv_byte, div_word, idiv_word, aam };

// FLAGS as a refused division leaves them: AF, PF and SF cleared; CF and OF the multiplier's
// latch in the byte forms and AAM, cleared in the word forms; ZF kept, except AAM's, which is
// set when AL < 0x40 and cleared otherwise.
inline void refused_division_flags(Machine& m, Divider divider) {
  using namespace detail;
  std::uint16_t keep = static_cast<std::uint16_t>(~kMulDiv | V30MZ::kZF);
  std::uint16_t f = 0;
  if (divider != Divider::div_word && divider != Divider::idiv_word) f |= latch_flags(m);
  if (divider == Divider::aam) {
    keep = static_cast<std::uint16_t>(~kMulDiv);
    // tamrok: the chip's divider gives up with ZF set for AL below 0x40 (bits 6 and 7 clear).
    if ((m.regs->ax & 0xC0) == 0) f |= V30MZ::kZF;
  }
  set_flags(m, keep, f);
}

}  // namespace tamrok::game::computed
