// Menu graphics: appended sprites and sprite grids in the shadow table, screen cell addresses,
// copied rectangles and wrapped views of screen maps, masked character graphics, two-bit tiles,
// the return only from bank 0x34's segment, and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/menu_gfx/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

// Sprite n of the shadow table: tile, y, x.
struct Sprite {
  std::uint16_t tile;
  std::uint8_t y, x;
  bool operator==(const Sprite&) const = default;
};

// An entry is four bytes, so sprite 124 is at 0xC1F0 and sprite 127 ends at 0xC1FF.
Sprite sprite(const menu::Rig& r, int n) {
  const auto at = static_cast<std::uint16_t>(0xC000 + 4 * n);
  return {r.rig.ram16(at), r.rig.ram8(static_cast<std::uint16_t>(at + 2)),
          r.rig.ram8(static_cast<std::uint16_t>(at + 3))};
}

std::string text(const Sprite& s) {
  // The longest result is 29 characters plus the terminator, as the fields print at most four and
  // two digits, so 40 bytes are enough. Comparing these strings instead of the structs makes a
  // failure show both sprites in readable form.
  char out[40];
  std::snprintf(out, sizeof out, "tile 0x%04X at y 0x%02X, x 0x%02X", s.tile, s.y, s.x);
  return out;
}

// The block is four 8 × 8 sprites with consecutive tiles. Starting from a count of 124 it fills
// the last four of 128 entries; the fourth one has tile + 3 and lies 8 pixels further right and
// down, at y 0x28 and x 0x38.
TEST(AppendSprite, SixteenBySixteenTakesFourEntriesAndAdvancesTheCount) {
  menu::Rig r;
  r.rig.set_ram8(0xC80F, 124);
  r.m.regs->dx = 0x0100;
  r.m.regs->bx = 0x2030;  // y 0x20, x 0x30
  game::append_sprite_16x16_core(r.m);
  EXPECT_EQ(text(sprite(r, 124)), text({0x0100, 0x20, 0x30}));
  EXPECT_EQ(text(sprite(r, 127)), text({0x0103, 0x28, 0x38}));
  EXPECT_EQ(r.rig.ram8(0xC80F), 128);
  EXPECT_EQ(r.m.regs->ax, 4);
}

// Each call writes a whole block of four entries but adds only 1 to the count, so the next call
// overwrites the last three. From a count of 10 the blocks cover 10 to 13, 11 to 14 and 12 to 15:
// entries 10 to 12 keep the first quarter of each block, and 13 to 15 hold the rest of the third.
TEST(AppendSprite, EightByEightRunsOverlapTheirBlocks) {
  menu::Rig r;
  r.rig.set_ram8(0xC80F, 10);
  for (int i = 0; i < 3; ++i) {
    r.m.regs->dx = static_cast<std::uint16_t>(0x0200 + 0x10 * i);
    r.m.regs->bx = static_cast<std::uint16_t>(0x4000 + 0x10 * i);
    game::append_sprite_8x8_core(r.m);
    EXPECT_EQ(r.m.regs->ax, 10 + i) << "AX = the count before the addition";
  }
  EXPECT_EQ(r.rig.ram8(0xC80F), 13);
  EXPECT_EQ(text(sprite(r, 10)), text({0x0200, 0x40, 0x00}));
  EXPECT_EQ(text(sprite(r, 11)), text({0x0210, 0x40, 0x10}));
  EXPECT_EQ(text(sprite(r, 12)), text({0x0220, 0x40, 0x20}));
  EXPECT_EQ(text(sprite(r, 13)), text({0x0221, 0x40, 0x28})) << "the last block's second quarter";
  EXPECT_EQ(text(sprite(r, 15)), text({0x0223, 0x48, 0x28}));
}

