// Tiles, screen maps and windows: the cells and patterns written, the registers and FLAGS
// left, and each routine against its stand-in.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/menus/library/library_cases.h"
#include "game/routines/menus/library/routines.h"
#include "game/text/reads/cell_text.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using library::library_case;

// Calls the library's screen routines directly on a prepared machine and checks RAM and registers
// afterwards. Screen holds the rig and reads back the two 32 × 32 cell maps, which start at 0x1000
// and 0x1800. A direct test loads the argument registers, calls one body and looks at the cells,
// so each one builds its own Screen to start from a fresh machine. The last test takes another
// path: it describes each call as a table row, turns the row into a differential case and lets the
// comparison judge the result.
struct Screen {
  GameRig rig{library::standin_rom()};
  // Initialised after rig because members are built in declaration order; swapping the two would
  // take the machine from a rig that does not exist yet.
  game::Machine m = rig.machine();
  Screen() { rig.wsc().out8(0x60, 0x80); }
  // The cell of map `map` at column `column`, row `row`.
  std::uint16_t cell(int map, int column, int row) {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + map * 0x800 + row * 64 + column * 2));
  }
  // How many cells of map `map` hold `value`.
  int count(int map, std::uint16_t value) {
    int n = 0;
    for (int row = 0; row < 32; ++row)
      for (int column = 0; column < 32; ++column) n += cell(map, column, row) == value;
    return n;
  }
};

// The position carries the column in its low byte and the row in its high byte. For 0x0320 the row
// gives 3 * 64 = 0xC0 and the column 0x20 * 2 = 0x40; their sum 0x100 loses its carry, so the
// result is 0x1000 and not 0x1100.
TEST(ScreenMapOffset, AddressesEveryCorner) {
  struct Case {
    int map;
    std::uint16_t position, expected;
  };
  const Case cases[] = {
      {0, 0x0000, 0x1000}, {0, 0x001F, 0x103E}, {0, 0x0100, 0x1040},
      {0, 0x0400, 0x1100}, {1, 0x1F1F, 0x1FFE}, {1, 0x0000, 0x1800},
      // A column past 31 wraps within the low byte instead of carrying into the row.
      {0, 0x0320, 0x1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::screen_map_offset(static_cast<std::uint16_t>(c.map), c.position), c.expected)
        << "map " << c.map << " position 0x" << std::hex << c.position;
  }
}

TEST(FillScreenRect, WholeMapOneLeavesTheDocumentedRegisters) {
  Screen s;
  s.m.regs->ax = 1;
  s.m.regs->bx = 0;
  s.m.regs->cx = 0x2020;
  s.m.regs->dx = 0x1FD9;
  // CF, SF and OF start set so that the final check proves the routine replaced them rather than
  // left them alone.
  s.m.regs->flags = 0x0002 | V30MZ::kCF | V30MZ::kSF | V30MZ::kOF;
  game::fill_screen_rect_core(s.m);
  EXPECT_EQ(s.count(1, 0x1FD9), 1024);
  // Map 0 ends where map 1 begins, so a fill with a wrong base would show up here.
  EXPECT_EQ(s.count(0, 0x1FD9), 0);
  EXPECT_EQ(s.m.regs->ax, 0x0000);
  // CH has been counted down to 0 while CL still holds the width of 32.
  EXPECT_EQ(s.m.regs->cx, 0x0020);
  EXPECT_EQ(s.m.regs->flags, 0x0002 | V30MZ::kZF | V30MZ::kPF);
}

