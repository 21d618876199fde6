// The map cells: metatile ids and terrain flags at the grids' borders, rectangles drawn into both
// screen maps with their wrap and second layer, the Game Boy mode's cell hook, the scroll offset,
// and each routine against its stand-in over one sample map.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/routines/field/field_map/routines.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::test {
namespace {

using field_map::Rig;

// Builds one synthetic map from three formulas, so a test can compute what a cell should read or
// draw instead of keeping tables. load_sample_map writes the results to battery RAM and to the
// flag tables in RAM; a test then sets registers, runs a routine and compares registers and screen
// maps with the formulas. Cell (0, 0) lies eight columns and eight rows inside the 80 by 80 grid,
// so expectations add 8 to x and y before calling sample_id. The later tests run the routines over
// the same map through the differential check.
constexpr std::uint16_t kScreen1 = 0x1000;
constexpr std::uint16_t kScreen2 = 0x1800;

std::uint8_t sample_id(int column, int row) {
  return static_cast<std::uint8_t>(column * 7 + row * 3 + 1);
}
// Since 2 * y is even, the attribute is odd exactly when x is; with the sample flags this puts
// second layers in odd columns.
std::uint8_t sample_attribute(int x, int y) {
  return static_cast<std::uint8_t>((x + 2 * y) & 31);
}
// Four consecutive values per id make each tile word unique, from 0x2000 to 0x23FF, so a compared
// word tells both the metatile and its quarter.
std::uint16_t sample_tile(int id, int quarter) {
  return static_cast<std::uint16_t>(0x2000 + id * 4 + quarter);
}

// A loaded map: cell ids, metatiles, attributes, and flags where odd attributes have a second
// layer.
void load_sample_map(emu::Wsc& wsc) {
  // The ids take 80 * 80 = 6400 bytes and end at 0x1900, where the metatiles start; 256 metatiles
  // of 8 bytes then reach the attributes at 0x2100.
  for (int row = 0; row < 80; ++row) {
    for (int column = 0; column < 80; ++column) {
      wsc.sram[static_cast<std::size_t>(row * 80 + column)] = sample_id(column, row);
    }
  }
  for (int id = 0; id < 256; ++id) {
    for (int q = 0; q < 4; ++q) {
      const std::uint16_t tile = sample_tile(id, q);
      wsc.sram[static_cast<std::size_t>(0x1900 + id * 8 + q * 2)] = static_cast<std::uint8_t>(tile);
      wsc.sram[static_cast<std::size_t>(0x1901 + id * 8 + q * 2)] =
          static_cast<std::uint8_t>(tile >> 8);
    }
  }
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x)
      wsc.sram[static_cast<std::size_t>(0x2100 + x + y * 64)] = sample_attribute(x, y);
  }
  // Two tables of 32 entries lie back to back: words from 0xD53B to 0xD57A, then bytes whose bit 7
  // marks a second layer.
  for (int a = 0; a < 32; ++a) {
    wsc.ram[static_cast<std::size_t>(0xD53B + 2 * a)] = static_cast<std::uint8_t>(0x10 + a);
    wsc.ram[static_cast<std::size_t>(0xD53C + 2 * a)] = static_cast<std::uint8_t>(0xC0 ^ a);
    wsc.ram[static_cast<std::size_t>(0xD57B + a)] =
        static_cast<std::uint8_t>((a & 1) ? 0x80 | a : a);
  }
}

