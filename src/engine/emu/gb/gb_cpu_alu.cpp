// The LR35902's arithmetic: the eight accumulator operations, 8-bit increments, 16-bit adds,
// the accumulator rotates, DAA, and the CB page of rotates, shifts and bit operations. N and H
// follow the chip exactly, since DAA reads them.

#include "emu/gb/gb_cpu.h"

namespace tamrok::emu {

namespace {

constexpr std::uint8_t flag_if(bool condition, std::uint8_t flag) {
  return condition ? flag : 0;
}

}  // namespace

// `op` is the opcode's operation number, and F is rebuilt from scratch on all paths. The operands
// are widened to `unsigned` so that a carry out of bit 7 stays visible until the result is cut to
// a byte.
void GbCpu::alu(int op, std::uint8_t value) {
  const unsigned a = A;
  const unsigned v = value;
  const unsigned carry = (F & kFlagC) ? 1u : 0u;
  switch (op) {
    case 0:    // ADD
    case 1: {  // ADC
      const unsigned c = op == 1 ? carry : 0u;
      const unsigned result = a + v + c;
      A = static_cast<std::uint8_t>(result);
      // The incoming carry counts in the half-carry test too: A = 0x0F, value 0x00 and a set carry
      // give 0x10 with H set.
      F = static_cast<std::uint8_t>(flag_if(A == 0, kFlagZ) |
                                    flag_if((a & 0xF) + (v & 0xF) + c > 0xF, kFlagH) |
                                    flag_if(result > 0xFF, kFlagC));
      return;
    }
    case 2:    // SUB
    case 3:    // SBC
    case 7: {  // CP
      const unsigned c = op == 3 ? carry : 0u;
      const auto result = static_cast<std::uint8_t>(a - v - c);
      // Borrows are found by comparing the operands, because the 8-bit result can hide them: SBC
      // of 0xFF with carry set makes `v + c` 0x100, so C is set although the result equals A.
      F = static_cast<std::uint8_t>(flag_if(result == 0, kFlagZ) | kFlagN |
                                    flag_if((a & 0xF) < (v & 0xF) + c, kFlagH) |
                                    flag_if(a < v + c, kFlagC));
      if (op != 7) A = result;
      return;
    }
    case 4:  // AND
      A = static_cast<std::uint8_t>(a & v);
      F = static_cast<std::uint8_t>(flag_if(A == 0, kFlagZ) | kFlagH);
      return;
    case 5:  // XOR
      A = static_cast<std::uint8_t>(a ^ v);
      F = flag_if(A == 0, kFlagZ);
      return;
    default:  // OR
      A = static_cast<std::uint8_t>(a | v);
      F = flag_if(A == 0, kFlagZ);
      return;
  }
}

std::uint8_t GbCpu::inc8(std::uint8_t value) {
  const auto result = static_cast<std::uint8_t>(value + 1);
  // INC leaves C alone, so a multi-byte addition can count its loop without losing the carry. A
  // low nibble of 0 afterwards means it was 0xF before: 0x0F becomes 0x10 with H set.
  F = static_cast<std::uint8_t>((F & kFlagC) | flag_if(result == 0, kFlagZ) |
                                flag_if((result & 0xF) == 0, kFlagH));
  return result;
}

std::uint8_t GbCpu::dec8(std::uint8_t value) {
  const auto result = static_cast<std::uint8_t>(value - 1);
  // A low nibble of 0xF afterwards means it was 0 and borrowed: 0x10 becomes 0x0F with H set. C is
  // kept, as in `inc8`.
  F = static_cast<std::uint8_t>((F & kFlagC) | flag_if(result == 0, kFlagZ) | kFlagN |
                                flag_if((result & 0xF) == 0xF, kFlagH));
  return result;
}

void GbCpu::add_hl(std::uint16_t value) {
  const unsigned h = hl();
  const unsigned result = h + value;
  // H is the carry out of bit 11, not bit 3: 0x0FFF + 1 sets it. Z keeps its earlier value even
  // when HL becomes 0.
  F = static_cast<std::uint8_t>((F & kFlagZ) |
                                flag_if((h & 0xFFF) + (value & 0xFFF) > 0xFFF, kFlagH) |
                                flag_if(result > 0xFFFF, kFlagC));
  set_hl(static_cast<std::uint16_t>(result));
}

std::uint16_t GbCpu::sp_plus(std::uint8_t offset) {
  // H and C come from the unsigned addition of the low byte; Z and N are cleared.
  F = static_cast<std::uint8_t>(flag_if((SP & 0xF) + (offset & 0xF) > 0xF, kFlagH) |
                                flag_if((SP & 0xFF) + offset > 0xFF, kFlagC));
  // The offset is signed here though the flags took it as unsigned. SP = 0xFFF8 with offset 0xFE
  // (-2) gives 0xFFF6 with both H and C set. SP itself is not changed.
  return static_cast<std::uint16_t>(SP + static_cast<std::int8_t>(offset));
}

void GbCpu::rotate_a(int op) {
  // RLCA, RRCA, RLA and RRA are the CB rotates on A with Z always clear.
  A = cb_rot(op, A);
  // `cb_rot` sets Z for a zero result, so it has to be cleared afterwards.
  F &= static_cast<std::uint8_t>(~kFlagZ);
}

// Turns the binary result of an addition or subtraction of two BCD bytes back into BCD, using the
// N, H and C that operation left: 0x15 + 0x27 = 0x3C, which becomes 0x42.
void GbCpu::daa() {
  unsigned a = A;
  bool carry = (F & kFlagC) != 0;
  if ((F & kFlagN) == 0) {
    // 0x99 + 0x01 leaves 0x9A: the high correction gives 0xFA, the low one 0x100, so A is 0 with Z
    // and C set. Adding 0x60 does not touch the low nibble, so the next test still sees the
    // original digit.
    if (carry || a > 0x99) {
      a += 0x60;
      carry = true;
    }
    if ((F & kFlagH) || (a & 0x0F) > 0x09) a += 0x06;
  } else {
    // After a subtraction the flags alone decide: 0x42 - 0x15 leaves 0x2D with H set, corrected to
    // 0x27. C is passed on unchanged, ready for the next byte of a longer number.
    if (carry) a -= 0x60;
    if (F & kFlagH) a -= 0x06;
  }
  A = static_cast<std::uint8_t>(a);
  F = static_cast<std::uint8_t>((F & kFlagN) | flag_if(A == 0, kFlagZ) | flag_if(carry, kFlagC));
}

// Returns the new value and leaves storing it to the caller. Bits pushed above bit 7 are dropped
// by the final cast: RLC of 0x81 forms 0x103, giving 0x03 with C set.
std::uint8_t GbCpu::cb_rot(int op, std::uint8_t value) {
  const unsigned v = value;
  const unsigned carry_in = (F & kFlagC) ? 1u : 0u;
  unsigned result = 0;
  bool carry = false;
  switch (op) {
    case 0:  // RLC
      result = (v << 1) | (v >> 7);
      carry = (v & 0x80) != 0;
      break;
    case 1:  // RRC
      result = (v >> 1) | (v << 7);
      carry = (v & 1) != 0;
      break;
    case 2:  // RL
      result = (v << 1) | carry_in;
      carry = (v & 0x80) != 0;
      break;
    case 3:  // RR
      // The old carry enters at bit 7 and bit 0 becomes the new carry, so 0x01 with C clear gives
      // 0x00 with Z and C set.
      result = (v >> 1) | (carry_in << 7);
      carry = (v & 1) != 0;
      break;
    case 4:  // SLA
      result = v << 1;
      carry = (v & 0x80) != 0;
      break;
    case 5:  // SRA
      // Bit 7 is put back to keep the sign: 0x82 becomes 0xC1.
      result = (v >> 1) | (v & 0x80);
      carry = (v & 1) != 0;
      break;
    case 6:  // SWAP
      result = (v << 4) | (v >> 4);
      break;
    default:  // SRL
      result = v >> 1;
      carry = (v & 1) != 0;
      break;
  }
  const auto out = static_cast<std::uint8_t>(result);
  F = static_cast<std::uint8_t>(flag_if(out == 0, kFlagZ) | flag_if(carry, kFlagC));
  return out;
}

std::int32_t GbCpu::step_cb() {
  const std::uint8_t opcode = imm8();
  // The opcode splits into group, operation or bit number, and operand: 0x7E gives x = 1, y = 7, z
  // = 6, which is BIT 7,(HL).
  const int x = opcode >> 6;
  const int y = (opcode >> 3) & 7;
  const int z = opcode & 7;
  const std::uint8_t value = get_r(z);
  switch (x) {
    case 0:
      set_r(z, cb_rot(y, value));
      break;
    case 1:  // BIT only reads: (HL) costs 12, not 16
      F = static_cast<std::uint8_t>((F & kFlagC) | kFlagH |
                                    flag_if((value & (1u << y)) == 0, kFlagZ));
      return z == 6 ? 12 : 8;
    case 2:
      // RES here and SET below leave F untouched.
      set_r(z, static_cast<std::uint8_t>(value & ~(1u << y)));
      break;
    default:
      set_r(z, static_cast<std::uint8_t>(value | (1u << y)));
      break;
  }
  return z == 6 ? 16 : 8;
}

}  // namespace tamrok::emu
