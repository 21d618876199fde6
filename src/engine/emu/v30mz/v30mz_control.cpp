// Control flow of the V30MZ: conditional jumps and loops, calls and returns, software
// interrupts, BOUND and the INC/DEC/CALL/JMP/PUSH groups 0xFE and 0xFF.
#include "emu/v30mz/v30mz.h"

namespace tamrok::emu {

void V30MZ::op_jcc(bool taken) {
  const auto rel = static_cast<std::int8_t>(fetch8());
  if (taken) {
    ip = static_cast<std::uint16_t>(ip + rel);
    base_cycles += 4;
  } else {
    base_cycles += 1;
  }
}

void V30MZ::op_call_far_imm() {
  const std::uint16_t offset = fetch16();
  const std::uint16_t segment = fetch16();
  push(cs);
  push(ip);
  cs = segment;
  ip = offset;
  base_cycles += 10;
}

void V30MZ::op_ret(std::uint8_t op) {
  const std::uint16_t release = (op == 0xC2 || op == 0xCA) ? fetch16() : 0;
  ip = pop();
  if (op >= 0xCA) cs = pop();
  sp = static_cast<std::uint16_t>(sp + release);
  base_cycles += op == 0xCA ? 9 : op == 0xCB ? 8 : 6;
}

void V30MZ::op_int(std::uint8_t op) {
  if (op == 0xCC) {
    base_cycles += 9;
    raise(3);
  } else if (op == 0xCD) {
    const std::uint8_t vector = fetch8();
    base_cycles += 10;
    raise(vector);
  } else if (flag(kOF)) {  // INTO
    base_cycles += 13;
    raise(4);
  } else {
    base_cycles += 6;
  }
}

void V30MZ::op_iret() {
  ip = pop();
  cs = pop();
  flags = pop() & kFlagsMask;
  base_cycles += 10;
}

void V30MZ::op_bound() {
  decode_modrm();
  const auto lower = static_cast<std::int16_t>(rd16(ea_segment, ea_offset));
  const auto upper =
      static_cast<std::int16_t>(rd16(ea_segment, static_cast<std::uint16_t>(ea_offset + 2)));
  const auto value = static_cast<std::int16_t>(reg16((modrm >> 3) & 7));
  if (value < lower || value > upper) {
    base_cycles += 20;
    raise(5);
  } else {
    base_cycles += 13;
  }
}

void V30MZ::op_group4() {
  decode_modrm();
  const int operation = (modrm >> 3) & 7;
  switch (operation) {
    case 0:
      set_rm8(inc8(rm8()));
      base_cycles += modrm_memory ? 3 : 1;
      break;
    case 1:
      set_rm8(dec8(rm8()));
      base_cycles += modrm_memory ? 3 : 1;
      break;
    case 7:
      base_cycles += 1;
      break;
    default:
      // The byte group decodes its other slots as the word group's: a word CALL, JMP or PUSH.
      op_word_group(operation);
      break;
  }
}

void V30MZ::op_group5() {
  decode_modrm();
  op_word_group((modrm >> 3) & 7);
}

void V30MZ::op_word_group(int operation) {
  const int mem = modrm_memory ? 1 : 0;
  switch (operation) {
    case 0:
      set_rm16(inc16(rm16()));
      base_cycles += 1 + 2 * mem;
      break;
    case 1:
      set_rm16(dec16(rm16()));
      base_cycles += 1 + 2 * mem;
      break;
    case 2: {
      const std::uint16_t target = rm16();
      push(ip);
      ip = target;
      base_cycles += 5 + mem;
      break;
    }
    case 3: {
      if (!modrm_memory) register_form_address();
      // The return address is on the stack before the pointer is read, so a pointer inside
      // the pushed words reads the new stack contents.
      push(cs);
      push(ip);
      const std::uint16_t offset = rd16(ea_segment, ea_offset);
      const std::uint16_t segment = rd16(ea_segment, static_cast<std::uint16_t>(ea_offset + 2));
      cs = segment;
      ip = offset;
      base_cycles += 12;
      break;
    }
    case 4:
      ip = rm16();
      base_cycles += 4 + mem;
      break;
    case 5: {
      if (!modrm_memory) register_form_address();
      const std::uint16_t offset = rd16(ea_segment, ea_offset);
      const std::uint16_t segment = rd16(ea_segment, static_cast<std::uint16_t>(ea_offset + 2));
      cs = segment;
      ip = offset;
      base_cycles += 10;
      break;
    }
    case 6: {
      if (!modrm_memory && (modrm & 7) == 4) {
        // As PUSH SP: the stored value is SP after the decrement.
        sp = static_cast<std::uint16_t>(sp - 2);
        wr16(ss, sp, sp);
      } else {
        push(rm16());
      }
      base_cycles += 1 + mem;
      break;
    }
    default:
      // The seventh slot is not a second PUSH on the V30MZ: it changes nothing.
      base_cycles += 1;
      break;
  }
}

}  // namespace tamrok::emu
