#pragma once

// The flag arithmetic the computed helpers share (computed.h is what translated code includes).

#include <bit>
#include <concepts>
#include <cstdint>

#include "emu/v30mz.h"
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
template <Operand T>
inline constexpr int kBits = sizeof(T) * 8;

// The six flags arithmetic writes, and what an arithmetic helper and INC/DEC keep of FLAGS.
inline constexpr std::uint16_t kArithmetic =
    V30MZ::kCF | V30MZ::kPF | V30MZ::kAF | V30MZ::kZF | V30MZ::kSF | V30MZ::kOF;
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
}  // namespace tamrok::game::computed
