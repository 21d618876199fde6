// The battle menus' drawing primitives and target cursors against their stand-ins (or the game's
// code with TAMROK_TEST_ROM): a table of hand-picked states at the edges of each bound, seeded
// random states over the bytes they read, and golden checks of the sprite table and the cells
// where the drawn values themselves matter.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/battle_menus_cases.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::test::menus {
namespace {

// One table row. The label goes into the failure trace, the address selects the routine, and the
// setup writes the state it starts from. A null setup adds nothing to the state menu_case itself
// provides.
struct PrimitiveCase {
  std::string what;
  std::uint32_t address;
  std::function<void(emu::Wsc&)> setup;
};

// Selects the current member at 0xD6E1 and fills that member's byte in two per-member arrays.
// Member 2, row 1, scroll 3 writes 0xDC64 = 1 and 0xDC70 = 3. Keep the member at 0 to 3: for
// member 4 the row would land on 0xDC66, which is member 0's target byte.
std::function<void(emu::Wsc&)> member_row(std::uint8_t member, std::uint8_t row,
                                          std::uint8_t scroll) {
  return [=](emu::Wsc& wsc) {
    wsc.ram[0xD6E1] = member;
    wsc.ram[0xDC62 + member] = row;
    wsc.ram[0xDC6E + member] = scroll;
  };
}

// Sets the group count, the current member and that member's target byte, so target(3, 1, 2) puts
// 2 at 0xDC67. The target is stored as given, with no range check, which lets the table pass bytes
// such as 200 to test the routines' own limits.
std::function<void(emu::Wsc&)> target(std::uint8_t groups, std::uint8_t member, std::uint8_t t) {
  return [=](emu::Wsc& wsc) {
    wsc.ram[0xD6D4] = groups;
    wsc.ram[0xD6E1] = member;
    wsc.ram[0xDC66 + member] = t;
  };
}

// A cell primitive's registers: AL (AX) the value, BX the cell, DL the colour, the screen word.
std::function<void(emu::Wsc&)> cell(std::uint16_t ax, std::uint16_t bx, std::uint16_t dx,
                                    std::uint16_t screen = 1) {
  // Captures by value, because the returned function runs after this builder's parameters are
  // gone.
  return [=](emu::Wsc& wsc) {
    wsc.cpu.ax = ax;
    wsc.cpu.bx = bx;
    wsc.cpu.dx = dx;
    // The screen word is stored low byte first, so screen 1 gives the bytes 1, 0. The text cases
    // also carry a screen number in AX: 0x0001 for screen 1, and 0xAA00 for screen 0 with a stray
    // high byte.
    wsc.ram[0xDC75] = static_cast<std::uint8_t>(screen);
    wsc.ram[0xDC76] = static_cast<std::uint8_t>(screen >> 8);
  };
}

// Five digit bytes at 0xDC7B and a string at DS:SI = 0:0xD800.
std::function<void(emu::Wsc&)> digits(std::vector<std::uint8_t> five) {
  // An empty list leaves the bytes at 0xDC7B alone and still prepares the string, which is what
  // the string cases want. The string is 1, 4, 7, 10, 13, 16, 19, 22: all different, so a read
  // from the wrong position shows up in the cells.
  return [five](emu::Wsc& wsc) {
    int i = 0;
    for (const std::uint8_t d : five) wsc.ram[0xDC7B + i++] = d;
    for (int k = 0; k < 8; ++k) wsc.ram[0xD800 + k] = static_cast<std::uint8_t>(k * 3 + 1);
    wsc.cpu.si = 0xD800;
  };
}

// Runs a and then b on the same state, so b wins wherever both write the same register or byte.
// Both must hold a function: calling an empty std::function throws, so the nullptr allowed as a
// table setup can't be passed here.
std::function<void(emu::Wsc&)> both(std::function<void(emu::Wsc&)> a,
                                    std::function<void(emu::Wsc&)> b) {
  return [a, b](emu::Wsc& wsc) {
    a(wsc);
    b(wsc);
  };
}

// The bytes must include their own 0xFF end mark, since none is added. The colour goes to the flag
// at 0xDD77, where the cases use 0 for palette 15 and 1 for palette 7.
std::function<void(emu::Wsc&)> text_at_d900(std::vector<std::uint8_t> bytes, std::uint8_t colour) {
  return [=](emu::Wsc& wsc) {
    int i = 0;
    for (const std::uint8_t b : bytes) wsc.ram[0xD900 + i++] = b;
    wsc.cpu.si = 0xD900;
    wsc.ram[0xDD77] = colour;
  };
}

TEST(MenuPrimitivesAgainstRom, EachPrimitiveAtItsEdges) {
  // Values sit on both sides of a limit where there is one: scroll 4, 5 and 6 around the end of
  // the list, battle digits 9, 30 and 31 around the blank, and a four-character text starting at
  // column 30. Packed registers hold the row or height in the high byte and the column or width in
  // the low byte, so CX 0x0407 is a box 7 wide and 4 high.
  const std::vector<PrimitiveCase> cases = {
      {"cursor tiles", 0x3653BF, nullptr},
      {"cursor tiles, alt", 0x3653EF, nullptr},
      {"marker", 0x3652DA, nullptr},
      {"upper scroll mark", 0x36530D, nullptr},
      {"lower scroll mark", 0x365340, nullptr},
      {"scroll marks at scroll 0", 0x363579, member_row(2, 0, 0)},
      {"scroll marks at scroll 1", 0x363579, member_row(3, 0, 1)},
      {"scroll marks at scroll 4", 0x363579, member_row(1, 0, 4)},
      {"scroll marks at scroll 5", 0x363579, member_row(0, 0, 5)},
      {"scroll marks at scroll 6", 0x363579, member_row(0, 0, 6)},
      {"command cursor, row 0", 0x3634F1, member_row(1, 0, 3)},
      {"command cursor, row 1", 0x3634F1, member_row(2, 1, 3)},
      {"command cursor, row 2", 0x3634F1, member_row(3, 2, 3)},
      {"command cursor, row 3", 0x3634F1, member_row(0, 3, 3)},
      {"blink on", 0x3632C5, both(member_row(1, 1, 0), [](emu::Wsc& wsc) { wsc.ram[0xDD74] = 0; })},
      {"blink off", 0x3632C5, [](emu::Wsc& wsc) { wsc.ram[0xDD74] = 1; }},
      {"blink from 2", 0x3632C5, [](emu::Wsc& wsc) { wsc.ram[0xDD74] = 2; }},
      {"hide and redraw the cursors", 0x365422, nullptr},
      {"hide the menu sprites", 0x3653A8, nullptr},
      {"icon row", 0x365373, nullptr},
      {"enemy cursor, 3 groups, group 0", 0x3632EC, target(3, 0, 0)},
      {"enemy cursor, 3 groups, group 1", 0x3632EC, target(3, 1, 1)},
      {"enemy cursor, 3 groups, group 2", 0x3632EC, target(3, 2, 2)},
      {"enemy cursor, 3 groups, group 3", 0x3632EC, target(3, 3, 3)},
      {"enemy cursor, 2 groups, group 0", 0x3632EC, target(2, 0, 0)},
      {"enemy cursor, 2 groups, group 1", 0x3632EC, target(2, 1, 1)},
      {"enemy cursor, 2 groups, group 2", 0x3632EC, target(2, 1, 2)},
      {"enemy cursor, 1 group", 0x3632EC, target(1, 2, 1)},
      {"enemy cursor, 4 groups", 0x3632EC, target(4, 2, 1)},
      {"enemy cursor, no group", 0x3632EC, target(0, 0, 2)},
      {"ally cursor, member 0", 0x363434, target(0, 3, 0)},
      {"ally cursor, member 2", 0x363434, target(0, 0, 2)},
      {"ally cursor, member 3", 0x363434, target(0, 1, 3)},
      {"ally cursor, byte 200", 0x363434, target(0, 2, 200)},
      {"text, palette 15", 0x363860,
       both(cell(0x0001, 0x0B04, 0), text_at_d900({0x10, 0x20, 0x30, 0xFF}, 0))},
      {"text, palette 7, screen 0", 0x363860,
       both(cell(0xAA00, 0x0203, 0), text_at_d900({0x41, 0xFF}, 1))},
      {"text, empty", 0x363860, both(cell(0x0001, 0x0B04, 0), text_at_d900({0xFF}, 0))},
      {"text past column 31", 0x363860,
       both(cell(0x0001, 0x051E, 0), text_at_d900({1, 2, 3, 4, 0xFF}, 1))},
      {"glyph, colour set", 0x3655EB, cell(0x00C4, 0x0C05, 0x0001)},
      {"glyph, colour clear, screen 0", 0x3655EB, cell(0xFFFE, 0x1F1F, 0xFF00, 0)},
      {"glyph string of 3", 0x365686, both(cell(0x0003, 0x0E02, 1), digits({}))},
      {"glyph string, AX 0", 0x365686, both(cell(0x0000, 0x0E02, 1), digits({}))},
      {"numeral string of 1", 0x3655CD, both(cell(0x0001, 0x0E1F, 0), digits({}))},
      {"numeral string of 5", 0x3655CD, both(cell(0x0005, 0x0E02, 1), digits({}))},
      {"pad 0", 0x3656E8, digits({0, 0, 0, 0, 0})},
      {"pad 7", 0x3656E8, digits({0, 0, 0, 0, 7})},
      {"pad 105", 0x3656E8, digits({0, 0, 1, 0, 5})},
      {"pad 1234", 0x3656E8, digits({0, 1, 2, 3, 4})},
      {"pad 60000", 0x3656E8, digits({6, 0, 0, 0, 0})},
      {"battle digit 9", 0x365638, cell(9, 0x0F03, 1)},
      {"battle digit 30, colour set", 0x365638, cell(30, 0x0F03, 1)},
      {"battle digit 30, colour clear", 0x365638, cell(30, 0x0F03, 0)},
      {"battle digit 31", 0x365638, cell(31, 0x0F03, 0)},
      {"battle digit row of 3", 0x36561D,
       both(cell(0x0003, 0x1003, 1), [](emu::Wsc& wsc) {
         // The row is a blank (30, the code padding leaves for a leading zero), then 4, then a
         // real 0. This shows that a 0 is drawn as a digit while 30 is not.
         wsc.ram[0xD800] = 30;
         wsc.ram[0xD801] = 4;
         wsc.ram[0xD802] = 0;
         wsc.cpu.si = 0xD800;
       })},
      {"class mark", 0x3637E0,
       both(cell(0x4444, 0x0B03, 9), [](emu::Wsc& wsc) { wsc.ram[0xDD77] = 1; })},
      {"class icon, colour set", 0x3637E0,
       both(cell(0x4444, 0x0C03, 0x5504), [](emu::Wsc& wsc) { wsc.ram[0xDD77] = 1; })},
      {"class icon, colour clear", 0x3637E0, cell(0x4444, 0x0C03, 0x0010, 0)},
      {"class label", 0x3637E0, cell(0x4444, 0x0D03, 0x0007)},
      {"class label (0xFF)", 0x3637E0, cell(0x4444, 0x0D03, 0x00FF)},
      {"box 7 x 4", 0x365763,
       both(cell(0x0000, 0x0E01, 0), [](emu::Wsc& wsc) { wsc.cpu.cx = 0x0407; })},
      {"box 2 x 2", 0x365763,
       both(cell(0x0001, 0x0305, 0), [](emu::Wsc& wsc) { wsc.cpu.cx = 0x0202; })},
      {"box 30 x 3 on screen 1", 0x365763,
       both(cell(0x0001, 0x0100, 0), [](emu::Wsc& wsc) { wsc.cpu.cx = 0x031E; })},
      {"second box 5 x 6", 0x3657E1,
       both(cell(0x0000, 0x0402, 0), [](emu::Wsc& wsc) { wsc.cpu.cx = 0x0605; })},
      {"clear the field row", 0x3655A0, nullptr},
      {"clear the message box", 0x365450, nullptr},
      {"copy a byte a stride on", 0x363FE1,
       [](emu::Wsc& wsc) {
         // 0xD01F is 0xD000 + 31, the first byte of the second record in the 31-byte member
         // stride.
         wsc.ram[0xD01F] = 0x5C;
         wsc.cpu.di = 0xD01F;
         wsc.cpu.si = 0xDB40;
       }},
      {"copy a row, the leader's", 0x363FEC,
       [](emu::Wsc& wsc) {
         for (int i = 0; i < 128; ++i) wsc.ram[0xDAFA + i] = static_cast<std::uint8_t>(i + 9);
         // Must follow the fill, which covers 0xDAFA to 0xDB79 and would leave 95 here (index 86,
         // plus 9). The byte at SI then equals DL, 0x33. The next case puts 0x34 here with the
         // same DX, so the two bytes differ.
         wsc.ram[0xDB50] = 0x33;
         wsc.cpu.si = 0xDB50;
         wsc.cpu.ax = 0x7702;
         wsc.cpu.bx = 0x0103;
         wsc.cpu.dx = 0x4433;
       }},
      {"copy a row, not the leader's", 0x363FEC,
       [](emu::Wsc& wsc) {
         // The product wraps at 256, so index 52 stores 4 (260 - 256).
         for (int i = 0; i < 128; ++i) wsc.ram[0xDAFA + i] = static_cast<std::uint8_t>(i * 5);
         wsc.ram[0xDB50] = 0x34;
         wsc.ram[0xD0E3] = 0xEE;
         wsc.cpu.si = 0xDB50;
         wsc.cpu.ax = 0x0000;
         wsc.cpu.bx = 0x0200;
         wsc.cpu.dx = 0x4433;
       }},
  };
  for (const PrimitiveCase& p : cases) {
    // Names the row in a failure message; the address alone would not tell apart the many cases
    // that share one routine.
    SCOPED_TRACE(p.what);
    TAMROK_EXPECT_SAME_AS_ROM(menu_case(p.address, p.setup));
  }
}

// The primitives that read the current member, its row, scroll and target, the group count and
// the blink byte, from seeded states over those bytes.
TEST(MenuPrimitivesAgainstRom, CursorsFromRandomStates) {
  // In order: the scroll marks, the command cursor, its blink, the enemy cursor and the ally
  // cursor. Each gets its own 200 states.
  for (const std::uint32_t address : {0x363579u, 0x3634F1u, 0x3632C5u, 0x3632ECu, 0x363434u}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(menu_case(address, nullptr), 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      // Has to come after the registers are drawn, or a random DS would replace it. The bytes set
      // below are at segment 0 addresses.
      wsc.cpu.ds = 0;
      const std::uint8_t member = d.byte(0, 3);
      wsc.ram[0xD6E1] = member;
      // 3 and 0xFF lie beyond the three visible rows, so the routines' handling of an out-of-range
      // row is compared as well.
      wsc.ram[0xDC62 + member] = d.one_of<std::uint8_t>({0, 1, 2, 3, 0xFF});
      wsc.ram[0xDC6E + member] = d.one_of<std::uint8_t>({0, 1, 4, 5, 6});
      wsc.ram[0xDC66 + member] = d.one_of<std::uint8_t>({0, 1, 2, 3, 0xFF});
      wsc.ram[0xD6D4] = d.byte(0, 4);
      // Goes past 0 and 1 on purpose, as the blink byte is also tested from other values.
      wsc.ram[0xDD74] = d.byte(0, 3);
    });
  }
}

