#pragma once

// The operations of the groups whose operation is the modrm byte's reg field among 0xF6, 0xF7,
// 0xFE and 0xFF (internal to the CPU), one copy per opcode and operation: TEST with an immediate,
// NOT, NEG, MUL and IMUL of group 3, INC and DEC of groups 4 and 5, and the near CALL, JMP and
// PUSH of the word group, which the byte group's slots 2 to 6 reach too. The dispatch in
// v30mz_step.h runs them with the operand from the code; the table of decoded instructions runs
// each copy with the operand from its entry. The divisions (which may raise an interrupt) and
// the far transfers (which change CS) stay in the dispatch alone.

#include <cstdint>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_forms.h"

namespace tamrok::emu::v30mz {

// The flags a multiplication leaves: the chip clears AF, PF and SF, sets ZF, and sets CF and OF
// on an overflowing product, which it also latches for the divider (`mul_overflow`).
inline void set_mul_flags(V30MZ& cpu, bool overflow) {
  constexpr std::uint16_t kMulDivFlags =
      V30MZ::kCF | V30MZ::kOF | V30MZ::kAF | V30MZ::kPF | V30MZ::kSF | V30MZ::kZF;
  // tamrok: the chip clears AF, PF and SF and sets ZF, where the simpler model keeps them.
  cpu.mul_overflow = overflow;
  cpu.flags = static_cast<std::uint16_t>((cpu.flags & ~kMulDivFlags) | V30MZ::kZF |
                                         (overflow ? V30MZ::kCF | V30MZ::kOF : 0));
}

// Whether the table of decoded instructions runs an opcode's operation with these forms.
constexpr bool group_form_decoded(int op, int operation) {
  if (op == 0xF6 || op == 0xF7) return operation <= 5;
  if (op == 0xFE && operation <= 1) return true;
  return operation != 3 && operation != 5;  // 0xFE and 0xFF: not the far transfers
}

// Whether the operation moves IP other than past the instruction: the near CALL and JMP.
constexpr bool group_form_transfers(int op, int operation) {
  return (op == 0xFE || op == 0xFF) && (operation == 2 || operation == 4);
}

// The base count of an operation: fixed by its opcode, operation and operand kind.
constexpr int group_form_base_count(int op, int operation, bool memory) {
  const int mem = memory ? 1 : 0;
  if (op == 0xF6 || op == 0xF7) {
    if (operation == 1 && !memory) return 1;
    if (operation <= 1) return 1 + mem;
    if (operation <= 3) return 1 + 2 * mem;
    return 3 + mem;
  }
  switch (operation) {
    case 0:
    case 1:
      return 1 + 2 * mem;
    case 2:
      return 5 + mem;
    case 4:
      return 4 + mem;
    case 6:
      return 1 + mem;
    default:
      return 1;  // the slot that changes nothing
  }
}

// Group 3's operations without the divisions: 0xF6 (byte) and 0xF7 (word).
template <int kOp, int kOperation, class Src>
[[gnu::always_inline]] inline void unary_operation(V30MZ& cpu, Src src) {
  static_assert((kOp == 0xF6 || kOp == 0xF7) && kOperation <= 5);
  constexpr bool kWord = kOp == 0xF7;
  const bool memory = src.memory(cpu);
  if constexpr (kOperation <= 1) {
    // The immediate follows the operand's displacement.
    if constexpr (kWord) {
      const std::uint16_t imm = src.imm16(cpu);
      // tamrok: the register form of the second TEST slot is not wired to the ALU: the chip
      // reads its immediate and changes nothing.
      if (kOperation == 0 || memory) alu<std::uint16_t>(cpu, 4, src.rm16(cpu), imm);
    } else {
      const std::uint8_t imm = src.imm8(cpu);
      if (kOperation == 0 || memory) alu<std::uint8_t>(cpu, 4, src.rm8(cpu), imm);
    }
  } else if constexpr (kOperation == 2) {
    if constexpr (kWord) {
      src.set_rm16(cpu, static_cast<std::uint16_t>(~src.rm16(cpu)));
    } else {
      src.set_rm8(cpu, static_cast<std::uint8_t>(~src.rm8(cpu)));
    }
  } else if constexpr (kOperation == 3) {
    if constexpr (kWord) {
      const std::uint16_t value = src.rm16(cpu);
      src.set_rm16(cpu, alu<std::uint16_t>(cpu, 5, 0, value));
    } else {
      const std::uint8_t value = src.rm8(cpu);
      src.set_rm8(cpu, alu<std::uint8_t>(cpu, 5, 0, value));
    }
  } else if constexpr (kOperation == 4) {
    if constexpr (kWord) {
      const std::uint32_t product = static_cast<std::uint32_t>(cpu.ax) * src.rm16(cpu);
      cpu.ax = static_cast<std::uint16_t>(product);
      cpu.dx = static_cast<std::uint16_t>(product >> 16);
      set_mul_flags(cpu, cpu.dx != 0);
    } else {
      cpu.ax = static_cast<std::uint16_t>((cpu.ax & 0xFF) * src.rm8(cpu));
      set_mul_flags(cpu, (cpu.ax & 0xFF00) != 0);
    }
  } else {
    if constexpr (kWord) {
      const std::int32_t product = static_cast<std::int32_t>(static_cast<std::int16_t>(cpu.ax)) *
                                   static_cast<std::int16_t>(src.rm16(cpu));
      cpu.ax = static_cast<std::uint16_t>(product);
      cpu.dx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(product) >> 16);
      set_mul_flags(cpu, product != static_cast<std::int16_t>(product));
    } else {
      const int product =
          static_cast<std::int8_t>(cpu.ax & 0xFF) * static_cast<std::int8_t>(src.rm8(cpu));
      cpu.ax = static_cast<std::uint16_t>(product);
      set_mul_flags(cpu, product != static_cast<std::int8_t>(product));
    }
  }
  cpu.base_cycles += group_form_base_count(kOp, kOperation, memory);
}