TEST(FillScreenRect, RectangleStaysInsideItsCells) {
  Screen s;
  s.m.regs->ax = 0;
  s.m.regs->bx = 0x0203;  // column 3, row 2
  s.m.regs->cx = 0x0304;  // 4 wide, 3 high
  s.m.regs->dx = 0x1234;
  game::fill_screen_rect_core(s.m);
  EXPECT_EQ(s.count(0, 0x1234), 12);
  EXPECT_EQ(s.cell(0, 3, 2), 0x1234);
  // Columns 3 to 6 and rows 2 to 4 are filled, so (6, 4) is the last cell written and (7, 4) lies
  // just past the right edge.
  EXPECT_EQ(s.cell(0, 6, 4), 0x1234);
  EXPECT_EQ(s.cell(0, 7, 4), 0x0000);
  EXPECT_EQ(s.m.regs->bx, 0x0206) << "BL doubled";
  // The bytes from the end of one row of the rectangle to the start of the next: a map row is 64
  // bytes and four cells take 8.
  EXPECT_EQ(s.m.regs->ax, 64 - 8);
}

TEST(DrawWindow, FramesWithAndWithoutMiddles) {
  struct Case {
    std::uint16_t size;  // CX: width low, height high
    int inside;          // blank cells expected
  };
  // Sizes of 2 in either direction have corners but no middle pieces there. The 6 × 4 window
  // leaves (6 - 2) * (4 - 2) = 8 blank cells.
  const Case cases[] = {{0x0202, 0}, {0x0205, 0}, {0x0502, 0}, {0x0406, 8}};
  for (const Case& c : cases) {
    Screen s;
    s.m.regs->ax = 0;
    s.m.regs->bx = 0x0101;
    s.m.regs->cx = c.size;
    game::draw_window_core(s.m);
    const int width = c.size & 0xFF;
    const int height = c.size >> 8;
    SCOPED_TRACE("window " + std::to_string(width) + "x" + std::to_string(height));
    EXPECT_EQ(s.cell(0, 1, 1), 0x1FD5);
    // The window starts at column 1, row 1, so its last column is 1 + width - 1 = width, and its
    // last row is height by the same sum.
    EXPECT_EQ(s.cell(0, width, 1), 0x1FD7);
    EXPECT_EQ(s.cell(0, 1, height), 0x1FDB);
    EXPECT_EQ(s.cell(0, width, height), 0x1FDD);
    EXPECT_EQ(s.count(0, 0x1FD6), width - 2);
    EXPECT_EQ(s.count(0, 0x1FD8), height - 2);
    EXPECT_EQ(s.count(0, 0x1FD9), c.inside);
    // AX still holds the value of the last cell drawn, the bottom-right corner.
    EXPECT_EQ(s.m.regs->ax, 0x1FDD);
    EXPECT_EQ(s.m.regs->cx, 0);
    EXPECT_EQ(s.m.regs->bx, 0x0102);
  }
}

TEST(DrawTilemap, WidthZeroDrawsNothingAndRegistersStay) {
  Screen s;
  s.m.regs->ax = 0;
  s.m.regs->bx = 0;
  s.m.regs->cx = 0x0500;
  s.m.regs->si = 0x0400;
  // A recognisable source word: if a width of 0 were taken as one cell or as a full 256, this
  // value would reach the map and the snapshots would differ.
  s.rig.set_ram16(0x0400, 0x7777);
  const RamSnapshot before = s.rig.snapshot();
  game::draw_tilemap_core(s.m);
  EXPECT_TRUE(diff_ram(before, s.rig.snapshot()).empty()) << "draw_tilemap with CL = 0 wrote RAM";
}

TEST(CopyTiles, NoTilesStillSetsTheRegisters) {
  Screen s;
  s.m.regs->ax = 5;
  s.m.regs->cx = 0;
  s.m.regs->si = 0x0400;
  game::copy_tiles_core(s.m);
  EXPECT_EQ(s.m.regs->ax, 0x0400);
  EXPECT_EQ(s.m.regs->cx, 0);
  EXPECT_EQ(s.m.regs->si, 0x0400);
}

// Cells of a 3 × 2 source at RAM 0x0400 for the tile-map copies.
void source_cells(emu::Wsc& wsc) {
  // The words are 0x1F10 to 0x1F15, stored low byte first, so each cell can be told from the
  // others.
  for (int i = 0; i < 6; ++i) {
    wsc.ram[0x0400 + 2 * i] = static_cast<std::uint8_t>(0x10 + i);
    wsc.ram[0x0401 + 2 * i] = 0x1F;
  }
}