// The cell primitives over seeded registers: codes, cells, colours and the screen word.
TEST(MenuPrimitivesAgainstRom, CellsFromRandomStates) {
  for (const std::uint32_t address : {0x3655EBu, 0x365638u, 0x3637E0u, 0x3656E8u, 0x365686u}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        menu_case(address, nullptr), 200, [address](Draw& d, emu::Wsc& wsc) {
          d.registers(wsc);
          wsc.cpu.ds = 0;
          // Keeps the starting cell within rows 0 to 17 and columns 0 to 31. Free values would
          // start the cell far outside the screen map.
          wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(0, 17) << 8 | d.byte(0, 31));
          // Replaces the random AX with digits, the blank 30 and the value just after it, 31.
          if (address == 0x365638) wsc.cpu.ax = d.one_of<std::uint16_t>({0, 5, 9, 30, 31});
          // AX is the string's count here, so it is kept to 0 to 6, within the eight bytes filled
          // below. A count of 0 is the full-lap case that CountZeroRepeatsAFullLapInSegmentZero
          // checks cell by cell.
          if (address == 0x365686) wsc.cpu.ax = d.byte(0, 6);
          wsc.cpu.si = 0xD800;
          for (int k = 0; k < 8; ++k) wsc.ram[0xD800 + k] = d.byte();
          // Listing 0 twice weights the draw towards zeros, so leading zeros, which padding has to
          // blank, turn up often.
          for (int k = 0; k < 5; ++k) wsc.ram[0xDC7B + k] = d.one_of<std::uint8_t>({0, 0, 3, 9});
          wsc.ram[0xDC75] = d.byte(0, 1);
          wsc.ram[0xDD77] = d.byte(0, 1);
        });
  }
}

