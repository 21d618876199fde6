// Control flow of the V30MZ: conditional jumps and loops, calls and returns, software
// interrupts, BOUND and the INC/DEC/CALL/JMP/PUSH groups 0xFE and 0xFF.
#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_forms.h"
#include "emu/v30mz/v30mz_group_forms.h"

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
  switch ((modrm >> 3) & 7) {
    // clang-format off
    case 0: v30mz::word_group_operation<0xFE, 0>(*this, v30mz::LiveOperands{}); break;
    case 1: v30mz::word_group_operation<0xFE, 1>(*this, v30mz::LiveOperands{}); break;
    case 7: v30mz::word_group_operation<0xFE, 7>(*this, v30mz::LiveOperands{}); break;
      // clang-format on
    default:
      // The byte group decodes its other slots as the word group's: a word CALL, JMP or PUSH.
      op_word_group((modrm >> 3) & 7);
      break;
  }
}

void V30MZ::op_group5() {
  decode_modrm();
  op_word_group((modrm >> 3) & 7);
}

void V30MZ::op_word_group(int operation) {
  switch (operation) {
    // clang-format off
    case 0: v30mz::word_group_operation<0xFF, 0>(*this, v30mz::LiveOperands{}); break;
    case 1: v30mz::word_group_operation<0xFF, 1>(*this, v30mz::LiveOperands{}); break;
    case 2: v30mz::word_group_operation<0xFF, 2>(*this, v30mz::LiveOperands{}); break;
    case 4: v30mz::word_group_operation<0xFF, 4>(*this, v30mz::LiveOperands{}); break;
    case 6: v30mz::word_group_operation<0xFF, 6>(*this, v30mz::LiveOperands{}); break;
    case 7: v30mz::word_group_operation<0xFF, 7>(*this, v30mz::LiveOperands{}); break;
      // clang-format on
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
    default: {
      if (!modrm_memory) register_form_address();
      const std::uint16_t offset = rd16(ea_segment, ea_offset);
      const std::uint16_t segment = rd16(ea_segment, static_cast<std::uint16_t>(ea_offset + 2));
      cs = segment;
      ip = offset;
      base_cycles += 10;
      break;
    }
  }
}

}  // namespace tamrok::emu