TEST(MapCells, IdsAndFlagsAtTheGridsBorders) {
  struct Case {
    int x, y;            // as signed bytes
    std::uint16_t id;    // map_cell_id_at
    std::uint16_t word;  // map_tile_flags_word_at
    std::uint16_t byte;  // map_tile_flags_byte_at
  };
  // (5, 9) reads grid cell (13, 17), id 91 + 51 + 1 = 143, and attribute 5 + 18 = 23, so the word
  // is 0xD727 and the byte 0x97.
  const auto inside = [](int x, int y) {
    const std::uint8_t a = sample_attribute(x, y);
    return Case{x, y, sample_id(x + 8, y + 8),
                static_cast<std::uint16_t>((0xC0 ^ a) << 8 | (0x10 + a)),
                static_cast<std::uint16_t>((a & 1) ? 0x80 | a : a)};
  };
  // Flags hold for x 0 to 63 and y 1 to 62, so (0, 1) and (63, 62) are outermost; elsewhere the
  // word is 0x000F and the byte 0. Ids reach from -8 to 71 and are 0 beyond, which is why (64, 5)
  // has an id but no flags.
  const Case cases[] = {
      inside(5, 9),
      inside(0, 1),
      inside(63, 62),
      {-8, -8, sample_id(0, 0), 0x000F, 0},
      {71, 71, sample_id(79, 79), 0x000F, 0},
      {72, 3, 0, 0x000F, 0},
      {3, -9, 0, 0x000F, 0},
      {64, 5, sample_id(72, 13), 0x000F, 0},
      {5, 0, sample_id(13, 8), 0x000F, 0},
      {5, 63, sample_id(13, 71), 0x000F, 0},
  };
  const std::pair<std::uint32_t, std::uint16_t Case::*> routines[] = {
      {0x351A18, &Case::id}, {0x351A41, &Case::word}, {0x351A71, &Case::byte}};
  for (const Case& c : cases) {
    for (const auto& [address, expected] : routines) {
      Rig r;
      load_sample_map(r.rig.wsc());
      r.m.regs->bx = static_cast<std::uint16_t>((c.x & 0xFF) | (c.y & 0xFF) << 8);
      r.m.regs->sp = 0x37FC;  // a far return address for the native to pop
      field_map::row_at(address).native(r.m);
      EXPECT_EQ(r.m.regs->ax, c.*expected)
          << field_map::row_at(address).name << " at (" << c.x << ", " << c.y << ")";
      EXPECT_EQ(r.m.regs->bx, (c.x & 0xFF) | (c.y & 0xFF) << 8) << "BX kept";
    }
  }
}

TEST(MapCells, ARectangleWrapsInBothScreenMapsWithTheSecondLayerWhereFlagged) {
  Rig r;
  load_sample_map(r.rig.wsc());
  // 16 × 3 cells from (60, 61) at screen-map column 10, row 14: the rows wrap to 0 and the
  // columns at the right border; cells past 71 are metatile 0, rows 62 on have no second layer.
  const std::uint16_t offset = 14 * 0x80 + 10 * 4;
  // 0x3D3C is y 61 over x 60, and 0x0310 is 3 rows of 16 columns. From column 10, six cells fit
  // before the border and ten continue in columns 0 to 9.
  game::draw_map_rectangle_core(r.m, 0x3D3C, offset, 0x0310);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 16; ++column) {
      const int x = 60 + column, y = 61 + row;
      const std::uint8_t id = x + 8 <= 79 ? sample_id(x + 8, y + 8) : 0;
      // Columns 61 and 63 qualify here, in rows 61 and 62; elsewhere the second screen must
      // receive 0x01FF rather than be left as it was.
      const bool two_layer = x < 64 && y < 63 && (sample_attribute(x, y) & 1);
      // A cell is two by two tile words: 4 bytes across and 0x80 down, that is two tile rows of
      // 0x40. The third row of cells wraps to row 0 and starts at offset 0x28.
      const int di = ((14 + row) % 16) * 0x80 + ((10 + column) % 16) * 4;
      const int quarters[4] = {0, 2, 0x40, 0x42};
      for (int q = 0; q < 4; ++q) {
        ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(kScreen1 + di + quarters[q])),
                  sample_tile(id, q))
            << "screen 1, cell (" << x << ", " << y << ") quarter " << q;
        ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(kScreen2 + di + quarters[q])),
                  two_layer ? sample_tile(id, q) : 0x01FF)
            << "screen 2, cell (" << x << ", " << y << ") quarter " << q;
      }
    }
  }
  EXPECT_EQ(r.m.regs->cx, 0x0010) << "CX the width";
  EXPECT_EQ(r.m.regs->bx, 0x403C) << "BX the first cell, three rows down";
  EXPECT_EQ(r.m.regs->di, 1 * 0x80 + 10 * 4) << "DI the row below, wrapped";
  EXPECT_EQ(r.m.regs->si, 0x1900) << "SI the last metatile (0, past column 71)";
  EXPECT_EQ(r.m.regs->ax, 0x01FF) << "AX the last word written";
}

