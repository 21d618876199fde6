// The creation browser's drawing against its stand-ins: the grid's race rows and icons gated by
// the event flags, the cursor's icons and palettes, the large pictures of segment 0xE000 placed by
// their width (Table 6 choosing picture and palette variant), the previews locked and unlocked,
// the detail screen with its race label and equipment rows, and the item description of an
// equipment slot, empty or not. The stand-ins' monster table gives type t its record t mod 4:
// types 0 and 98 have a stat past 99, type 0 an item 0xFD, types 98 and 119 an unlisted item
// (0xFC), types 17 and 149 no items.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creation_cases.h"
#include "game/routines/menus/progress_tab/routines.h"

namespace tamrok::test {
namespace {

using creation::Grid;

struct DrawCase {
  std::string what;
  std::uint32_t address;
  Grid grid;
  std::function<void(emu::Wsc&)> setup;
};

void run_cases(const std::vector<DrawCase>& cases) {
  for (const DrawCase& k : cases) {
    DiffCase c = creation::creation_case(k.address, k.grid, k.setup);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

std::function<void(emu::Wsc&)> regs(std::uint16_t ax, std::uint16_t bx, std::uint16_t dx) {
  return [ax, bx, dx](emu::Wsc& wsc) {
    wsc.cpu.ax = ax;
    wsc.cpu.bx = bx;
    wsc.cpu.dx = dx;
  };
}

TEST(CreationPicturesAgainstRom, IconsPalettesAndLargePictures) {
  const Grid type17{0, 2, 5, {17}};
  const Grid type17_locked{0, 2, 5, {16, 18}};
  run_cases({
      {"icon position of page 0, row 2, column 5", 0x345C24, type17, {}},
      {"palette source of type 5 (graphics 1, variant 2)",
       0x345C4B,
       {0, 1, 3, {}},
       regs(0x1205, 0, 0)},
      {"plain icon of an unlocked type", 0x345B3C, type17, {}},
      {"plain icon of a locked type: only its palette", 0x345B3C, type17_locked, {}},
      {"highlighted icon of an unlocked type", 0x345B68, {4, 4, 5, {149}}, {}},
      {"highlighted icon of a locked type: only its palette", 0x345B68, type17_locked, {}},
      {"unlocked icon of type 17 at row 2", 0x345E05, type17, regs(0x3311, 0x0A10, 2)},
      {"unlocked icon of locked type 18", 0x345E05, type17, regs(0x3312, 0x0A10, 2)},
      {"unlocked icon of type 200, past the flags", 0x345E05, {}, regs(0x00C8, 0x0A10, 4)},
      {"race sprite of label 3 in screen row 2", 0x345D3E, {}, regs(0x0003, 0, 2)},
      {"large picture 0: 6 wide, from column 3", 0x345B8E, {}, regs(0x0000, 0, 0)},
      {"large picture 1: 5 wide, from column 4, variant 1", 0x345B8E, {}, regs(0x0001, 0, 0)},
      {"large picture 2: 4 x 4", 0x345B8E, {}, regs(0x0002, 0, 0)},
  });
}

TEST(CreationGridAgainstRom, RaceRowsLabelsAndTheScreen) {
  run_cases({
      {"race label 3 from its text", 0x345D22, {}, regs(0x0003, 0x050C, 0)},
      {"race label 27, past the named ones, from the table", 0x345D22, {}, regs(0x001B, 0x020C, 0)},
      {"race row 2 with types 12, 14 and 17 unlocked",
       0x345CFD,
       {0, 0, 0, {12, 14, 17}},
       regs(0x0002, 0x080C, 2)},
      {"race row 24 with every type locked", 0x345CFD, {}, regs(0x0018, 0x0E0C, 4)},
      {"the grid of page 0", 0x345CA5, {0, 0, 0, {0, 7, 17, 29}}, {}},
      {"the grid of page 4, the last types unlocked", 0x345CA5, {4, 0, 0, {120, 144, 149}}, {}},
      {"the race selection screen", 0x345577, {2, 3, 1, {60, 75, 89}}, {}},
      {"the grid cursor at column 5, row 4", 0x345515, {0, 4, 5, {}}, {}},
  });
}

TEST(CreationPreviewsAgainstRom, LockedUnlockedAndDetail) {
  run_cases({
      {"preview of a locked type: the notice, DS kept", 0x345970, {1, 2, 3, {}}, {}},
      {"preview of unlocked type 17", 0x345970, {0, 2, 5, {17}}, {}},
      {"preview of unlocked type 98 (stats past 99 and of 0)", 0x345970, {3, 1, 2, {98}}, {}},
      {"selected preview of type 149", 0x3459C3, {4, 4, 5, {}}, {}},
      {"detail screen of type 0 (a stat past 99, item 0xFD)", 0x345661, {0, 0, 0, {0}}, {}},
      {"detail screen of type 119 (race 19, an unlisted item)", 0x345661, {3, 4, 5, {119}}, {}},
  });
}

TEST(CreationItemDescriptionAgainstRom, ListedEmptyAndUnlistedSlots) {
  // The template's pairs: slot 0 item 0x21, slot 1 unlisted 0xFC, slot 2 empty (uses 0xFF),
  // slot 3 item 0xFB (the last listed), slot 4 item 0x40 with uses 0xFE.
  const std::vector<std::uint8_t> pairs = {0x21, 3, 0xFC, 1, 0x30, 0xFF, 0xFB, 2, 0x40, 0xFE};
  std::vector<DrawCase> cases;
  for (int slot = 0; slot < 5; ++slot) {
    cases.push_back({"slot " + std::to_string(slot), 0x34591C, {}, [pairs, slot](emu::Wsc& wsc) {
                       for (std::size_t i = 0; i < pairs.size(); ++i) {
                         wsc.ram[creation::kTemplate + 15 + i] = pairs[i];
                       }
                       wsc.ram[creation::kSlot] = static_cast<std::uint8_t>(slot);
                     }});
  }
  run_cases(cases);
}

}  // namespace
}  // namespace tamrok::test
