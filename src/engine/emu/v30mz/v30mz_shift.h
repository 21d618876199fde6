#pragma once

// Shift and rotate group of the V30MZ (opcodes 0xC0, 0xC1, 0xD0-0xD3; internal to the CPU), one
// copy per opcode and operation, expanded in the opcode dispatch (v30mz_step.h).
//
// The count is masked to 5 bits and applied one bit at a time, so rotates by more than the
// operand width keep going round. A count of 0 keeps CF, yet the chip still writes the other
// flags as the operation defines them.

#include <cstdint>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_flags.h"
#include "emu/v30mz/v30mz_forms.h"

namespace tamrok::emu::v30mz {

// Operations by the modrm's register field: ROL, ROR, RCL, RCR, SHL, SHR, SHL (6) and SAR.
template <typename T, int kOperation>
[[gnu::always_inline]] inline T shift(V30MZ& cpu, T value, std::uint8_t count) {
  using W = Width<T>;
  constexpr unsigned kTop = W::kBits - 1;
  constexpr bool kLeft = kOperation == 0 || kOperation == 2 || kOperation == 4 || kOperation == 6;
  count &= 0x1F;
  std::uint32_t r = value;
  std::uint32_t cf = (cpu.flags & V30MZ::kCF) ? 1 : 0;
  for (unsigned i = 0; i < count; ++i) {
    if constexpr (kOperation == 0) {  // ROL
      cf = r >> kTop;
      r = ((r << 1) | cf) & W::kMask;
    } else if constexpr (kOperation == 1) {  // ROR
      cf = r & 1;
      r = (r >> 1) | (cf << kTop);
    } else if constexpr (kOperation == 2) {  // RCL
      const std::uint32_t out = r >> kTop;
      r = ((r << 1) | cf) & W::kMask;
      cf = out;
    } else if constexpr (kOperation == 3) {  // RCR
      const std::uint32_t out = r & 1;
      r = (r >> 1) | (cf << kTop);
      cf = out;
    } else if constexpr (kOperation == 4 || kOperation == 6) {  // SHL
      cf = r >> kTop;
      r = (r << 1) & W::kMask;
    } else if constexpr (kOperation == 5) {  // SHR
      cf = r & 1;
      r >>= 1;
    } else {  // SAR
      cf = r & 1;
      r = (r >> 1) | (r & W::kSign);
    }
  }
  std::uint16_t f = cpu.flags & static_cast<std::uint16_t>(~(V30MZ::kCF | V30MZ::kOF));
  if (cf) f |= V30MZ::kCF;
  // tamrok: the chip writes these flags even for a count of 0 (CF kept). Left moves report CF
  // against the new top bit, right moves the change between the two top bits; the chip applies
  // this to SHR and SAR at every count, not only at 1.
  const bool overflow =
      kLeft ? (cf ^ (r >> kTop)) != 0 : (((r >> kTop) ^ (r >> (kTop - 1))) & 1) != 0;
  if (overflow) f |= V30MZ::kOF;
  if constexpr (kOperation >= 4) {
    f = static_cast<std::uint16_t>((f & ~(V30MZ::kAF | V30MZ::kSF | V30MZ::kZF | V30MZ::kPF)) |
                                   szp(static_cast<T>(r)));
  }
  cpu.flags = f;
  return static_cast<T>(r);
}

// One opcode of the group with one operation: 0xC0/0xC1 count from an immediate, 0xD0/0xD1 by
// 1, 0xD2/0xD3 by CL; bit 0 chooses the width.
template <int kOp, int kOperation, class Src>
[[gnu::always_inline]] inline void shift_operation(V30MZ& cpu, Src src) {
  std::uint8_t count = 1;
  if constexpr (kOp <= 0xC1) {
    count = src.imm8(cpu);
  } else if constexpr (kOp >= 0xD2) {
    count = static_cast<std::uint8_t>(cpu.cx);
  }
  // With an immediate count the sixth slot shifts in from a zero source and leaves the operand
  // 0, flagged as a left shift of 0 (CF cleared by any count, kept by a count of 0).
  constexpr bool kZeroing = kOp <= 0xC1 && kOperation == 6;
  if constexpr (kOp & 1) {
    std::uint16_t value = src.rm16(cpu);
    if constexpr (kZeroing) value = 0;
    src.set_rm16(cpu, shift<std::uint16_t, kOperation>(cpu, value, count));
  } else {
    std::uint8_t value = src.rm8(cpu);
    if constexpr (kZeroing) value = 0;
    src.set_rm8(cpu, shift<std::uint8_t, kOperation>(cpu, value, count));
  }
  constexpr bool kByOne = kOp == 0xD0 || kOp == 0xD1;
  cpu.base_cycles += (kByOne ? 1 : 3) + (src.memory(cpu) ? 2 : 0);
}

template <int kOp, class Src = LiveOperands>
[[gnu::always_inline]] inline void shift_rm(V30MZ& cpu, Src src = {}) {
  static_assert(kOp == 0xC0 || kOp == 0xC1 || (kOp >= 0xD0 && kOp <= 0xD3));
  src.modrm(cpu);
  switch (src.reg(cpu)) {
    // clang-format off
    case 0: shift_operation<kOp, 0>(cpu, src); break;
    case 1: shift_operation<kOp, 1>(cpu, src); break;
    case 2: shift_operation<kOp, 2>(cpu, src); break;
    case 3: shift_operation<kOp, 3>(cpu, src); break;
    case 4: shift_operation<kOp, 4>(cpu, src); break;
    case 5: shift_operation<kOp, 5>(cpu, src); break;
    case 6: shift_operation<kOp, 6>(cpu, src); break;
    default: shift_operation<kOp, 7>(cpu, src); break;
      // clang-format on
  }
}

}  // namespace tamrok::emu::v30mz
