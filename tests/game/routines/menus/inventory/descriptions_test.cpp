// The description line: the item under the cursor (its 26-byte record, or the blank record 255
// for an empty slot or no item), the two extra rows' texts, the locked member's blank line, the
// commands' texts, and the handlers' return only from their own bank; each handler against its
// stand-in. The stand-in's record i starts 0x60 + (i & 15), 0x50 + (i >> 4); extra-row and
// command text k (keys 152-161, then 533, 530-532) is 13 bytes 0x10 + k.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/party/party_cases.h"
#include "game/text/text_keys.h"
#include "inventory_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kInventory = 0x348295;
constexpr std::uint32_t kEquipment = 0x348328;
constexpr std::uint32_t kUsable = 0x3483CA;
constexpr std::uint32_t kCommand = 0x348487;

void load_description_texts(emu::Wsc& wsc) {
  // k 0-9 take keys 152-161, k 10 takes label 3 (533) and k 11-13 take labels 0-2 (530-532). So k
  // 12 is key 531, and its text is made of 0x1C.
  for (int k = 0; k < 14; ++k) {
    const game::TextKey key =
        k < 10 ? static_cast<game::TextKey>(game::text_keys::draw_inventory_item_description_1 + k)
        : k == 10 ? game::text_keys::field_menu_label_3
                  : static_cast<game::TextKey>(game::text_keys::field_menu_label_0 + k - 11);
    // 13 characters and three 0xFF make 16 bytes, the same as the spacing of the addresses from
    // 0xE980, so neighbouring texts don't overlap.
    std::vector<std::uint8_t> bytes(13, static_cast<std::uint8_t>(0x10 + k));
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
    menu::load_key_text(wsc, key, static_cast<std::uint16_t>(0xE980 + 16 * k), bytes);
  }
}

// side, index, key_item_mode and flags are inputs that line_setup writes to RAM; first is the
// expected result. Setting 0x40 in flags locks the member.
struct LineCase {
  const char* what;
  std::uint32_t address;
  void (*body)(game::Machine&);
  std::uint8_t side, index, key_item_mode, flags;
  std::uint8_t first;  // the line's first byte
};

// Only the low four bits of the id count here: 0x16 and 0x06 both give 0x66. A new row should use
// an id whose low digit differs from those of the items it could be confused with.
std::uint8_t record(int id) {
  return static_cast<std::uint8_t>(0x60 + (id & 15));
}
// Holds for keys 152-161 only, where 155 gives 0x13. Keys 530-533 are loaded in another order, so
// rows that expect them spell the byte out, such as 0x1A for key 533.
std::uint8_t key_text(int key) {
  return static_cast<std::uint8_t>(0x10 + key - 152);
}

// Bag 0x0305 0x1206 0x0C0B 0xFF07 ..., key items 0x0121 0x01FC ..., member 1's slots 0x0114
// 0x0216 0xFFFF ...
const std::vector<LineCase>& line_cases() {
  using namespace game;
  // Rows 8 and 9 are the extra rows below the eight bag entries. An item with uses 0xFF or id 0xFC
  // shows the blank record, as does any row of a locked member tried here. Command 5 shows the
  // same text as command 0.
  static const std::vector<LineCase> cases = {
      {"bag row 0", kInventory, draw_inventory_item_description_core, 0, 0, 0, 0, record(5)},
      {"bag row 3, uses 0xFF", kInventory, draw_inventory_item_description_core, 0, 3, 0, 0,
       record(255)},
      {"bag row 8", kInventory, draw_inventory_item_description_core, 0, 8, 0, 0, key_text(152)},
      {"bag row 9", kInventory, draw_inventory_item_description_core, 0, 9, 0, 0, key_text(153)},
      {"key item 0", kInventory, draw_inventory_item_description_core, 1, 0, 0, 0, record(0x21)},
      {"key item 1, id 0xFC", kInventory, draw_inventory_item_description_core, 1, 1, 0, 0,
       record(255)},
      {"equipment slot 1", kEquipment, draw_equipment_item_description_core, 0, 1, 0, 0,
       record(0x16)},
      {"equipment slot 8", kEquipment, draw_equipment_item_description_core, 0, 8, 0, 0,
       key_text(155)},
      {"equipment slot 9", kEquipment, draw_equipment_item_description_core, 0, 9, 0, 0,
       key_text(154)},
      {"equipment, bag row 2", kEquipment, draw_equipment_item_description_core, 1, 2, 0, 0,
       record(0x0B)},
      {"usable slot 0", kUsable, draw_usable_equipment_description_core, 0, 0, 0, 0, record(0x14)},
      {"usable slot 8", kUsable, draw_usable_equipment_description_core, 0, 8, 0, 0, key_text(157)},
      {"usable, key item 0", kUsable, draw_usable_equipment_description_core, 1, 0, 1, 0,
       record(0x21)},
      {"usable, bag row 1", kUsable, draw_usable_equipment_description_core, 1, 1, 0, 0,
       record(0x06)},
      {"usable, locked member, slot 0", kUsable, draw_usable_equipment_description_core, 0, 0, 0,
       0x40, record(255)},
      {"usable, locked member, row 9", kUsable, draw_usable_equipment_description_core, 0, 9, 0,
       0x40, record(255)},
      {"command 0", kCommand, draw_inventory_command_description_core, 0, 0, 0, 0, key_text(158)},
      {"command 2", kCommand, draw_inventory_command_description_core, 0, 2, 0, 0, key_text(160)},
      {"command 4", kCommand, draw_inventory_command_description_core, 0, 4, 0, 0, 0x1A},
      {"command 5", kCommand, draw_inventory_command_description_core, 0, 5, 0, 0, key_text(158)},
  };
  return cases;
}