// One call of the hook. The attribute is an int because -1 stands for a cell without one, outside
// the real range of 0 to 31.
struct CellCall {
  std::uint16_t address;
  std::uint8_t metatile;
  int attribute, x, y;
};
// The hook is a lambda without captures, so it reports through this global, which has to be
// cleared before use.
std::vector<CellCall> g_cells;

TEST(MapCells, TheCellHookSeesEveryCellWithItsAttributeOrNone) {
  Rig r;
  load_sample_map(r.rig.wsc());
  g_cells.clear();
  game::machine_hooks(r.rig.wsc())->field_cell_hook = [](game::Machine&, std::uint16_t address,
                                                         std::uint8_t metatile, int attribute,
                                                         int x, int y) {
    g_cells.push_back({address, metatile, attribute, x, y});
  };
  game::draw_map_rectangle_core(r.m, 0xFF3F, 0x0084, 0x0202);  // (63, -1) to (64, 0)
  // Removed before the checks, because a failing ASSERT leaves the test at once.
  game::machine_hooks(r.rig.wsc())->field_cell_hook = nullptr;
  ASSERT_EQ(g_cells.size(), 4u);
  const CellCall expected[] = {
      {0x1084, sample_id(71, 7), -1, 63, -1},  // y = 0xFF: no attribute
      {0x1088, sample_id(72, 7), -1, 64, -1},
      {0x1104, sample_id(71, 8), sample_attribute(63, 0), 63, 0},  // row 0 has one, unflagged
      {0x1108, sample_id(72, 8), -1, 64, 0},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g_cells[i].address, expected[i].address) << "cell " << i;
    EXPECT_EQ(g_cells[i].metatile, expected[i].metatile) << "cell " << i;
    EXPECT_EQ(g_cells[i].attribute, expected[i].attribute) << "cell " << i;
    EXPECT_EQ(g_cells[i].x, expected[i].x) << "cell " << i;
    EXPECT_EQ(g_cells[i].y, expected[i].y) << "cell " << i;
  }
}