// --- Golden checks ---

std::uint16_t sprite_word(std::uint8_t code) {
  // Gives the first word of a four-byte sprite entry; the y byte follows at offset 2 and the x
  // byte at offset 3. Code 0xFB becomes 0x0FFB and then 0x2FFB. The sum never reaches bit 13, so
  // the OR can't disturb the code.
  return static_cast<std::uint16_t>((code + 0x0F00) | 0x2000);
}

TEST(MenuPrimitives, CommandCursorRowsAndItsBlink) {
  // Each row moves the cursor down 8 pixels from 84. Row 3 stays at 100, because the position is
  // limited to the third row.
  for (const auto& [row, y] :
       std::vector<std::pair<int, int>>{{0, 84}, {1, 92}, {2, 100}, {3, 100}}) {
    MenuRig r;
    game::Machine m = r.machine();
    r.wsc().ram[0xD6E1] = 2;
    r.wsc().ram[0xDC62 + 2] = static_cast<std::uint8_t>(row);
    game::draw_battle_command_cursor_core(m);
    SCOPED_TRACE(row);
    // The cursor is a 16 by 16 square of four sprites: top left, top right, bottom left, bottom
    // right. For row 1 these are (92, 0), (92, 8), (100, 0) and (100, 8) as y, x.
    const int at[4][2] = {{y, 0}, {y, 8}, {y + 8, 0}, {y + 8, 8}};
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(r.ram16(static_cast<std::uint16_t>(0xC000 + 4 * s)), sprite_word(0xFB + s));
      EXPECT_EQ(r.wsc().ram[0xC002 + 4 * s], at[s][0]);
      EXPECT_EQ(r.wsc().ram[0xC003 + 4 * s], at[s][1]);
    }
  }
  MenuRig r;
  game::Machine m = r.machine();
  r.wsc().ram[0xDC62] = 1;
  game::draw_battle_command_cursor_core(m);
  // Sixteen bytes are the cursor's four whole entries, so the later comparison covers codes as
  // well as positions.
  const std::vector<std::uint8_t> shown(r.wsc().ram.begin() + 0xC000, r.wsc().ram.begin() + 0xC010);
  // From 1 the first call hides the cursor and the second draws it again. The first call must
  // therefore change the blink byte; otherwise the second would hide it too.
  r.wsc().ram[0xDD74] = 1;
  game::blink_battle_command_cursor_core(m);
  // A sprite is hidden by moving it to y 144, just below the 144-line screen, with x 0. Read as a
  // word this is the 0x0090 used in other checks.
  EXPECT_EQ(r.wsc().ram[0xC002], 144);
  EXPECT_EQ(r.wsc().ram[0xC00F], 0);
  game::blink_battle_command_cursor_core(m);
  EXPECT_EQ(std::vector<std::uint8_t>(r.wsc().ram.begin() + 0xC000, r.wsc().ram.begin() + 0xC010),
            shown);
}