void line_setup(emu::Wsc& wsc, const LineCase& c) {
  // Each word is uses << 8 | id, so row 2, 0x0C0B, is item 0x0B with 12 uses. Row 3, 0xFF07, has a
  // real id but counts as empty because its uses are 0xFF.
  inventory::put_bag(wsc, {0x0305, 0x1206, 0x0C0B, 0xFF07, 0, 0, 0, 0});
  const std::uint16_t keys[] = {0x0121, 0x01FC};
  for (int k = 0; k < 2; ++k) {
    wsc.ram[game::kKeyItems + 2 * k] = static_cast<std::uint8_t>(keys[k]);
    wsc.ram[game::kKeyItems + 2 * k + 1] = static_cast<std::uint8_t>(keys[k] >> 8);
  }
  party::put_member(wsc, 1, party::Member{.equipment_flags = c.flags});
  const std::uint16_t slots[] = {0x0114, 0x0216, 0xFFFF};
  // Written after put_member, on top of the record it sets up. The slot words start at offset 15,
  // low byte first.
  for (int k = 0; k < 3; ++k) {
    wsc.ram[game::member_record(1) + 15 + 2 * k] = static_cast<std::uint8_t>(slots[k]);
    wsc.ram[game::member_record(1) + 16 + 2 * k] = static_cast<std::uint8_t>(slots[k] >> 8);
  }
  wsc.ram[0xD853] = 1;
  wsc.ram[0xD852] = c.side;
  // Each side has its own cursor byte. The one not in use gets 0x77, far past any row, so a
  // handler that reads the wrong side's cursor is caught.
  wsc.ram[0xD842] = c.side == 0 ? c.index : 0x77;
  wsc.ram[0xD843] = c.side == 0 ? 0x77 : c.index;
  wsc.ram[0xD855] = c.key_item_mode;
  // Covers the 26 characters and the end mark, so a buffer the routine never touched still reads
  // 0xAA.
  for (int k = 0; k < 27; ++k) wsc.ram[game::kDescriptionBuffer + k] = 0xAA;
  load_description_texts(wsc);
}

TEST(DescriptionLine, ShowsTheRecordOrTextUnderTheCursor) {
  for (const LineCase& c : line_cases()) {
    inventory::Rig r;
    line_setup(r.wsc(), c);
    c.body(r.m);
    // Row 16, column 2 of the tilemap at 0x1800, with 64 bytes a row and 2 a cell: 0x1C04. Only
    // the low byte of the cell is compared with the character.
    const std::uint16_t line_cell = r.rig.ram16(0x1800 + 16 * 64 + 2 * 2);
    EXPECT_EQ(line_cell & 0xFF, c.first) << c.what << ": the line's first character";
    // The command rows are checked on screen only; the buffer checks below apply to the three item
    // handlers.
    if (c.address == kCommand) continue;
    EXPECT_EQ(r.rig.ram8(game::kDescriptionBuffer), c.first) << c.what << ": the buffer";
    EXPECT_EQ(r.rig.ram8(game::kDescriptionBuffer + 26), 0xFF) << c.what << ": the line's end";
  }
}

TEST(DescriptionLine, ARecordIsCutAfter26Bytes) {
  inventory::Rig r;
  // Relies on the first row of line_cases being bag row 0, item 5; a row inserted before it would
  // change the expected bytes.
  line_setup(r.wsc(), line_cases()[0]);
  game::draw_inventory_item_description_core(r.m);
  // Record 5: 0x65 0x50, then 25 bytes 0x25 of which 24 fit.
  std::vector<std::uint8_t> expected = {0x65, 0x50};
  // 2 + 24 characters fill the 26 places and the 0xFF takes the 27th, so a copy that ran one byte
  // too far would show as 0x25 at the end.
  expected.insert(expected.end(), 24, 0x25);
  expected.push_back(0xFF);
  std::vector<std::uint8_t> buffer;
  for (int k = 0; k < 27; ++k) buffer.push_back(r.rig.ram8(game::kDescriptionBuffer + k));
  EXPECT_EQ(menu::hex_bytes(buffer), menu::hex_bytes(expected));
}

struct ContextCase {
  const char* what;
  std::uint8_t context, side, index, key_item_mode, flags;
  // An int, so that -1 stays apart from every character byte.
  int first;  // the line's first character; -1: nothing drawn
};

