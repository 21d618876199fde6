// The options screen's value column for each option byte, the Y-key panel's category names, the
// category list and the cursor placed from a position table, run as bodies on the stand-in; and
// the screen's natives declining when any one of their texts is unknown.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/options_screen/routines.h"
#include "game/text/text_key_places.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kBlank = 0x0000;

std::vector<std::uint8_t> options_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("options_screen_standins");
  return cartridge_copy(assembled);
}

// Each text key shows as one character of its own: 0xA0 + (key - 109) for the screen's keys,
// 0x80 + category for the category names.
std::uint16_t shown(int key) {
  return static_cast<std::uint16_t>(0x1F00 | (0xA0 + key - 109));
}
std::uint16_t category_shown(int category) {
  return static_cast<std::uint16_t>(0x1F00 | (0x80 + category));
}

struct Rig {
  GameRig rig{options_rom()};
  game::Machine m = rig.machine();
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ds = 0x1234;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
    for (int key = 109; key <= 138; ++key) {
      menu::load_key_text(rig.wsc(), static_cast<game::TextKey>(key),
                          static_cast<std::uint16_t>(0xD400 + 2 * (key - 109)),
                          {static_cast<std::uint8_t>(0xA0 + key - 109), 0xFF});
    }
    for (int category = 0; category <= 9; ++category) {
      menu::load_key_text(
          rig.wsc(), static_cast<game::TextKey>(game::text_keys::party_menu_category_0 + category),
          static_cast<std::uint16_t>(0xD480 + 2 * category),
          {static_cast<std::uint8_t>(0x80 + category), 0xFF});
    }
    m = rig.machine();  // the view that reads the texts just loaded
  }
  std::uint16_t cell(int column, int row) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + row * 64 + column * 2));
  }
};

TEST(OptionValues, EachOptionShowsTheTextOfItsBit) {
  struct Case {
    std::uint8_t options, speed;
    std::uint16_t dash_label, dash, target, preview, speed_digit;
  };
  const Case cases[] = {
      // Dash on without the button mode bit: "while held", targeting and preview off.
      {0x01, 3, shown(118), shown(120), shown(122), shown(124), 0x1FBB + 4},
      {0x00, 7, kBlank, shown(117), shown(122), shown(124), 0x1FBB + 8},
      {0x0F, 0, shown(118), shown(119), shown(121), shown(123), 0x1FBB + 1},
      {0x1F, 4, shown(118), shown(119), shown(121), shown(123), 0x1FBB + 5},
      {0x06, 5, kBlank, shown(117), shown(121), shown(124), 0x1FBB + 6},
  };
  for (const Case& k : cases) {
    Rig r;
    r.rig.set_ram8(game::kFieldOptions, k.options);
    r.rig.set_ram8(game::kDialogueSpeed, k.speed);
    game::option_values_core(r.m);
    const std::string what = "field_options 0x" + std::to_string(k.options) + " (decimal), speed " +
                             std::to_string(k.speed);
    EXPECT_EQ(r.cell(20, 4), k.dash_label) << what << ": the dash label";
    EXPECT_EQ(r.cell(23, 4), k.dash) << what << ": dash";
    EXPECT_EQ(r.cell(23, 6), k.target) << what << ": automatic targeting";
    EXPECT_EQ(r.cell(23, 8), k.preview) << what << ": monster preview";
    EXPECT_EQ(r.cell(25, 10), k.speed_digit) << what << ": the speed shown as speed + 1";
  }
}

