// Text runs into screen cells (plain, limited, and the host's proportional form with a value
// token), copies of byte strings, race abbreviations, and the name-record and picture-index
// lookups; each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/session.h"
#include "game/text/reads/text_values.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using menu::hex_bytes;

constexpr std::uint16_t kText = 0x0600;
// Comparing equal bytes leaves a zero result, which sets ZF and, having even parity, PF.
constexpr std::uint16_t kEqualFlags = V30MZ::kZF | V30MZ::kPF;

TEST(DrawText, PlainTextWritesOneCellPerCharacter) {
  menu::Rig r;
  r.put(kText, {0x21, 0x22, 0x23, 0xFF});
  r.m.regs->ax = 1;
  r.m.regs->bx = 0x0204;  // column 4, row 2
  r.m.regs->si = kText;
  // DF, CF and SF start set while ZF and PF start clear, so the flag check at the end fails if the
  // routine leaves the incoming flags alone.
  r.m.regs->flags = 0x0002 | V30MZ::kDF | V30MZ::kCF | V30MZ::kSF;
  game::draw_text_core(r.m);
  // A cell is 0x1F00 plus the character, so 0x21 becomes 0x1F21. Three characters from column 4
  // fill columns 4 to 6, which makes column 7 the first one that must stay empty.
  EXPECT_EQ(r.cell(1, 4, 2), 0x1F21);
  EXPECT_EQ(r.cell(1, 6, 2), 0x1F23);
  EXPECT_EQ(r.cell(1, 7, 2), 0x0000) << "the 0xFF is not drawn";
  EXPECT_EQ(r.m.regs->bx, 0x0207) << "BL advanced by the cells written";
  EXPECT_EQ(r.m.regs->si, kText + 3) << "SI on the 0xFF";
  // AH keeps the 0x1F of the cells and AL holds the last byte read, here the 0xFF.
  EXPECT_EQ(r.m.regs->ax, 0x1FFF);
  EXPECT_EQ(r.m.regs->flags, 0x0002 | kEqualFlags) << "as after CMP AL, 0xFF; DF cleared";
}

TEST(DrawText, EmptyTextWritesNothing) {
  menu::Rig r;
  r.put(kText, {0xFF});
  r.m.regs->ax = 0;
  r.m.regs->bx = 0x0102;
  r.m.regs->si = kText;
  // Taken after the registers and the text are set up, so a difference can only come from the
  // routine.
  const RamSnapshot before = r.rig.snapshot();
  game::draw_text_core(r.m);
  EXPECT_TRUE(diff_ram(before, r.rig.snapshot()).empty()) << "an empty text wrote RAM";
  EXPECT_EQ(r.m.regs->bx, 0x0102);
  EXPECT_EQ(r.m.regs->si, kText);
  EXPECT_EQ(r.m.regs->ax, 0x1FFF);
}

TEST(DrawTextNWhite, StopsAtTheCountOrTheEnd) {
  struct Case {
    const char* what;
    std::uint16_t count;
    int written;
    std::uint16_t ax, cx, si;
  };
  // The final AX tells which limit ended the run. With count 2, AL is the last character drawn,
  // 0x32. With count 9, three cells are written, the 0xFF is read into AL and CX is left at 9 - 3
  // = 6. With count 3 the count runs out first, so AL is 0x33 and the 0xFF is not read.
  const Case cases[] = {
      {"count reached", 2, 2, 0x1F32, 0, kText + 2},
      {"end reached first", 9, 3, 0x1FFF, 6, kText + 3},
      {"count equal to the length", 3, 3, 0x1F33, 0, kText + 3},
  };
  for (const Case& c : cases) {
    menu::Rig r;
    r.put(kText, {0x31, 0x32, 0x33, 0xFF});
    r.m.regs->ax = 0;
    r.m.regs->bx = 0x0300;
    r.m.regs->cx = c.count;
    r.m.regs->si = kText;
    game::draw_text_n_white_core(r.m);
    // Four columns are checked although at most three are written, so one cell too many shows up.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.cell(0, i, 3), i < c.written ? 0x1F31 + i : 0) << c.what << ", column " << i;
    }
    EXPECT_EQ(r.m.regs->ax, c.ax) << c.what;
    EXPECT_EQ(r.m.regs->cx, c.cx) << c.what;
    EXPECT_EQ(r.m.regs->si, c.si) << c.what;
    EXPECT_EQ(r.m.regs->bx, 0x0300 + c.written) << c.what;
  }
}

TEST(DrawText, HostFormFillsItsValueToken) {
  // A loaded English text with a host string: the host draws it (cells 0x1FE0) and SI moves to
  // the text's 0xFF; a longer value takes more cells.
  const auto cells_for = [](const std::u32string& hp) {
    menu::Rig r;
    game::TextTable& table = r.rig.session().text_table;
    table.translated = 1;
    table.blob = {0x40, 0x41, 0x42, 0xFF};
    // The entry at key 0 belongs to the text at blob offset 0, where SI starts. The blob's own
    // three characters still matter, because SI has to end on their 0xFF at offset 3.
    table.host_strings[0] = U"HP {hp}";
    game::Machine m = r.rig.machine();
    m.regs->cs = 0x4000;
    m.regs->ax = 0;
    m.regs->bx = 0x0401;
    m.regs->ds = game::kTextBlobSegment;
    m.regs->si = 0;
    // The values are not an argument of the routine, so they have to be set before the call and
    // stay in scope through it.
    game::TextValues values;
    values.set(U"hp", hp);
    game::draw_text_core(m);
    EXPECT_EQ(r.cell(0, 1, 4), 0x1FE0) << "the first cell shows the host's drawing";
    EXPECT_EQ(m.regs->si, 3) << "SI on the text's 0xFF";
    EXPECT_EQ(m.regs->ax, 0x1FFF);
    EXPECT_EQ(m.bh(), 4);
    // Drawing starts at column 1, so BL less 1 is the number of cells used.
    return m.bl() - 1;
  };
  // Only the order of the two widths is checked, one digit against ten, so the test does not
  // depend on the exact width of a glyph.
  const int short_cells = cells_for(U"7");
  const int long_cells = cells_for(U"1234567890");
  EXPECT_GT(short_cells, 0);
  EXPECT_GT(long_cells, short_cells) << "the {hp} value is part of the text drawn";
}