// Contexts 1, 2, 3 and 7 lead to the inventory, equipment, transfer and command lines, while 0 and
// 4 draw nothing. Some texts differ from the direct handlers' rows: equipment slot 8 expects key
// 153 here but 155 in line_cases, and command 2 expects key 531 rather than 160.
const std::vector<ContextCase>& context_cases() {
  static const std::vector<ContextCase> cases = {
      {"inventory, bag row 0", 1, 0, 0, 0, 0, record(5)},
      {"inventory, bag row 8", 1, 0, 8, 0, 0, key_text(152)},
      {"inventory, key item 0", 1, 1, 0, 0, 0, record(0x21)},
      {"equipment, slot 1", 2, 0, 1, 0, 0, record(0x16)},
      {"equipment, slot 8", 2, 0, 8, 0, 0, key_text(153)},
      {"equipment, slot 9", 2, 0, 9, 0, 0, key_text(152)},
      {"equipment, bag row 3 (uses 0xFF)", 2, 1, 3, 0, 0, record(255)},
      {"transfer, key item 1 (id 0xFC)", 3, 1, 1, 1, 0, record(255)},
      {"transfer, bag row 2", 3, 1, 2, 0, 0, record(0x0B)},
      {"transfer, locked member, slot 0", 3, 0, 0, 0, 0x40, record(255)},
      {"transfer, locked member, row 8", 3, 0, 8, 0, 0x40, record(255)},
      {"command 0", 7, 0, 0, 0, 0, key_text(158)},
      {"command 2", 7, 0, 2, 0, 0, 0x10 + 12},
      {"command 5", 7, 0, 5, 0, 0, key_text(158)},
      {"context 0", 0, 0, 0, 0, 0, -1},
      {"context 4", 4, 0, 0, 0, 0, -1},
  };
  return cases;
}

void context_setup(emu::Wsc& wsc, const ContextCase& c) {
  // line_setup reads neither the address nor the body nor the expected byte, so 0 and nullptr are
  // enough for them.
  line_setup(wsc, {c.what, 0, nullptr, c.side, c.index, c.key_item_mode, c.flags, 0});
  wsc.ram[0xD83F] = c.context;
  // 0x5A is outside both the records' 0x60-0x6F and the texts' 0x10-0x1D, so it survives only if
  // nothing was drawn.
  wsc.ram[0x1800 + 16 * 64 + 4] = 0x5A;
}

TEST(MenuSelectionDescription, FollowsTheMenuContext) {
  for (const ContextCase& c : context_cases()) {
    inventory::Rig r;
    context_setup(r.wsc(), c);
    // Marker values: the routine must hand AX, SI and ES back unchanged, whether or not it draws.
    r.m.regs->ax = 0x1111;
    r.m.regs->si = 0x2222;
    r.m.regs->es = 0x3333;
    game::draw_menu_selection_description_core(r.m);
    const std::uint8_t line = r.rig.ram8(0x1800 + 16 * 64 + 4);
    EXPECT_EQ(line, c.first < 0 ? 0x5A : c.first) << c.what << ": the line's first character";
    if (c.first < 0) {
      EXPECT_EQ(r.rig.ram8(game::kDescriptionBuffer), 0xAA) << c.what << ": the buffer changed";
    }
    EXPECT_EQ(r.m.regs->ax, 0x1111) << c.what;
    EXPECT_EQ(r.m.regs->si, 0x2222) << c.what;
    EXPECT_EQ(r.m.regs->es, 0x3333) << c.what;
  }
}

TEST(DescriptionHandlers, ReturnOnlyFromTheirOwnBank) {
  // A return pops the word at 0x37FE and leaves SP at 0x3800. With CS 0x5000 SP has to stay put,
  // which shows that no return took place.
  for (const std::uint16_t cs : {0x4000, 0x5000}) {
    inventory::Rig r;
    r.m.regs->cs = cs;
    r.m.regs->sp = 0x37FE;
    r.rig.set_ram16(0x37FE, 0x1234);
    game::ignore_menu_item_description(r.m);
    EXPECT_EQ(r.m.regs->sp, cs == 0x4000 ? 0x3800 : 0x37FE) << "CS 0x" << std::hex << cs;
  }
}

TEST(DescriptionsAgainstRom, StandInCases) {
  const std::vector<std::uint32_t> callees = {menu::kDrawText, 0x347F06};
  for (const LineCase& k : line_cases()) {
    DiffCase c =
        inventory::inventory_case(k.address, callees, [k](emu::Wsc& wsc) { line_setup(wsc, k); });
    SCOPED_TRACE(std::string(k.what) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  for (const ContextCase& k : context_cases()) {
    DiffCase c =
        inventory::inventory_case(0x348262, callees, [k](emu::Wsc& wsc) { context_setup(wsc, k); });
    SCOPED_TRACE(std::string("draw_menu_selection_description, ") + k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  // This handler needs no menu state, so the set-up is empty and the case runs on the register
  // pattern from inventory_case alone.
  DiffCase c = inventory::inventory_case(0x348284, callees, [](emu::Wsc&) {});
  SCOPED_TRACE("ignore_menu_item_description (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