// AX is the first entry to write, CX the width and height in tiles, BX the position and SI the
// list of tile words. The same DX is given to both variants: the offset one adds it to every tile
// word, while the plain one must ignore it.
TEST(SpriteTileGrid, RowByRowEightPixelsApart) {
  for (const bool offset : {false, true}) {
    menu::Rig r;
    const std::uint16_t words[] = {0x1111, 0x2222, 0x3333, 0x4444};
    for (int i = 0; i < 4; ++i)
      r.rig.set_ram16(static_cast<std::uint16_t>(0x0600 + 2 * i), words[i]);
    r.m.regs->ax = 10;
    r.m.regs->bx = 0x2030;
    r.m.regs->cx = 0x0202;
    r.m.regs->dx = 0x0100;
    r.m.regs->si = 0x0600;
    r.m.regs->di = 0x7777;
    if (offset) {
      game::draw_sprite_tile_grid_offset_core(r.m);
    } else {
      game::draw_sprite_tile_grid_core(r.m);
    }
    const std::uint16_t add = offset ? 0x0100 : 0;
    const Sprite expected[] = {{static_cast<std::uint16_t>(0x1111 + add), 0x20, 0x30},
                               {static_cast<std::uint16_t>(0x2222 + add), 0x20, 0x38},
                               {static_cast<std::uint16_t>(0x3333 + add), 0x28, 0x30},
                               {static_cast<std::uint16_t>(0x4444 + add), 0x28, 0x38}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(text(sprite(r, 10 + i)), text(expected[i]))
          << (offset ? "offset grid" : "grid") << ", sprite " << 10 + i;
    }
    EXPECT_EQ(r.m.regs->si, 0x0600) << "SI kept";
    EXPECT_EQ(r.m.regs->bx, 0x2030);
    EXPECT_EQ(r.m.regs->cx, 0x0202);
    EXPECT_EQ(r.m.regs->di, 0x7777);
    // AX holds the word after the addition, so the offset variant leaves 0x4544 and the plain one
    // 0x4444.
    EXPECT_EQ(r.m.regs->ax, 0x4444 + add) << "AX = the last tile word";
  }
}

// The address is 0x1000 + screen * 0x800 + row * 64 + column * 2. For AX 0x0021 the screen is 0x21
// & 0x1F = 1, and BX 0x0203 adds 2 * 64 + 3 * 2, giving 0x1886. In the last row AH is 0x12 and has
// no effect.
TEST(ScreenCellPointer, CellAddressesWithTheScreensLowBits) {
  struct Case {
    std::uint16_t ax, bx, di;
  };
  const Case cases[] = {{0x0000, 0x0000, 0x1000},
                        {0x0001, 0x1F1F, 0x1FFE},
                        {0x0021, 0x0203, 0x1886},  // only AL's low five bits choose the screen
                        {0x1200, 0x0A05, 0x128A}};
  for (const Case& c : cases) {
    menu::Rig r;
    r.m.regs->ax = c.ax;
    r.m.regs->bx = c.bx;
    game::screen_cell_pointer_core(r.m);
    EXPECT_EQ(r.m.regs->di, c.di) << "AX 0x" << std::hex << c.ax << ", BX 0x" << c.bx;
    EXPECT_EQ(r.m.regs->ax, c.ax);
    EXPECT_EQ(r.m.regs->bx, c.bx);
  }
}