TEST(MenuPrimitives, ScrollMarksShowWhereTheListGoesOn) {
  // Scroll: upper mark shown, lower mark shown.
  for (const auto& [scroll, upper, lower] : std::vector<std::tuple<int, bool, bool>>{
           {0, false, true}, {1, true, true}, {4, true, true}, {5, true, false}}) {
    // The item list shows three rows, so with eight slots scroll 5 already shows slots 5 to 7 and
    // nothing is left below. Scroll 0 is the same limit at the top.
    MenuRig r;
    game::Machine m = r.machine();
    r.wsc().ram[0xD6E1] = 3;
    r.wsc().ram[0xDC6E + 3] = static_cast<std::uint8_t>(scroll);
    game::update_battle_marker_highlight_core(m);
    SCOPED_TRACE(scroll);
    // The codes are expected even for a hidden mark, since hiding changes only the position.
    EXPECT_EQ(r.ram16(0xC024), sprite_word(0xF0));
    EXPECT_EQ(r.ram16(0xC028), sprite_word(0xF1));
    // Position words hold y in the low byte and x in the high byte: 0x544C is y 76, x 84, and
    // 0x546C is y 108, x 84.
    EXPECT_EQ(r.ram16(0xC026), upper ? 0x544C : 0x0090);
    EXPECT_EQ(r.ram16(0xC02A), lower ? 0x546C : 0x0090);
  }
}

