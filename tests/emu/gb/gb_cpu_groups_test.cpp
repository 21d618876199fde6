// The Game Boy processor, one table row per instruction group: each row runs an assembled
// routine through `call` from a given register state and checks the registers, flags, memory
// and T-cycles it ends with (the routine's final RET, 16 cycles, included).

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "emu/gb/gb_cpu.h"
#include "gb_test_bus.h"

namespace tamrok::test {
namespace {

// The order of the routine table at 0x0200 in code/cpu_groups.s.
enum Routine : int {
  // Enumerators count up from 0 and index the table directly, so a new routine belongs at the end:
  // one inserted earlier shifts the numbers after it, including 0, 49 and 53, which
  // gb_cpu_call_test.cpp holds as plain constants.
  AluAdd,
  AluAdc,
  AluSub,
  AluSbc,
  AluAnd,
  AluXor,
  AluOr,
  AluCp,
  AluImmHl,
  IncB,
  DecB,
  // The row turns 0x41 into 0x42 in 36 cycles besides RET, which is three 12-cycle
  // read-modify-writes: up to 0x43, then a decrement last, which is why N ends set.
  IncDecHl,
  // DAA corrects the binary sum using H and C: 0x45 + 0x38 = 0x7D becomes 0x83 because the low
  // digit is above 9, while 0x19 + 0x28 = 0x41 becomes 0x47 purely because H was set.
  AddDaa,
  // After a subtraction DAA goes by the flags alone: 0x10 - 0x01 = 0x0F with H loses 6 to give
  // 0x09, and 0x00 - 0x01 = 0xFF with H and C loses 0x66 to give 0x99, with C still set.
  SubDaa,
  Rlca,
  Rrca,
  // The old carry enters at bit 0, unlike RLCA: 0x95 with C clear gives 0x2A, where RLCA would
  // give 0x2B.
  Rla,
  Rra,
  Cpl,
  Scf,
  Ccf,
  CbRlc,
  CbRrc,
  CbRl,
  CbRr,
  CbSla,
  // 0x8A becomes 0xC5 because bit 7 is copied back in; a logical shift would give 0x45.
  CbSra,
  CbSwap,
  CbSrl,
  CbBitH,
  CbBitHl,
  // 0x0F must end as 0x07 with C clear. Shifting alone also gives 0x07 but moves a 1 into C, so
  // the flag is what proves that bit 0 was reset first.
  CbResSet,
  AddHlBc,
  // H and C come from adding the low bytes as unsigned values. Inside the routine SP is 2 below
  // the row's `sp`: from 0xE000 it is 0xDFFE, and 0xFE + 0xFF carries; from 0xE002 it is 0xE000,
  // and 0x00 + 0xFF does not.
  LdhlSp,
  AddSp,
  LdNnSp,
  PushPopAf,
  LdSpHl,
  // B tells the paths apart: it becomes 1 on the fall-through. Taken costs 12 + 16 = 28 cycles;
  // not taken costs 8 for the jump, 8 for the load of B and 16 for RET, 32 in all.
  JrZ,
  JpNc,
  CallC,
  // When taken, the conditional return itself ends the routine, so the row's 20 cycles are that
  // one instruction and contain no final 16-cycle RET.
  RetNz,
  // HL still holds the jump target afterwards, so the row expects an assembled address, 0x0486,
  // which has to be updated if the code in front of it changes size.
  JpHl,
  Rst28,
  RetiIme,
  LdMoves,
  HlPost,
  HighPage,
  IncDec16,
  // This has no row in kCases: `call` returns false on HALT, which would fail the test body's
  // first check of the call. gb_cpu_call_test.cpp runs it instead.
  HaltHere,
  StopSkip,
  UndefinedOps,
  LdBcDe,
  // This too is run from gb_cpu_call_test.cpp, which relies on its first instruction, LD B,3,
  // being two bytes long to find the DEC B at offset 2.
  JrLoop,
  JumpsStack,
};
// Each entry is a 16-bit address, hence the factor of 2 where the table is indexed.
constexpr std::uint16_t kRoutineTable = 0x0200;
// `call` pushes its return address just below this, at 0xDFFF and 0xDFFE, so a routine starts with
// SP = 0xDFFE. Rows that expose SP, such as LD (nn),SP, expect that value.
constexpr std::uint16_t kStackTop = 0xE000;

// Registers a row leaves out are zero, on both sides: an omitted input starts at 0, and an omitted
// output is checked to be 0, not ignored. Designated initialisers must follow the order a, f, b,
// c, d, e, h, l.
struct Regs {
  std::uint8_t a = 0, f = 0, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0;
  bool operator==(const Regs&) const = default;
};

// Comparing this text makes a mismatch print both register sets in hex, where bare std::uint8_t
// values would print as characters.
std::string show(const Regs& r) {
  // The text needs 40 bytes with its terminator: seven fields of five characters, a last one of
  // four, and the zero.
  char text[96];
  std::snprintf(text, sizeof text, "A=%02X F=%02X B=%02X C=%02X D=%02X E=%02X H=%02X L=%02X", r.a,
                r.f, r.b, r.c, r.d, r.e, r.h, r.l);
  return text;
}

// Rows are filled by position, so one that sets a late field must spell out those before it, as
// RETI does with two empty memory lists and kStackTop to reach `ime`.
struct Case {
  const char* name;
  Routine routine;
  Regs in;
  Regs out;
  std::uint64_t cycles;
  // These bytes are written after the code image is loaded, so an address inside the image would
  // overwrite the routines; the rows use 0xC030 to 0xC061.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> memory_in = {};
  // Addresses listed here are the whole memory check; a stray write elsewhere does not fail the
  // row.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> memory_out = {};
  std::uint16_t sp = kStackTop;  // SP before the call
  bool ime = false;              // IME after the call
  int undefined = 0;             // undefined opcodes executed
};

// clang-format off
const std::vector<Case> kCases = {
  // 8-bit arithmetic on A, flags Z N H C = 0x80 0x40 0x20 0x10.
  {"ADD to zero with half and full carry", AluAdd, {.a = 0x3A, .b = 0xC6}, {.a = 0x00, .f = 0xB0, .b = 0xC6}, 20},
  {"ADD half carry only",                   AluAdd, {.a = 0x0F, .b = 0x01}, {.a = 0x10, .f = 0x20, .b = 0x01}, 20},
  {"ADC adds the carry into H",             AluAdc, {.a = 0xE1, .f = 0x10, .b = 0x0F}, {.a = 0xF1, .f = 0x20, .b = 0x0F}, 20},
  {"ADC carry wraps to zero",               AluAdc, {.a = 0xFF, .f = 0x10, .b = 0x00}, {.a = 0x00, .f = 0xB0}, 20},
  {"ADC carry completes the half carry",   AluAdc, {.a = 0x08, .f = 0x10, .b = 0x07}, {.a = 0x10, .f = 0x20, .b = 0x07}, 20},
  {"SBC carry completes the half borrow",   AluSbc, {.a = 0x3B, .f = 0x10, .b = 0x0B}, {.a = 0x2F, .f = 0x60, .b = 0x0B}, 20},
  {"SBC carry completes the borrow",        AluSbc, {.a = 0x3B, .f = 0x10, .b = 0x3B}, {.a = 0xFF, .f = 0x70, .b = 0x3B}, 20},
  {"SUB to zero",                           AluSub, {.a = 0x3E, .b = 0x3E}, {.a = 0x00, .f = 0xC0, .b = 0x3E}, 20},
  {"SUB half borrow",                       AluSub, {.a = 0x3E, .b = 0x0F}, {.a = 0x2F, .f = 0x60, .b = 0x0F}, 20},
  {"SUB borrow",                            AluSub, {.a = 0x3E, .b = 0x40}, {.a = 0xFE, .f = 0x50, .b = 0x40}, 20},
  {"SBC subtracts the carry",               AluSbc, {.a = 0x3B, .f = 0x10, .b = 0x2A}, {.a = 0x10, .f = 0x40, .b = 0x2A}, 20},
  {"SBC borrows through both nibbles",      AluSbc, {.a = 0x3B, .f = 0x10, .b = 0x4F}, {.a = 0xEB, .f = 0x70, .b = 0x4F}, 20},
  {"SBC carry in makes the half borrow",    AluSbc, {.a = 0x10, .f = 0x10, .b = 0x0F}, {.a = 0x00, .f = 0xE0, .b = 0x0F}, 20},
  {"AND sets H",                            AluAnd, {.a = 0x5A, .f = 0x10, .b = 0x3F}, {.a = 0x1A, .f = 0x20, .b = 0x3F}, 20},
  {"AND to zero",                           AluAnd, {.a = 0x5A, .b = 0x00}, {.a = 0x00, .f = 0xA0}, 20},
  {"XOR clears C",                          AluXor, {.a = 0xFF, .f = 0x70, .b = 0xFF}, {.a = 0x00, .f = 0x80, .b = 0xFF}, 20},
  {"OR",                                    AluOr,  {.a = 0x5A, .f = 0xF0, .b = 0x0F}, {.a = 0x5F, .f = 0x00, .b = 0x0F}, 20},
  {"CP keeps A, half borrow",               AluCp,  {.a = 0x3C, .b = 0x2F}, {.a = 0x3C, .f = 0x60, .b = 0x2F}, 20},
  {"CP equal",                              AluCp,  {.a = 0x3C, .b = 0x3C}, {.a = 0x3C, .f = 0xC0, .b = 0x3C}, 20},
  {"CP borrow",                             AluCp,  {.a = 0x3C, .b = 0x40}, {.a = 0x3C, .f = 0x50, .b = 0x40}, 20},
  {"immediate and (HL) operands",           AluImmHl, {.a = 0x05, .h = 0xC0, .l = 0x30}, {.a = 0x00, .f = 0xC0, .h = 0xC0, .l = 0x30}, 32,
                                            {{0xC030, 0x15}}},
  // Increments keep C.
  {"INC half carry keeps C",                IncB, {.f = 0x10, .b = 0x0F}, {.f = 0x30, .b = 0x10}, 20},
  {"INC wraps to zero",                     IncB, {.b = 0xFF}, {.f = 0xA0, .b = 0x00}, 20},
  {"DEC to zero keeps C",                   DecB, {.f = 0x10, .b = 0x01}, {.f = 0xD0, .b = 0x00}, 20},
  {"DEC half borrow",                       DecB, {.b = 0x10}, {.f = 0x60, .b = 0x0F}, 20},
  {"INC and DEC of (HL)",                   IncDecHl, {.h = 0xC0, .l = 0x31}, {.f = 0x40, .h = 0xC0, .l = 0x31}, 52,
                                            {{0xC031, 0x41}}, {{0xC031, 0x42}}},
  // DAA after addition and subtraction.
  {"DAA after ADD adjusts the low digit",   AddDaa, {.a = 0x45, .b = 0x38}, {.a = 0x83, .f = 0x00, .b = 0x38}, 24},
  {"DAA after ADD carries out of 99",       AddDaa, {.a = 0x99, .b = 0x01}, {.a = 0x00, .f = 0x90, .b = 0x01}, 24},
  {"DAA after ADD with H from the add",     AddDaa, {.a = 0x19, .b = 0x28}, {.a = 0x47, .f = 0x00, .b = 0x28}, 24},
  {"DAA after SUB with a half borrow",      SubDaa, {.a = 0x10, .b = 0x01}, {.a = 0x09, .f = 0x40, .b = 0x01}, 24},
  {"DAA after SUB with a borrow",           SubDaa, {.a = 0x00, .b = 0x01}, {.a = 0x99, .f = 0x50, .b = 0x01}, 24},
  // Accumulator rotates always clear Z.
  {"RLCA",                                  Rlca, {.a = 0x85, .f = 0x80}, {.a = 0x0B, .f = 0x10}, 20},
  {"RLCA of zero leaves Z clear",           Rlca, {.a = 0x00, .f = 0xF0}, {.a = 0x00, .f = 0x00}, 20},
  {"RRCA",                                  Rrca, {.a = 0x3B}, {.a = 0x9D, .f = 0x10}, 20},
  {"RLA through carry",                     Rla, {.a = 0x95}, {.a = 0x2A, .f = 0x10}, 20},
  {"RRA through carry",                     Rra, {.a = 0x81, .f = 0x10}, {.a = 0xC0, .f = 0x10}, 20},
  {"CPL sets N and H",                      Cpl, {.a = 0x35, .f = 0x90}, {.a = 0xCA, .f = 0xF0}, 20},
  {"SCF keeps Z",                           Scf, {.f = 0xE0}, {.f = 0x90}, 20},
  {"CCF flips C",                           Ccf, {.f = 0xF0}, {.f = 0x80}, 20},
  // The CB page on a register.
  {"RLC",                                   CbRlc, {.b = 0x85}, {.f = 0x10, .b = 0x0B}, 24},
  {"RRC of zero sets Z",                    CbRrc, {.f = 0x10}, {.f = 0x80}, 24},
  {"RL through carry",                      CbRl, {.f = 0x10, .b = 0x80}, {.f = 0x10, .b = 0x01}, 24},
  {"RR to zero",                            CbRr, {.b = 0x01}, {.f = 0x90, .b = 0x00}, 24},
  {"SLA",                                   CbSla, {.b = 0xFF}, {.f = 0x10, .b = 0xFE}, 24},
  {"SRA keeps bit 7",                       CbSra, {.b = 0x8A}, {.f = 0x00, .b = 0xC5}, 24},
  {"SWAP clears C",                         CbSwap, {.f = 0x10, .b = 0xF1}, {.f = 0x00, .b = 0x1F}, 24},
  {"SRL",                                   CbSrl, {.b = 0x01}, {.f = 0x90, .b = 0x00}, 24},
  {"BIT on a set bit keeps C",              CbBitH, {.f = 0x10, .h = 0x80}, {.f = 0x30, .h = 0x80}, 24},
  {"BIT on a clear bit of (HL)",            CbBitHl, {.f = 0x40, .h = 0xC0, .l = 0x50}, {.f = 0xA0, .h = 0xC0, .l = 0x50}, 28,
                                            {{0xC050, 0xFE}}},
  {"RES, SET and SRL of (HL)",              CbResSet, {.c = 0x00, .h = 0xC0, .l = 0x51}, {.f = 0x00, .c = 0x08, .h = 0xC0, .l = 0x51}, 56,
                                            {{0xC051, 0x0F}}, {{0xC051, 0x07}}},
  // 16-bit arithmetic.
  {"ADD HL,BC half carry from bit 11 keeps Z", AddHlBc, {.f = 0x80, .b = 0x06, .c = 0x05, .h = 0x8A, .l = 0x23},
                                            {.f = 0xA0, .b = 0x06, .c = 0x05, .h = 0x90, .l = 0x28}, 24},
  {"ADD HL,BC carry from bit 15",           AddHlBc, {.b = 0x8A, .c = 0x23, .h = 0x8A, .l = 0x23},
                                            {.f = 0x30, .b = 0x8A, .c = 0x23, .h = 0x14, .l = 0x46}, 24},
  {"LD HL,SP-1 carries from the low byte",  LdhlSp, {.f = 0xC0}, {.f = 0x30, .h = 0xDF, .l = 0xFD}, 28},
  {"LD HL,SP-1 without carries",            LdhlSp, {.f = 0xC0}, {.f = 0x00, .h = 0xDF, .l = 0xFF}, 28, {}, {}, 0xE002},
  {"ADD SP,e both ways",                    AddSp, {.f = 0x80}, {.f = 0x00}, 48},
  {"LD (nn),SP stores low byte first",      LdNnSp, {}, {}, 36, {}, {{0xC040, 0xFE}, {0xC041, 0xDF}}},
  {"POP AF clears F's low bits",            PushPopAf, {.b = 0x12, .c = 0xFF}, {.a = 0x12, .f = 0xF0, .b = 0x12, .c = 0xFF}, 44},
  {"LD SP,HL",                              LdSpHl, {}, {.h = 0xDF, .l = 0xFE}, 36},
  // Control flow, taken and not taken.
  {"JR Z taken",                            JrZ, {.f = 0x80}, {.f = 0x80}, 28},
  {"JR Z not taken",                        JrZ, {}, {.b = 0x01}, 32},
  {"JP NC taken",                           JpNc, {}, {}, 32},
  {"JP NC not taken",                       JpNc, {.f = 0x10}, {.f = 0x10, .b = 0x01}, 36},
  {"CALL C taken",                          CallC, {.f = 0x10}, {.f = 0x10, .b = 0x02}, 64},
  {"CALL C not taken",                      CallC, {}, {}, 28},
  {"RET NZ taken",                          RetNz, {}, {}, 20},
  {"RET NZ not taken",                      RetNz, {.f = 0x80}, {.f = 0x80, .b = 0x03}, 32},
  {"JP HL",                                 JpHl, {}, {.h = 0x04, .l = 0x86}, 32},
  {"RST 0x28",                              Rst28, {}, {.b = 0x05}, 56},
  {"RETI sets IME",                         RetiIme, {}, {}, 56, {}, {}, kStackTop, true},
  // Loads.
  {"register moves and (HL)",               LdMoves, {}, {.a = 0x7E, .b = 0x7E, .c = 0x7E, .d = 0x7E, .e = 0x7E, .h = 0xC0, .l = 0x00}, 88,
                                            {}, {{0xC000, 0x9A}}},
  {"LD (HL+) and (HL-)",                    HlPost, {}, {.a = 0x22, .b = 0x11, .h = 0xC0, .l = 0x10}, 80,
                                            {}, {{0xC010, 0x11}, {0xC011, 0x22}}},
  {"high page and absolute loads",          HighPage, {}, {.a = 0x5A, .f = 0x80, .b = 0x5A, .c = 0x81}, 112,
                                            {}, {{0xFF80, 0x5A}, {0xFF81, 0x5A}, {0xC020, 0x5A}}},
  {"16-bit INC and DEC wrap, flags kept",   IncDec16, {.f = 0xB0, .b = 0xFF, .c = 0xFF}, {.f = 0xB0, .d = 0xFF, .e = 0xFF}, 48},
  {"LD (BC),A and LD A,(DE)",               LdBcDe, {.a = 0x66, .b = 0xC0, .c = 0x60, .d = 0xC0, .e = 0x61},
                                            {.a = 0x77, .b = 0xC0, .c = 0x60, .d = 0xC0, .e = 0x61}, 32,
                                            {{0xC061, 0x77}}, {{0xC060, 0x66}}},
  // Model choices.
  {"JR, JP, PUSH AF and POP DE",            JumpsStack, {.a = 0x12, .f = 0xB0}, {.a = 0x12, .f = 0xB0, .d = 0x12, .e = 0xB0}, 72},
  {"STOP skips its second byte",            StopSkip, {}, {.b = 0x06}, 28},
  {"undefined opcodes are counted no-operations", UndefinedOps, {}, {}, 28, {}, {}, kStackTop, false, 3},
};
// clang-format on

// Failures name the row, not its bytes.
[[maybe_unused]] void PrintTo(const Case& row, std::ostream* out) {
  *out << row.name;
}

// The fixture holds no state. Each row builds its own bus and processor in the test body, so
// memory, IME and the undefined opcode count cannot leak from one row to the next.
class GbCpuGroups : public ::testing::TestWithParam<Case> {};

TEST_P(GbCpuGroups, RoutineEndsWithTheDocumentedState) {
  const Case& row = GetParam();
  GbTestBus bus;
  // Without the image there is no routine table to read an address from, so the test stops here.
  ASSERT_TRUE(bus.load_code("cpu_groups"))
      << "assembled routines missing in " << TAMROK_GB_CODE_DIR;
  for (const auto& [address, value] : row.memory_in) bus.memory[address] = value;
  emu::GbCpu cpu;
  cpu.bus = &bus;
  cpu.A = row.in.a, cpu.F = row.in.f, cpu.B = row.in.b, cpu.C = row.in.c;
  cpu.D = row.in.d, cpu.E = row.in.e, cpu.H = row.in.h, cpu.L = row.in.l;
  cpu.SP = row.sp;
  // For example, Rst28 is number 43, so its address is read from 0x0200 + 86 = 0x0256.
  const std::uint16_t address =
      bus.word(static_cast<std::uint16_t>(kRoutineTable + 2 * row.routine));

  // The slowest row takes 112 cycles, so the budget of 10000 is there to end a routine that runs
  // away. The registers of an unfinished routine mean nothing, so the checks below are skipped on
  // failure.
  ASSERT_TRUE(cpu.call(address, 10000))
      << "routine at " << std::hex << address << " did not return";
  const Regs out{cpu.A, cpu.F, cpu.B, cpu.C, cpu.D, cpu.E, cpu.H, cpu.L};
  EXPECT_EQ(show(out), show(row.out));
  EXPECT_EQ(cpu.cycles, row.cycles) << "T-cycles";
  EXPECT_EQ(cpu.SP, row.sp);
  // The final RET pops the address that `call` pushed, and the processor must stop there without
  // running anything at it.
  EXPECT_EQ(cpu.PC, emu::GbCpu::kReturnAddress);
  // Rows that do not mention IME or undefined opcodes still assert the defaults, false and 0.
  EXPECT_EQ(cpu.IME, row.ime);
  EXPECT_EQ(cpu.undefined_opcodes, row.undefined);
  for (const auto& [where, value] : row.memory_out) {
    EXPECT_EQ(bus.memory[where], value) << "memory at " << std::hex << where;
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so two rows must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(Groups, GbCpuGroups, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) {
                           std::string name;
                           for (const char* p = row.param.name; *p; ++p) {
                             const char ch = *p;
                             if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                                 (ch >= '0' && ch <= '9')) {
                               name += ch;
                             } else if (!name.empty() && name.back() != '_') {
                               // A run of other characters becomes one underscore, and none is put
                               // at the front: "LD (HL+) and (HL-)" turns into "LD_HL_and_HL_".
                               name += '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace tamrok::test
