// Data movement of the V30MZ: MOV and XCHG forms, LEA and far-pointer loads, the stack-frame
// instructions, XLAT, port I/O, the flag instructions and the coprocessor escapes.
#include "emu/v30mz/v30mz.h"

namespace tamrok::emu {

void V30MZ::op_xchg(std::uint8_t op) {
  decode_modrm();
  const int reg = (modrm >> 3) & 7;
  if (op & 1) {
    const std::uint16_t value = rm16();
    set_rm16(reg16(reg));
    set_reg16(reg, value);
  } else {
    const std::uint8_t value = rm8();
    set_rm8(reg8(reg));
    set_reg8(reg, value);
  }
  base_cycles += modrm_memory ? 5 : 3;
}

void V30MZ::op_mov_sreg(std::uint8_t op) {
  decode_modrm();
  // Only two bits of the segment field are decoded: codes 4-7 repeat ES, CS, SS, DS.
  const int segment = (modrm >> 3) & 3;
  if (op == 0x8C) {
    set_rm16(sreg(segment));
    base_cycles += modrm_memory ? 3 : 1;
    return;
  }
  const std::uint16_t value = rm16();
  set_sreg(segment, value);
  // A new SS must be followed by its SP before an interrupt can push anything.
  if (segment == kSS) interrupt_inhibit = true;
  base_cycles += modrm_memory ? 3 : 2;
}

void V30MZ::op_lea() {
  decode_modrm();
  if (!modrm_memory) register_form_address();
  set_reg16((modrm >> 3) & 7, ea_offset);
  base_cycles += 1;
}

void V30MZ::op_load_far(std::uint8_t op) {
  decode_modrm();
  if (!modrm_memory) register_form_address();
  const std::uint16_t offset = rd16(ea_segment, ea_offset);
  const std::uint16_t segment = rd16(ea_segment, static_cast<std::uint16_t>(ea_offset + 2));
  set_reg16((modrm >> 3) & 7, offset);
  if (op == 0xC4) {
    es = segment;
  } else {
    ds = segment;
  }
  base_cycles += 6;
}

void V30MZ::op_pop_rm() {
  decode_modrm();  // the operand address is formed with SP as it was before the pop
  const std::uint16_t value = pop();
  set_rm16(value);
  base_cycles += modrm_memory ? 3 : 1;
}

void V30MZ::op_mov_imm_rm(std::uint8_t op) {
  decode_modrm();
  if (op & 1) {
    set_rm16(fetch16());
  } else {
    set_rm8(fetch8());
  }
  base_cycles += 1;
}

void V30MZ::op_pusha() {
  const std::uint16_t original_sp = sp;
  push(ax);
  push(cx);
  push(dx);
  push(bx);
  push(original_sp);
  push(bp);
  push(si);
  push(di);
  base_cycles += 9;
}

void V30MZ::op_popa() {
  di = pop();
  si = pop();
  bp = pop();
  pop();  // the stored SP is skipped
  bx = pop();
  dx = pop();
  cx = pop();
  ax = pop();
  base_cycles += 8;
}

void V30MZ::op_enter() {
  const std::uint16_t size = fetch16();
  const int level = fetch8() & 0x1F;
  push(bp);
  const std::uint16_t frame = sp;
  if (level > 0) {
    for (int i = 1; i < level; ++i) {
      bp = static_cast<std::uint16_t>(bp - 2);
      push(rd16(ss, bp));
    }
    push(frame);
  }
  bp = frame;
  sp = static_cast<std::uint16_t>(sp - size);
  base_cycles += level == 0 ? 8 : level == 1 ? 14 : 4 * level + 15;
}

void V30MZ::op_leave() {
  sp = bp;
  bp = pop();
  base_cycles += 2;
}

void V30MZ::op_xlat() {
  const auto offset = static_cast<std::uint16_t>(bx + (ax & 0xFF));
  set_reg8(0, rd8(data_segment(), offset));
  base_cycles += 5;
}

void V30MZ::op_port(std::uint8_t op) {
  const bool immediate = op < 0xE8;
  const std::uint16_t port = immediate ? fetch8() : dx;
  switch (op & 3) {
    case 0:
      set_reg8(0, io_in8(port));
      break;
    case 1:
      ax = in16(port);
      break;
    case 2:
      io_out8(port, static_cast<std::uint8_t>(ax));
      break;
    default:
      out16(port, ax);
      break;
  }
  base_cycles += immediate ? 7 : 6;
}

void V30MZ::op_flag(std::uint8_t op) {
  switch (op) {
    case 0xF5:
      flags ^= kCF;
      break;
    case 0xF8:
      flags &= static_cast<std::uint16_t>(~kCF);
      break;
    case 0xF9:
      flags |= kCF;
      break;
    case 0xFA:
      flags &= static_cast<std::uint16_t>(~kIF);
      break;
    case 0xFB:
      // The instruction after STI runs before a pending interrupt (typically a RET or HLT).
      if (!(flags & kIF)) interrupt_inhibit = true;
      flags |= kIF;
      break;
    case 0xFC:
      flags &= static_cast<std::uint16_t>(~kDF);
      break;
    default:
      flags |= kDF;
      break;
  }
  base_cycles += 4;
}

void V30MZ::op_escape() {
  // tamrok: without a coprocessor interface the escapes take their modrm byte and nothing more:
  // the chip does not read a displacement after it.
  fetch8();
  base_cycles += 1;
}

}  // namespace tamrok::emu