TEST(MenuPrimitives, TargetCursorsStandOverGroupsAndMembers) {
  struct Spot {
    int groups, group, cursor_x, marker_y;
  };
  // Three groups stand 64 pixels apart from x 8, two stand 80 apart from x 32, and any other
  // tested count uses the single place at 72. A group past the last counts as the last: group 7 of
  // 3 gives x 136 and marker y 84 + 2 * 8 = 100. Counts 0 and 4 behave like one group.
  for (const Spot& s : std::vector<Spot>{{3, 0, 8, 84},
                                         {3, 1, 72, 92},
                                         {3, 2, 136, 100},
                                         {3, 7, 136, 100},
                                         {2, 0, 32, 84},
                                         {2, 2, 112, 92},
                                         {1, 2, 72, 84},
                                         {0, 1, 72, 84},
                                         {4, 0, 72, 84}}) {
    MenuRig r;
    game::Machine m = r.machine();
    r.wsc().ram[0xD6D4] = static_cast<std::uint8_t>(s.groups);
    r.wsc().ram[0xD6E1] = 1;
    r.wsc().ram[0xDC66 + 1] = static_cast<std::uint8_t>(s.group);
    game::position_enemy_target_cursor_core(m);
    SCOPED_TRACE(std::to_string(s.groups) + " groups, group " + std::to_string(s.group));
    EXPECT_EQ(r.wsc().ram[0xC012], 40);
    EXPECT_EQ(r.wsc().ram[0xC013], s.cursor_x);
    // This is the fourth cursor sprite, 8 pixels down and right of the first, so checking these
    // two corners covers the cursor's extent. The entry at 0xC020 is the separate marker beside
    // the list.
    EXPECT_EQ(r.wsc().ram[0xC01E], 48);
    EXPECT_EQ(r.wsc().ram[0xC01F], s.cursor_x + 8);
    EXPECT_EQ(r.wsc().ram[0xC022], s.marker_y);
    EXPECT_EQ(r.wsc().ram[0xC023], 124);
    EXPECT_EQ(r.ram16(0xC010), sprite_word(0xFB));
    EXPECT_EQ(r.ram16(0xC020), sprite_word(0xEE));
  }
  // Members are 56 pixels apart, the 7-column spacing of their boxes. A target past 3 is held at 3
  // * 56 = 168.
  for (const auto& [t, x] :
       std::vector<std::pair<int, int>>{{0, 0}, {1, 56}, {2, 112}, {3, 168}, {9, 168}}) {
    MenuRig r;
    game::Machine m = r.machine();
    r.wsc().ram[0xD6E1] = 0;
    r.wsc().ram[0xDC66] = static_cast<std::uint8_t>(t);
    // Puts the marker on the screen first, so the 0x0090 expected below can only come from the
    // routine hiding it.
    r.wsc().ram[0xC022] = 50;
    game::place_equipment_column_cursor_core(m);
    SCOPED_TRACE(t);
    EXPECT_EQ(r.wsc().ram[0xC012], 116);
    EXPECT_EQ(r.wsc().ram[0xC013], x);
    EXPECT_EQ(r.wsc().ram[0xC01A], 124);
    EXPECT_EQ(r.ram16(0xC022), 0x0090);
    EXPECT_EQ(r.ram16(0xC020), sprite_word(0xEE));

    // The entry for callers in another bank places the same sprites and gives CS back.
    MenuRig other;
    game::Machine o = other.machine();
    other.wsc().ram[0xD6E1] = 0;
    other.wsc().ram[0xDC66] = static_cast<std::uint8_t>(t);
    o.regs->cs = 0x7000;
    game::position_ally_target_cursor_core(o);
    EXPECT_EQ(o.regs->cs, 0x7000);
    // Compares 20 bytes: the four cursor sprites and the marker.
    for (int i = 0xC010; i < 0xC024; ++i) EXPECT_EQ(other.wsc().ram[i], r.wsc().ram[i]);
  }
}

