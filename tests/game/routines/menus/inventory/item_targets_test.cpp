// The item menus' choice cursors (positions from the position tables of bank 0x34, the last kept
// at 0xD6FC, the equipment cursor hidden off screen for a locked member) and the direction
// choices; each routine against its stand-in. The stand-in's position table at T holds
// ((0x20 + 0x10 k) << 8 | (T >> 2) & 0xFF) for entry k; its direction icon i is the 2x2 block
// 0x0C00 + 4i ... 0x0C03 + 4i. The tower box shows the floor at 0xD84B.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/inventory/routines.h"
#include "game/text/text_key_places.h"
#include "game/text/text_keys.h"
#include "inventory_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kCursorPosition = 0xD6FC;
constexpr std::uint16_t kUntouched = 0x5A5A;

constexpr std::uint16_t table_position(std::uint16_t table, int entry) {
  return static_cast<std::uint16_t>((0x20 + 0x10 * entry) << 8 | ((table >> 2) & 0xFF));
}

// The address and the body have to name the same routine: the comparison starts from the address,
// the direct test calls the body.
struct CursorCase {
  const char* what;
  std::uint32_t address;
  void (*body)(game::Machine&);
  std::uint8_t side;    // 0xD852
  std::uint8_t locked;  // 0xD856
  std::uint16_t table;  // 0: hidden
  int entry;
};

// Index bytes: 0xD840 = 2, 0xD842 = 5, 0xD843 = 7, 0xD844 = 3.
const std::vector<CursorCase>& cursor_cases() {
  // The four index bytes differ, so the entry reveals which one was read. Refilling takes 0xD842
  // for side 0 and 0xD843 for side 2, while the action cursor takes 0xD843 for side 1 and 0xD842
  // for side 2. In the selection the lock hides the cursor on sides 0 and 2, but side 1 still
  // shows it with the lock set.
  static const std::vector<CursorCase> cases = {
      {"direction choice", 0x3422C2, game::draw_direction_choice_cursor_core, 0, 0, 0x22E9, 2},
      {"refill target", 0x342941, game::draw_refill_target_cursor_core, 0, 0, 0x2968, 5},
      {"item target", 0x342978, game::draw_item_target_cursor_core, 0, 0, 0x299F, 3},
      {"equipment refill, side 0", 0x343688, game::draw_equipment_refill_cursor_core, 0, 0, 0x36C0,
       5},
      {"equipment refill, side 2", 0x343688, game::draw_equipment_refill_cursor_core, 2, 0, 0x36D0,
       7},
      {"equipment action, side 1", 0x3436E2, game::draw_equipment_action_cursor_core, 1, 0, 0x3737,
       7},
      {"equipment action, side 2", 0x3436E2, game::draw_equipment_action_cursor_core, 2, 0, 0x3727,
       5},
      {"equipment selection, side 1", 0x34456C, game::draw_equipment_selection_cursor_core, 1, 1,
       0x45D0, 7},
      {"equipment selection, side 0", 0x34456C, game::draw_equipment_selection_cursor_core, 0, 0,
       0x45BE, 5},
      {"equipment selection, locked", 0x34456C, game::draw_equipment_selection_cursor_core, 0, 1, 0,
       0},
      {"equipment selection, side 2 locked", 0x34456C, game::draw_equipment_selection_cursor_core,
       2, 1, 0, 0},
  };
  return cases;
}

void cursor_setup(emu::Wsc& wsc, const CursorCase& c) {
  wsc.ram[0xD840] = 2;
  wsc.ram[0xD842] = 5;
  wsc.ram[0xD843] = 7;
  wsc.ram[0xD844] = 3;
  wsc.ram[0xD852] = c.side;
  wsc.ram[0xD856] = c.locked;
  // Starts as 0x2211, which no case expects, so a routine that does not store its position fails.
  wsc.ram[kCursorPosition] = 0x11;
  wsc.ram[kCursorPosition + 1] = 0x22;
}

