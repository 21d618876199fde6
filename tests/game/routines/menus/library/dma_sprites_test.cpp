// DMA and 16 × 16 sprites: the port writes in order, the transfers' effect on the display's
// sprite table and palette RAM, the field sprite marks shown from the transfer on, and the
// sprite entries with their FLAGS.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/menus/library/library_cases.h"
#include "game/routines/menus/library/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using library::library_case;

// Each body runs directly against the rig's machine, with a bus trace that logs the port writes.
// Both cases move 512 bytes down to a table in low RAM or at 0xFE00: 0xC000 to 0x0200 for the
// sprites, 0xC400 to 0xFE00 for the palettes.
TEST(GeneralDma, WritesThePortsInOrderAndCopiesTheTables) {
  struct Case {
    const char* what;
    void (*body)(game::Machine&);
    std::uint8_t source_high, destination_high;
  };
  const Case cases[] = {{"sprite table", game::dma_sprite_table_core, 0xC0, 0x02},
                        {"palettes", game::dma_palettes_core, 0xC4, 0xFE}};
  for (const Case& c : cases) {
    GameRig rig(library::standin_rom());
    // Needed before the source is filled, since both sources lie above 0x4000.
    rig.wsc().out8(0x60, 0x80);
    const std::uint16_t source = static_cast<std::uint16_t>(c.source_high << 8);
    const std::uint16_t destination = static_cast<std::uint16_t>(c.destination_high << 8);
    // The bytes are i * 3 cut to eight bits. The first is 0, which blank RAM would match too, so
    // the check on the last byte, 1533 & 0xFF = 0xFD, is the one that proves the copy ran to its
    // end.
    for (int i = 0; i < 512; ++i) rig.set_ram8(static_cast<std::uint16_t>(source + i), i * 3);
    // The transfer moves the address and length ports on, so each value is read as the next
    // port is written.
    std::vector<std::uint32_t> written;
    std::vector<std::uint8_t> values;
    rig.wsc().bus_trace = [&](char kind, std::uint32_t port) {
      if (kind != 'O') return;
      // Reads back the port written before this one. The value of the final port, 0x48, is
      // therefore never collected, which leaves eight values for nine writes.
      if (!written.empty()) values.push_back(rig.wsc().ports[written.back()]);
      written.push_back(port);
    };
    game::Machine m = rig.machine();
    c.body(m);
    // The callback holds references to this pass's two vectors, so it is dropped before they go
    // out of scope.
    rig.wsc().bus_trace = nullptr;
    const std::vector<std::uint32_t> order = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
    EXPECT_EQ(written, order) << c.what << ": the ports written, in order";
    // Words are loaded low byte first: the source offset, a zero word, the destination, then the
    // length 0x0200, which is 512 bytes.
    const std::vector<std::uint8_t> loaded = {0x00, c.source_high,      0x00, 0x00,
                                              0x00, c.destination_high, 0x00, 0x02};
    EXPECT_EQ(values, loaded) << c.what << ": the values of ports 0x40-0x47";
    EXPECT_EQ(m.regs->ax, 0x0280) << c.what;
    EXPECT_EQ(rig.ram8(destination), 0) << c.what;
    EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(destination + 511)), (511 * 3) & 0xFF) << c.what;
  }
}

// The palette transfer runs first and must stage nothing, so the marks found afterwards can only
// come from the sprite table transfer.
TEST(GeneralDma, SpriteTableTransferShowsTheLiveFieldMarks) {
  GameRig rig(library::standin_rom());
  rig.wsc().out8(0x60, 0x80);
  rig.wsc().live_sprite_groups[0] = {12, 0x0E10, 1};
  rig.wsc().live_sprite_groups[7] = {40, 0x0A22, 1};
  game::Machine m = rig.machine();
  game::dma_palettes_core(m);
  EXPECT_EQ(rig.wsc().staged_sprite_groups[0].active, 0) << "the palette transfer leaves them";
  game::dma_sprite_table_core(m);
  EXPECT_EQ(rig.wsc().staged_sprite_groups[0].first, 12) << "the player's group";
  EXPECT_EQ(rig.wsc().staged_sprite_groups[7].entry, 0x0A22) << "person 7's group";
  EXPECT_EQ(rig.wsc().staged_sprite_groups[7].active, 1);
}