// The last three of five places are moved to the front of the buffer, with leading zeros turned
// into 30. 1234 keeps 2, 3, 4 and loses its thousands. 105 keeps its inner 0, and a value of 0
// keeps its last 0, so at least one digit is always left.
TEST(MenuPrimitives, PaddingKeepsTheLastThreePlaces) {
  struct Pad {
    std::uint16_t value;
    std::uint8_t places[3];
  };
  for (const Pad& p :
       std::vector<Pad>{{0, {30, 30, 0}}, {7, {30, 30, 7}}, {105, {1, 0, 5}}, {1234, {2, 3, 4}}}) {
    MenuRig r;
    game::Machine m = r.machine();
    m.regs->ax = p.value;
    m.regs->si = 0xDC7B;
    // Must run first: it writes the five digits at SI that the padding then reads and overwrites.
    // The AX of 3 that padding returns is the number of places left to draw.
    game::number_to_digits_core(m);
    game::blank_pad_and_extract_digits_core(m);
    SCOPED_TRACE(p.value);
    EXPECT_EQ(m.regs->ax, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.wsc().ram[0xDC7B + k], p.places[k]);
  }
}

// No caller passes a count of 0: the cartridge's loop then runs 65,536 times, over the whole of
// the string's segment, and its cells stay in segment 0. Kept, and checked as such.
TEST(MenuPrimitives, CountZeroRepeatsAFullLapInSegmentZero) {
  using Body = void (*)(game::Machine&);
  // The cell of column 5 is written last from column 133 (columns wrap at 128 in a row's
  // address), by the byte 65,408 bytes after the start: 0:0xFFC0.
  for (const auto& [body, last] : std::vector<std::pair<Body, std::uint16_t>>{
           {game::draw_glyph_string_core, 0x0F3C},
           {game::draw_numeral_string_core, 0x0F00 + 0xBB + 0x3C},
           {game::draw_battle_digit_row_core, 0x0A3C + 0x0FC0}}) {
    MenuRig r;
    game::Machine m = r.machine();
    r.wsc().ram[0xDC75] = 1;
    // The byte that decides the final cell: 0x0040 + 65,408 = 0xFFC0. Since 65,408 is a multiple
    // of 128, that step lands on column 5's address again, and fewer than 128 steps remain after
    // it.
    r.wsc().ram[0xFFC0] = 0x3C;
    // AL is 0 but AH is 1, which shows that the count comes from AL alone. A count of 256 would
    // never reach the byte at 0xFFC0.
    m.regs->ax = 0x0100;
    m.regs->bx = 0x0E05;
    m.regs->si = 0x0040;
    m.regs->cx = 0x1357;
    m.regs->dx = 1;
    body(m);
    EXPECT_EQ(m.regs->bx, 0x0E05);  // 65,536 columns on: the same column
    EXPECT_EQ(m.regs->si, 0x0040);
    EXPECT_EQ(m.regs->cx, 0x1357);
    EXPECT_EQ(r.cell(1, 5, 14), last);
  }
}