TEST(CopyScreenRectangle, CopiesTheBlockAndSkipsTheRestOfEachRow) {
  // Width 32 is the limit where nothing is skipped between rows (64 - 64 = 0); width 3 skips 58
  // bytes.
  for (const std::uint8_t width : {std::uint8_t{3}, std::uint8_t{32}}) {
    menu::Rig r;
    for (int i = 0; i < 0x800; i += 2) {
      // Each source word is its own offset, so a copied cell tells where it came from. The
      // rectangle starts at row 2, so no copied word is 0 and an untouched cell cannot pass for a
      // copied one.
      r.rig.set_ram16(static_cast<std::uint16_t>(0x1000 + i), static_cast<std::uint16_t>(i));
    }
    // The width of 32 has to start at column 0 to stay inside its rows; the narrow block starts at
    // column 4 to leave cells on both sides of it.
    r.m.regs->bx = static_cast<std::uint16_t>(0x0200 | (width == 32 ? 0 : 4));
    r.m.regs->cx = static_cast<std::uint16_t>(0x0200 | width);
    r.m.regs->si = 0x1000;
    r.m.regs->di = 0x2000;
    // The source is at linear 0x1000 whatever the caller's DS, so a routine that read through this
    // DS would copy the wrong words.
    r.m.regs->ds = 0x1234;
    game::copy_screen_rectangle_core(r.m);
    const int column = width == 32 ? 0 : 4;
    int copied = 0;
    for (int row = 0; row < 32; ++row) {
      for (int col = 0; col < 32; ++col) {
        const auto at = static_cast<std::uint16_t>(row * 64 + col * 2);
        // BX is applied to both maps, so a cell lands at the offset it was read from, and cells
        // outside the rectangle stay 0.
        const bool inside = row >= 2 && row < 4 && col >= column && col < column + width;
        const std::uint16_t got = r.rig.ram16(static_cast<std::uint16_t>(0x2000 + at));
        EXPECT_EQ(got, inside ? at : 0) << "width " << +width << ", row " << row << ", col " << col;
        copied += inside;
      }
    }
    EXPECT_EQ(copied, 2 * width);
    EXPECT_EQ(r.m.regs->ax, 64 - 2 * width) << "AX = the row skip";
    EXPECT_EQ(r.m.regs->ds, 0x1234) << "DS kept";
    EXPECT_EQ(r.m.regs->di, 0x2000) << "DI kept";
    EXPECT_EQ(r.m.bl(), 2 * column) << "BL doubled";
  }
}

// The view is made of blocks of 2 × 2 cells, 16 pixels square, and both block coordinates wrap at
// 16. With a start at block column 15 and block row 1, the first target cell comes from row 2,
// column 30. The next block's column is (15 + 1) & 15 = 0, so target column 2 reads source column
// 0. Target row 30 is block row 15, and (1 + 15) & 15 = 0 takes it to the top of the source.
TEST(CopyWrappedScreenView, StartsAtTheViewsBlockAndWraps) {
  menu::Rig r;
  // Source map at DS:0: each word its own offset.
  r.m.regs->ds = 0x0100;  // linear 0x1000
  r.m.regs->es = 0x0200;  // linear 0x2000
  for (int i = 0; i < 0x800; i += 2) {
    r.rig.set_ram16(static_cast<std::uint16_t>(0x1000 + i), static_cast<std::uint16_t>(i));
  }
  // x = 0xF8: block column ((0xF8 - 8) & 0xFF) >> 4 = 15; y = 0x10: block row 1.
  r.m.regs->ax = 0x10F8;
  game::copy_wrapped_screen_view_core(r.m);
  const auto target = [&](int row, int col) {
    return r.rig.ram16(static_cast<std::uint16_t>(0x2000 + row * 64 + col * 2));
  };
  EXPECT_EQ(target(0, 0), 2 * 64 + 30 * 2) << "the first cell: block row 1, the last column";
  EXPECT_EQ(target(1, 1), 3 * 64 + 31 * 2);
  EXPECT_EQ(target(0, 2), 2 * 64 + 0) << "then column 0 onward";
  EXPECT_EQ(target(30, 2), 0) << "the last block row wraps to the map's first";
}

