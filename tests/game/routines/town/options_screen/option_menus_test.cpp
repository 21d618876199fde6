// The option sub-menus against their stand-ins, frame by frame with scripted keys: the choice
// each opens on, the wrap at both ends, the handler a choice dispatches (the dash menu's nested
// button mode menu among them), B leaving everything as it was, and Event 9 around the automatic
// targeting menu.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/options_screen/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kRight = emu::Wsc::kKeyX2;
constexpr std::uint16_t kLeft = emu::Wsc::kKeyX4;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr std::uint32_t kIrqVblank = 0x340F00;

constexpr std::uint32_t kDashMenu = 0x346C1A;
constexpr std::uint32_t kDashModeMenu = 0x346CCF;
constexpr std::uint32_t kAutoTargetMenu = 0x346DA7;
constexpr std::uint32_t kPreviewMenu = 0x346E6C;
constexpr std::uint32_t kSpeedMenu = 0x346F32;
constexpr std::uint32_t kOrderMenu = 0x346FDD;

std::vector<std::uint8_t> options_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("options_screen_standins");
  return cartridge_copy(assembled);
}

// The field menu's caption of the options row, the panels' texts and the category names.
void load_texts(emu::Wsc& wsc) {
  menu::load_key_text(wsc, game::text_keys::field_menu_label_5, 0x0100, {0xB0, 0xFF});
  for (int key = 125; key <= 138; ++key) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(key),
                        static_cast<std::uint16_t>(0x0200 + 2 * (key - 125)),
                        {static_cast<std::uint8_t>(0xA0 + key - 125), 0xFF});
  }
  for (int category = 0; category <= 9; ++category) {
    menu::load_key_text(
        wsc, static_cast<game::TextKey>(game::text_keys::party_menu_category_0 + category),
        static_cast<std::uint16_t>(0x0300 + 2 * category),
        {static_cast<std::uint8_t>(0x80 + category), 0xFF});
  }
}

struct Start {
  std::uint8_t options = 0x00;
  std::uint8_t speed = 3;
  std::uint8_t order[4] = {3, 1, 8, 2};
};

DiffCase menu_case(std::uint32_t address, const Start& start, std::vector<KeyStep> keys) {
  const std::vector<std::uint32_t> callees = {
      0x340009, 0x34005C, 0x340503, 0x34075B, 0x34078A, 0x340839, 0x34091D, 0x348518, 0x347261,
      0x347223, 0x347242, 0x347401, 0x34746C, 0x3474E1, 0x347581, 0x3475ED, 0x34769F};
  DiffCase c = menu::menu_case(address, callees, [start](emu::Wsc& wsc) {
    load_texts(wsc);
    route_vblank_interrupt(wsc, kIrqVblank);
    wsc.ram[0xD842] = 5;  // the field menu's options row
    wsc.ram[game::kFieldOptions] = start.options;
    wsc.ram[game::kDialogueSpeed] = start.speed;
    for (int key = 0; key < 4; ++key) wsc.ram[game::kPartyOrder + key] = start.order[key];
    wsc.cpu.ax = 0x1234;
    wsc.cpu.bx = 0x5678;
    wsc.cpu.bp = 0x0BB0;
    wsc.cpu.flags = 0x0002 | V30MZ::kIF;
  });
  c.rom = case_cartridge(options_rom());
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 60;
  c.keys = std::move(keys);
  return c;
}

// A key pressed on frame `frame` alone.
std::vector<KeyStep> taps(std::initializer_list<std::pair<std::uint64_t, std::uint16_t>> keys) {
  std::vector<KeyStep> steps;
  for (const auto& [frame, key] : keys) {
    steps.push_back({frame, key});
    steps.push_back({frame + 1, 0});
  }
  return steps;
}

struct MenuCase {
  std::string what;
  std::uint32_t address;
  Start start;
  std::vector<KeyStep> keys;
};