TEST(OptionsScreen, LabelsAndValuesWithEveryRegisterKept) {
  Rig r;
  r.rig.set_ram8(game::kFieldOptions, 0x1F);
  r.rig.set_ram8(game::kDialogueSpeed, 2);
  r.m.regs->ax = 0x1111;
  r.m.regs->bx = 0x2222;
  r.m.regs->cx = 0x3333;
  r.m.regs->si = 0x4444;
  const emu::V30MZRegisters before = *r.m.regs;
  game::draw_options_screen_core(r.m);
  EXPECT_EQ(r.cell(2, 1), shown(109)) << "the title";
  EXPECT_EQ(r.cell(14, 1), shown(110));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(r.cell(4, 4 + 2 * i), shown(111 + i)) << "the label of line " << i;
  }
  EXPECT_EQ(r.cell(23, 6), shown(121)) << "the values are drawn too";
  EXPECT_EQ(r.cell(25, 10), 0x1FBB + 3);
  EXPECT_EQ(r.rig.ram8(0xC003 + 4 * 4), 0xE0) << "cursor sprite 4 moved off the picture";
  EXPECT_EQ(r.m.regs->ax, before.ax);
  EXPECT_EQ(r.m.regs->bx, before.bx);
  EXPECT_EQ(r.m.regs->cx, before.cx);
  EXPECT_EQ(r.m.regs->si, before.si);
  EXPECT_EQ(r.m.regs->ds, before.ds);
}

// None of these texts has a known ROM address: a native missing any one text it may draw
// declines at its entry, before it draws or returns, and the cartridge draws the screen.
TEST(OptionsScreen, EachUnknownTextLeavesTheDrawingToTheCartridge) {
  struct Case {
    const char* what;
    void (*native)(game::Machine&);
    int first_key, last_key;
  };
  const Case cases[] = {
      {"draw_option_values", game::draw_option_values, 117, 124},
      {"draw_options_screen", game::draw_options_screen, 109, 124},
  };
  for (const Case& c : cases) {
    for (int missing = c.first_key; missing <= c.last_key; ++missing) {
      ASSERT_FALSE(game::text_key_known(static_cast<game::TextKey>(missing)));
      Rig r;
      r.rig.set_ram8(game::kFieldOptions, 0x1F);
      r.rig.session().text_table.key_offsets[missing] = -1;
      const std::uint16_t value_cell = r.cell(23, 6);
      c.native(r.m);
      const std::string what =
          std::string(c.what) + " without the text of key " + std::to_string(missing);
      EXPECT_TRUE(r.rig.session().native_declined) << what;
      EXPECT_EQ(r.m.regs->sp, 0x3800) << what << ": no return performed";
      EXPECT_EQ(r.cell(23, 6), value_cell) << what << ": nothing drawn";
    }
  }
}

TEST(OptionPanels, TheYKeyPanelNamesEachKeysCategory) {
  // A byte of 0 shows category 0's name; above 9 none (the ROM's word table ends at 9).
  Rig r;
  const std::uint8_t order[] = {0, 1, 9, 10};
  for (int key = 0; key < 4; ++key) r.rig.set_ram8(game::kPartyOrder + key, order[key]);
  game::draw_option_panel_core(r.m, 4);
  EXPECT_EQ(r.cell(14, 6), shown(135)) << "the Y1 label";
  EXPECT_EQ(r.cell(14, 12), shown(138)) << "the Y4 label";
  EXPECT_EQ(r.cell(22, 6), category_shown(0)) << "Y1 opens category 0";
  EXPECT_EQ(r.cell(22, 8), category_shown(1)) << "Y2 opens category 1";
  EXPECT_EQ(r.cell(22, 10), category_shown(9)) << "Y3 opens category 9";
  EXPECT_EQ(r.cell(22, 12), r.cell(27, 12)) << "Y4's category 10: no name, the panel's blank";
}

TEST(OptionPanels, EveryKindDrawsItsTextsAndHidesTheSecondCursorButTheButtonMode) {
  struct Case {
    int kind;
    int key;
    int column, row;
  };
  const Case cases[] = {{0, 125, 16, 6}, {1, 129, 16, 12}, {2, 130, 16, 9}, {3, 134, 25, 8}};
  for (const Case& k : cases) {
    Rig r;
    r.rig.set_ram8(0xC003 + 4 * 8, 0x50);  // sprite 8 shown
    game::draw_option_panel_core(r.m, k.kind);
    EXPECT_EQ(r.cell(k.column, k.row), shown(k.key)) << "panel kind " << k.kind;
    EXPECT_EQ(r.rig.ram8(0xC003 + 4 * 8), k.kind == 1 ? 0x50 : 0xE0)
        << "panel kind " << k.kind << ": the x of sprite 8";
  }
}

