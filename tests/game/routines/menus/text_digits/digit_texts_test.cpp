// Digit texts: the characters each formatter writes (blank leading zeros, clamping, the gold
// amount's six digits), the digit bytes of 16- and 32-bit values, and each routine against its
// stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/text_digits/routines.h"

namespace tamrok::test {
namespace {

using menu::hex_bytes;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kOut = 0x0600;  // where the tests put digit texts
constexpr std::uint8_t B = 0xD9;        // the blank
constexpr std::uint8_t E = 0xFF;        // the end mark
// Takes 0 to 9: d(0) is 0xBB and d(9) is 0xC4. Inside the random test's lambda the Draw parameter
// of the same name hides this function.
constexpr std::uint8_t d(int digit) {
  return static_cast<std::uint8_t>(0xBB + digit);
}

struct FormatCase {
  const char* what;
  void (*body)(game::Machine&);
  std::uint32_t address;
  std::uint16_t value;
  Bytes expected;
};

const std::vector<FormatCase>& format_cases() {
  // Each formatter has its own upper limit: 123 becomes 99, 60 seconds become 59, 30 hours become
  // 23, 12 becomes 9 in one digit and 65535 becomes 999. Only the seconds are padded with a zero;
  // the others use the blank, but the ones digit is shown even for 0. In 405 the inner zero stays
  // a digit because a non-zero digit precedes it.
  static const std::vector<FormatCase> cases = {
      {"format_stat_2digit of 7", game::format_stat_2digit_core, 0x347FEE, 7, {B, d(7), E}},
      {"format_stat_2digit of 123", game::format_stat_2digit_core, 0x347FEE, 123, {d(9), d(9), E}},
      {"format_stat_2digit of 0", game::format_stat_2digit_core, 0x347FEE, 0, {B, d(0), E}},
      {"format_seconds_2digit of 7",
       game::format_seconds_2digit_core,
       0x348025,
       7,
       {d(0), d(7), E}},
      {"format_seconds_2digit of 60",
       game::format_seconds_2digit_core,
       0x348025,
       60,
       {d(5), d(9), E}},
      {"format_stat_1digit of 12", game::format_stat_1digit_core, 0x347F84, 12, {d(9), E}},
      {"format_stat_1digit of 4", game::format_stat_1digit_core, 0x347F84, 4, {d(4), E}},
      {"format_stat_3digit of 0", game::format_stat_3digit_core, 0x347F16, 0, {B, B, d(0), E}},
      {"format_stat_3digit of 7", game::format_stat_3digit_core, 0x347F16, 7, {B, B, d(7), E}},
      {"format_stat_3digit of 405",
       game::format_stat_3digit_core,
       0x347F16,
       405,
       {d(4), d(0), d(5), E}},
      {"format_stat_3digit of 65535",
       game::format_stat_3digit_core,
       0x347F16,
       65535,
       {d(9), d(9), d(9), E}},
      {"format_hours_2digit of 30", game::format_hours_2digit_core, 0x34804C, 30, {d(2), d(3), E}},
      {"format_hours_2digit of 5", game::format_hours_2digit_core, 0x34804C, 5, {B, d(5), E}},
  };
  return cases;
}

TEST(DigitTexts, FormattersWriteTheGameCharacters) {
  for (const FormatCase& c : format_cases()) {
    menu::Rig r;
    r.m.regs->ax = c.value;
    r.m.regs->di = kOut;
    c.body(r.m);
    const int size = static_cast<int>(c.expected.size());
    EXPECT_EQ(hex_bytes(r.bytes(kOut, size)), hex_bytes(c.expected)) << c.what;
    EXPECT_EQ(r.m.regs->di, kOut + size) << c.what << ": DI ends after the 0xFF";
    EXPECT_EQ(r.m.regs->ax, 0x00FF) << c.what;
  }
}

// Covers what a caller finds in the registers and in the scratch after a call, beyond the text
// itself.
TEST(DigitTexts, TwoDigitFormattersLeaveTheDocumentedRegisters) {
  menu::Rig r;
  r.m.regs->ax = 42;
  r.m.regs->cx = 0x7777;
  r.m.regs->di = kOut;
  game::format_stat_2digit_core(r.m);
  EXPECT_EQ(r.m.regs->cx, 0);
  EXPECT_EQ(r.m.regs->si, 0xD830) << "SI after the last digit of the scratch";
  // The number is first split into five plain digit values at 0xD82B to 0xD82F, 00042 here, and
  // the text is made from its last two. SI therefore ends one past 0xD82F.
  EXPECT_EQ(hex_bytes(r.bytes(0xD82B, 5)), hex_bytes({0, 0, 0, 4, 2})) << "the digit scratch";
  r.m.regs->ax = 3;
  r.m.regs->cx = 0x7777;
  // DI has to be set again, since the first call moved it past its text.
  r.m.regs->di = kOut;
  game::format_stat_1digit_core(r.m);
  EXPECT_EQ(r.m.regs->si, 0xD82B);
  EXPECT_EQ(r.m.regs->cx, 0x7777) << "format_stat_1digit keeps CX";
}

TEST(DigitTexts, GoldShowsSixDigitsAndDropsTheHigherOnes) {
  struct Case {
    std::uint32_t gold;
    Bytes expected;
  };
  // The amount is cut to its last six digits, not clamped like the stats: 1,234,567 shows 234567,
  // and 4,294,967,295 shows 967295.
  const Case cases[] = {
      {1'234'567, {d(2), d(3), d(4), d(5), d(6), d(7), E}},
      {0, {B, B, B, B, B, d(0), E}},
      {905, {B, B, B, d(9), d(0), d(5), E}},
      {0xFFFFFFFF, {d(9), d(6), d(7), d(2), d(9), d(5), E}},
  };
  for (const Case& c : cases) {
    menu::Rig r;
    // The gold is a 32-bit value in memory, low word first. The routine takes no amount in
    // registers, so DS, SI and DI only hold patterns that must survive.
    r.rig.set_ram16(0xD0A2, static_cast<std::uint16_t>(c.gold));
    r.rig.set_ram16(0xD0A4, static_cast<std::uint16_t>(c.gold >> 16));
    r.m.regs->ds = 0x1234;
    r.m.regs->si = 0x1111;
    r.m.regs->di = 0x2222;
    game::format_gold_core(r.m);
    // Six characters and the end mark, written to a fixed place and not to the caller's DI.
    EXPECT_EQ(hex_bytes(r.bytes(0xD7EF, 7)), hex_bytes(c.expected)) << "gold " << c.gold;
    EXPECT_EQ(r.m.regs->ds, 0x1234);
    EXPECT_EQ(r.m.regs->si, 0x1111);
    EXPECT_EQ(r.m.regs->di, 0x2222);
    EXPECT_EQ(r.m.regs->dx, 0);
    EXPECT_EQ(r.m.regs->cx, 0);
  }
}

// These are plain values 0 to 9 with no blanks and no end mark; turning them into characters is
// left to the formatters.
TEST(DigitTexts, DigitBytesOfSixteenAndThirtyTwoBitValues) {
  menu::Rig r;
  r.m.regs->ax = 65535;
  r.m.regs->si = kOut;
  game::number_to_digits_core(r.m);
  EXPECT_EQ(hex_bytes(r.bytes(kOut, 5)), hex_bytes({6, 5, 5, 3, 5}));
  EXPECT_EQ(r.m.regs->ax, 5) << "AX = the ones digit";
  EXPECT_EQ(r.m.regs->si, kOut);

  // SI is not set again: the second call relies on the first having kept it, as checked just
  // above. DX:AX now holds 4,294,967,295, which needs ten bytes.
  r.m.regs->dx = 0xFFFF;
  r.m.regs->ax = 0xFFFF;
  game::number32_to_digits_core(r.m);
  EXPECT_EQ(hex_bytes(r.bytes(kOut, 10)), hex_bytes({4, 2, 9, 4, 9, 6, 7, 2, 9, 5}));
  EXPECT_EQ(r.m.regs->ax, 5);
  EXPECT_EQ(r.m.regs->dx, 0);
}

TEST(DigitTextsAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, dx;
    std::vector<std::uint32_t> callees;
  };
  std::vector<Case> cases;
  for (const FormatCase& f : format_cases()) {
    // DX is 0x1357 because the setup below uses DX = 1 as its sign for no gold.
    cases.push_back({f.what, f.address, f.value, 0x1357, {menu::kNumberToDigits}});
  }
  cases.push_back({"number_to_digits 65535", menu::kNumberToDigits, 65535, 0x1357, {}});
  cases.push_back({"number_to_digits 10203", menu::kNumberToDigits, 10203, 0, {}});
  cases.push_back({"number32_to_digits max", menu::kNumber32ToDigits, 0xFFFF, 0xFFFF, {}});
  // 0x000F:0x4240 is 1,000,000, a one followed by zeros only, which tests the digits after the
  // first.
  cases.push_back({"number32_to_digits 1,000,000", menu::kNumber32ToDigits, 0x4240, 0x000F, {}});
  cases.push_back({"format_gold 1,234,567", 0x348083, 0, 0, {menu::kNumber32ToDigits}});
  cases.push_back({"format_gold 0", 0x348083, 0, 1, {menu::kNumber32ToDigits}});
  for (const Case& k : cases) {
    // One setup serves the three kinds of routine: the formatters read AX and write at DI, the
    // digit splitters write at SI, and format_gold reads its amount from memory.
    DiffCase c = menu::menu_case(k.address, k.callees, [k](emu::Wsc& wsc) {
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = 0x2468;
      wsc.cpu.cx = 0x1111;
      wsc.cpu.dx = k.dx;
      wsc.cpu.si = 0x0500;
      wsc.cpu.di = kOut;
      // The gold: 1,234,567, or 0 when DX is 1.
      const std::uint32_t gold = k.dx == 1 ? 0 : 1'234'567;
      wsc.ram[0xD0A2] = static_cast<std::uint8_t>(gold);
      wsc.ram[0xD0A3] = static_cast<std::uint8_t>(gold >> 8);
      wsc.ram[0xD0A4] = static_cast<std::uint8_t>(gold >> 16);
      // 1,234,567 is 0x12D687 and fits in three bytes, so the top byte is zero.
      wsc.ram[0xD0A5] = 0;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred values for each digit routine, drawn around every bound its digits and clamps
// have (9, 99, 999, 9999 and the next, 59 and 60, the 16-bit and 32-bit tops), with the gold
// amount and the registers at random.
TEST(DigitTextsAgainstRom, RandomValues) {
  struct Routine {
    std::uint32_t address;
    std::vector<std::uint32_t> callees;
  };
  // Each entry lists the routines it calls next to its own address, as the hand-picked cases do.
  const Routine routines[] = {
      {0x347FEE, {menu::kNumberToDigits}}, {0x348025, {menu::kNumberToDigits}},
      {0x347F84, {menu::kNumberToDigits}}, {0x347F16, {menu::kNumberToDigits}},
      {0x34804C, {menu::kNumberToDigits}}, {menu::kNumberToDigits, {}},
      {menu::kNumber32ToDigits, {}},       {0x348083, {menu::kNumber32ToDigits}},
  };
  for (const Routine& k : routines) {
    SCOPED_TRACE(registered_row(k.address).name);
    DiffCase c = menu::menu_case(k.address, k.callees);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      // Randomises the registers first; the inputs that need particular values are then set over
      // them.
      d.registers(wsc);
      // Half of the runs use one of these bounds and the other half a free 16-bit value.
      const std::uint16_t edge =
          d.one_of<std::uint16_t>({9, 10, 59, 60, 99, 100, 999, 1000, 9999, 10000, 65535, 0});
      wsc.cpu.ax = d.chance(1, 2) ? edge : d.word();
      // DX is the high word for number32_to_digits. 0x000F and 0x0010 put the value near
      // 1,000,000, where a seventh digit appears.
      wsc.cpu.dx = d.one_of<std::uint16_t>({0, 0x000F, 0x0010, 0xFFFF, d.word()});
      wsc.cpu.di = kOut;
      // 999,999 is the largest amount shown in full, and 1,000,000 is the first to lose a digit.
      const std::uint32_t gold =
          d.one_of<std::uint32_t>({0, 999'999, 1'000'000, 0xFFFFFF, d.in(0, 0xFFFFFF)});
      for (int i = 0; i < 3; ++i) wsc.ram[0xD0A2 + i] = static_cast<std::uint8_t>(gold >> (8 * i));
      // One run in four gets a random top byte, so amounts above 0xFFFFFF are reached as well.
      wsc.ram[0xD0A5] = d.chance(1, 4) ? d.byte() : 0;
    });
  }
}

}  // namespace
}  // namespace tamrok::test
