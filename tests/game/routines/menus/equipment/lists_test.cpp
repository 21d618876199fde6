// The equipment and refill screens' lists and marks: the member selection's skipping, a member's
// slot rows with the fixed-slot mark, the bag or key-item list of the edit screen, the refill
// screen's bag, the member-switch markers, the inventory arrow and the instruction lines; each
// run on the body and against the stand-in. The stand-in's texts: key 41 0x41-0x45, 42 0x46-0x48,
// 43 0x49-0x4A, 56 0x4B-0x4C, 57 0x4D-0x4F, 58 0x50; item i's name starts 0x40 + (i & 31).

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equipment_cases.h"

namespace tamrok::test {
namespace {

using Body = void (*)(game::Machine&);

struct KeyText {
  game::TextKey key;
  std::uint16_t offset;
  std::vector<std::uint8_t> bytes;
};

// Loads the six texts the list screens draw. Their first bytes all differ (0x41, 0x46, 0x49, 0x4B,
// 0x4D, 0x50), so a single cell tells which text was used. The offsets stand 16 apart while the
// longest text takes 6 bytes with its end byte, so none overwrites its neighbour.
void load_list_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  static const std::vector<KeyText> texts = {
      {draw_refill_inventory_1, 0xE900, {0x41, 0x42, 0x43, 0x44, 0x45, 0xFF}},
      {draw_refill_instructions_1, 0xE910, {0x46, 0x47, 0x48, 0xFF}},
      {draw_tower_instructions_1, 0xE920, {0x49, 0x4A, 0xFF}},
      {draw_equipment_inventory_1, 0xE930, {0x4B, 0x4C, 0xFF}},
      {draw_equipment_inventory_2, 0xE940, {0x4D, 0x4E, 0x4F, 0xFF}},
      {draw_member_equipment_rows_1, 0xE950, {0x50, 0xFF}},
  };
  for (const KeyText& t : texts) menu::load_key_text(wsc, t.key, t.offset, t.bytes);
}

// Reads one cell of a screen map. Screen 0's map starts at 0x1000 and screen 1's at 0x1800; a row
// is 32 cells of two bytes. Screen 0, column 4, row 7 is therefore 0x1000 + 0x1C0 + 8 = 0x11C8.
std::uint16_t cell_at(const equipment::Rig& r, int screen, int column, int row) {
  return r.rig.ram16(static_cast<std::uint16_t>(0x1000 + screen * 0x800 + row * 64 + column * 2));
}

constexpr std::uint16_t kText = 0x1F00;  // a text byte's cell on a game screen
constexpr std::uint16_t kUntouched = 0x2222;

// Sets every cell of both maps (0x1000-0x1FFF) to kUntouched, so a later check can tell a cell the
// body left alone from one it wrote. It has to run before the body.
void fill_screens(emu::Wsc& wsc) {
  for (int i = 0x1000; i < 0x2000; i += 2) {
    wsc.ram[i] = 0x22;
    wsc.ram[i + 1] = 0x22;
  }
}

// --- The member selection ---

struct SelectionCase {
  const char* what;
  std::uint32_t address;
  Body body;
  std::uint8_t index;
  std::array<std::uint8_t, 4> statuses;
  std::uint8_t expected;
};

// The equipment selection passes over status bits 0 and 1 and the empty place 0xFF, but accepts
// 0x10; the party selection passes over 0xFF only, so 0x02 and 0x03 stay selectable. Both look at
// the current index before moving: a usable member 1 stays 1. From 2 with statuses 0x00, 0x00,
// 0x02, 0xFF the equipment search tries 2, 3 and then 0. When nobody fits, it ends where it began.
const std::vector<SelectionCase>& selection_cases() {
  using namespace game;
  static const std::vector<SelectionCase> cases = {
      {"next equipment member past a paralysed one and an empty place",
       0x343B45,
       select_next_equipment_member_core,
       2,
       {0x00, 0x00, 0x02, 0xFF},
       0},
      {"next equipment member already usable",
       0x343B45,
       select_next_equipment_member_core,
       1,
       {0x00, 0x00, 0x00, 0x00},
       1},
      {"previous equipment member past status bit 0",
       0x343B76,
       select_previous_equipment_member_core,
       3,
       {0x00, 0x10, 0x01, 0xFF},
       1},
      {"no usable member: back to the start",
       0x343B45,
       select_next_equipment_member_core,
       1,
       {0xFF, 0x01, 0x02, 0xFF},
       1},
      {"next party member keeps a paralysed one",
       0x344706,
       select_next_party_member_core,
       2,
       {0x00, 0x00, 0x02, 0xFF},
       2},
      {"next party member past an empty place",
       0x344706,
       select_next_party_member_core,
       3,
       {0xFF, 0x00, 0x00, 0xFF},
       1},
      {"previous party member wraps from 0",
       0x34472F,
       select_previous_party_member_core,
       0,
       {0xFF, 0xFF, 0x03, 0xFF},
       2},
  };
  return cases;
}

// The selected member's index. The selection routines receive its address in SI and update the
// byte in place; the screens read the same address.
constexpr std::uint16_t kIndexByte = 0xD853;

// Writes the four status bytes, each the first byte of a member record, over the zeros of
// put_party, so it must come after the party is set up.
void selection_setup(emu::Wsc& wsc, const SelectionCase& k) {
  for (int n = 0; n < 4; ++n) wsc.ram[equipment::member_record(n)] = k.statuses[n];
  wsc.ram[kIndexByte] = k.index;
  wsc.cpu.si = kIndexByte;
}

TEST(MemberSelection, SkipsPlacesTheScreenDoesNotShow) {
  for (const SelectionCase& k : selection_cases()) {
    equipment::Rig r;
    selection_setup(r.wsc(), k);
    k.body(r.m);
    EXPECT_EQ(r.rig.ram8(kIndexByte), k.expected) << k.what;
    EXPECT_EQ(r.m.regs->si, kIndexByte) << k.what;
  }
}

// --- A member's slot rows ---

TEST(MemberEquipmentRows, FixedSlotsShowTheirMarkWhereNothingIsDrawn) {
  // Flag 0x20 in the record's byte 10 fixes the first four slots; with 0x00 the same party shows
  // the rows without marks.
  for (const std::uint8_t flags : {0x00, 0x20}) {
    equipment::Rig r;
    load_list_texts(r.wsc());
    fill_screens(r.wsc());
    r.wsc().ram[equipment::member_record(1) + 10] = flags;
    r.m.regs->ax = 0;
    // BH is the first row and BL the column before the names: slot k's name lands at row 7 + k,
    // column 4. CX is the number of rows.
    r.m.regs->bx = 0x0703;
    r.m.regs->cx = 8;
    r.m.regs->si = equipment::member_record(1);
    game::equipment_rows_core(r.m);
    const std::string what = flags != 0 ? "first four fixed" : "free slots";
    // Slot 0 holds item 0x20, slot 2 is empty, slot 5 holds item 0x11.
    EXPECT_EQ(cell_at(r, 0, 4, 7), kText | 0x40) << what << ": slot 0's name";
    // Slot 5 holds 0x0111, and 0x40 + (0x11 & 31) = 0x51.
    EXPECT_EQ(cell_at(r, 0, 4, 12), kText | 0x51) << what << ": slot 5's name";
    EXPECT_EQ(cell_at(r, 0, 12, 9), flags != 0 ? (kText | 0x50) : kUntouched)
        << what << ": the empty slot 2's count column";
    // Slot 4 holds 0x01FC, which is no item, so this row also has no count; it stays bare because
    // only slots 0-3 are fixed.
    EXPECT_EQ(cell_at(r, 0, 12, 11), kUntouched) << what << ": no mark from slot 4 on";
    // SI ends just past the eight slot words: they start at byte 15 of the record and take 16
    // bytes, which is the start of the next member's record.
    EXPECT_EQ(r.m.regs->si, equipment::member_record(1) + 15 + 16) << what;
  }
}

// --- The edit screen's list and the refill screen's bag ---

TEST(EquipmentInventory, BagOrKeyItemsUnderTheirHeading) {
  for (const std::uint8_t key_items : {0, 1}) {
    equipment::Rig r;
    load_list_texts(r.wsc());
    fill_screens(r.wsc());
    r.wsc().ram[0xD855] = key_items;
    // Fills the last of the nine key-item places, so the key-item list has a name to show in its
    // ninth row.
    equipment::put_word(r.wsc(), equipment::key_item_word(8), 0x0133);
    game::draw_equipment_inventory_core(r.m);
    const std::string what = key_items != 0 ? "key items" : "bag";
    EXPECT_EQ(cell_at(r, 0, 16, 6), kText | (key_items != 0 ? 0x4D : 0x4B)) << what;
    EXPECT_EQ(cell_at(r, 0, 17, 7), kText | (key_items != 0 ? 0x52 : 0x42))
        << what << ": the first row's name";
    // The bag's eight words end at 0xD08C, where the key items begin. A bag list one row too long
    // would read key item 0 (0x0112) and draw 0x52 here, in row 7 + 8 = 15.
    EXPECT_EQ(cell_at(r, 0, 17, 15), key_items != 0 ? (kText | 0x53) : kUntouched)
        << what << ": a ninth row only for the key items";
    EXPECT_EQ(r.m.regs->ds, 0) << what;
  }
}

TEST(RefillInventory, WindowHeadingAndTheBag) {
  equipment::Rig r;
  load_list_texts(r.wsc());
  fill_screens(r.wsc());
  game::draw_refill_inventory_core(r.m);
  EXPECT_NE(cell_at(r, 0, 15, 5), kUntouched) << "the window's corner at row 5, column 15";
  EXPECT_EQ(cell_at(r, 0, 16, 6), kText | 0x41) << "the heading";
  // The heading's five letters would fill columns 16-20; the cut leaves 16-19. Only the fifth
  // letter's absence is checked, not what the cell holds instead.
  EXPECT_NE(cell_at(r, 0, 20, 6), kText | 0x45) << "the heading is cut after four characters";
  // The names start at column 18 here, one further right than on the edit screen.
  EXPECT_EQ(cell_at(r, 0, 18, 7), kText | 0x42) << "bag row 0 (item 0x22)";
  EXPECT_EQ(cell_at(r, 0, 18, 13), kText | 0x47) << "bag row 6 (item 0x27)";
}

// --- Marks and instruction lines ---

TEST(EquipmentMarks, MarkersArrowsAndTheirClearing) {
  struct Case {
    const char* what;
    Body body;
    int screen, column, row;
    std::uint16_t first_word;
  };
  using namespace game;
  // Each mark is a 2x2 block of consecutive map words, and clearing writes 0x01FF to all four
  // cells. The two marker clearings are checked on screen 1 at row 3, where the edit screen's
  // arrows stand, not where the markers above are drawn.
  const Case cases[] = {
      {"left marker", draw_equipment_left_marker_core, 0, 1, 4, 0x0D01},
      {"right marker", draw_equipment_right_marker_core, 0, 27, 4, 0x0D05},
      {"inventory arrow", draw_equipment_inventory_arrow_core, 1, 27, 10, 0x0E09},
      {"left marker cleared", clear_equipment_left_marker_core, 1, 1, 3, 0x01FF},
      {"right marker cleared", clear_equipment_right_marker_core, 1, 27, 3, 0x01FF},
      {"inventory arrow cleared", clear_equipment_inventory_arrow_core, 1, 27, 10, 0x01FF},
  };
  for (const Case& k : cases) {
    equipment::Rig r;
    fill_screens(r.wsc());
    // A data segment other than the rig's 0 shows that the body sets up its own and puts the
    // caller's back.
    r.m.regs->ds = 0x1234;
    k.body(r.m);
    EXPECT_EQ(cell_at(r, k.screen, k.column, k.row), k.first_word) << k.what;
    // The lower right cell holds the fourth word of the block: 0x0D01 gives 0x0D04. A cleared
    // block has the same word everywhere.
    const std::uint16_t last = k.first_word == 0x01FF ? 0x01FF : k.first_word + 3;
    EXPECT_EQ(cell_at(r, k.screen, k.column + 1, k.row + 1), last) << k.what << ": 2x2";
    EXPECT_EQ(cell_at(r, k.screen, k.column + 2, k.row), kUntouched) << k.what << ": 2x2";
    EXPECT_EQ(r.m.regs->ds, 0x1234) << k.what << ": DS kept";
  }
}

TEST(InstructionLines, RefillAndTowerTextsOnRow16) {
  const std::pair<Body, std::uint8_t> cases[] = {
      {game::draw_refill_instructions_core, 0x46},
      {game::draw_tower_instructions_core, 0x49},
  };
  for (const auto& [body, first] : cases) {
    equipment::Rig r;
    load_list_texts(r.wsc());
    r.m.regs->ds = 0x1234;
    body(r.m);
    EXPECT_EQ(cell_at(r, 1, 2, 16), kText | first);
    EXPECT_EQ(r.m.regs->ds, 0x1234) << "DS kept";
  }
}

// --- Against the stand-ins ---

TEST(EquipmentListsAgainstRom, StandInCases) {
  const std::vector<std::uint32_t> callees = {menu::kFillScreenRect,
                                              menu::kDrawTilemap,
                                              0x340503,  // draw_window
                                              menu::kDrawText,
                                              0x343B07,  // draw_item_entry_rows
                                              0x347D06,  // draw_text_n_white
                                              menu::kDecimalToBcd,
                                              menu::kDrawBcdNumber};
  // Builds a differential case with the party, the texts and patterned registers. The caller's
  // setup runs last, so it can replace any of them. It is captured by value because the case keeps
  // the closure after this call has ended.
  const auto list_case = [&](std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
    DiffCase c = menu::menu_case(address, callees, [setup](emu::Wsc& wsc) {
      equipment::put_party(wsc);
      load_list_texts(wsc);
      wsc.cpu.ax = 0x3C3C;
      wsc.cpu.bx = 0x5152;
      wsc.cpu.cx = 0x7777;
      wsc.cpu.dx = 0x0708;
      wsc.cpu.bp = 0x2468;
      wsc.cpu.ds = 0x1234;
      setup(wsc);
    });
    // The equipment image holds items 0x20-0x27, whose names the lists draw, so it takes the place
    // of the menu case's own.
    c.rom = case_cartridge(equipment::equipment_rom());
    // CF is left open too, unlike in equipment_case, as these cases do not compare it as a result.
    c.undefined_flags = menu::kArithmeticFlags;
    return c;
  };
  for (const SelectionCase& k : selection_cases()) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(list_case(k.address, [k](emu::Wsc& w) { selection_setup(w, k); }));
  }
  for (const std::uint8_t flags : {0x00, 0x20}) {
    SCOPED_TRACE("draw_member_equipment_rows, flags " + std::to_string(flags));
    TAMROK_EXPECT_SAME_AS_ROM(list_case(0x344A1E, [flags](emu::Wsc& w) {
      w.ram[equipment::member_record(2) + 10] = flags;
      w.cpu.ax = 0;
      w.cpu.bx = 0x0703;
      w.cpu.cx = 8;
      // SI addresses the record in RAM, so DS has to be 0 here instead of the shared 0x1234.
      w.cpu.ds = 0;
      w.cpu.si = equipment::member_record(2);
    }));
  }
  for (const std::uint8_t key_items : {0, 1}) {
    SCOPED_TRACE("draw_equipment_inventory, key-item mode " + std::to_string(key_items));
    TAMROK_EXPECT_SAME_AS_ROM(
        list_case(0x3449AF, [key_items](emu::Wsc& w) { w.ram[0xD855] = key_items; }));
  }
  SCOPED_TRACE("draw_equipment_inventory_rows");
  // Starts in the middle of the bag: places 4 to 6 hold 0x0123, an empty place and 0x0127, so the
  // three rows include a gap between two names.
  TAMROK_EXPECT_SAME_AS_ROM(list_case(0x344A06, [](emu::Wsc& w) {
    w.cpu.ax = 1;
    w.cpu.bx = 0x0402;
    w.cpu.cx = 3;
    w.cpu.ds = 0;
    w.cpu.si = equipment::bag_word(4);
  }));
  // These routines need no more than the shared set-up, so the caller's part is empty and DS stays
  // 0x1234 throughout.
  for (const std::uint32_t address : {0x343A93u, 0x343AB1u, 0x343ACFu, 0x343B1Fu, 0x343B32u,
                                      0x344A62u, 0x344A74u, 0x344A86u, 0x344A9Fu}) {
    SCOPED_TRACE(menu::row_at(address).name);
    TAMROK_EXPECT_SAME_AS_ROM(list_case(address, [](emu::Wsc&) {}));
  }
}

}  // namespace
}  // namespace tamrok::test