TEST(MenuPrimitives, TextAltWatchesAndStopsAtItsEnd) {
  MenuRig r;
  game::Machine m = r.machine();
  // Static, so the hook below can set it without a capture.
  static const char* watched = nullptr;
  game::MachineHooks hooks;
  hooks.text_watch = [](game::Machine&, const char* routine) { watched = routine; };
  m.hooks = &hooks;
  r.wsc().ram[0xD900] = 0xFF;
  m.regs->ds = 0;
  m.regs->si = 0xD900;
  m.regs->ax = 1;
  m.regs->bx = 0x0B04;
  game::draw_text_alt_core(m);
  EXPECT_STREQ(watched, "draw_text_alt");
  EXPECT_EQ(m.regs->si, 0xD900);
  // AH holds the palette 15 attribute and AL the end byte just read. SI stays on that end byte and
  // doesn't move past it.
  EXPECT_EQ(m.regs->ax, 0x1FFF);
  EXPECT_EQ(m.regs->bx, 0x0B04);
  EXPECT_EQ(r.cell(1, 4, 11), 0);
}

// A text with no end byte anywhere in its segment stops at the end of the screen map it starts
// in; the cartridge's loop would write its cells round RAM twice, over the stack.
TEST(MenuPrimitives, TextAltWithoutAnEndStopsAtTheEndOfItsScreenMap) {
  MenuRig r;
  // The fill also covers the colour flag and the screen map. That is why the expected cells take
  // their attribute from AH, and why a cell left undrawn would read 0x4141.
  std::fill(r.wsc().ram.begin(), r.wsc().ram.end(), 0x41);  // no 0xFF in all of RAM
  game::Machine m = r.machine();
  m.regs->ds = 0;
  m.regs->si = 0x4000;
  m.regs->ax = 1;
  m.regs->bx = 0x1E00;  // screen 1, row 30, column 0: 64 cells before 0x2000
  game::draw_text_alt_core(m);
  EXPECT_EQ(m.regs->si, 0x4000 + 64) << "SI on the first character not drawn";
  // The column isn't wrapped at 32. It counts on to 64 while the cells run through rows 30 and 31.
  EXPECT_EQ(m.bl(), 64);
  EXPECT_EQ(r.cell(1, 0, 30), static_cast<std::uint16_t>(m.ah() << 8 | 0x41));
  EXPECT_EQ(r.cell(1, 31, 31), static_cast<std::uint16_t>(m.ah() << 8 | 0x41));
  int changed = 0;
  for (int at = 0x2000; at < 0x10000; ++at) changed += r.wsc().ram[at] != 0x41;
  EXPECT_EQ(changed, 0) << "bytes of RAM from 0x2000 (tiles, the stack) written";
}