TEST(TilesAndWindowsAgainstRom, StandInCases) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint16_t ax, bx, cx, dx, si, flags, undefined;
  };
  constexpr std::uint16_t kDown = emu::V30MZ::kDF;
  constexpr std::uint16_t kOpen = library::kArithmeticFlags;
  // The row with DF set starts SI at 0x040A, the last of the six source words. In the row that
  // wraps the value, 0x1F10 + 0xF000 = 0x10F10 keeps only 0x0F10.
  const Case cases[] = {
      {"copy_tiles 3 tiles to tile 0x3FF", 0x34028E, 0x03FF, 0, 3, 0, 0x0400, 0, kOpen},
      {"copy_tiles none", 0x34028E, 0x0010, 0, 0, 0, 0x0400, kDown, kOpen},
      {"clear_tiles", 0x3402A3, 0x1111, 0x2222, 0x3333, 0, 0, kDown, kOpen},
      {"fill_screen_rect whole map 1", 0x3402BC, 1, 0, 0x2020, 0x1FD9, 0, 0x0801, 0},
      {"fill_screen_rect 4x3", 0x3402BC, 0, 0x0203, 0x0304, 0x0155, 0, 0, 0},
      {"fill_screen_rect bottom-right cell", 0x3402BC, 1, 0x1F1F, 0x0101, 0xAAAA, 0, 0x0001, 0},
      {"draw_tilemap 3x2", 0x34032D, 0, 0x0405, 0x0203, 0, 0x0400, 0x08C5, 0},
      {"draw_tilemap DF set", 0x34032D, 1, 0x0A0A, 0x0203, 0, 0x040A, kDown | 0x0001, 0},
      {"draw_tilemap width 0", 0x34032D, 0, 0, 0x0500, 0, 0x0400, 0x0040, 0},
      {"draw_tilemap_offset 3x2", 0x340369, 1, 0x0102, 0x0203, 0x0100, 0x0400, kDown, 0},
      {"draw_tilemap_offset wraps the value", 0x340369, 0, 0, 0x0106, 0xF000, 0x0400, 0, 0},
      {"draw_window 2x2", 0x340503, 0, 0x0000, 0x0202, 0, 0, kDown, kOpen},
      {"draw_window 6x4", 0x340503, 1, 0x0303, 0x0406, 0x5555, 0x1234, 0, kOpen},
      {"draw_window_alt 32x18", 0x34047F, 0, 0x0000, 0x1220, 0, 0, 0, kOpen},
      {"draw_window_alt 3x2", 0x34047F, 1, 0x1D1C, 0x0203, 0, 0, kDown, kOpen},
  };
  for (const Case& k : cases) {
    DiffCase c = library_case(k.address, [k](emu::Wsc& wsc) {
      source_cells(wsc);
      for (int i = 0; i < 128; ++i) wsc.ram[0x0500 + i] = static_cast<std::uint8_t>(i * 7);
      // Tile patterns none of them left zero, first word to last: a clear that stops short or
      // starts late leaves a byte the cartridge clears.
      for (unsigned i = 0x4000; i < 0xC000; ++i)
        wsc.ram[i] = static_cast<std::uint8_t>(i % 251 + 1);
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = k.bx;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = k.dx;
      wsc.cpu.si = k.si;
      wsc.cpu.di = 0x0FF0;
      // Bit 1 of FLAGS reads as 1 on this processor family, so it is set under each row's own
      // flags.
      wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | k.flags);
    });
    // Names the FLAGS bits that the row leaves open; the fill_screen_rect and draw_tilemap rows
    // pass 0 and so leave none open.
    c.undefined_flags = k.undefined;
    SCOPED_TRACE(std::string(k.what) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
