#pragma once

// The most frequent operand forms of the V30MZ, one copy per opcode (internal to the CPU): ALU
// operations of a modrm operand with a register or an immediate, MOV between a register and a
// modrm operand, and the counted loops. With the opcode known when the copy is compiled, its
// width and direction (and for the register forms its operation) cost nothing at run time; the
// dispatch in v30mz_step.h names the copy for each opcode.

#include <cstdint>

#include "emu/v30mz/v30mz.h"

namespace tamrok::emu::v30mz {

// Where a form takes its modrm operand and its immediate: from the code bytes as it runs (here),
// or from the instruction decoded when its address was first run (`DecodedOperands`,
// v30mz_decoded_step.h). The code bytes leave the CPU's decode state (modrm, operand address) as
// the fetching step's own; the decoded instruction keeps its operand to itself, since no later
// step reads that state.
struct LiveOperands {
  [[gnu::always_inline]] static void modrm(V30MZ& cpu) { cpu.decode_modrm(); }
  [[gnu::always_inline]] static std::uint8_t imm8(V30MZ& cpu) { return cpu.fetch8(); }
  [[gnu::always_inline]] static std::uint16_t imm16(V30MZ& cpu) { return cpu.fetch16(); }
  // The modrm operand once `modrm` has decoded it: memory or a register, the reg field, and the
  // operand itself.
  [[gnu::always_inline]] static bool memory(const V30MZ& cpu) { return cpu.modrm_memory; }
  [[gnu::always_inline]] static int reg(const V30MZ& cpu) { return (cpu.modrm >> 3) & 7; }
  [[gnu::always_inline]] static int rm(const V30MZ& cpu) { return cpu.modrm & 7; }
  [[gnu::always_inline]] static std::uint8_t rm8(V30MZ& cpu) { return cpu.rm8(); }
  [[gnu::always_inline]] static std::uint16_t rm16(V30MZ& cpu) { return cpu.rm16(); }
  [[gnu::always_inline]] static void set_rm8(V30MZ& cpu, std::uint8_t value) { cpu.set_rm8(value); }
  [[gnu::always_inline]] static void set_rm16(V30MZ& cpu, std::uint16_t value) {
    cpu.set_rm16(value);
  }
};

// ADD, OR, ADC, SBB, AND, SUB, XOR and CMP with a modrm operand: opcodes 0x00-0x3B whose bit 2 is
// clear. Bit 0 chooses the width, bit 1 whether the register is the destination.
template <int kOp, class Src = LiveOperands>
[[gnu::always_inline]] inline void alu_rm(V30MZ& cpu, Src src = {}) {
  static_assert(kOp < 0x40 && (kOp & 4) == 0);
  constexpr int kOperation = (kOp >> 3) & 7;
  constexpr bool kToRegister = (kOp & 2) != 0;
  constexpr bool kWrites = kOperation != 7;  // CMP only sets the flags
  src.modrm(cpu);
  const int reg = src.reg(cpu);
  if constexpr (kOp & 1) {
    if constexpr (kToRegister) {
      const std::uint16_t r = alu<std::uint16_t>(cpu, kOperation, cpu.reg16(reg), src.rm16(cpu));
      if constexpr (kWrites) cpu.set_reg16(reg, r);
    } else {
      const std::uint16_t r = alu<std::uint16_t>(cpu, kOperation, src.rm16(cpu), cpu.reg16(reg));
      if constexpr (kWrites) src.set_rm16(cpu, r);
    }
  } else {
    if constexpr (kToRegister) {
      const std::uint8_t r = alu<std::uint8_t>(cpu, kOperation, cpu.reg8(reg), src.rm8(cpu));
      if constexpr (kWrites) cpu.set_reg8(reg, r);
    } else {
      const std::uint8_t r = alu<std::uint8_t>(cpu, kOperation, src.rm8(cpu), cpu.reg8(reg));
      if constexpr (kWrites) src.set_rm8(cpu, r);
    }
  }
  if (!src.memory(cpu)) {
    cpu.base_cycles += 1;
  } else if (kToRegister) {
    cpu.base_cycles += 2;
  } else {
    cpu.base_cycles += kWrites ? 3 : 2;
  }
}

// ADD, OR, ADC, SBB, AND, SUB, XOR and CMP of a modrm operand with an immediate: 0x80 (byte),
// 0x81 (word), 0x82 (an alias of 0x80) and 0x83 (a sign-extended byte for a word operand). The
// operation is the modrm's register field: one copy per opcode and operation. The immediate
// follows the operand's displacement, so it is fetched before the operand is read.
template <int kOp, int kOperation, class Src>
[[gnu::always_inline]] inline void alu_imm_operation(V30MZ& cpu, Src src) {
  constexpr bool kWrites = kOperation != 7;  // CMP only sets the flags
  if constexpr (kOp == 0x81 || kOp == 0x83) {
    std::uint16_t imm = 0;
    if constexpr (kOp == 0x81) {
      imm = src.imm16(cpu);
    } else {
      imm = static_cast<std::uint16_t>(static_cast<std::int8_t>(src.imm8(cpu)));
    }
    const std::uint16_t r = alu<std::uint16_t>(cpu, kOperation, src.rm16(cpu), imm);
    if constexpr (kWrites) src.set_rm16(cpu, r);
  } else {
    const std::uint8_t imm = src.imm8(cpu);
    const std::uint8_t r = alu<std::uint8_t>(cpu, kOperation, src.rm8(cpu), imm);
    if constexpr (kWrites) src.set_rm8(cpu, r);
  }
  cpu.base_cycles += !src.memory(cpu) ? 1 : (kWrites ? 3 : 2);
}

template <int kOp, class Src = LiveOperands>
[[gnu::always_inline]] inline void alu_imm(V30MZ& cpu, Src src = {}) {
  static_assert(kOp >= 0x80 && kOp <= 0x83);
  src.modrm(cpu);
  switch (src.reg(cpu)) {
    // clang-format off
    case 0: alu_imm_operation<kOp, 0>(cpu, src); break;
    case 1: alu_imm_operation<kOp, 1>(cpu, src); break;
    case 2: alu_imm_operation<kOp, 2>(cpu, src); break;
    case 3: alu_imm_operation<kOp, 3>(cpu, src); break;
    case 4: alu_imm_operation<kOp, 4>(cpu, src); break;
    case 5: alu_imm_operation<kOp, 5>(cpu, src); break;
    case 6: alu_imm_operation<kOp, 6>(cpu, src); break;
    default: alu_imm_operation<kOp, 7>(cpu, src); break;
      // clang-format on
  }
}

// MOV between a register and a modrm operand: 0x88 (to r/m, byte), 0x89 (word), 0x8A (to the
// register, byte), 0x8B (word).
template <int kOp, class Src = LiveOperands>
[[gnu::always_inline]] inline void mov_rm(V30MZ& cpu, Src src = {}) {
  static_assert(kOp >= 0x88 && kOp <= 0x8B);
  src.modrm(cpu);
  const int reg = src.reg(cpu);
  if constexpr (kOp == 0x88) {
    src.set_rm8(cpu, cpu.reg8(reg));
  } else if constexpr (kOp == 0x89) {
    src.set_rm16(cpu, cpu.reg16(reg));
  } else if constexpr (kOp == 0x8A) {
    cpu.set_reg8(reg, src.rm8(cpu));
  } else {
    cpu.set_reg16(reg, src.rm16(cpu));
  }
  cpu.base_cycles += 1;
}

// TEST of a modrm operand with a register: 0x84 (byte), 0x85 (word).
template <int kOp, class Src = LiveOperands>
[[gnu::always_inline]] inline void test_rm(V30MZ& cpu, Src src = {}) {
  static_assert(kOp == 0x84 || kOp == 0x85);
  src.modrm(cpu);
  const int reg = src.reg(cpu);
  if constexpr (kOp & 1) {
    alu<std::uint16_t>(cpu, 4, src.rm16(cpu), cpu.reg16(reg));
  } else {
    alu<std::uint8_t>(cpu, 4, src.rm8(cpu), cpu.reg8(reg));
  }
  cpu.base_cycles += src.memory(cpu) ? 2 : 1;
}

// MOV of a modrm operand with an immediate: 0xC6 (byte), 0xC7 (word). The immediate follows the
// operand's displacement.
template <int kOp, class Src = LiveOperands>
[[gnu::always_inline]] inline void mov_imm_rm(V30MZ& cpu, Src src = {}) {
  static_assert(kOp == 0xC6 || kOp == 0xC7);
  src.modrm(cpu);
  if constexpr (kOp & 1) {
    src.set_rm16(cpu, src.imm16(cpu));
  } else {
    src.set_rm8(cpu, src.imm8(cpu));
  }
  cpu.base_cycles += 1;
}

// LOOPNZ (0xE0), LOOPZ (0xE1), LOOP (0xE2) and JCXZ (0xE3): a byte displacement taken on CX.
// Counted loops run most of a program's steps, so each has its own copy.
template <int kOp, class Src = LiveOperands>
[[gnu::always_inline]] inline void loop(V30MZ& cpu, Src src = {}) {
  static_assert(kOp >= 0xE0 && kOp <= 0xE3);
  const auto rel = static_cast<std::int8_t>(src.imm8(cpu));
  bool taken = false;
  if constexpr (kOp == 0xE3) {
    taken = cpu.cx == 0;
    cpu.base_cycles += taken ? 4 : 1;
  } else {
    cpu.cx = static_cast<std::uint16_t>(cpu.cx - 1);
    taken = cpu.cx != 0;
    if constexpr (kOp == 0xE2) {
      cpu.base_cycles += taken ? 5 : 2;
    } else {
      // LOOPZ needs ZF, LOOPNZ its absence
      taken = taken && cpu.flag(V30MZ::kZF) == (kOp == 0xE1);
      cpu.base_cycles += taken ? 6 : 3;
    }
  }
  if (taken) cpu.ip = static_cast<std::uint16_t>(cpu.ip + rel);
}

}  // namespace tamrok::emu::v30mz
