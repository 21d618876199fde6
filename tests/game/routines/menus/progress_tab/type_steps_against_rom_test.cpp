// The creation type index and the growth review's type steps entered at their own ROM addresses
// against their stand-ins: the index at the first and last position of every page and beyond
// the last type, and the steps from each end of a row, at the wrap, with the row all locked
// (six moves back to the start), with only the last or first type unlocked, and past the last
// type (150 and up count as unlocked); then both from drawn grids.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/progress_tab/creation_cases.h"

namespace tamrok::test {
namespace {

using creation::Grid;
using emu::Wsc;

constexpr std::uint32_t kTypeIndex = 0x345C82;
constexpr std::uint32_t kSelectNext = 0x3454A2;
constexpr std::uint32_t kSelectPrevious = 0x3454CA;

TEST(CreationTypeIndexAgainstRom, FirstAndLastOfEveryPageAndBeyond) {
  const Grid grids[] = {{0, 0, 0},  {0, 0, 5}, {0, 4, 0}, {0, 4, 5}, {1, 0, 0}, {2, 2, 3},
                        {3, 4, 5},  {4, 0, 0}, {4, 4, 5}, {4, 4, 6}, {5, 0, 0}, {8, 2, 1},
                        {9, 4, 5},  {0xFF, 4, 0xFF}};
  for (const Grid& g : grids) {
    DiffCase c = creation::creation_case(kTypeIndex, g);
    SCOPED_TRACE("page " + std::to_string(g.page) + ", row " + std::to_string(g.row) +
                 ", column " + std::to_string(g.column) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

struct StepCase {
  std::string what;
  Grid grid;
  std::uint8_t last = 5;  // DL: the highest column
};

std::vector<StepCase> step_cases() {
  // Row 2 of page 1 holds types 42-47.
  return {
      {"an unlocked type does not move", {1, 2, 3, {45}}},
      {"the row all locked: six moves", {1, 2, 0, {}}},
      {"the row all locked from the last column", {1, 2, 5, {}}},
      {"only the last column unlocked", {1, 2, 0, {47}}},
      {"only the first column unlocked", {1, 2, 5, {42}}},
      {"only the first column unlocked, from column 1", {1, 2, 1, {42}}},
      {"the neighbours of the row unlocked, not the row", {1, 2, 3, {41, 48}}},
      {"a column past DL", {1, 2, 6, {42}}},
      {"a column past DL with DL = 4", {1, 2, 5, {42}}, 4},
      {"DL = 0", {1, 2, 0, {}}, 0},
      {"the last type, 149, locked", {4, 4, 5, {144}}},
      {"the last type, 149, unlocked", {4, 4, 5, {149}}},
      {"149 and 146 unlocked: the step stays on 149", {4, 4, 5, {146, 149}}},
      {"148 and 146 unlocked, from 149", {4, 4, 5, {146, 148}}},
      {"past the last type counts as unlocked", {5, 0, 0, {}}},
  };
}

TEST(CreationTypeStepsAgainstRom, EachEndOfTheRowAndTheWrap) {
  for (const std::uint32_t routine : {kSelectNext, kSelectPrevious}) {
    for (const StepCase& k : step_cases()) {
      DiffCase c = creation::creation_case(routine, k.grid, [&k](Wsc& wsc) {
        wsc.cpu.si = creation::kColumn;
        wsc.cpu.dx = static_cast<std::uint16_t>(0xA700 | k.last);
      });
      SCOPED_TRACE(c.name + ": " + k.what + " (stand-in)");
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// A grid position on pages 0-5 (the last two past the last type), a few unlocked types
// anywhere, the row sometimes all unlocked or all locked.
void draw_grid(Draw& d, Wsc& wsc) {
  const std::uint16_t ds = wsc.cpu.ds, es = wsc.cpu.es, sp = wsc.cpu.sp;
  d.registers(wsc);
  wsc.cpu.ds = ds;
  wsc.cpu.es = es;
  wsc.cpu.sp = sp;
  wsc.ram[creation::kPage] = d.byte(0, 5);
  wsc.ram[creation::kRow] = d.byte(0, 4);
  wsc.ram[creation::kColumn] = d.byte(0, 6);
  const int pattern = static_cast<int>(d.in(0, 2));
  for (int i = 0; i < 19; ++i) {
    wsc.ram[creation::kEventFlags + i] =
        pattern == 0 ? 0 : pattern == 1 ? 0xFF : d.byte();
  }
}

TEST(CreationTypeIndexAgainstRom, DrawnGrids) {
  DiffCase c = creation::creation_case(kTypeIndex, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw_grid);
}

TEST(CreationTypeStepsAgainstRom, DrawnGrids) {
  for (const std::uint32_t routine : {kSelectNext, kSelectPrevious}) {
    DiffCase c = creation::creation_case(routine, {});
    SCOPED_TRACE(c.name);
    const auto draw = [](Draw& d, Wsc& wsc) {
      draw_grid(d, wsc);
      wsc.cpu.si = creation::kColumn;
      wsc.cpu.dx = static_cast<std::uint16_t>((wsc.cpu.dx & 0xFF00) | d.one_of<std::uint8_t>({5, 5, 4, 0}));
    };
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