TEST(OptionCategoryList, NamesCategoriesOneToNine) {
  Rig r;
  game::draw_dialogue_member_list_core(r.m);
  for (int category = 1; category <= 9; ++category) {
    EXPECT_EQ(r.cell(23, 4 + category), category_shown(category)) << "category " << category;
  }
}

TEST(OptionCursors, PlacedFromThePositionTableAndRemembered) {
  Rig r;
  r.rig.set_ram8(0xD843, 1);
  r.rig.set_ram8(0xD844, 2);
  r.m.regs->di = 0xE000;  // the stand-in's positions: 0x3010, 0x3820, 0x4030
  game::dialogue_cursor_core(r.m, 0xD843, 4);
  EXPECT_EQ(r.rig.ram16(0x014A), 0x3820);
  EXPECT_EQ(r.rig.ram8(0xC003 + 4 * 4), 0x20) << "sprite 4's x";
  EXPECT_EQ(r.rig.ram8(0xC002 + 4 * 4), 0x38) << "sprite 4's y";
  r.m.regs->di = 0xE000;
  game::draw_options_secondary_cursor_core(r.m);
  EXPECT_EQ(r.rig.ram16(0x014A), 0x4030);
  EXPECT_EQ(r.rig.ram8(0xC003 + 4 * 8), 0x30) << "sprite 8's x";
}

// The label of an option bit: the text at DS:SI when AL AND AH is set, the one at DS:DI when not.
TEST(OptionLabelAgainstRom, TheBitChoosesTheText) {
  struct Case {
    std::uint8_t value, mask;
  };
  const Case cases[] = {{0x05, 0x04}, {0x05, 0x02}, {0x00, 0x00}, {0xFF, 0x80}};
  for (const Case& k : cases) {
    DiffCase c = menu::menu_case(0x3473F0, {menu::kDrawText}, [k](emu::Wsc& wsc) {
      const std::uint8_t on[] = {0x90, 0x91, 0xFF};
      const std::uint8_t off[] = {0x92, 0xFF};
      for (std::size_t i = 0; i < sizeof on; ++i) wsc.ram[0x4010 + i] = on[i];
      for (std::size_t i = 0; i < sizeof off; ++i) wsc.ram[0x4020 + i] = off[i];
      wsc.cpu.ax = static_cast<std::uint16_t>(k.mask << 8 | k.value);
      wsc.cpu.si = 0x4010;
      wsc.cpu.di = 0x4020;
      wsc.cpu.bx = 0x0617;
    });
    c.rom = case_cartridge(options_rom());
    SCOPED_TRACE("value " + std::to_string(k.value) + ", mask " + std::to_string(k.mask));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Without a translation the texts' ROM addresses are unknown here: the natives decline and the
// cartridge's routines draw the screen, its values and the dash panel from the bank's own copies
// of their texts.
TEST(OptionsScreenAgainstRom, UnknownTextsLeaveTheDrawingToTheCartridge) {
  ASSERT_FALSE(game::text_key_known(game::text_keys::draw_options_screen_1));
  for (const std::uint32_t address : {0x34728Du, 0x34737Cu, 0x347401u}) {
    DiffCase c = menu::menu_case(
        address, {0x340503, menu::kSetSprite16, menu::kDrawText, menu::kDecimalToBcd, 0x347E68},
        [](emu::Wsc& wsc) {
          wsc.ram[game::kFieldOptions] = 0x1F;
          wsc.ram[game::kDialogueSpeed] = 3;
        });
    c.rom = case_cartridge(options_rom());
    c.native_declines = true;
    SCOPED_TRACE(c.name + " without a translation");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