TEST(ChoiceCursors, TakeTheirPositionFromTheTableAndKeepIt) {
  for (const CursorCase& c : cursor_cases()) {
    inventory::Rig r;
    cursor_setup(r.wsc(), c);
    r.m.regs->cx = 0x3333;
    r.m.regs->dx = 0x4444;
    r.m.regs->di = 0x5555;
    // A hidden cursor is still stored: 0x00E0 replaces the previous position and is returned in AX
    // and BX as well.
    const std::uint16_t expected = c.table == 0 ? 0x00E0 : table_position(c.table, c.entry);
    c.body(r.m);
    EXPECT_EQ(r.rig.ram16(kCursorPosition), expected) << c.what << ": the kept position";
    EXPECT_EQ(r.m.regs->ax, expected) << c.what << ": AX";
    EXPECT_EQ(r.m.regs->bx, expected) << c.what << ": BX";
    // Checked only where a table is read; for a hidden cursor SI is left open.
    if (c.table != 0) EXPECT_EQ(r.m.regs->si, c.table) << c.what << ": SI at the table";
    EXPECT_EQ(r.m.regs->cx, 0x3333) << c.what;
    EXPECT_EQ(r.m.regs->dx, 0x4444) << c.what;
    EXPECT_EQ(r.m.regs->di, 0x5555) << c.what;
    EXPECT_EQ(r.m.regs->ds, 0) << c.what << ": DS kept";
  }
}

struct DirectionCase {
  std::uint8_t count_byte;  // SS:0xD0AB
  std::vector<int> icons;   // icons drawn, in choice order
};

// The icons are always the start of the order 0, 1, 3, 2, as many as the high nibble says: 0x35
// draws three and its low nibble 5 plays no part. A count of 0 draws nothing, and so does one
// above 4, as 0x50 and 0xF1 show.
const std::vector<DirectionCase>& direction_cases() {
  static const std::vector<DirectionCase> cases = {
      {0x35, {0, 1, 3}}, {0x05, {}}, {0x50, {}}, {0x4F, {0, 1, 3, 2}}, {0x10, {0}}, {0xF1, {}},
  };
  return cases;
}

void direction_setup(emu::Wsc& wsc, std::uint8_t count_byte) {
  // Fills the map from 0x1800 to 0x1FFF, where both the direction icons and the tower box are
  // drawn.
  for (unsigned at = 0x1800; at < 0x2000; at += 2) {
    wsc.ram[at] = static_cast<std::uint8_t>(kUntouched);
    wsc.ram[at + 1] = static_cast<std::uint8_t>(kUntouched >> 8);
  }
  wsc.ram[0xD0AB] = count_byte;
}

TEST(DirectionChoices, DrawAsManyIconsAsTheHighNibbleSays) {
  // Top left cells of the four places, two above and two below, in choice order.
  constexpr int kRows[4] = {7, 7, 10, 10};
  constexpr int kColumns[4] = {12, 16, 12, 16};
  for (const DirectionCase& c : direction_cases()) {
    inventory::Rig r;
    direction_setup(r.wsc(), c.count_byte);
    r.m.regs->ax = 0x1111;
    r.m.regs->cx = 0x3333;
    r.m.regs->si = 0x6666;
    r.m.regs->ds = 0x2000;
    game::draw_direction_choices_core(r.m);
    for (int i = 0; i < 4; ++i) {
      const auto at = static_cast<std::uint16_t>(0x1800 + kRows[i] * 64 + kColumns[i] * 2);
      // For 0x35, choice 2 shows icon 3, so row 10, column 12 holds 0x0C0C. Choice 3 is past the
      // count and must keep the marker. Only the first cell of each 2x2 block is looked at here.
      const std::uint16_t expected =
          i < static_cast<int>(c.icons.size()) ? 0x0C00 + 4 * c.icons[i] : kUntouched;
      EXPECT_EQ(r.rig.ram16(at), expected)
          << "0xD0AB = 0x" << std::hex << int{c.count_byte} << ": choice " << i;
    }
    EXPECT_EQ(r.m.regs->ax, 0x1111);
    EXPECT_EQ(r.m.regs->cx, 0x3333);
    EXPECT_EQ(r.m.regs->si, 0x6666);
    EXPECT_EQ(r.m.regs->ds, 0x2000);
  }
}