// Each word is cut to its low nine bits and DX is added: 0x8123 becomes 0x0123 and then 0x2123,
// while 0x0200 loses its only set bit and becomes 0x2000. The words are taken row by row, two to a
// row, starting at column 2, row 1 of map 1.
TEST(MaskedCharacterTilemap, KeepsNineBitsAndAddsTheBank) {
  menu::Rig r;
  const std::uint16_t words[] = {0xFFFF, 0x0001, 0x8123, 0x0200};
  for (int i = 0; i < 4; ++i) r.rig.set_ram16(static_cast<std::uint16_t>(0x0600 + 2 * i), words[i]);
  r.m.regs->ax = 1;
  r.m.regs->bx = 0x0102;
  r.m.regs->cx = 0x0202;
  r.m.regs->dx = 0x2000;
  r.m.regs->si = 0x0600;
  r.m.regs->di = 0x4444;
  game::masked_character_tilemap_core(r.m);
  EXPECT_EQ(r.cell(1, 2, 1), 0x21FF);
  EXPECT_EQ(r.cell(1, 3, 1), 0x2001);
  EXPECT_EQ(r.cell(1, 2, 2), 0x2123);
  EXPECT_EQ(r.cell(1, 3, 2), 0x2000);
  EXPECT_EQ(r.m.regs->cx, 0x0002) << "CH = 0, CL as given";
  EXPECT_EQ(r.m.regs->di, 0x4444);
  EXPECT_EQ(r.m.bl(), 4) << "BL doubled";
}

// A tile takes 16 bytes from 0x2000 on, so tile 3 starts at 0x2030 and two tiles end at 0x204F. A
// count of 0x2000 would need 0x20000 bytes, more than the 64 KiB of RAM, and it must write
// nothing, just like 0x2001.
TEST(CopyMonoTiles, CopiesWholeTilesAndRefusesAnOversizedCount) {
  struct Case {
    const char* what;
    std::uint16_t tile, count;
    int bytes_written;
  };
  const Case cases[] = {{"two tiles", 3, 2, 32},
                        {"no tiles", 3, 0, 0},
                        {"8,192 tiles", 0, 0x2000, 0},
                        {"8,193 tiles", 0, 0x2001, 0}};
  for (const Case& c : cases) {
    menu::Rig r;
    // No source byte is 0, so every byte that is copied differs from the cleared RAM under it.
    for (int i = 0; i < 64; ++i) r.rig.set_ram8(static_cast<std::uint16_t>(0x0600 + i), 0xA0 + i);
    r.m.regs->ax = c.tile;
    r.m.regs->cx = c.count;
    r.m.regs->si = 0x0600;
    r.m.regs->cs = 0x1234;  // no return: the native only
    const RamSnapshot before = r.rig.snapshot();
    game::copy_mono_tiles(r.m);
    // This only asks whether anything changed; the checks below look at the first and last byte to
    // place the two ends of the copy.
    EXPECT_EQ(static_cast<int>(diff_ram(before, r.rig.snapshot()).size()) > 0, c.bytes_written > 0)
        << c.what;
    if (c.bytes_written > 0) {
      EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0x2000 + 16 * c.tile)), 0xA0) << c.what;
      EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0x2000 + 16 * c.tile + 31)), 0xA0 + 31)
          << c.what;
      EXPECT_EQ(r.m.regs->si, 0x0600 + c.bytes_written) << c.what;
    }
    // AX is the segment of the tile area, 0x2000 / 16. It is set, and CX is 0, even when nothing
    // is copied.
    EXPECT_EQ(r.m.regs->ax, 0x0200) << c.what;
    EXPECT_EQ(r.m.regs->cx, 0) << c.what;
  }
}

// A native called with another CS has to leave the stack alone, so a moved SP is the sign that it
// returned.
TEST(MenuGraphics, NativesReturnOnlyFromBank34sSegment) {
  const std::pair<const char*, void (*)(game::Machine&)> natives[] = {
      {"append_sprite_16x16", game::append_sprite_16x16},
      {"screen_cell_pointer", game::screen_cell_pointer},
      {"copy_screen_rectangle", game::copy_screen_rectangle},
  };
  for (const auto& [name, native] : natives) {
    for (const std::uint16_t cs : {std::uint16_t{0x4000}, std::uint16_t{0x5000}}) {
      menu::Rig r;
      r.m.regs->cs = cs;
      // One cell wide and one high, which keeps the rectangle copy down to a single cell.
      r.m.regs->cx = 0x0101;
      r.m.regs->sp = 0x3800;
      // Offset and then segment, as a far call would leave them, so that either kind of return
      // finds its address.
      r.rig.set_ram16(0x3800, 0x1234);
      r.rig.set_ram16(0x3802, 0x4000);
      native(r.m);
      const bool returned = r.m.regs->sp != 0x3800;
      EXPECT_EQ(returned, cs == 0x4000) << name << " with CS 0x" << std::hex << cs;
    }
  }
}