TEST(MapCellsAgainstRom, EachRoutineOverASampleMap) {
  struct Case {
    std::string what;
    std::uint32_t address;
    // A row lists values up to the last one it needs and the rest keep these defaults. The cell
    // has x in its low byte: 0x0A0C is (12, 10).
    std::uint16_t bx = 0, cx = 0, di = 0, ax = 0;
    std::uint16_t scroll = 0x0008, cell = 0x0A0C;
  };
  // 0x0348 is (72, 3), just past the last id column, and 0x0540 is (64, 5), past the attributes.
  // The single cell at 0x07BC takes row 15, column 15, the last place in the screen map.
  const Case cases[] = {
      {"map_cell_id_at", 0x351A18, 0x0905},
      {"map_cell_id_at outside", 0x351A18, 0x0348},
      {"map_tile_flags_word_at", 0x351A41, 0x3E3F},
      {"map_tile_flags_word_at on row 0", 0x351A41, 0x0005},
      {"map_tile_flags_byte_at", 0x351A71, 0x0207},
      {"map_tile_flags_byte_at past column 63", 0x351A71, 0x0540},
      {"draw_map_rectangle wrapping", 0x351893, 0x3D3C, 0x0310, 14 * 0x80 + 10 * 4},
      {"draw_map_rectangle one cell", 0x351893, 0xF8F8, 0x0101, 0x07BC},
      {"scroll_to_map_offset", 0x35194D, 0, 0, 0, 0xFFFF},
      {"scroll_to_map_offset mid", 0x35194D, 0, 0, 0, 0x5A27},
      {"draw_map_top_edge", 0x351963},
      {"draw_map_bottom_edge", 0x351989, 0, 0, 0, 0, 0x9F37, 0x3E02},
      {"draw_map_left_edge", 0x3519AF, 0, 0, 0, 0, 0x1008},
      {"draw_map_right_edge", 0x3519D2, 0, 0, 0, 0, 0x70F0, 0x3C3A},
      {"draw_map_viewport", 0x3519F5, 0, 0, 0, 0, 0x4428, 0x0505},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(k.address, [k](emu::Wsc& wsc) {
      load_sample_map(wsc);
      wsc.ram[0xD511] = static_cast<std::uint8_t>(k.scroll);
      wsc.ram[0xD512] = static_cast<std::uint8_t>(k.scroll >> 8);
      wsc.ram[0xD0DD] = static_cast<std::uint8_t>(k.cell);
      wsc.ram[0xD0DE] = static_cast<std::uint8_t>(k.cell >> 8);
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = k.bx;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = 0x5555;
      wsc.cpu.si = 0x6666;
      wsc.cpu.di = k.di;
      wsc.cpu.bp = 0x7777;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Cells anywhere on the grid and just off it, rectangles of every small size at every place of
// the screen maps, any scroll offset and player cell, against the stand-ins.
TEST(MapCellsAgainstRom, RandomCellsRectanglesAndScrolls) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    load_sample_map(wsc);
    d.registers(wsc);
    // A cell on the 80 x 80 grid or past its edge; rows and columns of the 64 x 64 flag grid.
    wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(0, 0x52) << 8 | d.byte(0, 0x52));
    if (d.chance(1, 4)) wsc.cpu.bx = d.word();
    // Widths go past 16, so a row can wrap onto its own first cells and the order of writing
    // matters.
    wsc.cpu.cx = static_cast<std::uint16_t>(d.byte(1, 4) << 8 | d.byte(1, 18));
    wsc.cpu.di = static_cast<std::uint16_t>(d.byte(0, 15) * 0x80 + d.byte(0, 31) * 4);
    const std::uint16_t scroll = d.word();
    wsc.ram[0xD511] = static_cast<std::uint8_t>(scroll);
    wsc.ram[0xD512] = static_cast<std::uint8_t>(scroll >> 8);
    wsc.ram[0xD0DD] = d.byte(0, 0x4F);
    wsc.ram[0xD0DE] = d.byte(0, 0x4F);
  };
  for (const std::uint32_t address : {0x351A18U, 0x351A41U, 0x351A71U, 0x351893U, 0x35194DU,
                                      0x351963U, 0x351989U, 0x3519AFU, 0x3519D2U}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(field_map::field_case(address, nullptr), 200, draw);
  }
}

TEST(MapCells, ScrollOffsetsAndTheEdgesColumns) {
  Rig r;
  r.m.regs->ax = 0xFFFF;
  r.m.regs->sp = 0x37FE;
  game::scroll_to_map_offset(r.m);
  EXPECT_EQ(r.m.regs->di, 0x07BC) << "the last metatile of the screen map";
  // The left and right edges refill one screen-map column, sixteen cells apart.
  load_sample_map(r.rig.wsc());
  r.rig.set_ram16(0xD511, 0x0030);
  r.rig.set_ram16(0xD0DD, 0x1010);
  game::draw_map_left_edge_call_core(r.m);
  // Read now because the right edge writes the same word next. With the player at (16, 16), cell
  // (8, 12) has id 173 and tile 0x22B4, while cell (24, 12) has id 29 and tile 0x2074, so one
  // cannot pass for the other.
  const std::uint16_t left = r.rig.ram16(kScreen1 + 0x04);
  game::draw_map_right_edge_core(r.m);
  EXPECT_EQ(left, sample_tile(sample_id(8 + 8, 12 + 8), 0)) << "left edge: cell (8, 12)";
  EXPECT_EQ(r.rig.ram16(kScreen1 + 0x04), sample_tile(sample_id(24 + 8, 12 + 8), 0))
      << "right edge: cell (24, 12) in the same column";
}

}  // namespace
}  // namespace tamrok::test
