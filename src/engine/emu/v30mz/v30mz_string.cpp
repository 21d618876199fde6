// String instructions of the V30MZ: INS, OUTS, MOVS, CMPS, STOS, LODS, SCAS with their repeat
// prefixes. A repeated instruction executes one element per step and steps back onto its own
// opcode, so interrupts are taken between elements.
#include "emu/v30mz/v30mz.h"

namespace tamrok::emu {

// The bits above bit 0 of the opcode choose the operation and bit 0 the width. An opcode that
// matches no case runs as SCAS, so callers must pass string opcodes only.
void V30MZ::string_op(std::uint8_t op) {
  // No element runs here and no register changes. Without this exit CX would wrap from 0 to 0xFFFF
  // below and the instruction would go on repeating.
  if (repeat_prefix != 0 && cx == 0) {
    base_cycles += 1;
    return;
  }
  const bool word = (op & 1) != 0;
  const int size = word ? 2 : 1;
  // A backward step is stored modulo 65536: -2 becomes 0xFFFE, so DI 0x0000 moves to 0xFFFE
  // without leaving the segment.
  const auto step = static_cast<std::uint16_t>((flags & kDF) ? -size : size);
  const std::uint16_t source = data_segment();
  bool compares = false;
  switch (op & 0xFE) {
    case 0x6C:  // INS
      if (word) {
        wr16(es, di, in16(dx));
      } else {
        wr8(es, di, io_in8(dx));
      }
      di = static_cast<std::uint16_t>(di + step);
      base_cycles += 6;
      break;
    case 0x6E:  // OUTS
      if (word) {
        out16(dx, rd16(source, si));
      } else {
        io_out8(dx, rd8(source, si));
      }
      si = static_cast<std::uint16_t>(si + step);
      base_cycles += 6;
      break;
    case 0xA4:  // MOVS
      if (word) {
        wr16(es, di, rd16(source, si));
      } else {
        wr8(es, di, rd8(source, si));
      }
      si = static_cast<std::uint16_t>(si + step);
      di = static_cast<std::uint16_t>(di + step);
      base_cycles += repeat_prefix != 0 ? 7 : 5;
      break;
    case 0xA6:  // CMPS
      if (word) {
        // Reading into a local first fixes the bus order, source before ES:DI; C++ leaves the
        // evaluation order of call arguments open.
        const std::uint16_t a = rd16(source, si);
        alu16(7, a, rd16(es, di));
      } else {
        const std::uint8_t a = rd8(source, si);
        alu8(7, a, rd8(es, di));
      }
      si = static_cast<std::uint16_t>(si + step);
      di = static_cast<std::uint16_t>(di + step);
      base_cycles += 6;
      compares = true;
      break;
    case 0xAA:  // STOS
      if (word) {
        wr16(es, di, ax);
      } else {
        wr8(es, di, static_cast<std::uint8_t>(ax));
      }
      di = static_cast<std::uint16_t>(di + step);
      base_cycles += repeat_prefix != 0 ? 6 : 3;
      break;
    case 0xAC:  // LODS
      if (word) {
        ax = rd16(source, si);
      } else {
        set_reg8(0, rd8(source, si));
      }
      si = static_cast<std::uint16_t>(si + step);
      base_cycles += 3;
      break;
    default:  // SCAS
      if (word) {
        alu16(7, ax, rd16(es, di));
      } else {
        alu8(7, static_cast<std::uint8_t>(ax), rd8(es, di));
      }
      di = static_cast<std::uint16_t>(di + step);
      base_cycles += 4;
      compares = true;
      break;
  }
  if (repeat_prefix == 0) return;
  cx = static_cast<std::uint16_t>(cx - 1);
  bool again = cx != 0;
  // 0xF3 goes on while ZF is set, the other prefix while it is clear. With CX 3, 0xF3 and equal
  // elements, CX becomes 2 and IP steps back; a mismatch ends the loop with CX at 2.
  if (compares) again = again && (flag(kZF) == (repeat_prefix == 0xF3));
  if (again) {
    ip = static_cast<std::uint16_t>(ip - 1);
    repeat_resume = true;
  }
}

}  // namespace tamrok::emu
