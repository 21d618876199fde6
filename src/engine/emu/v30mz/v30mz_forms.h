#pragma once

// The most frequent operand forms of the V30MZ, one copy per opcode (internal to the CPU): ALU
// operations and MOV between a register and a modrm operand. With the opcode known when the copy
// is compiled, its operation, width and direction cost nothing at run time; the dispatch in
// v30mz_step.h names the copy for each opcode.

#include <cstdint>

#include "emu/v30mz/v30mz.h"

namespace tamrok::emu::v30mz {

// ADD, OR, ADC, SBB, AND, SUB, XOR and CMP with a modrm operand: opcodes 0x00-0x3B whose bit 2 is
// clear. Bit 0 chooses the width, bit 1 whether the register is the destination.
template <int kOp>
[[gnu::always_inline]] inline void alu_rm(V30MZ& cpu) {
  static_assert(kOp < 0x40 && (kOp & 4) == 0);
  constexpr int kOperation = (kOp >> 3) & 7;
  constexpr bool kToRegister = (kOp & 2) != 0;
  constexpr bool kWrites = kOperation != 7;  // CMP only sets the flags
  cpu.decode_modrm();
  const int reg = (cpu.modrm >> 3) & 7;
  if constexpr (kOp & 1) {
    if constexpr (kToRegister) {
      const std::uint16_t r = alu<std::uint16_t>(cpu, kOperation, cpu.reg16(reg), cpu.rm16());
      if constexpr (kWrites) cpu.set_reg16(reg, r);
    } else {
      const std::uint16_t r = alu<std::uint16_t>(cpu, kOperation, cpu.rm16(), cpu.reg16(reg));
      if constexpr (kWrites) cpu.set_rm16(r);
    }
  } else {
    if constexpr (kToRegister) {
      const std::uint8_t r = alu<std::uint8_t>(cpu, kOperation, cpu.reg8(reg), cpu.rm8());
      if constexpr (kWrites) cpu.set_reg8(reg, r);
    } else {
      const std::uint8_t r = alu<std::uint8_t>(cpu, kOperation, cpu.rm8(), cpu.reg8(reg));
      if constexpr (kWrites) cpu.set_rm8(r);
    }
  }
  if (!cpu.modrm_memory) {
    cpu.base_cycles += 1;
  } else if (kToRegister) {
    cpu.base_cycles += 2;
  } else {
    cpu.base_cycles += kWrites ? 3 : 2;
  }
}

// MOV between a register and a modrm operand: 0x88 (to r/m, byte), 0x89 (word), 0x8A (to the
// register, byte), 0x8B (word).
template <int kOp>
[[gnu::always_inline]] inline void mov_rm(V30MZ& cpu) {
  static_assert(kOp >= 0x88 && kOp <= 0x8B);
  cpu.decode_modrm();
  const int reg = (cpu.modrm >> 3) & 7;
  if constexpr (kOp == 0x88) {
    cpu.set_rm8(cpu.reg8(reg));
  } else if constexpr (kOp == 0x89) {
    cpu.set_rm16(cpu.reg16(reg));
  } else if constexpr (kOp == 0x8A) {
    cpu.set_reg8(reg, cpu.rm8());
  } else {
    cpu.set_reg16(reg, cpu.rm16());
  }
  cpu.base_cycles += 1;
}

}  // namespace tamrok::emu::v30mz