TEST(MenuPrimitives, MessageBoxClearSparesTheFirstColumnOfItsFirstRow) {
  MenuRig r;
  game::Machine m = r.machine();
  for (int row = 9; row < 15; ++row) {
    for (int col = 0; col < 32; ++col) {
      // Writes only the low byte of each two-byte cell, so an untouched cell reads 0x0011 and
      // can't be mistaken for the blank. Rows 9 and 14 are filled as guards above and below the
      // box.
      r.wsc().ram[0x1800 + 64 * row + 2 * col] = 0x11;
    }
  }
  game::clear_battle_message_box_core(m);
  const std::uint16_t blank = 0xFF + 0x1F00;
  EXPECT_EQ(r.cell(1, 0, 10), 0x0011);
  EXPECT_EQ(r.cell(1, 1, 10), blank);
  for (int row = 11; row < 14; ++row) {
    EXPECT_EQ(r.cell(1, 0, row), blank);
    EXPECT_EQ(r.cell(1, 29, row), blank);
    EXPECT_EQ(r.cell(1, 30, row), 0x0011);
  }
  EXPECT_EQ(r.cell(1, 5, 9), 0x0011);
  EXPECT_EQ(r.cell(1, 5, 14), 0x0011);
  // AX is left on the last cell cleared: row 0x0D = 13, column 0x1D = 29.
  EXPECT_EQ(m.regs->ax, 0x0D1D);
}

}  // namespace
}  // namespace tamrok::test::menus