TEST(ItemTargetsAgainstRom, StandInCases) {
  const std::vector<std::uint32_t> cursor_callees = {menu::kSetSprite16};
  for (const CursorCase& k : cursor_cases()) {
    // The cursors take no registers from the setup; their inputs are the bytes cursor_setup()
    // writes.
    DiffCase c = inventory::inventory_case(k.address, cursor_callees,
                                           [k](emu::Wsc& wsc) { cursor_setup(wsc, k); });
    SCOPED_TRACE(std::string(k.what) + " cursor (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  for (const DirectionCase& k : direction_cases()) {
    DiffCase c =
        inventory::inventory_case(0x3422F1, {menu::kDrawTilemap, 0x340503}, [k](emu::Wsc& wsc) {
          direction_setup(wsc, k.count_byte);
          wsc.cpu.ds = 0x2000;
        });
    SCOPED_TRACE("draw_direction_choices " + std::to_string(k.count_byte) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  // The icon routine on its own, with the icon number in DX. Icons 0 and 3 are the blocks that
  // start at 0x0C00 and 0x0C0C.
  for (const std::uint16_t icon : {0, 3}) {
    DiffCase c = inventory::inventory_case(0x342361, {menu::kDrawTilemap}, [icon](emu::Wsc& wsc) {
      direction_setup(wsc, 0);
      wsc.cpu.ax = 1;
      wsc.cpu.bx = 0x0305;
      wsc.cpu.dx = icon;
    });
    SCOPED_TRACE("draw_direction_choice_icon " + std::to_string(icon) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The tower box's captions at the blob offsets of the stand-in's copies.
void load_tower_texts(emu::Wsc& wsc) {
  menu::load_key_text(wsc, game::text_keys::draw_tower_destination_1, 0xE940,
                      {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0xFF});
  menu::load_key_text(wsc, game::text_keys::draw_tower_destination_2, 0xE950, {0x29, 0x2A, 0xFF});
}

// Leaves the captions out on purpose: the number routine is compared without them, and the last
// case needs them unknown. A test that wants the box drawn natively calls load_tower_texts() as
// well.
void tower_setup(emu::Wsc& wsc, std::uint8_t floor) {
  direction_setup(wsc, 0);
  wsc.ram[0xD84B] = floor;
}

TEST(TowerDestination, ShowsTheFloorInTwoDigitsAfterTheCaption) {
  struct Case {
    std::uint8_t floor;
    std::uint16_t tens, ones;
  };
  constexpr std::uint16_t kBlank = 0x1FD9;
  // A leading zero is blanked: floor 7 gives a blank and 0x1FC2, floor 42 gives 0x1FBF and 0x1FBD.
  const Case cases[] = {{7, kBlank, 0x1FBB + 7}, {42, 0x1FBB + 4, 0x1FBB + 2}};
  for (const Case& c : cases) {
    inventory::Rig r;
    tower_setup(r.wsc(), c.floor);
    load_tower_texts(r.wsc());
    r.m.regs->ax = 0x1111;
    r.m.regs->dx = 0x4444;
    r.m.regs->ds = 0x2000;
    game::draw_tower_destination_entry_core(r.m);
    const auto at = [](int row, int column) {
      return static_cast<std::uint16_t>(0x1800 + row * 64 + column * 2);
    };
    EXPECT_EQ(r.rig.ram16(at(8, 14)), c.tens) << "floor " << int{c.floor} << ": tens";
    EXPECT_EQ(r.rig.ram16(at(8, 15)), c.ones) << "floor " << int{c.floor} << ": ones";
    // The loaded caption has nine characters before its 0xFF but only seven are to be drawn. A
    // routine that went on to the end mark would overwrite this cell.
    EXPECT_EQ(r.rig.ram16(at(8, 18)), kUntouched) << "the caption runs past its seven characters";
    EXPECT_EQ(r.m.regs->ax, 0x1111);
    EXPECT_EQ(r.m.regs->dx, 0x4444);
    EXPECT_EQ(r.m.regs->ds, 0x2000);
  }
}

TEST(TowerDestinationAgainstRom, StandInCases) {
  const std::vector<std::uint32_t> callees = {0x340503, 0x347D06, menu::kDecimalToBcd,
                                              menu::kDrawBcdNumber};
  for (const std::uint8_t floor : {0, 7, 42, 150}) {
    DiffCase box = inventory::inventory_case(0x342652, callees, [floor](emu::Wsc& wsc) {
      tower_setup(wsc, floor);
      load_tower_texts(wsc);
    });
    SCOPED_TRACE("draw_tower_destination, floor " + std::to_string(floor) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(box);
    // The number routine alone gets its place in BX and needs no caption, so it must run natively
    // without the texts.
    DiffCase number = inventory::inventory_case(0x342698, callees, [floor](emu::Wsc& wsc) {
      tower_setup(wsc, floor);
      wsc.cpu.ax = 1;
      wsc.cpu.bx = 0x0A06;
      wsc.cpu.ds = 0x2000;
    });
    TAMROK_EXPECT_SAME_AS_ROM(number);
  }
  // Without its captions' texts the box is left to the cartridge.
  ASSERT_FALSE(game::text_key_known(game::text_keys::draw_tower_destination_1));
  DiffCase c =
      inventory::inventory_case(0x342652, callees, [](emu::Wsc& wsc) { tower_setup(wsc, 9); });
  // The native has to hand the box over instead of drawing it without its captions.
  c.native_declines = true;
  SCOPED_TRACE("draw_tower_destination without its texts (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
