#pragma once

// String instructions of the V30MZ (internal to the CPU): INS, OUTS, MOVS, CMPS, STOS, LODS and
// SCAS with their repeat prefixes, one copy per opcode, expanded in the opcode dispatch
// (v30mz_step.h). A repeated instruction executes one element per step and steps back onto its
// own opcode, so interrupts are taken between elements.

#include <cstdint>

#include "emu/v30mz/v30mz.h"

namespace tamrok::emu::v30mz {

// Opcodes 0x6C-0x6F and 0xA4-0xAF without 0xA8/0xA9; bit 0 chooses the width.
template <int kOp>
[[gnu::always_inline]] inline void string_op(V30MZ& cpu) {
  static_assert((kOp >= 0x6C && kOp <= 0x6F) || (kOp >= 0xA4 && kOp <= 0xA7) ||
                (kOp >= 0xAA && kOp <= 0xAF));
  constexpr bool kWord = (kOp & 1) != 0;
  constexpr int kFamily = kOp & 0xFE;
  constexpr bool kCompares = kFamily == 0xA6 || kFamily == 0xAE;  // CMPS, SCAS
  const bool repeated = cpu.repeat_prefix != 0;
  if (repeated && cpu.cx == 0) {
    cpu.base_cycles += 1;
    return;
  }
  constexpr int kSize = kWord ? 2 : 1;
  const auto step = static_cast<std::uint16_t>((cpu.flags & V30MZ::kDF) ? -kSize : kSize);
  if constexpr (kFamily == 0x6C) {  // INS
    if constexpr (kWord) {
      cpu.wr16(cpu.es, cpu.di, cpu.in16(cpu.dx));
    } else {
      cpu.wr8(cpu.es, cpu.di, cpu.io_in8(cpu.dx));
    }
    cpu.di = static_cast<std::uint16_t>(cpu.di + step);
    cpu.base_cycles += 6;
  } else if constexpr (kFamily == 0x6E) {  // OUTS
    if constexpr (kWord) {
      cpu.out16(cpu.dx, cpu.rd16(cpu.data_segment(), cpu.si));
    } else {
      cpu.io_out8(cpu.dx, cpu.rd8(cpu.data_segment(), cpu.si));
    }
    cpu.si = static_cast<std::uint16_t>(cpu.si + step);
    cpu.base_cycles += 6;
  } else if constexpr (kFamily == 0xA4) {  // MOVS
    if constexpr (kWord) {
      cpu.wr16(cpu.es, cpu.di, cpu.rd16(cpu.data_segment(), cpu.si));
    } else {
      cpu.wr8(cpu.es, cpu.di, cpu.rd8(cpu.data_segment(), cpu.si));
    }
    cpu.si = static_cast<std::uint16_t>(cpu.si + step);
    cpu.di = static_cast<std::uint16_t>(cpu.di + step);
    cpu.base_cycles += repeated ? 7 : 5;
  } else if constexpr (kFamily == 0xA6) {  // CMPS
    if constexpr (kWord) {
      const std::uint16_t a = cpu.rd16(cpu.data_segment(), cpu.si);
      alu<std::uint16_t>(cpu, 7, a, cpu.rd16(cpu.es, cpu.di));
    } else {
      const std::uint8_t a = cpu.rd8(cpu.data_segment(), cpu.si);
      alu<std::uint8_t>(cpu, 7, a, cpu.rd8(cpu.es, cpu.di));
    }
    cpu.si = static_cast<std::uint16_t>(cpu.si + step);
    cpu.di = static_cast<std::uint16_t>(cpu.di + step);
    cpu.base_cycles += 6;
  } else if constexpr (kFamily == 0xAA) {  // STOS
    if constexpr (kWord) {
      cpu.wr16(cpu.es, cpu.di, cpu.ax);
    } else {
      cpu.wr8(cpu.es, cpu.di, static_cast<std::uint8_t>(cpu.ax));
    }
    cpu.di = static_cast<std::uint16_t>(cpu.di + step);
    cpu.base_cycles += repeated ? 6 : 3;
  } else if constexpr (kFamily == 0xAC) {  // LODS
    if constexpr (kWord) {
      cpu.ax = cpu.rd16(cpu.data_segment(), cpu.si);
    } else {
      cpu.set_reg8(0, cpu.rd8(cpu.data_segment(), cpu.si));
    }
    cpu.si = static_cast<std::uint16_t>(cpu.si + step);
    cpu.base_cycles += 3;
  } else {  // SCAS
    if constexpr (kWord) {
      alu<std::uint16_t>(cpu, 7, cpu.ax, cpu.rd16(cpu.es, cpu.di));
    } else {
      alu<std::uint8_t>(cpu, 7, static_cast<std::uint8_t>(cpu.ax), cpu.rd8(cpu.es, cpu.di));
    }
    cpu.di = static_cast<std::uint16_t>(cpu.di + step);
    cpu.base_cycles += 4;
  }
  if (!repeated) return;
  cpu.cx = static_cast<std::uint16_t>(cpu.cx - 1);
  bool again = cpu.cx != 0;
  if constexpr (kCompares) again = again && (cpu.flag(V30MZ::kZF) == (cpu.repeat_prefix == 0xF3));
  if (again) {
    cpu.ip = static_cast<std::uint16_t>(cpu.ip - 1);
    cpu.repeat_resume = true;
  }
}

}  // namespace tamrok::emu::v30mz