TEST(TwoValueOptionMenusAgainstRom, ChoicesWrapsAndHandlers) {
  const MenuCase cases[] = {
      {"dash off opens on choice 0; A keeps it off", kDashMenu, {0x1E}, taps({{3, kA}})},
      {"dash: X4 wraps 0 to 1, A opens the button mode menu, A there dashes while held",
       kDashMenu,
       {0x1A},
       taps({{3, kLeft}, {6, kA}, {10, kA}})},
      {"dash: B in the button mode menu keeps the dash menu open, B closes it",
       kDashMenu,
       {0x00},
       taps({{3, kRight}, {6, kA}, {10, kB}, {14, kB}})},
      {"button mode bit set opens on choice 1; X2 wraps to 0 and A dashes while held",
       kDashModeMenu,
       {0x1F},
       taps({{3, kRight}, {6, kA}})},
      {"button mode: A on choice 1 dashes while released",
       kDashModeMenu,
       {0x00},
       taps({{3, kRight}, {6, kA}})},
      {"monster preview: X2 then A turns it on",
       kPreviewMenu,
       {0x00},
       taps({{3, kRight}, {6, kA}})},
      {"monster preview: B changes nothing", kPreviewMenu, {0x08}, taps({{3, kRight}, {6, kB}})},
  };
  for (const MenuCase& k : cases) {
    DiffCase c = menu_case(k.address, k.start, k.keys);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Event 9 opens the automatic targeting menu with 1 and closes it with 0, whether a choice
// closes it or B does.
TEST(AutoTargetMenuAgainstRom, BracketedByEventNine) {
  const MenuCase cases[] = {
      {"A on choice 0 turns targeting off", kAutoTargetMenu, {0x1F}, taps({{3, kRight}, {6, kA}})},
      {"X4 from 0 wraps to 1, A turns it on", kAutoTargetMenu, {0x00}, taps({{3, kLeft}, {6, kA}})},
      {"B leaves it as it was", kAutoTargetMenu, {0x02}, taps({{3, kRight}, {6, kB}})},
  };
  for (const MenuCase& k : cases) {
    DiffCase c = menu_case(k.address, k.start, k.keys);
    c.hooks = {{HookRecorder::Kind::event, 9, {1, 0, 0}},
               {HookRecorder::Kind::event, 9, {0, 0, 0}}};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DialogueSpeedMenuAgainstRom, WrapsAtBothEndsAndBKeepsTheSpeed) {
  Start fastest;
  fastest.speed = 7;
  Start slowest;
  slowest.speed = 0;
  const MenuCase cases[] = {
      {"7 wraps to 0", kSpeedMenu, fastest, taps({{3, kRight}, {6, kA}})},
      {"0 wraps to 7", kSpeedMenu, slowest, taps({{3, kLeft}, {6, kA}})},
      {"B keeps the speed", kSpeedMenu, fastest, taps({{3, kLeft}, {6, kB}})},
  };
  for (const MenuCase& k : cases) {
    DiffCase c = menu_case(k.address, k.start, k.keys);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A opens the field menu's own list of categories for the row's key (its translated body on
// both sides, with the member list it draws): A there assigns the category under its cursor, B
// leaves the key as it was.
TEST(PartyOrderMenuAgainstRom, RowsWrapAndAAssignsTheRowsKey) {
  const MenuCase cases[] = {
      {"X1 from Y1 wraps to Y4, A opens its list on category 1, X3 and A assign 3, B leaves",
       kOrderMenu,
       {},
       taps({{3, kUp}, {6, kA}, {10, kDown}, {13, kA}, {17, kB}})},
      {"A on Y1 and A at once keep category 3", kOrderMenu, {}, taps({{3, kA}, {7, kA}, {11, kB}})},
      {"B in the list keeps the key, B leaves", kOrderMenu, {}, taps({{3, kA}, {7, kB}, {11, kB}})},
      {"an unassigned key opens the list on 0xFF", kOrderMenu, {0x00, 3, {0, 1, 8, 2}},
       taps({{3, kA}, {7, kDown}, {10, kA}, {14, kB}})},
      {"B at once", kOrderMenu, {}, taps({{3, kB}})},
  };
  for (const MenuCase& k : cases) {
    DiffCase c = menu_case(k.address, k.start, k.keys);
    c.callees.push_back(registered_row(0x347079));  // select_field_menu_assignment
    c.callees.push_back(registered_row(0x3476C7));  // draw_dialogue_member_list
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The two option cursors against their stand-ins from drawn states: the row byte at 0, the last
// row of the longest list (7), one past it or anywhere, over a table of places that differ at
// CS:DI (the dialogue speeds' eight), on drawn registers.
TEST(OptionCursorsAgainstRom, DrawnRowsAndTables) {
  for (const std::uint32_t address : {0x347223U, 0x347242U}) {
    SCOPED_TRACE(registered_row(address).name);
    DiffCase c = menu::menu_case(address, {0x340839}, nullptr);
    c.rom = case_cartridge(options_rom());
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.ram[0xD843] = d.one_of<std::uint8_t>({0, 7, 8, d.byte(0, 7), d.byte()});
      wsc.ram[0xD844] = d.one_of<std::uint8_t>({0, 7, 8, d.byte(0, 7), d.byte()});
      wsc.ram[0x014A] = d.byte();
      wsc.ram[0x014B] = d.byte();
      wsc.cpu.di = d.one_of<std::uint16_t>({0x6C9D, 0x6D4F, 0x6EF2, d.word(0x6C00, 0x7000)});
    });
  }
}

// A category's name from drawn categories 0 to 9 (the first and last named), maps, places and
// registers. A category past 9, which only an edited save holds, draws nothing natively where
// the cartridge reads code bytes as its text pointer, so no case draws one.
TEST(DialogueMemberNameAgainstRom, DrawnCategories) {
  DiffCase c = menu::menu_case(0x34769F, {menu::kDrawText}, load_texts);
  c.rom = case_cartridge(options_rom());
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint8_t category = d.one_of<std::uint8_t>({0, 1, 9, d.byte(0, 9)});
    wsc.cpu.dx = static_cast<std::uint16_t>(d.byte() << 8 | category);
    wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 | d.byte(0, 1));
    wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(0, 17) << 8 | d.byte(0, 27));
  });
}

}  // namespace
}  // namespace tamrok::test
