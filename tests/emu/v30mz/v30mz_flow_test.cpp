// Moves, stack, string, control-flow, software-interrupt and open-opcode cases of the V30MZ
// (cartridge v30mz_flow.asm).
#include <gtest/gtest.h>

#include "emu/v30mz/v30mz_case_runner.h"

namespace tamrok::test {
namespace {

// The frame an interrupt leaves: SP, pushed FLAGS, CS and the resume address.
std::vector<Check> with_frame(std::vector<Check> checks, std::uint16_t pushed_flags) {
  // Three words pushed from the starting SP of 0x2000 leave 0x2000 - 6 = 0x1FFA, so the frame
  // addresses below hold only for a case that enters its interrupt with an otherwise empty stack.
  // `checks` is a copy, and the frame's checks go after the row's own.
  checks.push_back(reg(Reg::SP, 0x1FFA));
  // FLAGS is pushed first and so lies highest. It is the value from before entry: for `int_n`,
  // 0xFED7 is the 0x0CD5 seen afterwards plus IF (0x0200) and the fixed bits 0xF002.
  checks.push_back(m16(0x1FFE, pushed_flags));
  // CS goes in second, one word below FLAGS, the order in which IRET takes the words off again in
  // reverse.
  checks.push_back(m16(0x1FFC, kCaseCodeSegment));
  // The return offset is pushed last, where SP now points. No expected value is given here, only
  // the address of the word.
  checks.push_back(m16_resume(0x1FFA));
  return checks;
}

// Each row pairs a case name with the state expected once that case has run: registers, memory,
// ports and flags. Rows that enter an interrupt get their stack checks from `with_frame`, and the
// finished table goes to the runner in one call. A row with an empty list states no expectation of
// its own.
TEST(V30mzFlow, CartridgeCases) {
  using enum Reg;
  // Stack rows count down from SP 0x2000. PUSH SP stores the already lowered 0x1FFE, while PUSHA
  // stores the 0x2000 from before its first push. ENTER at level 2 pushes the old BP, one outer
  // frame pointer and the new one, down to 0x1FFA, then reserves 8 bytes, which gives 0x1FF2. In
  // the conditional jump rows an even bit and the odd bit above it are opposite conditions, so
  // exactly one of each pair is set: with all flags clear BX is 0xAAAA, and SF alone turns it into
  // 0x59AA.
  const std::vector<Case> table = {
      // Moves and the stack.
      {"push_sp", {reg(SP, 0x1FFE), m16(0x1FFE, 0x1FFE)}},
      {"pop_sp", {reg(SP, 0x1234)}},
      {"push_sp_group5", {reg(SP, 0x1FFE), m16(0x1FFE, 0x1FFE)}},
      {"pusha",
       {reg(AX, 1), reg(CX, 2), reg(DX, 3), reg(BX, 4), reg(BP, 6), reg(SI, 7), reg(DI, 8),
        reg(SP, 0x1FF0), m16(0x1FFE, 1), m16(0x1FFC, 2), m16(0x1FFA, 3), m16(0x1FF8, 4),
        m16(0x1FF6, 0x2000), m16(0x1FF4, 6), m16(0x1FF2, 7), m16(0x1FF0, 8)}},
      {"popa_skips_sp",
       {reg(AX, 0x1111), reg(CX, 0x2222), reg(DX, 0x3333), reg(BX, 0x4444), reg(BP, 0x6666),
        reg(SI, 0x7777), reg(DI, 0x8888)}},
      {"enter_level0", {m16(0x1FFE, 0x3000), reg(BP, 0x1FFE), reg(SP, 0x1FFA)}},
      {"enter_level2",
       {m16(0x1FFE, 0x1800), m16(0x1FFC, 0xAAAA), m16(0x1FFA, 0x1FFE), reg(BP, 0x1FFE),
        reg(SP, 0x1FF2)}},
      {"leave", {reg(SP, 0x1F02), reg(BP, 0x4321)}},
      {"modrm_default_segments",
       {reg(AX, 0x0040), reg(SS, 0x0030), reg(ES, 0x0040), reg(BP, 0x0010), reg(CX, 0x1111),
        reg(DX, 0x2222), reg(BX, 0x3333)}},
      {"xchg_mem16", {m16(0x0100, 0xABCD), reg(AX, 0x1234)}},
      {"mov_sreg_bit5_ignored", {reg(AX, 0x1234), reg(ES, 0x1234)}},
      {"mov_from_sreg_bit5_ignored", {reg(AX, 0x0050), reg(DS, 0x0050), reg(BX, 0x0050)}},
      {"lea_register_form", {reg(BX, 0x1000), reg(CX, 0x0234), reg(AX, 0x1234)}},
      {"lea_register_form_sp", {reg(SI, 0x0010), reg(DX, 0x2010)}},
      {"les_register_form", {reg(BP, 0x0100), reg(DX, 0x0010), reg(AX, 0x5678), reg(ES, 0x9ABC)}},
      {"lds_memory", {reg(SI, 0x1111), reg(DS, 0x2222)}},
      {"xlat_override", {reg(AX, 0x0077), reg(ES, 0x0050), reg(BX, 0x0100)}},
      {"sahf_lahf", {fl(0x08D5), reg(AX, 0xD700)}},
      {"cbw_cwd", {reg(AX, 0xFF80), reg(DX, 0xFFFF)}},
      {"salc", {reg(AX, 0x00FF), fl(0x0001)}},
      {"moffs_override", {reg(ES, 0x0060), reg(AX, 0xBEEF), fl(0x0044)}},
      {"pop_mem16", {m16(0x0300, 0x4242)}},
      {"ports",
       {reg(AX, 0x1234), reg(DX, 0x00C3), fl(0x0044), port(0x42, 0x5A), port(0xC3, 0x34),
        port(0xC4, 0x12)}},
      // String instructions.
      {"rep_movsb",
       {m8(0x0200, 1), m8(0x0201, 2), m8(0x0202, 3), reg(SI, 0x0103), reg(DI, 0x0203)}},
      {"movsw_down", {fl(0x0400), m16(0x0204, 0xCAFE), reg(SI, 0x0102), reg(DI, 0x0202)}},
      {"rep_stosw", {reg(AX, 0xA5A5), m16(0x0300, 0xA5A5), m16(0x0302, 0xA5A5), reg(DI, 0x0304)}},
      {"repe_cmpsb", {reg(CX, 2), reg(SI, 0x0103), reg(DI, 0x0203), fl(0x0095)}},
      {"repne_scasb", {reg(AX, 0x0051), reg(CX, 6), reg(DI, 0x0204), fl(0x0044)}},
      {"rep_cx0", {reg(SI, 0x0100), reg(DI, 0x0200), m8(0x0200, 0)}},
      {"lodsw_override", {reg(ES, 0x0070), reg(AX, 0x1357), reg(SI, 0x0012)}},
      {"rep_outsb", {reg(SI, 0x0102), reg(DX, 0x0080), port(0x80, 0x22)}},
      {"insw",
       {reg(AX, 0x0012), reg(DX, 0x0050), reg(DI, 0x0402), m16(0x0400, 0x1234), port(0x50, 0x34),
        port(0x51, 0x12)}},
      // Conditional jumps: bit n of BX = condition code n was taken.
      {"jcc_none", {reg(BX, 0xAAAA), fl(0x0000)}},
      {"jcc_all", {reg(BX, 0x6555), fl(0x08D5)}},
      {"jcc_sign", {reg(BX, 0x59AA), fl(0x0080)}},
      {"jcc_overflow_zero_carry", {reg(BX, 0x5A55), fl(0x0841)}},
      {"jcc_parity", {reg(BX, 0xA6AA), fl(0x0004)}},
      // Loops, calls and returns.
      {"loop", {reg(AX, 3), reg(CX, 0), fl(0x0004)}},
      {"loopnz", {reg(AX, 2), reg(CX, 3), fl(0x0044)}},
      {"loopz", {reg(BX, 1), reg(CX, 4), fl(0x0095)}},
      {"jcxz", {}},
      {"call_ret", {reg(AX, 0x11), reg(BX, 0x22), m16_resume(0x1FFE)}},
      {"call_far_retf_imm",
       {reg(AX, 0x11), m16(0x1FFE, 0x1234), m16(0x1FFC, kCaseCodeSegment), m16_resume(0x1FFA)}},
      {"call_far_pushes_first",
       {reg(AX, 0x600D), reg(SP, 0x1FFC), m16_resume(0x1FFC), m16(0x1FFE, kCaseCodeSegment)}},
      {"jmp_far_register_form", {reg(BX, 0x0100), reg(DI, 0x0010), reg(AX, 1)}},
      {"call_near_byte_group", {reg(AX, 0x77), reg(SP, 0x1FFE), m16_resume(0x1FFE)}},
      {"jmp_near_mem", {reg(AX, 2)}},
      // Software interrupts: IF and TF cleared on entry, FLAGS pushed with bits 1 and 12-15.
      {"int3", with_frame({fl(0x0001), m16(3 * 4 + 2, kCaseCodeSegment)}, 0xF203)},
      {"int_n", with_frame({fl(0x0CD5), m16(0x21 * 4 + 2, kCaseCodeSegment)}, 0xFED7)},
      {"into_taken", with_frame({fl(0x0800)}, 0xF802)},
      {"into_not_taken", {}},
      {"bound_inside_signed", {reg(AX, 0x0005)}},
      {"bound_outside", with_frame({reg(AX, 0x000B)}, 0xF002)},
      {"iret_masks_flags", {fl(0x0ED5)}},
      // Opcodes the 8086 leaves open.
      {"one_byte_nops", {fl(0x0001)}},
      {"group3_reg_slot1", {fl(0x0801), reg(AX, 0x00FF)}},
      {"group3_mem_slot1_tests", {fl(0x0044), m8(0x0100, 0x0F)}},
      {"group5_slot7", {reg(AX, 5), fl(0x0001)}},
      {"escape_two_bytes", {reg(AX, 0x2211)}},
  };
  // The name given here matches the cartridge source, v30mz_flow.asm, so the two have to be
  // renamed together.
  run_case_table("v30mz_flow", table);
}

}  // namespace
}  // namespace tamrok::test