TEST(MenuGraphicsAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, bx, cx, dx, si, di, ds, es;
  };
  // In the row where x wraps, the three sprites land at x 0xF0, 0xF8 and 0x00. Both wrapped views
  // start at block column 15, since (0x00 - 8) & 0xFF = 0xF8 also gives 15; they differ in the
  // block row, 1 and 0.
  const Case cases[] = {
      {"append_sprite_16x16 at 124", 0x340815, 0x7777, 0x2030, 0, 0x0100, 0, 0, 0, 0},
      {"append_sprite_8x8", 0x340828, 0x7777, 0x4008, 0, 0x0200, 0, 0, 0, 0},
      {"draw_sprite_tile_grid 2x2", 0x340892, 10, 0x2030, 0x0202, 0x0100, 0x0600, 0x1111, 0, 0},
      {"draw_sprite_tile_grid 3x1 x wraps", 0x340892, 0, 0x10F0, 0x0103, 0, 0x0600, 0, 0, 0},
      {"draw_sprite_tile_grid_offset 2x3", 0x3408C6, 40, 0x8000, 0x0302, 0x0C00, 0x0600, 0, 0, 0},
      {"screen_cell_pointer", 0x3409B0, 0x0021, 0x0A1F, 0, 0, 0, 0x9999, 0, 0},
      {"copy_screen_rectangle 3x2", 0x341ECB, 0, 0x0204, 0x0203, 0x5555, 0x1000, 0x2000, 0x1234,
       0x4321},
      {"copy_screen_rectangle full rows", 0x341ECB, 0, 0x0100, 0x0320, 0, 0x1000, 0x2000, 0, 0},
      {"copy_wrapped_screen_view", 0x341F03, 0x10F8, 0, 0, 0, 0, 0, 0x0100, 0x0200},
      {"copy_wrapped_screen_view at 0", 0x341F03, 0x0000, 0, 0, 0, 0, 0, 0x0100, 0x0200},
      {"draw_masked_character_tilemap", 0x345FC1, 1, 0x0102, 0x0202, 0x2000, 0x0600, 0x4444, 0, 0},
      {"copy_mono_tiles 2", 0x340279, 3, 0, 2, 0, 0x0600, 0x5555, 0, 0},
      {"copy_mono_tiles none", 0x340279, 3, 0, 0, 0, 0x0600, 0, 0, 0},
      {"copy_mono_tiles oversized", 0x340279, 0, 0, 0x2001, 0, 0x0600, 0, 0, 0},
  };
  for (const Case& k : cases) {
    // Set_sprite_16 is installed for every row, including those that draw no sprites, so that one
    // call serves the whole table.
    DiffCase c = menu::menu_case(k.address, {menu::kSetSprite16}, [k](emu::Wsc& wsc) {
      for (int i = 0; i < 0x800; ++i) wsc.ram[0x1000 + i] = static_cast<std::uint8_t>(i * 3);
      for (int i = 0; i < 64; ++i) wsc.ram[0x0600 + i] = static_cast<std::uint8_t>(0xA0 + i);
      // The 16 × 16 append starts at 124 to end exactly at entry 127; the other rows start from 7.
      wsc.ram[0xC80F] = k.address == 0x340815 ? 124 : 7;
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = k.bx;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = k.dx;
      wsc.cpu.si = k.si;
      wsc.cpu.di = k.di;
      // Runs after the set-up in menu_case, so the segments of the row replace the zeros given
      // there.
      wsc.cpu.ds = k.ds;
      wsc.cpu.es = k.es;
      // With the direction flag set on entry, a routine that copies upwards without clearing it
      // first would run the wrong way.
      wsc.cpu.flags = 0x0002 | V30MZ::kDF | V30MZ::kCF;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
