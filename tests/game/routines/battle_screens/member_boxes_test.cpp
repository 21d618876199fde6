// The member boxes, a member's item list, the description line and the enemy list: golden rows
// of screens 0 and 1 in the battle world's RAM, where every cell decodes to the code that put it
// there, and the routines against their stand-ins (or the game's code with TAMROK_TEST_ROM).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/battle_menus_cases.h"
#include "game/routines/battle_screens/routines.h"

namespace tamrok::test::menus {
namespace {

constexpr std::uint16_t kPalette7 = 0x0F00;
constexpr std::uint16_t kPalette15 = 0x1F00;

std::uint16_t glyph_cell(std::uint8_t code, std::uint16_t attribute) {
  return static_cast<std::uint16_t>(attribute + code);
}
std::uint16_t numeral_cell(int digit, std::uint16_t attribute) {
  return glyph_cell(static_cast<std::uint8_t>(0xBB + digit), attribute);
}
std::uint16_t battle_digit_cell(int digit) {
  return static_cast<std::uint16_t>(battle_digit_word(digit) + 0x0FC0);
}

// The four boxes: member 0 HP 1,500; member 1 knocked out (HP 0); member 2 poisoned but shown by
// the transformation menu; member 3 poisoned with HP 7. Counters 3, 12, 0, 9.
void four_members(emu::Wsc& wsc) {
  put_member(wsc, 0, 1500);
  put_member(wsc, 1, 0);
  put_member(wsc, 2, 50, 0x10);
  put_member(wsc, 3, 7, 0x10);
  const std::uint8_t counters[] = {0xF3, 0x0C, 0x50, 0x09};
  for (int k = 0; k < 4; ++k) wsc.ram[0xD000 + 31 * k + 10] = counters[k];
  wsc.ram[0xEC81] = 1;
  wsc.ram[0xD713] = 2;
  wsc.ram[0xDC1A] = 0x80;
  wsc.ram[0xDC1B] = 0x81;
}

// Member 0 with its agility below its own, member 1's slot empty, the rest as in four_members.
void lowered_and_empty(emu::Wsc& wsc) {
  four_members(wsc);
  wsc.ram[0xD71A + 9] = 10;  // agility 10 against 42
  wsc.ram[0xD000 + 31] = 0xFF;
  wsc.ram[0xEC81] = 0;
}

TEST(MemberBoxes, GoldenRowsOfTheFourBoxes) {
  MenuRig r;
  four_members(r.wsc());
  game::Machine m = r.machine();
  m.regs->ax = 2;  // member 2's box highlighted
  game::draw_battle_member_boxes_core(m);
  EXPECT_EQ(m.regs->ax, 2);

  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("box " + std::to_string(k));
    const std::uint16_t frame = k == 2 ? 0x1FD5 : 0x0FD5;
    EXPECT_EQ(r.cell(0, 1 + 7 * k, 14), frame);
    EXPECT_EQ(r.cell(0, 7 + 7 * k, 17), frame + 8);
    const std::uint16_t colour = k == 2 ? kPalette15 : kPalette7;
    EXPECT_EQ(r.cell(1, 2 + 7 * k, 15), glyph_cell(static_cast<std::uint8_t>(0xF0 + k), colour));
    EXPECT_EQ(r.cell(1, 5 + 7 * k, 15), glyph_cell(0xFF, colour));
    EXPECT_EQ(r.cell(1, 3 + 7 * k, 17), glyph_cell(0xD1, colour));
    EXPECT_EQ(r.cell(1, 4 + 7 * k, 17), glyph_cell(0xCF, colour));
  }
  // 1,500 shows 999 in glyph digits.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.cell(1, 3 + i, 16), numeral_cell(9, kPalette7));
  // HP 0: the cartridge's text in place of the digits.
  EXPECT_EQ(r.cell(1, 10, 16), glyph_cell(kKnockedOut[0], kPalette7));
  EXPECT_EQ(r.cell(1, 12, 16), glyph_cell(kKnockedOut[2], kPalette7));
  // Member 2 is poisoned, but the transformation menu shows it: glyph digits, in palette 15.
  EXPECT_EQ(r.cell(1, 17, 16), numeral_cell(30, kPalette15));
  EXPECT_EQ(r.cell(1, 18, 16), numeral_cell(5, kPalette15));
  EXPECT_EQ(r.cell(1, 19, 16), numeral_cell(0, kPalette15));
  // Member 3 poisoned: battle digits, the blank as the glyph.
  EXPECT_EQ(r.cell(1, 24, 16), glyph_cell(0xD9, kPalette7));
  EXPECT_EQ(r.cell(1, 25, 16), glyph_cell(0xD9, kPalette7));
  EXPECT_EQ(r.cell(1, 26, 16), battle_digit_cell(7));
  // The counters, compacted: 3, 12, 0, 9.
  EXPECT_EQ(r.cell(1, 5, 17), numeral_cell(3, kPalette7));
  EXPECT_EQ(r.cell(1, 12, 17), numeral_cell(1, kPalette7));
  EXPECT_EQ(r.cell(1, 13, 17), numeral_cell(2, kPalette7));
  EXPECT_EQ(r.cell(1, 19, 17), numeral_cell(0, kPalette15));
  EXPECT_EQ(r.cell(1, 26, 17), numeral_cell(9, kPalette7));
  // Four members present; three standing (the knocked-out one shifts nothing in).
  EXPECT_EQ(r.wsc().ram[0xDC1A], 0x0F);
  EXPECT_EQ(r.wsc().ram[0xDC1B], 0x0F);
}

TEST(MemberBoxes, LoweredStatAndEmptySlot) {
  MenuRig r;
  lowered_and_empty(r.wsc());
  game::Machine m = r.machine();
  m.regs->dx = 0x0000;
  m.regs->bx = 0x0A06;
  game::draw_battle_skill_list_core(m);
  EXPECT_EQ(r.cell(1, 3, 16), battle_digit_cell(9));
  EXPECT_EQ(r.cell(1, 4, 16), battle_digit_cell(9));
  EXPECT_EQ(r.cell(1, 5, 16), battle_digit_cell(9));
  // The empty slot's label is placed from its own box's origin (9, 15): at (8, 16).
  EXPECT_EQ(r.cell(1, 8, 16), glyph_cell(key_char(0x117), kPalette7));
  EXPECT_EQ(r.cell(1, 9, 16), glyph_cell(key_char(0x117) + 1, kPalette7));
  EXPECT_EQ(r.cell(1, 1, 16), 0) << "nothing over the box before";
  EXPECT_EQ(r.cell(1, 9, 15), 0);  // no name in the empty box
  EXPECT_EQ(r.wsc().ram[0xDC1A], 0x0B);
  EXPECT_EQ(r.wsc().ram[0xDC1B], 0x0F);
  EXPECT_EQ(r.wsc().ram[0xDD77], 0);  // the colour flag restored

  // An empty first slot: its label from the caller's BX.
  MenuRig first;
  lowered_and_empty(first.wsc());
  first.wsc().ram[0xD000] = 0xFF;
  game::Machine f = first.machine();
  f.regs->bx = 0x0A06;
  game::draw_battle_skill_list_core(f);
  EXPECT_EQ(first.cell(1, 5, 11), glyph_cell(key_char(0x117), kPalette7));
}

// A party of three: the fourth box's label in the fourth box, the third member's HP row whole.
TEST(MemberBoxes, PartyOfThreeLabelsTheFourthBox) {
  MenuRig r;
  four_members(r.wsc());
  r.wsc().ram[0xD000 + 3 * 31] = 0xFF;
  r.wsc().ram[0xD713] = 0;  // member 2 in battle digits: poisoned, HP 50
  game::Machine m = r.machine();
  m.regs->dx = 0x0000;
  game::draw_battle_skill_list_core(m);
  EXPECT_EQ(r.cell(1, 22, 16), glyph_cell(key_char(0x117), kPalette7));
  EXPECT_EQ(r.cell(1, 23, 16), glyph_cell(key_char(0x117) + 1, kPalette7));
  EXPECT_EQ(r.cell(1, 15, 16), 0) << "no label in the third box";
  EXPECT_EQ(r.cell(1, 16, 16), 0) << "no label in the third box";
  EXPECT_EQ(r.cell(1, 17, 16), glyph_cell(0xD9, kPalette7));
  EXPECT_EQ(r.cell(1, 18, 16), battle_digit_cell(5));
  EXPECT_EQ(r.cell(1, 19, 16), battle_digit_cell(0));
}

TEST(MemberBoxes, HighlightMasks) {
  for (const auto& [ax, mask] : std::vector<std::pair<std::uint16_t, int>>{
           {0, 1}, {3, 8}, {2, 4}, {4, 15}, {254, 0}, {7, 15}, {253, 15}}) {
    MenuRig r;
    four_members(r.wsc());
    game::Machine m = r.machine();
    m.regs->ax = ax;
    game::draw_battle_member_boxes_core(m);
    SCOPED_TRACE(ax);
    for (int k = 0; k < 4; ++k) {
      const bool lit = (mask >> k & 1) != 0;
      EXPECT_EQ(r.cell(0, 1 + 7 * k, 14), lit ? 0x1FD5 : 0x0FD5);
      EXPECT_EQ(r.cell(1, 3 + 7 * k, 17), glyph_cell(0xD1, lit ? kPalette15 : kPalette7));
    }
  }
}

// Member 1's slots from `slots`, scrolled by `scroll`; screen byte 1.
void item_slots(emu::Wsc& wsc, std::vector<std::uint16_t> slots, std::uint8_t scroll) {
  w::put_actor(wsc, 1, {.slots = std::move(slots)});
  wsc.ram[0xDC6E + 1] = scroll;
  wsc.ram[0xDC75] = 1;
}

std::uint16_t item(std::uint8_t id, std::uint8_t uses) {
  return static_cast<std::uint16_t>(uses << 8 | id);
}

std::uint16_t text_cell(std::uint8_t c) {
  return static_cast<std::uint16_t>(kPalette15 + c);
}

std::uint16_t icon_cell(std::uint8_t id) {
  return static_cast<std::uint16_t>(icon_word(icon_of(id)) + 0x1E13);
}

TEST(ItemList, RowsOfUsesNamesAndIcons) {
  MenuRig r;
  item_slots(r.wsc(), {item(5, 5), item(8, 120), item(10, 254), item(12, 9)}, 0);
  game::Machine m = r.machine();
  m.regs->ax = 1;
  game::draw_actor_item_list_core(m);
  EXPECT_EQ(r.wsc().ram[0xDC72], 0);
  // 5 uses: key 0x11A's text at column 12, the digit one column right.
  EXPECT_EQ(r.cell(1, 3, 11), icon_cell(5));
  EXPECT_EQ(r.cell(1, 4, 11), text_cell(5));
  EXPECT_EQ(r.cell(1, 12, 11), text_cell(key_char(0x11A)));
  EXPECT_EQ(r.cell(1, 13, 11), numeral_cell(5, kPalette15));
  // 120 uses show 99.
  EXPECT_EQ(r.cell(1, 12, 12), numeral_cell(9, kPalette15));
  EXPECT_EQ(r.cell(1, 13, 12), numeral_cell(9, kPalette15));
  // 254: unlimited, key 0x11B.
  EXPECT_EQ(r.cell(1, 12, 13), text_cell(key_char(0x11B)));
  EXPECT_EQ(r.cell(1, 13, 13), text_cell(key_char(0x11B) + 1));
  EXPECT_EQ(r.cell(1, 3, 14), 0);  // three rows only

  // Scrolled by 2: item 12 with a label for an icon, then empty slots (uses 255; id 254 with 254).
  MenuRig s;
  item_slots(s.wsc(), {item(5, 5), item(8, 120), item(11, 9), 0xFFFF, item(254, 254)}, 2);
  game::Machine n = s.machine();
  n.regs->ax = 1;
  game::draw_actor_item_list_core(n);
  EXPECT_EQ(s.cell(1, 3, 11), text_cell(key_char(0x11F)));  // item 11 has no icon: its label
  EXPECT_EQ(s.cell(1, 4, 11), text_cell(11));
  for (int row = 12; row <= 13; ++row) {
    EXPECT_EQ(s.cell(1, 3, row), text_cell(key_char(0x11F)));  // DL = 0xFF: a label too
    EXPECT_EQ(s.cell(1, 4, row), text_cell(key_char(0x11C)));
    EXPECT_EQ(s.cell(1, 12, row), text_cell(key_char(0x11D)));
  }
}

TEST(ItemList, NoUsableItemHidesTheCommandCursor) {
  MenuRig r;
  item_slots(r.wsc(), {0xFFFF, item(254, 254), item(3, 0)}, 0);
  for (int s = 0; s < 4; ++s) r.wsc().ram[0xC002 + 4 * s] = 90;
  game::Machine m = r.machine();
  m.regs->ax = 1;
  game::draw_actor_item_list_core(m);
  EXPECT_EQ(r.cell(1, 2, 11), text_cell(key_char(0x118)));
  EXPECT_EQ(r.cell(1, 2, 12), text_cell(key_char(0x119)));
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(r.ram16(static_cast<std::uint16_t>(0xC002 + 4 * s)), 0x0090);
  EXPECT_EQ(r.cell(1, 4, 11), 0);
}

TEST(ItemList, DescriptionLine) {
  // The chosen slot (row 1, scroll 0) holds item 5: its record.
  MenuRig r;
  item_slots(r.wsc(), {item(2, 3), item(5, 5)}, 0);
  r.wsc().ram[0xD6E1] = 1;
  r.wsc().ram[0xDC62 + 1] = 1;
  game::Machine m = r.machine();
  game::selected_equipment_name_or_placeholder_core(m);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(r.cell(1, 1 + i, 1), text_cell((5 + i) & 0x7F));
  EXPECT_EQ(r.cell(1, 27, 1), text_cell(0xFF));  // blanked
  EXPECT_EQ(r.cell(1, 30, 1), 0);

  // An empty slot: key 0x11E.
  MenuRig e;
  item_slots(e.wsc(), {0xFFFF}, 0);
  e.wsc().ram[0xD6E1] = 1;
  game::Machine n = e.machine();
  game::selected_equipment_name_or_placeholder_core(n);
  EXPECT_EQ(e.cell(1, 1, 1), text_cell(key_char(0x11E)));
  EXPECT_EQ(e.cell(1, 3, 1), text_cell(0xFF));
  EXPECT_EQ(n.regs->ds, 0x8000);  // the key's own segment again

  // A description the text table holds is read from there.
  MenuRig t;
  item_slots(t.wsc(), {item(5, 5)}, 0);
  t.wsc().ram[0xD6E1] = 1;
  game::TextTable& table = game::Session::of(t.wsc()).text_table;
  table.blob[0x9000] = 0x61;
  table.blob[0x9001] = 0x62;
  table.blob[0x9002] = 0xFF;
  table.description_offsets[5] = 0x9000;
  game::Machine d = t.machine();
  game::selected_equipment_name_or_placeholder_core(d);
  EXPECT_EQ(t.cell(1, 1, 1), text_cell(0x61));
  EXPECT_EQ(t.cell(1, 2, 1), text_cell(0x62));
  EXPECT_EQ(t.cell(1, 3, 1), text_cell(0xFF));
}

TEST(EnemyList, GroupsAndTheirCounts) {
  MenuRig none;
  for (int i = 0; i < 64; ++i) none.wsc().ram[0x1800 + 64 * 11 + i] = 0x33;
  game::Machine n = none.machine();
  game::draw_party_status_row_core(n);
  EXPECT_EQ(none.cell(1, 17, 11), 0x3333);
  EXPECT_EQ(none.cell(1, 26, 11), 0x3333);

  MenuRig r;
  r.wsc().ram[0xD6D4] = 3;
  r.wsc().ram[0xDC75] = 1;
  w::put_group(r.wsc(), 0, 0x41, 2);
  w::put_group(r.wsc(), 1, 0x42, 13);
  w::put_group(r.wsc(), 2, 0x43, 0);
  game::Machine m = r.machine();
  game::draw_party_status_row_core(m);
  const std::uint8_t counts[3][2] = {{2, 0}, {1, 3}, {0, 0}};
  for (int g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    EXPECT_NE(r.cell(1, 17, 11 + g), 0);  // the group's name
    EXPECT_EQ(r.cell(1, 26, 11 + g), numeral_cell(counts[g][0], kPalette15));
  }
  EXPECT_EQ(r.cell(1, 27, 12), numeral_cell(3, kPalette15));
  EXPECT_EQ(r.cell(1, 27, 11), 0);
}

// --- Against the stand-ins ---

struct BoxCase {
  std::string what;
  std::uint32_t address;
  std::function<void(emu::Wsc&)> setup;
};

std::function<void(emu::Wsc&)> with_ax(std::function<void(emu::Wsc&)> scene, std::uint16_t ax) {
  return [scene, ax](emu::Wsc& wsc) {
    scene(wsc);
    wsc.cpu.ax = ax;
  };
}

TEST(MemberBoxesAgainstRom, BoxesListsAndTheEnemyList) {
  const auto items = [](std::vector<std::uint16_t> slots, std::uint8_t scroll) {
    return [slots, scroll](emu::Wsc& wsc) {
      item_slots(wsc, slots, scroll);
      wsc.ram[0xD6E1] = 1;
      wsc.ram[0xDC62 + 1] = 2;
      wsc.cpu.ax = 0x3301;
    };
  };
  const auto groups = [](int n) {
    return [n](emu::Wsc& wsc) {
      wsc.ram[0xD6D4] = static_cast<std::uint8_t>(n);
      wsc.ram[0xDC75] = 1;
      wsc.ram[0xDD77] = 1;
      for (int g = 0; g < 3; ++g)
        w::put_group(wsc, g, static_cast<std::uint8_t>(0x40 + g),
                     static_cast<std::uint8_t>(5 * g + 1));
    };
  };
  const std::vector<BoxCase> cases = {
      {"boxes, AX 2", 0x362987, with_ax(four_members, 2)},
      {"boxes, AX 254", 0x362987, with_ax(four_members, 254)},
      {"boxes, AX 7", 0x362987, with_ax(four_members, 7)},
      {"boxes, AX 3, lowered and empty", 0x362987, with_ax(lowered_and_empty, 3)},
      {"skill list, four members", 0x36271F, four_members},
      {"skill list, lowered and empty", 0x36271F, lowered_and_empty},
      {"item list", 0x362EAC, items({item(5, 5), item(8, 120), item(10, 254), item(12, 9)}, 0)},
      {"item list scrolled", 0x362EAC,
       items({item(5, 5), item(8, 120), item(11, 9), 0xFFFF, item(254, 254)}, 2)},
      {"item list, uses 10 and 0", 0x362EAC, items({item(5, 10), item(6, 0), item(7, 1)}, 0)},
      {"item list, nothing usable", 0x362EAC, items({0xFFFF, item(254, 254)}, 0)},
      {"description", 0x36306E, items({item(1, 1), item(2, 2), item(200, 3)}, 0)},
      {"description, empty slot", 0x36306E, items({item(1, 1)}, 0)},
      {"enemy list, none", 0x363714, groups(0)},
      {"enemy list, one", 0x363714, groups(1)},
      {"enemy list, three", 0x363714, groups(3)},
  };
  for (const BoxCase& b : cases) {
    SCOPED_TRACE(b.what);
    TAMROK_EXPECT_SAME_AS_ROM(menu_case(b.address, b.setup));
  }
}

// Where an empty slot's label goes (in its own box, from the origin the step after the box
// before left in BX) is this program's reading; the game's code settles it.
TEST(MemberBoxesAgainstRom, EmptySlotLabelAsTheCartridgeHasIt) {
  for (const int empty : {1, 3}) {
    SCOPED_TRACE("member " + std::to_string(empty) + " empty");
    DiffCase c = menu_case(0x36271F, [empty](emu::Wsc& wsc) {
      four_members(wsc);
      wsc.ram[0xD000 + 31 * empty] = 0xFF;
    });
    c.needs_game_cartridge = true;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(MemberBoxesAgainstRom, SkillListFromRandomStates) {
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(menu_case(0x36271F, nullptr), 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    for (int k = 0; k < 4; ++k) {
      put_member(wsc, k, d.one_of<std::uint16_t>({0, 1, 9, 10, 998, 999, 1000, 40000}),
                 d.one_of<std::uint8_t>({0, 0, 0x02, 0x10, 0x80}));
      wsc.ram[0xD000 + 31 * k] = d.chance(1, 5) ? 0xFF : 0;
      wsc.ram[0xD000 + 31 * k + 10] = d.byte();
      wsc.ram[0xD71A + 32 * k + 7 + d.byte(0, 2)] = d.byte(39, 44);
    }
    wsc.ram[0xEC81] = d.byte(0, 2);
    wsc.ram[0xD713] = d.byte(0, 4);
    wsc.ram[0xDD77] = d.byte(0, 1);
    wsc.ram[0xDC1A] = d.byte();
    wsc.ram[0xDC1B] = d.byte();
    wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(1, 20) << 8 | d.byte(1, 28));
  });
}

TEST(MemberBoxesAgainstRom, ItemListFromRandomStates) {
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(menu_case(0x362EAC, nullptr), 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint8_t member = d.byte(0, 3);
    std::vector<std::uint16_t> slots;
    for (int s = 0; s < 8; ++s) {
      slots.push_back(item(d.one_of<std::uint8_t>({0, 3, 7, 100, 254, 255}),
                           d.one_of<std::uint8_t>({0, 1, 9, 10, 99, 100, 253, 254, 255})));
    }
    w::put_actor(wsc, member, {.slots = slots});
    wsc.ram[0xDC6E + member] = d.byte(0, 5);
    wsc.ram[0xDC75] = d.byte(0, 1);
    wsc.ram[0xDD77] = d.byte(0, 1);
    wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 | member);
  });
}

}  // namespace
}  // namespace tamrok::test::menus
