// The save and load screens' routines against their stand-ins
// (tests/cartridges/routines/town/save_screens_standins.asm), or the game's code with
// TAMROK_TEST_ROM: the question bar over an empty and a saved slot, the party preview of each row
// with different leaders and absent members, the leader's and a member's picture, and the load
// tab's cursor. Also the panels, alone, all three, redrawn and under the save and load screens'
// titles. Saves sit in the battery RAM; the library routines run natively on both sides.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/town/save_load/save_screens_cases.h"

namespace tamrok::test {
namespace {

using save_screens::battery_save;

DiffCase screens_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  return save_screens::screens_case(
      address,
      {menu::kFillScreenRect, 0x340503, menu::kSetSprite16, menu::kDrawText, 0x3469A4, 0x346627,
       0x347D06, menu::kDrawBcdNumber, 0x347E0E, 0x347E68, menu::kDecimalToBcd, 0x3480CB},
      std::move(setup));
}

TEST(SaveScreensAgainstRom, QuestionBar) {
  for (const bool saved : {false, true}) {
    DiffCase c = screens_case(0x34640A, [saved](emu::Wsc& wsc) {
      if (saved) battery_save(wsc, 1, 0, {0, 0, 0, 0});
      wsc.ram[0xD842] = 1;
      wsc.ram[0xD843] = 0x77;
      wsc.cpu.ds = 0x0123;
      wsc.cpu.es = 0x0456;
    });
    SCOPED_TRACE(saved ? "over a save" : "over an empty slot");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SaveScreensAgainstRom, PartyPreviews) {
  struct Case {
    std::string what;
    std::uint32_t address;  // the preview of AL's row, or of the menu row's
    std::uint8_t row;
    std::uint8_t leader;
    std::vector<std::uint8_t> statuses;
  };
  const Case cases[] = {
      {"row 0, leader 0, all present", 0x346553, 0, 0, {0, 0, 0, 0}},
      {"row 1, leader 2, member 3 absent", 0x346553, 1, 2, {0, 1, 0, 0xFF}},
      {"row 2, leader 3 alone", 0x346553, 2, 3, {0xFF, 0xFF, 0xFF, 0}},
      {"row 1, an empty slot", 0x346553, 1, 0, {}},
      {"the menu row 2, leader 1", 0x34653B, 2, 1, {0x80, 0, 0xFF, 0}},
      {"the menu row 0, an empty slot", 0x34653B, 0, 0, {}},
  };
  for (const Case& k : cases) {
    DiffCase c = screens_case(k.address, [k](emu::Wsc& wsc) {
      if (!k.statuses.empty()) battery_save(wsc, k.row, k.leader, k.statuses);
      wsc.ram[0xD842] = k.row;
      wsc.ram[0xD852] = 0x99;
      wsc.cpu.ax = k.row;
      wsc.cpu.bx = static_cast<std::uint16_t>(k.row * 0x500 + 0x306);
    });
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SaveScreensAgainstRom, PicturesAndCursor) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t bx, dx, si, di;
    std::uint8_t row;
  };
  const Case cases[] = {
      {"load_save_leader_sprite, leader 2", 0x346913, 0xD8FE, 1, 0x1111, 0x2222, 0},
      {"draw_save_member_sprite, member 1 in place 4", 0x3465F3, 0x0A10, 4, 0xD8FE + 31, 0, 0},
      {"draw_save_member_sprite at column 31", 0x3465F3, 0x051F, 3, 0xD8FE, 0, 0},
      {"draw_load_menu_cursor, row 2", 0x3479B9, 0, 0, 0, 0x784E, 2},
  };
  for (const Case& k : cases) {
    DiffCase c = screens_case(k.address, [k](emu::Wsc& wsc) {
      battery_save(wsc, 0, 2, {0, 0, 0, 0});
      for (std::uint16_t i = 0; i < game::kSavePayloadBytes; ++i) {
        wsc.ram[0xD8FE + i] = static_cast<std::uint8_t>(i * 5);
      }
      wsc.ram[0xD8FE + 0xE3] = 2;
      wsc.ram[0xD842] = k.row;
      wsc.cpu.bx = k.bx;
      wsc.cpu.dx = k.dx;
      wsc.cpu.si = k.si;
      wsc.cpu.di = k.di;
    });
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SaveScreensAgainstRom, Panels) {
  constexpr std::uint32_t kHour = 270000;  // frames
  struct Case {
    std::string what;
    std::uint32_t address;  // one panel (AL, BX) or the three
    std::uint8_t row;
    bool saved[3];
    std::uint8_t leader;
    std::uint32_t frames;
    std::uint8_t ending;
  };
  const Case cases[] = {
      {"row 0, leader 0, the ending seen", 0x3466C6, 0, {true, false, false}, 0, kHour + 4500, 1},
      {"row 1, an empty slot", 0x3466C6, 1, {false, false, false}, 0, 0, 0},
      {"row 2, leader 3, past 99:59", 0x3466C6, 2, {false, false, true}, 3, 200 * kHour, 0},
      {"the three panels, the middle one empty", 0x3466AA, 0, {true, false, true}, 1, 7 * kHour, 0},
      {"the save screen", 0x3461FF, 0, {false, true, true}, 2, 9 * kHour, 0},
      {"the load screen", 0x3479F7, 0, {true, true, false}, 0, 3 * kHour, 1},
      {"the panels redrawn", 0x346311, 0, {true, false, true}, 3, kHour, 0},
  };
  for (const Case& k : cases) {
    DiffCase c = screens_case(k.address, [k](emu::Wsc& wsc) {
      for (int slot = 0; slot < 3; ++slot) {
        if (k.saved[slot]) battery_save(wsc, slot, k.leader, {0, 0, 0, 0}, k.frames, k.ending);
      }
      wsc.cpu.ax = static_cast<std::uint16_t>(0x5500 | k.row);
      wsc.cpu.bx = static_cast<std::uint16_t>(0x0303 + 0x0500 * k.row);
      wsc.cpu.ds = 0x0123;
    });
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Panels of drawn saves: each slot saved or empty, its leader, members, play time (around the
// 99:59 clamp or anywhere) and ending mark drawn, one panel at a drawn row or all three.
TEST(SaveScreensAgainstRom, DrawnPanels) {
  constexpr std::uint32_t kHour = 270000;  // frames
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    for (int slot = 0; slot < 3; ++slot) {
      if (d.chance(1, 3)) continue;
      std::vector<std::uint8_t> statuses;
      for (int m = 0; m < 4; ++m)
        statuses.push_back(d.one_of<std::uint8_t>({0, 0x80, 0xFF, d.byte()}));
      const std::uint32_t frames = d.one_of<std::uint32_t>(
          {100 * kHour - 1, 100 * kHour, static_cast<std::uint32_t>(d.word()) << 8 | d.byte()});
      battery_save(wsc, slot, d.byte(0, 3), statuses, frames, d.byte(0, 1));
    }
    const std::uint8_t row = d.byte(0, 2);
    wsc.cpu.ax = static_cast<std::uint16_t>(0x5500 | row);
    wsc.cpu.bx = static_cast<std::uint16_t>(0x0303 + 0x0500 * row);
  };
  for (const std::uint32_t address : {0x3466C6U, 0x3466AAU}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(screens_case(address, [](emu::Wsc&) {}), 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
