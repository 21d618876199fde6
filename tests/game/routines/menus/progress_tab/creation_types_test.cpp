// The unlock browser's creation types: the type index of a grid position, the unlock test by
// event flag (bit 0x80 >> (n mod 8) of byte n / 8, the mask read from the cartridge's table),
// and the growth review's step to an unlocked type of the row, with its wrap and its six-move
// limit; each body run directly on a synthetic image that holds only the mask table.

#include <cstdint>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/menus/progress_tab/routines.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kColumn = 0xD843;
constexpr std::uint16_t kRow = 0xD844;
constexpr std::uint16_t kPage = 0xD852;
constexpr std::uint16_t kEventFlags = 0xD0EC;

struct Grid {
  GameRig rig{[] {
    CartridgeImage image = game_image();
    for (int i = 0; i < 8; ++i) {
      image.put(0x345F51 + i, {static_cast<std::uint8_t>(0x80 >> i)});
    }
    return image;
  }()};
  game::Machine m = rig.machine();

  Grid() {
    rig.wsc().out8(0x60, 0x80);  // colour mode: the work RAM above 0x4000
    m.regs->cs = 0x4000;
    m.regs->ss = 0;
    m.regs->ds = 0;
    m.regs->sp = 0x3800;
  }
  void unlock(int type) {
    const auto at = static_cast<std::uint16_t>(kEventFlags + type / 8);
    rig.set_ram8(at, static_cast<std::uint8_t>(rig.ram8(at) | (0x80 >> (type % 8))));
  }
  void at(int page, int row, int column) {
    rig.set_ram8(kPage, static_cast<std::uint8_t>(page));
    rig.set_ram8(kRow, static_cast<std::uint8_t>(row));
    rig.set_ram8(kColumn, static_cast<std::uint8_t>(column));
  }
  bool unlocked(int type) {
    m.set_al(static_cast<std::uint8_t>(type));
    m.regs->flags = emu::V30MZ::kCF | emu::V30MZ::kZF | 0x0002;
    game::creation_type_unlocked_core(m);
    EXPECT_EQ(m.regs->flags & emu::V30MZ::kCF, 0) << "type " << type << ": CF clear";
    return (m.regs->flags & emu::V30MZ::kZF) == 0;
  }
};

TEST(CreationTypes, IndexOfAGridPosition) {
  struct Case {
    int page, row, column, type;
  };
  for (const Case c : {Case{0, 0, 0, 0}, Case{0, 2, 5, 17}, Case{1, 0, 0, 30}, Case{4, 4, 5, 149},
                       Case{3, 1, 2, 98}}) {
    Grid g;
    g.at(c.page, c.row, c.column);
    g.m.regs->dx = 0xABCD;
    game::creation_type_index_core(g.m);
    EXPECT_EQ(g.m.regs->ax, c.type)
        << "page " << c.page << " row " << c.row << " column " << c.column;
    EXPECT_EQ(g.m.regs->bx, c.type);
    EXPECT_EQ(g.m.regs->dx, 0xAB06) << "DL 6, DH kept";
  }
}

TEST(CreationTypes, UnlockedByTheEventFlagOfTheType) {
  Grid g;
  g.unlock(17);
  g.unlock(0);
  g.unlock(149);
  for (int type = 0; type < 256; ++type) {
    const bool expected = type == 0 || type == 17 || type == 149 || type > 149;
    const emu::V30MZRegisters before = *g.m.regs;
    EXPECT_EQ(g.unlocked(type), expected) << "type " << type;
    EXPECT_EQ(g.m.regs->ax, (before.ax & 0xFF00) | type) << "type " << type << ": AX kept";
  }
  // The flag of 17 is bit 0x40 of 0xD0EE: its neighbours stay locked.
  EXPECT_EQ(g.rig.ram8(0xD0EE), 0x40);
}

TEST(CreationTypes, StepMovesToAnUnlockedTypeWithinSixMoves) {
  struct Case {
    std::string what;
    std::initializer_list<int> unlocked;  // types of page 1, row 2 (42-47) by column
    int start;
    bool next;
    int column;
  };
  const Case cases[] = {
      {"next from 1 finds 4", {4}, 1, true, 4},
      {"next from 4 wraps to 0", {0}, 4, true, 0},
      {"previous from 1 wraps to 5", {5}, 1, false, 5},
      {"previous from 3 finds 2", {2, 5}, 3, false, 2},
      {"an unlocked start does not move", {3}, 3, true, 3},
      {"all locked: six moves end where they began", {}, 2, true, 2},
      {"all locked, previous: back where it began", {}, 0, false, 0},
      {"only the start's left neighbour, next: found on the fifth move", {1}, 2, true, 1},
  };
  for (const Case& c : cases) {
    Grid g;
    for (const int column : c.unlocked) g.unlock(42 + column);
    g.at(1, 2, c.start);
    g.m.regs->si = kColumn;
    g.m.regs->dx = 0x1205;  // DL 5, the highest column
    g.m.regs->ax = 0x7777;
    g.m.regs->bx = 0x5151;
    if (c.next) {
      game::select_next_creation_type_core(g.m);
    } else {
      game::select_previous_creation_type_core(g.m);
    }
    EXPECT_EQ(g.rig.ram8(kColumn), c.column) << c.what;
    EXPECT_EQ(g.rig.ram8(kRow), 2) << c.what << ": the row stays";
    EXPECT_EQ(g.m.regs->ax, 0x7777) << c.what << ": AX kept";
    EXPECT_EQ(g.m.regs->bx, 0x5151) << c.what << ": BX kept";
    EXPECT_EQ(g.m.regs->dx, 0x1205) << c.what << ": DX kept";
    EXPECT_EQ(g.m.regs->si, kColumn) << c.what << ": SI kept";
  }
}

}  // namespace
}  // namespace tamrok::test
