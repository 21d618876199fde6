// BCD values in cells (right-aligned with blanks or zeros, left-aligned), the BCD form of a
// value, and the play time as hours and minutes at 4,500 frames a minute; each against its
// stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/text/text_key_places.h"

namespace tamrok::test {
namespace {

using Cells = std::vector<std::uint16_t>;

// Background of the digit cells below. In the expected lists a blank is a cell the routine wrote,
// while a plain 0 is a cell it must leave untouched.
constexpr std::uint16_t kBlank = 0x1FD9;
// Takes 0 to 9 only: digit(0) is 0x1FBB and digit(9) is 0x1FC4.
constexpr std::uint16_t digit(int d) {
  return static_cast<std::uint16_t>(0x1FBB + d);
}

// Cells of map 0, row 5, from column `first` on, as "0x1FBB 0x1FD9".
std::string row_cells(const menu::Rig& r, int first, int count) {
  std::string out;
  for (int column = first; column < first + count; ++column) {
    if (!out.empty()) out += ' ';
    char text[8];
    // Six characters and the terminator fit in the eight bytes. cells_text must use the same
    // format and the same single space, since the tests compare the two strings.
    std::snprintf(text, sizeof text, "0x%04X", r.cell(0, column, 5));
    out += text;
  }
  return out;
}

// Expected cells in the form row_cells gives the drawn ones, so a mismatch prints both rows in
// readable hex.
std::string cells_text(const Cells& cells) {
  std::string out;
  for (const std::uint16_t c : cells) {
    if (!out.empty()) out += ' ';
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", c);
    out += text;
  }
  return out;
}

struct BcdCase {
  const char* what;
  std::uint32_t address;
  std::uint16_t value, width;
  Cells expected;        // from column 10 (the field's first cell for draw_bcd_left)
  std::uint16_t ax, bx;  // after the call
};

// Right-aligned routines draw up to column 13; draw_bcd_left starts at column 10.
const std::vector<BcdCase>& bcd_cases() {
  // A value too wide for its field becomes nines: 0x0123 in 2 cells draws 99. BX then differs
  // between the two right-aligned drawers: draw_bcd_number gives 2, cut to the width, and
  // draw_bcd_zero_padded gives 3, the count before the cut. Cells are written from right to left,
  // so AX ends as the leftmost one, a blank for 0x0042 in 4. Zero still draws one digit in
  // draw_bcd_number although BX comes back as 0.
  static const std::vector<BcdCase> cases = {
      {"draw_bcd_number 0x0042 in 4",
       0x347D78,
       0x0042,
       4,
       {kBlank, kBlank, digit(4), digit(2)},
       kBlank,
       2},
      {"draw_bcd_number 0x0000 in 3",
       0x347D78,
       0x0000,
       3,
       {0, kBlank, kBlank, digit(0)},
       kBlank,
       0},
      {"draw_bcd_number 0x0123 in 2", 0x347D78, 0x0123, 2, {0, 0, digit(9), digit(9)}, digit(9), 2},
      {"draw_bcd_number 0x1234 in 4",
       0x347D78,
       0x1234,
       4,
       {digit(1), digit(2), digit(3), digit(4)},
       digit(1),
       4},
      {"draw_bcd_number 0x0007 in 1", 0x347D78, 0x0007, 1, {0, 0, 0, digit(7)}, digit(7), 1},
      {"draw_bcd_zero_padded 0x0123 in 2",
       0x347E0E,
       0x0123,
       2,
       {0, 0, digit(9), digit(9)},
       digit(9),
       3},
      {"draw_bcd_zero_padded 0x0007 in 3",
       0x347E0E,
       0x0007,
       3,
       {0, digit(0), digit(0), digit(7)},
       digit(0),
       1},
      {"draw_bcd_zero_padded 0 in 4",
       0x347E0E,
       0x0000,
       4,
       {digit(0), digit(0), digit(0), digit(0)},
       digit(0),
       0},
      {"draw_bcd_zero_padded with no digits", 0x347E0E, 0x0042, 0, {0, 0, 0, 0}, 0x1F00, 2},
      {"draw_bcd_left 0x0000", 0x347E68, 0x0000, 0, {digit(0), 0, 0, 0}, digit(0), 0x000A},
      {"draw_bcd_left 0x0105",
       0x347E68,
       0x0105,
       0,
       {digit(1), digit(0), digit(5), 0},
       digit(5),
       0x000A},
      {"draw_bcd_left 0x9000",
       0x347E68,
       0x9000,
       0,
       {digit(9), digit(0), digit(0), digit(0)},
       digit(0),
       0x000A},
  };
  return cases;
}

// Runs the native body that matches the case's address, with the registers set as a caller would:
// position in BX, width in CX, value in DX.
void run_bcd_body(menu::Rig& r, const BcdCase& c) {
  const bool left = c.address == 0x347E68;
  r.m.regs->ax = 0;
  // BH is the row and BL the column: 0x050D is row 5, column 13, the rightmost cell of a
  // right-aligned field, and 0x050A is column 10, the first cell of a left-aligned one. Four cells
  // ending at 13 begin at 10, so both kinds can be read back from the same columns.
  r.m.regs->bx = static_cast<std::uint16_t>(0x0500 | (left ? 10 : 13));
  r.m.regs->cx = c.width;
  r.m.regs->dx = c.value;
  if (c.address == 0x347D78) game::draw_bcd_number_core(r.m);
  if (c.address == 0x347E0E) game::draw_bcd_zero_padded_core(r.m);
  if (left) game::draw_bcd_left_core(r.m);
}

TEST(BcdCells, DigitsBlanksAndRegistersAsTheGameDrawsThem) {
  for (const BcdCase& c : bcd_cases()) {
    // A new rig for each case, so that cells drawn by an earlier case cannot pass for this one's.
    menu::Rig r;
    run_bcd_body(r, c);
    EXPECT_EQ(row_cells(r, 10, 4), cells_text(c.expected)) << c.what;
    EXPECT_EQ(r.m.regs->ax, c.ax) << c.what << ": AX, the last cell written";
    // The right-aligned drawers give BX back as a count and run CX down to 0. draw_bcd_left hands
    // the position and the value back unchanged, so it is checked for that instead.
    if (c.address != 0x347E68) {
      EXPECT_EQ(r.m.regs->bx, c.bx) << c.what << ": BX, the significant digits";
      EXPECT_EQ(r.m.regs->cx, 0) << c.what;
    } else {
      EXPECT_EQ(r.m.regs->bx, 0x050A) << c.what << ": BX kept";
      EXPECT_EQ(r.m.regs->dx, c.value) << c.what << ": DX kept";
    }
    EXPECT_EQ(row_cells(r, 14, 1), "0x0000") << c.what << ": nothing right of the field";
  }
}

// DX is consumed by the drawing, so a caller that needs the value again must save it. SI, DI and
// BP hold three different patterns to show a register that is overwritten or exchanged.
TEST(BcdCells, DrawBcdNumberShiftsOutTheDigitsDrawn) {
  menu::Rig r;
  r.m.regs->ax = 0;
  r.m.regs->bx = 0x050D;
  r.m.regs->cx = 4;
  r.m.regs->dx = 0x0042;
  r.m.regs->si = 0x1234;
  r.m.regs->di = 0x5678;
  r.m.regs->bp = 0x9ABC;
  game::draw_bcd_number_core(r.m);
  EXPECT_EQ(r.m.regs->dx, 0x0000) << "two digits drawn: 0x42 >> 8";
  EXPECT_EQ(r.m.regs->si, 0x1234);
  EXPECT_EQ(r.m.regs->di, 0x5678);
  EXPECT_EQ(r.m.regs->bp, 0x9ABC);
}

// Four nibbles hold at most 9999, so larger values stop there instead of wrapping: 10000 and 65535
// both give 0x9999. 9999 itself converts normally, and 90 checks that a zero in the ones place is
// kept.
TEST(BcdCells, DecimalToBcdClampsAtTenThousand) {
  struct Case {
    std::uint16_t value, expected;
  };
  const Case cases[] = {{9999, 0x9999}, {10000, 0x9999}, {1234, 0x1234},
                        {0, 0x0000},    {65535, 0x9999}, {90, 0x0090}};
  for (const Case& c : cases) {
    menu::Rig r;
    r.m.regs->dx = c.value;
    game::decimal_to_bcd_clamped_core(r.m);
    EXPECT_EQ(r.m.regs->dx, c.expected) << "decimal_to_bcd_clamped of " << c.value;
  }
}

// A frame count, passed as DX:AX, and the two registers expected back.
struct TimeCase {
  std::uint32_t frames;
  std::uint16_t ax, dx;
};

const std::vector<TimeCase>& time_cases() {
  // AX packs the minutes above the hours: 0x3B63 is 59 minutes (0x3B) and 99 hours (0x63). The cap
  // is 5,999 minutes of 4,500 frames, 26,995,500. That exact count is still divided and leaves
  // remainder 0; one frame more skips the division, so DX keeps the high word of the input,
  // 0x019B.
  static const std::vector<TimeCase> cases = {
      {0, 0x0000, 0},
      {4'499, 0x0000, 4'499},
      {4'500, 0x0100, 0},
      {269'999, 0x3B00, 4'499},      // 0 hours 59 minutes
      {270'000, 0x0001, 0},          // 1 hour 0 minutes
      {26'995'500, 0x3B63, 0},       // 99:59 exactly, converted
      {26'995'501, 0x3B63, 0x019B},  // past it: 99:59 and DX as it was
      {0xFFFFFFFF, 0x3B63, 0xFFFF},
  };
  return cases;
}

TEST(PlayTime, FramesBecomeHoursAndMinutes) {
  for (const TimeCase& c : time_cases()) {
    menu::Rig r;
    r.m.regs->dx = static_cast<std::uint16_t>(c.frames >> 16);
    r.m.regs->ax = static_cast<std::uint16_t>(c.frames);
    // SS and DS start out different, otherwise the check that DS ends equal to SS would pass
    // without the routine doing anything.
    r.m.regs->ss = 0;
    r.m.regs->ds = 0x1234;
    // Filled with a non-zero pattern so that the zero expected afterwards must have been written
    // by the call.
    r.rig.set_ram16(0xD862, 0xAAAA);
    game::play_time_to_minutes_seconds_core(r.m);
    EXPECT_EQ(r.m.regs->ax, c.ax) << c.frames << " frames: AL hours, AH minutes";
    EXPECT_EQ(r.m.regs->dx, c.dx) << c.frames << " frames: DX the frames within the minute";
    EXPECT_EQ(r.m.regs->ds, 0) << "DS = SS";
    EXPECT_EQ(r.rig.ram16(0xD862), 0);
  }
}

TEST(BcdAndPlayTimeAgainstRom, StandInCases) {
  for (const BcdCase& k : bcd_cases()) {
    const bool left = k.address == 0x347E68;
    DiffCase c = menu::menu_case(k.address, {}, [k, left](emu::Wsc& wsc) {
      // AX starts at 1 here and at 0 in run_bcd_body, so both values that the random cases draw
      // for it are also covered by hand.
      wsc.cpu.ax = 0x0001;
      wsc.cpu.bx = static_cast<std::uint16_t>(0x0500 | (left ? 10 : 13));
      wsc.cpu.cx = k.width;
      wsc.cpu.dx = k.value;
      wsc.cpu.si = 0x1357;
      wsc.cpu.di = 0x2468;
      // The direction flag is set on entry. It reverses the x86 string instructions, so a native
      // that assumes it clear could differ from the cartridge here.
      wsc.cpu.flags = 0x0002 | emu::V30MZ::kDF;
    });
    // The description leaves the BCD drawers' arithmetic flags open.
    c.undefined_flags = menu::kArithmeticFlags;
    SCOPED_TRACE(std::string(k.what) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  for (const std::uint16_t value : {0, 7, 1234, 9999, 10000, 65535}) {
    DiffCase c = menu::menu_case(menu::kDecimalToBcd, {}, [value](emu::Wsc& wsc) {
      // AX, BX and CX get distinct values so that a change to one of them shows up in the
      // comparison.
      wsc.cpu.ax = 0x1111;
      wsc.cpu.bx = 0x2222;
      wsc.cpu.cx = 0x3333;
      wsc.cpu.dx = value;
    });
    SCOPED_TRACE("decimal_to_bcd_clamped of " + std::to_string(value) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  for (const TimeCase& k : time_cases()) {
    // Both entries take the frames in DX:AX and get the same counts, cap included.
    for (const std::uint32_t address : {0x3480FCu, 0x3480CBu}) {
      DiffCase c = menu::menu_case(address, {}, [k](emu::Wsc& wsc) {
        wsc.cpu.dx = static_cast<std::uint16_t>(k.frames >> 16);
        wsc.cpu.ax = static_cast<std::uint16_t>(k.frames);
        wsc.cpu.bx = 0x1234;
        wsc.cpu.cx = 0x5678;
        wsc.cpu.ds = 0x2000;
        wsc.ram[0xD862] = 0xAA;
      });
      SCOPED_TRACE(std::to_string(k.frames) + " frames (stand-in)");
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// A few hundred values for the BCD drawers, the clamp and the play time: BCD values with every
// nibble from 0 to 9 (and past 9), widths 1 to 5, values around 9999 and 10000, frame counts
// around a minute, an hour and the 99:59 cap.
TEST(BcdAndPlayTimeAgainstRom, RandomValues) {
  for (const std::uint32_t address : {0x347D78u, 0x347E0Eu, 0x347E68u}) {
    DiffCase c = menu::menu_case(address, {});
    c.undefined_flags = menu::kArithmeticFlags;  // as the hand-picked cases above declare
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [address](Draw& d, emu::Wsc& wsc) {
      // Must come before the assignments below, which replace some of the random registers with
      // values in the range this routine is tested for.
      d.registers(wsc);
      std::uint16_t bcd = 0;
      for (int n = 0; n < 4; ++n) {
        // Builds the value from the top nibble down. Each nibble has one chance in eight of being
        // 10 to 15, so well over half of the values are still proper BCD.
        bcd =
            static_cast<std::uint16_t>(bcd << 4 | (d.chance(1, 8) ? d.byte(10, 15) : d.byte(0, 9)));
      }
      wsc.cpu.dx = bcd;
      // Width 5 asks for one digit more than DX holds; right-aligned at column 13 it reaches back
      // to column 9, still inside the row.
      wsc.cpu.cx = d.word(1, 5);  // the callers draw 2 to 4 digits
      wsc.cpu.ax = d.word(0, 1);
      wsc.cpu.bx = static_cast<std::uint16_t>(0x0500 | (address == 0x347E68 ? 10 : 13));
    });
  }
  {
    DiffCase c = menu::menu_case(menu::kDecimalToBcd, {});
    SCOPED_TRACE("decimal_to_bcd_clamped");
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      // The fixed values sit on both sides of each change in digit count and of the clamp. The
      // last two spread over the full word and over the range that is converted without clamping.
      wsc.cpu.dx = d.one_of<std::uint16_t>(
          {9, 10, 99, 100, 999, 1000, 9998, 9999, 10000, 10001, 65535, d.word(), d.word(0, 9999)});
    });
  }
  for (const std::uint32_t address : {0x3480FCu, 0x3480CBu}) {
    DiffCase c = menu::menu_case(address, {});
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      // 26,995,499 is the last frame of 99:58. The draw up to 27,000,000 mostly exercises the
      // division, while the full 32-bit draw nearly always lands past the cap.
      const std::uint32_t frames = d.one_of<std::uint32_t>(
          {4'499, 4'500, 269'999, 270'000, 26'995'499, 26'995'500, 26'995'501, 0xFFFFFFFF,
           d.in(0, 27'000'000), d.in(0, 0xFFFFFFFF)});
      wsc.cpu.dx = static_cast<std::uint16_t>(frames >> 16);
      wsc.cpu.ax = static_cast<std::uint16_t>(frames);
      wsc.cpu.ds = 0x2000;
      wsc.ram[0xD862] = d.byte();
    });
  }
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

// The caption of the play time lies at 0x4000:0xD028 in the stand-in; the tests load the same
// bytes as the key's text at the same blob offset.
constexpr std::uint16_t kPlayCaption = 0xD028;

// Follows the whole path from the stored frame counter to the cells: the caption, then the hours,
// then the minutes.
TEST(DrawPlayTime, CaptionHoursAndMinutesOnRowThirteen) {
  menu::Rig r;
  // Text bytes become cells with 0x1F as the high byte, so 0x70 is drawn as 0x1F70. 0xFF ends the
  // text.
  menu::load_key_text(r.rig.wsc(), game::text_keys::draw_play_time_1, kPlayCaption,
                      {0x70, 0x71, 0x72, 0xFF});
  game::Machine m = r.rig.machine();
  // The caption is addressed through segment 0x4000, so CS must hold it before the call.
  m.regs->cs = 0x4000;
  m.regs->ss = 0;
  m.regs->ds = 0x1234;
  // 5 hours 7 minutes and some frames.
  const std::uint32_t frames = 5 * 270'000 + 7 * 4'500 + 99;
  // The counter is stored low word first: 1,381,599 frames put 0x14DF at 0xD0DF and 0x0015 at
  // 0xD0E1.
  r.rig.set_ram16(0xD0DF, static_cast<std::uint16_t>(frames));
  r.rig.set_ram16(0xD0E1, static_cast<std::uint16_t>(frames >> 16));
  game::draw_play_time_core(m);
  // Hours are padded with a blank and minutes with a zero: 5 gives blank, 5 at columns 22 and 23,
  // and 7 gives 0, 7 at columns 25 and 26. Columns 24 and 27 must stay untouched.
  const std::uint16_t expected[] = {0x1F70, 0x1F71, 0x1F72, 0x1FD9, 0x1FC0, 0, 0x1FBB, 0x1FC2, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(r.cell(0, 19 + i, 13), expected[i]) << "row 13, column " << 19 + i;
  }
  EXPECT_EQ(m.regs->ds, 0x1234) << "DS kept";
  EXPECT_EQ(m.regs->ax, 0x1FFF) << "as the last draw_text leaves it";
  EXPECT_EQ(m.regs->dx, 99) << "the frames within the minute";
}

TEST(DrawPlayTimeAgainstRom, StandInCases) {
  // No time at all, the 5:07 of the test above, and a count past 26,995,500 that is held at 99:59.
  for (const std::uint32_t frames : {0u, 5u * 270'000 + 7 * 4'500 + 99, 27'000'000u}) {
    DiffCase c = menu::menu_case(0x341F5A,  // draw_play_time
                                 {menu::kDrawText, menu::kNumberToDigits}, [frames](emu::Wsc& wsc) {
                                   menu::load_key_text(wsc, game::text_keys::draw_play_time_1,
                                                       kPlayCaption, {0x70, 0x71, 0x72, 0xFF});
                                   wsc.ram[0xD0DF] = static_cast<std::uint8_t>(frames);
                                   wsc.ram[0xD0E0] = static_cast<std::uint8_t>(frames >> 8);
                                   wsc.ram[0xD0E1] = static_cast<std::uint8_t>(frames >> 16);
                                   wsc.ram[0xD0E2] = static_cast<std::uint8_t>(frames >> 24);
                                   wsc.cpu.ds = 0x2000;
                                   wsc.cpu.cx = 0x5555;
                                 });
    SCOPED_TRACE(std::to_string(frames) + " frames (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Without a translation the caption's ROM address is all the native could draw; it is not known
// here, so the native declines at its entry and the cartridge's routine draws its own caption.
TEST(DrawPlayTimeAgainstRom, AnUnknownCaptionLeavesTheRoutineToTheCartridge) {
  // The case only means something while the key has no text. If it were known, the native would
  // have a caption to draw and no reason to decline.
  ASSERT_FALSE(game::text_key_known(game::text_keys::draw_play_time_1));
  DiffCase c = menu::menu_case(0x341F5A,  // draw_play_time
                               {menu::kDrawText, menu::kNumberToDigits}, [](emu::Wsc& wsc) {
                                 wsc.ram[0xD0DF] = 0x63;
                                 wsc.cpu.ds = 0x2000;
                               });
  // Tells the comparison to expect the native to hand the call back instead of completing it.
  c.native_declines = true;
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
