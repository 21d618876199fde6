#pragma once

// Flag arithmetic shared by the V30MZ's inline helpers and opcode files (not part of the CPU's
// interface). Standalone: v30mz.h includes it through v30mz_inline.h.

#include <array>
#include <cstdint>

namespace tamrok::emu::v30mz {

// FLAGS bits, as V30MZ::kCF ... (checked against them in v30mz_inline.h).
constexpr std::uint16_t kFlagCF = 0x0001;
constexpr std::uint16_t kFlagPF = 0x0004;
constexpr std::uint16_t kFlagAF = 0x0010;
constexpr std::uint16_t kFlagZF = 0x0040;
constexpr std::uint16_t kFlagSF = 0x0080;
constexpr std::uint16_t kFlagOF = 0x0800;

template <typename T>
struct Width {
  static constexpr unsigned kBits = sizeof(T) * 8;
  static constexpr std::uint32_t kMask = (1u << kBits) - 1;
  static constexpr std::uint32_t kSign = 1u << (kBits - 1);
};

// CF, PF, AF, ZF, SF and OF: the flags arithmetic writes.
constexpr std::uint16_t kArithmeticFlags =
    kFlagCF | kFlagPF | kFlagAF | kFlagZF | kFlagSF | kFlagOF;

// PF of every low byte: set when it holds an even number of ones.
inline constexpr std::array<std::uint16_t, 256> kParity = [] {
  std::array<std::uint16_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int ones = 0;
    for (int b = 0; b < 8; ++b) ones += (v >> b) & 1;
    table[v] = (ones & 1) ? 0 : kFlagPF;
  }
  return table;
}();

// SF, ZF and PF of a result (PF from its low byte only).
template <typename T>
constexpr std::uint16_t szp(T value) {
  std::uint16_t f = kParity[value & 0xFF];
  if (value == 0) f |= kFlagZF;
  if (value & Width<T>::kSign) f |= kFlagSF;
  return f;
}

}  // namespace tamrok::emu::v30mz