TEST(WriteRaceAbbreviation, LowestSetBitPicksTheAbbreviation) {
  struct Case {
    std::uint8_t bits;
    std::uint16_t bx;
    std::vector<std::uint8_t> written;  // at DS:DI
  };
  // BX ends at twice the number of the lowest set bit: 0x0C has bits 2 and 3, so bit 2 wins and BX
  // is 4, while 0x80 gives 2 * 7 = 14. With no bit set BX is 8, which bit 4 would give too, so the
  // five zero bytes are what tell that case apart.
  const Case cases[] = {
      {0x0C, 4, {0x21, 0x22, 0x23, 0x24, 0x25}},
      {0x01, 0, {0x01, 0x02, 0x03, 0x04, 0x05}},
      {0x80, 14, {0x71, 0x72, 0x73, 0x74, 0x75}},
      {0x00, 8, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    menu::Rig r;
    r.m.regs->ax = static_cast<std::uint16_t>(0x5500 | c.bits);
    r.m.regs->di = kText;
    game::write_race_abbreviation_core(r.m);
    EXPECT_EQ(hex_bytes(r.bytes(kText, 5)), hex_bytes(c.written)) << "race bits " << +c.bits;
    EXPECT_EQ(r.m.regs->bx, c.bx) << "race bits " << +c.bits;
    EXPECT_EQ(r.m.ah(), 0x55) << "AH unchanged";
    EXPECT_EQ(r.m.regs->cx, 0);
  }
}

struct RunCase {
  std::string what;
  std::uint32_t address;
  std::uint16_t ax, bx, cx, si, di, ds;
};

TEST(TextRunsAgainstRom, StandInCases) {
  // SI at kText + 5 points at the 0xFF of the shared text, which makes it the empty text. BX
  // 0x03FE starts at column 0xFE, so the third of the five characters is already past column 0xFF.
  const RunCase cases[] = {
      {"draw_text plain", 0x34091D, 1, 0x0204, 0, kText, 0x0FF0, 0},
      {"draw_text empty", 0x34091D, 0, 0x0102, 0, kText + 5, 0x0FF0, 0},
      {"draw_text column wraps", 0x34091D, 0, 0x03FE, 0, kText, 0x0FF0, 0},
      {"draw_text from ROM records", 0x34091D, 0, 0x0000, 0, 0x4BE8, 0x0FF0, 0x9000},
      {"draw_text_n_white count", 0x347D06, 1, 0x0300, 2, kText, 0x0FF0, 0},
      {"draw_text_n_white end", 0x347D06, 0, 0x0300, 9, kText, 0x0FF0, 0},
      {"draw_text_n_white none", 0x347D06, 0, 0x0300, 0, kText, 0x0FF0, 0},
      {"copy_bytes_terminated 4", 0x347F06, 0, 0, 4, kText, 0x0700, 0},
      {"copy_bytes_terminated 1", 0x347F06, 0, 0, 1, kText, 0x0700, 0},
      {"write_race_abbreviation 0x0C", 0x347F4D, 0x550C, 0x1234, 0x7777, 0x1111, 0x0700, 0},
      {"write_race_abbreviation 0x80", 0x347F4D, 0x0080, 0, 0, 0x1111, 0x0700, 0},
      {"write_race_abbreviation none", 0x347F4D, 0x5500, 0x1234, 0x7777, 0x1111, 0x0700, 0},
      {"write_race_abbreviation 0xFF", 0x347F4D, 0x55FF, 0x1234, 0x7777, 0x1111, 0x0700, 0},
      {"lookup_name_record 3", 0x3412F6, 0xAA03, 0, 0, 0, 0, 0},
      {"char_type_to_gfx_index 4", 0x34129A, 0xAA04, 0x1111, 0, 0, 0, 0x1234},
  };
  for (const RunCase& k : cases) {
    DiffCase c = menu::menu_case(k.address, {}, [k](emu::Wsc& wsc) {
      const std::uint8_t text[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0xFF};
      for (std::size_t i = 0; i < sizeof text; ++i) wsc.ram[kText + i] = text[i];
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = k.bx;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = 0x4321;
      wsc.cpu.si = k.si;
      wsc.cpu.di = k.di;
      wsc.cpu.ds = k.ds;
      // DF is set on entry, so string steps would run downwards unless the routine clears it
      // first.
      wsc.cpu.flags = 0x0002 | V30MZ::kDF | V30MZ::kCF;
    });
    // draw_text's FLAGS are part of its description and copy_bytes_terminated's follow its
    // last pointer step; the others leave their arithmetic flags open.
    const bool flags_open = k.address != 0x34091D && k.address != 0x347F06;
    c.undefined_flags = flags_open ? menu::kArithmeticFlags : 0;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