// AX is the first table entry, DX the tile, and BX holds y in its high byte and x in its low byte.
TEST(SetSprite16x16, FourEntriesAndTheFlags) {
  struct Case {
    std::uint16_t entry, tile, position;
    std::uint8_t right_x, lower_y;
    std::uint16_t flags;  // arithmetic FLAGS out
  };
  // Entry 124 fills the last four places of the 128-entry table. There x 0xFC + 8 = 0x104 leaves
  // 0x04 and y 0xF8 + 8 = 0x100 leaves 0x00, with no carry from one byte into the other. In the
  // third case the tile wraps to 0x0000, yet the carry flag stays clear.
  const Case cases[] = {
      {0, 0x3FFB, 0x2010, 0x18, 0x28, 0},             // 0x3FFE
      {124, 0x0001, 0xF8FC, 0x04, 0x00, V30MZ::kCF},  // 0x0004; x + 8 carries
      {5, 0xFFFD, 0x0808, 0x10, 0x10, V30MZ::kZF | V30MZ::kPF | V30MZ::kAF},  // 0x0000
  };
  for (const Case& c : cases) {
    GameRig rig(library::standin_rom());
    rig.wsc().out8(0x60, 0x80);
    game::Machine m = rig.machine();
    m.regs->ax = c.entry;
    m.regs->dx = c.tile;
    m.regs->bx = c.position;
    // Starts with the arithmetic flags clear, so a flag found set afterwards was set by the
    // routine.
    m.regs->flags = 0x0002;
    game::set_sprite_16x16_core(m);
    const auto at = static_cast<std::uint16_t>(0xC000 + 4 * c.entry);
    const std::uint8_t x = c.position & 0xFF;
    const std::uint8_t y = c.position >> 8;
    // Tile offset, y and x for each sprite: upper left, upper right, lower left, lower right.
    const std::uint8_t expected[4][3] = {
        {0, y, x}, {1, y, c.right_x}, {2, c.lower_y, x}, {3, c.lower_y, c.right_x}};
    for (int i = 0; i < 4; ++i) {
      const auto entry = static_cast<std::uint16_t>(at + 4 * i);
      SCOPED_TRACE("sprite " + std::to_string(c.entry + i));
      EXPECT_EQ(rig.ram16(entry), static_cast<std::uint16_t>(c.tile + expected[i][0]));
      EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(entry + 2)), expected[i][1]) << "y";
      EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(entry + 3)), expected[i][2]) << "x";
    }
    EXPECT_EQ(m.regs->flags & library::kArithmeticFlags, c.flags);
    EXPECT_EQ(m.regs->bx, c.position);
    EXPECT_EQ(m.regs->dx, c.tile);
  }
}

TEST(DmaAndSpritesAgainstRom, StandInCases) {
  struct Case {
    std::uint32_t address;
    std::uint16_t ax, bx, dx, flags;
  };
  // Tile 0x7FFF steps over the signed limit to 0x8000, and 0xFFFD reaches 0x0000 at the fourth
  // sprite.
  const Case cases[] = {
      {0x34075B, 0x1234, 0, 0, 0x08D5},       {0x34078A, 0, 0, 0, 0},
      {0x340839, 0, 0x2010, 0x3FFB, 0},       {0x340839, 124, 0xF8FC, 0x7FFF, 0x0001},
      {0x340839, 64, 0x0000, 0xFFFD, 0x0800},
  };
  for (const Case& k : cases) {
    DiffCase c = library_case(k.address, [k](emu::Wsc& wsc) {
      // A pattern over 0xC000-0xC3FF makes a missing or stray write show up, where zeros written
      // over zeros would not.
      for (int i = 0; i < 0x400; ++i) wsc.ram[0xC000 + i] = static_cast<std::uint8_t>(i * 5);
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = k.bx;
      wsc.cpu.dx = k.dx;
      wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | k.flags);
    });
    SCOPED_TRACE(c.name + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
