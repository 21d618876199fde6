// Arithmetic cases of the V30MZ (cartridge v30mz_arith.asm): results and every flag the chip
// writes, including those Intel leaves undefined.
#include <gtest/gtest.h>

#include "emu/v30mz/v30mz_case_runner.h"

namespace tamrok::test {
namespace {

// Interrupt frames the shared handler leaves: FLAGS as pushed, CS and the resume address.
std::vector<Check> with_frame(std::vector<Check> checks, std::uint16_t pushed_flags) {
  // The interrupt pushes three words, so SP drops by 6 from 0x2000 to 0x1FFA. Register checks are
  // assigned in turn to one set of expected registers, so this one, appended last, replaces an SP
  // the caller may have listed.
  checks.push_back(reg(Reg::SP, 0x1FFA));
  // FLAGS is pushed first and so lies highest. The pushed word also has bits 12 to 15 and bit 1
  // set, which the register expectations leave out: a case that expects 0x0040 in FLAGS passes
  // 0xF042 here, and 0x0841 becomes 0xF843.
  checks.push_back(m16(0x1FFE, pushed_flags));
  checks.push_back(m16(0x1FFC, kCaseCodeSegment));
  // The offset depends on how the cartridge was assembled, so the runner takes it from the case's
  // record instead of a number here.
  checks.push_back(m16_resume(0x1FFA));
  checks.push_back(m16(0x0002, kCaseCodeSegment));  // vector 0 as the case set it
  return checks;
}

// Registers are compared even when a row leaves them out: SP must then still be 0x2000 and CS
// 0xF000. A row without with_frame thus also proves that no interrupt frame was left on the stack,
// as in idiv8_8000_by_zero, which yields a result instead. Memory is compared only where a row
// lists it.
TEST(V30mzArith, CartridgeCases) {
  using enum Reg;
  // The value in fl is the whole FLAGS register, so a flag that should be clear matters as much as
  // one that is set. In add_mem8_reg8, 0x0890 is OF, SF and AF, which fits 0x7F + 1 = 0x80. Byte
  // divisions leave the quotient in AL and the remainder in AH, so 0x0103 is 3 remainder 1.
  const std::vector<Case> table = {
      // ALU forms.
      {"add_mem8_reg8", {m8(0x0100, 0x80), reg(AX, 0x0001), fl(0x0890)}},
      {"adc_r16_carry_in", {reg(AX, 0x0000), fl(0x0055)}},
      {"sbb_acc_imm8_borrow", {reg(AX, 0x00FF), fl(0x0095)}},
      {"cmp_mem16_keeps_operand", {m16(0x0100, 0x1234), reg(CX, 0x1235), fl(0x0095)}},
      {"alu_82_is_80", {reg(DX, 0x0010), fl(0x0010)}},
      {"alu_83_sign_extends", {reg(BX, 0x000B), fl(0x0011)}},
      {"xor_clears_cf_of_af", {reg(AX, 0x00FF), fl(0x0084)}},
      {"test_mem8_imm", {m8(0x0100, 0x80), fl(0x0080)}},
      {"and_high_bytes", {reg(AX, 0x3000), reg(BX, 0x3C00), fl(0x0004)}},
      {"or_mem16_disp8", {m16(0x0100, 0x8001), reg(BX, 0x00F0), reg(SI, 0x0001), fl(0x0080)}},
      // INC, DEC, NEG, NOT.
      {"inc16_overflow_keeps_cf", {reg(AX, 0x8000), fl(0x0895)}},
      {"dec_mem8_overflow", {m8(0x0100, 0x7F), fl(0x0810)}},
      {"neg8_0x80", {reg(CX, 0x0080), fl(0x0881)}},
      {"neg16_zero", {fl(0x0044)}},
      {"not_mem16_keeps_flags", {m16(0x0100, 0xFF00), fl(0x08D5)}},
      // Multiplication: CF = OF = the product needs the upper half; AF, PF, SF clear; ZF set.
      {"mul8_upper_half", {reg(AX, 0x0100), reg(BX, 0x0002), fl(0x0841)}},
      {"mul8_fits", {reg(AX, 0x000F), reg(BX, 0x0005), fl(0x0040)}},
      {"mul16", {reg(AX, 0x3400), reg(DX, 0x0012), reg(CX, 0x0100), fl(0x0841)}},
      {"imul8_overflow", {reg(AX, 0x0080), reg(BX, 0x0080), fl(0x0841)}},
      {"imul16_fits", {reg(AX, 0xFFFA), reg(DX, 0xFFFF), reg(BX, 0x0003), fl(0x0040)}},
      {"imul_imm8_fits", {reg(SI, 0x0100), reg(DI, 0xFE00), fl(0x0040)}},
      {"imul_imm16_overflow", {reg(AX, 0x0000), reg(BX, 0x4000), fl(0x0841)}},
      // Division: ZF = remainder 0 with an odd quotient; byte forms keep the multiplier's CF/OF.
      {"div8_keeps_mul_latch", {reg(AX, 0x0103), reg(BX, 0x0002), reg(CX, 0x0002), fl(0x0801)}},
      {"div8_zf_odd_quotient", {reg(AX, 0x0003), reg(CX, 0x0005), fl(0x0040)}},
      {"div8_zf_even_quotient", {reg(AX, 0x0004), reg(CX, 0x0004), fl(0x0000)}},
      {"div16", {reg(AX, 0x8001), reg(DX, 0x0001), reg(BX, 0x0002), fl(0x0000)}},
      {"div16_zf_clears_cf_of", {reg(AX, 0x0003), reg(BX, 0x0003), fl(0x0040)}},
      {"div8_by_zero", with_frame({reg(AX, 0x1234), fl(0x0040)}, 0xF042)},
      {"div8_overflow_keeps_mul_latch",
       with_frame({reg(AX, 0x0200), reg(BX, 0x0002), reg(CX, 0x0002), fl(0x0841)}, 0xF843)},
      {"div16_by_zero_clears_cf_of",
       with_frame({reg(AX, 0x0005), reg(BX, 0x0002), fl(0x0040)}, 0xF042)},
      {"idiv8", {reg(AX, 0xFFFD), reg(BX, 0x0002), fl(0x0080)}},
      {"idiv8_8000_by_zero", {reg(AX, 0x0081), fl(0x0084)}},
      {"idiv8_by_zero", with_frame({reg(AX, 0x0100), fl(0x0000)}, 0xF002)},
      {"idiv8_quotient_128",
       with_frame({reg(AX, 0x0100), reg(BX, 0x0002), reg(CX, 0x0002), fl(0x0841)}, 0xF843)},
      {"idiv16_by_minus_one", {reg(AX, 0x000A), reg(DX, 0x0000), reg(BX, 0xFFFF), fl(0x0000)}},
      {"idiv16_overflow", with_frame({reg(DX, 0x8000), reg(BX, 0xFFFF), fl(0x0040)}, 0xF042)},
      {"idiv16_80000000_by_zero", {reg(AX, 0x8001), reg(DX, 0x0000), fl(0x0040)}},
      {"idiv16_remainder_sign", {reg(AX, 0xFFFD), reg(DX, 0xFFFF), reg(CX, 0x0002), fl(0x0000)}},
      // Shifts and rotates.
      {"shl_count0_keeps_cf", {reg(AX, 0x0040), fl(0x0801)}},
      {"shl_count9", {reg(AX, 0x0000), reg(CX, 0x0009), fl(0x0044)}},
      {"rcl_count9_ring", {reg(AX, 0x005A), fl(0x0801)}},
      {"shr1_of", {reg(AX, 0x0040), fl(0x0800)}},
      {"shr2_of", {reg(AX, 0x0020), reg(CX, 0x0002), fl(0x0000)}},
      {"sar16", {reg(AX, 0xC000), fl(0x0085)}},
      {"rol16_count17", {reg(BX, 0x0003), reg(CX, 0x0011), fl(0x08D5)}},
      {"ror8", {reg(DX, 0x0080), fl(0x0801)}},
      {"rcr8", {reg(DX, 0x0081), fl(0x0800)}},
      {"sal_slot_imm_zeroes", {reg(AX, 0x0000), fl(0x0044)}},
      {"sal_slot_by1_is_shl", {reg(AX, 0x0086), fl(0x0081)}},
      {"ror_count32_writes_of", {reg(AX, 0x0040), reg(CX, 0x0020), fl(0x0801)}},
      {"sar_count0_writes_flags", {reg(AX, 0x0081), fl(0x0885)}},
      {"shl_mem16_imm", {m16(0x0100, 0x0004), fl(0x0801)}},
      // Decimal adjustments.
      {"daa_both_nibbles", {reg(AX, 0x0000), fl(0x0055)}},
      {"daa_overflow", {reg(AX, 0x0080), fl(0x0890)}},
      {"daa_keeps_af", {reg(AX, 0x0017), fl(0x0014)}},
      {"das_both_nibbles", {reg(AX, 0x0034), fl(0x0811)}},
      {"das_cf_only_from_tests", {reg(AX, 0x00FD), fl(0x0090)}},
      {"aaa_adjusts", {reg(AX, 0x0101), fl(0x0055)}},
      {"aaa_no_adjust", {reg(AX, 0x0005), fl(0x0084)}},
      {"aas_adjusts", {reg(AX, 0x010C), fl(0x0055)}},
      {"aam10", {reg(AX, 0x0709), fl(0x0004)}},
      {"aam7", {reg(AX, 0x0E02), fl(0x0000)}},
      {"aam0", with_frame({reg(AX, 0x1240), fl(0x0000)}, 0xF002)},  // AL = 0x40: ZF clear
      {"aad10", {reg(AX, 0x004F), fl(0x0000)}},
      {"aad16_carry", {reg(AX, 0x0080), fl(0x0081)}},
  };
  // The runner expects as many records in the cartridge as rows here and looks each row up by
  // name, so a case has to be added or renamed in both places. Each row gets a fresh CPU and bus,
  // which makes the order of rows free. No row gives a cycle count, so timing is not checked.
  run_case_table("v30mz_arith", table);
}

}  // namespace
}  // namespace tamrok::test
