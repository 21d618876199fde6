// Arithmetic and logic of the V30MZ: the eight ALU operations, INC and DEC, their flag results
// (written once for both operand sizes) and the condition codes.
#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_flags.h"

namespace tamrok::emu {

void V30MZ::op_alu_acc(std::uint8_t op) {
  const int operation = (op >> 3) & 7;
  if (op & 1) {
    const std::uint16_t r = alu16(operation, ax, fetch16());
    if (operation != 7) ax = r;
  } else {
    const std::uint8_t r = alu8(operation, static_cast<std::uint8_t>(ax), fetch8());
    if (operation != 7) set_reg8(0, r);
  }
  base_cycles += 1;
}

void V30MZ::op_test(std::uint8_t op) {
  decode_modrm();
  const int reg = (modrm >> 3) & 7;
  if (op & 1) {
    alu16(4, rm16(), reg16(reg));
  } else {
    alu8(4, rm8(), reg8(reg));
  }
  base_cycles += modrm_memory ? 2 : 1;
}

}  // namespace tamrok::emu