// The fetching step's way to the forms above: the operation from the ModRM byte's reg field,
// on the operands as decoded. False for the two divisions, which the step runs itself.
template <int kOp>
inline bool unary_operation_of(V30MZ& cpu, int operation) {
  switch (operation) {
    // clang-format off
    case 0: unary_operation<kOp, 0>(cpu, LiveOperands{}); return true;
    case 1: unary_operation<kOp, 1>(cpu, LiveOperands{}); return true;
    case 2: unary_operation<kOp, 2>(cpu, LiveOperands{}); return true;
    case 3: unary_operation<kOp, 3>(cpu, LiveOperands{}); return true;
    case 4: unary_operation<kOp, 4>(cpu, LiveOperands{}); return true;
    case 5: unary_operation<kOp, 5>(cpu, LiveOperands{}); return true;
      // clang-format on
    default:
      return false;
  }
}

// The word group's operations without the far transfers (0xFF, and 0xFE's slots 2 to 6), and
// the byte group's INC and DEC and its slot that changes nothing (0xFE).
template <int kOp, int kOperation, class Src>
[[gnu::always_inline]] inline void word_group_operation(V30MZ& cpu, Src src) {
  static_assert((kOp == 0xFE || kOp == 0xFF) && group_form_decoded(kOp, kOperation));
  const bool memory = src.memory(cpu);
  if constexpr (kOp == 0xFE && kOperation == 0) {
    src.set_rm8(cpu, cpu.inc8(src.rm8(cpu)));
  } else if constexpr (kOp == 0xFE && kOperation == 1) {
    src.set_rm8(cpu, cpu.dec8(src.rm8(cpu)));
  } else if constexpr (kOperation == 0) {
    src.set_rm16(cpu, cpu.inc16(src.rm16(cpu)));
  } else if constexpr (kOperation == 1) {
    src.set_rm16(cpu, cpu.dec16(src.rm16(cpu)));
  } else if constexpr (kOperation == 2) {
    const std::uint16_t target = src.rm16(cpu);
    cpu.push(cpu.ip);
    cpu.ip = target;
  } else if constexpr (kOperation == 4) {
    cpu.ip = src.rm16(cpu);
  } else if constexpr (kOperation == 6) {
    if (!memory && src.rm(cpu) == 4) {
      // As PUSH SP: the stored value is SP after the decrement.
      cpu.sp = static_cast<std::uint16_t>(cpu.sp - 2);
      cpu.wr16(cpu.ss, cpu.sp, cpu.sp);
    } else {
      cpu.push(src.rm16(cpu));
    }
  }
  // The seventh slot is not a second PUSH on the V30MZ: it changes nothing.
  cpu.base_cycles += group_form_base_count(kOp, kOperation, memory);
}

}  // namespace tamrok::emu::v30mz
