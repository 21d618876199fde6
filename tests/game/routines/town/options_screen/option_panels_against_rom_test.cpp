// The options screen, its value column, the five side panels of the option sub-menus and the
// list of categories a Y key can open, each on its registered row against its stand-in: each
// option bit set and clear, the dialogue speed at 0, 7 and past it, the Y keys' categories at
// the last named one (9), one past it and across the 0x7F mask, the cursors' sprites and the
// screen's map holding other values than the routine leaves, drawn registers and segments; and
// the native declining to the cartridge's routine when one text it shows is missing.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/options_screen/routines.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kDrawWindow = 0x340503;
constexpr std::uint32_t kDrawBcdLeft = 0x347E68;
constexpr std::uint32_t kScreen = 0x34728D;
constexpr std::uint32_t kValues = 0x34737C;
constexpr std::uint32_t kMemberName = 0x34769F;
constexpr std::uint32_t kMemberList = 0x3476C7;

struct Panel {
  std::uint32_t address;
  int first_key, last_key;  // the panel's own texts; the Y-key panel also names categories
};

const Panel kPanels[] = {
    {0x347401, 125, 125},  // draw_abbreviated_option_panel
    {0x34746C, 126, 129},  // draw_full_option_panel
    {0x3474E1, 130, 130},  // draw_centered_option_panel
    {0x347581, 132, 134},  // draw_dialogue_speed_panel
    {0x3475ED, 135, 138},  // draw_dialogue_party_order_panel
};

std::vector<std::uint8_t> options_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("options_screen_standins");
  return cartridge_copy(assembled);
}

// The screen's and the panels' texts and the category names, each one character of its own at
// the offset of the stand-in's copy; `missing` (a key) is left out.
void load_texts(emu::Wsc& wsc, int missing = -1) {
  for (int key = 109; key <= 124; ++key) {
    if (key == missing) continue;
    menu::load_key_text(wsc, static_cast<game::TextKey>(key),
                        static_cast<std::uint16_t>(0x0240 + 2 * (key - 109)),
                        {static_cast<std::uint8_t>(0xC0 + key - 109), 0xFF});
  }
  for (int key = 125; key <= 138; ++key) {
    if (key == missing) continue;
    menu::load_key_text(wsc, static_cast<game::TextKey>(key),
                        static_cast<std::uint16_t>(0x0200 + 2 * (key - 125)),
                        {static_cast<std::uint8_t>(0xA0 + key - 125), 0xFF});
  }
  for (int category = 0; category <= 9; ++category) {
    const int key = game::text_keys::party_menu_category_0 + category;
    if (key == missing) continue;
    menu::load_key_text(wsc, static_cast<game::TextKey>(key),
                        static_cast<std::uint16_t>(0x0300 + 2 * category),
                        {static_cast<std::uint8_t>(0x80 + category), 0xFF});
  }
}

int category_key(int category) {
  return game::text_keys::party_menu_category_0 + category;
}

// The routine at `address` with every text but `missing`: the window, sprite, text and number
// routines and the category's name run their registered natives on both sides (the screen's
// value column runs its stand-in on the cartridge's side).
DiffCase panel_case(std::uint32_t address, int missing = -1) {
  DiffCase c = menu::menu_case(address,
                               {kDrawWindow, menu::kSetSprite16, menu::kDrawText, kMemberName,
                                menu::kDecimalToBcd, kDrawBcdLeft},
                               [missing](emu::Wsc& wsc) { load_texts(wsc, missing); });
  c.rom = case_cartridge(options_rom());
  return c;
}

// Registers that differ from each other and from zero, so a register the routine should keep or
// set shows.
void distinct_registers(emu::Wsc& wsc) {
  wsc.cpu.ax = 0x1357;
  wsc.cpu.cx = 0x2468;
  wsc.cpu.dx = 0x9BDF;
  wsc.cpu.bx = 0xACE0;
  wsc.cpu.si = 0x1111;
  wsc.cpu.di = 0x2222;
  wsc.cpu.bp = 0x3333;
  wsc.cpu.ds = 0x1234;
  wsc.cpu.es = 0x5678;
}

// Sprite entries 0-15 (the three cursors and the four after them) and map 0's rows 0-17 filled
// with `fill`'s values, so that an entry or cell the routine should not write shows.
template <typename Fill>
void fill_sprites_and_map(emu::Wsc& wsc, Fill fill) {
  for (std::uint16_t at = 0xC000; at < 0xC000 + 4 * 16; ++at) wsc.ram[at] = fill();
  for (std::uint16_t at = 0x1000; at < 0x1000 + 18 * 64; ++at) wsc.ram[at] = fill();
}

TEST(OptionPanelsAgainstRom, EveryPanelAtTheCategoryEdges) {
  // Each Y-key state puts the edge values on different keys, so that a key read from the wrong
  // byte shows too.
  const std::uint8_t orders[][4] = {
      {0, 1, 9, 10}, {10, 9, 1, 0}, {0x7F, 0x80, 0x89, 0x8A}, {0xFF, 8, 0x80, 9}, {3, 1, 8, 2}};
  for (const Panel& panel : kPanels) {
    DiffCase c = panel_case(panel.address);  // one case and cartridge for every state below
    const auto setup = c.setup;
    for (const auto& order : orders) {
      c.setup = [&setup, &order](emu::Wsc& wsc) {
        setup(wsc);
        std::uint8_t next = 0x31;
        fill_sprites_and_map(wsc, [&next] { return next += 0x35; });
        for (int key = 0; key < 4; ++key) wsc.ram[game::kPartyOrder + key] = order[key];
        distinct_registers(wsc);
      };
      SCOPED_TRACE(c.name + " with Y keys " + std::to_string(order[0]) + ", " +
                   std::to_string(order[1]) + ", " + std::to_string(order[2]) + ", " +
                   std::to_string(order[3]));
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// The value column and the whole screen for each option bit set and clear beside the others,
// and the dialogue speed at 0, 7 (the last), 8 and 0xFF, from registers that differ.
TEST(OptionValuesAgainstRom, EachBitAndSpeedAtTheirEdges) {
  struct Case {
    std::uint8_t options, speed;
  };
  const Case cases[] = {{0x00, 0}, {0x01, 7}, {0x05, 8}, {0x04, 3}, {0x02, 0xFF},
                        {0x08, 1}, {0x0F, 7}, {0x1B, 4}, {0xFE, 0}, {0xF0, 6}};
  for (const std::uint32_t address : {kValues, kScreen}) {
    DiffCase c = panel_case(address);
    const auto setup = c.setup;
    for (const Case& k : cases) {
      c.setup = [&setup, &k](emu::Wsc& wsc) {
        setup(wsc);
        std::uint8_t next = 0x17;
        fill_sprites_and_map(wsc, [&next] { return next += 0x3B; });
        wsc.ram[game::kFieldOptions] = k.options;
        wsc.ram[game::kDialogueSpeed] = k.speed;
        distinct_registers(wsc);
      };
      SCOPED_TRACE(c.name + " with field_options " + std::to_string(k.options) + ", speed " +
                   std::to_string(k.speed));
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// The screen, its values, every panel and the category list from drawn states: registers, flags
// and segments, the option bytes and the speed (the edges as often as any other value), the Y
// keys' categories, the cursors' sprite entries and the screen's map.
TEST(OptionPanelsAgainstRom, DrawnStates) {
  std::vector<std::uint32_t> addresses = {kScreen, kValues};
  for (const Panel& panel : kPanels) addresses.push_back(panel.address);
  addresses.push_back(kMemberList);
  for (const std::uint32_t address : addresses) {
    DiffCase c = panel_case(address);
    SCOPED_TRACE(c.name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ds = d.one_of<std::uint16_t>({0, 0x4000, d.word()});
      wsc.cpu.es = d.one_of<std::uint16_t>({0, d.word()});
      fill_sprites_and_map(wsc, [&d] { return d.byte(); });
      for (int key = 0; key < 4; ++key) {
        wsc.ram[game::kPartyOrder + key] =
            d.one_of<std::uint8_t>({0, 9, 10, 0x7F, 0x80, 0xFF, d.byte(0, 9), d.byte()});
      }
      wsc.ram[game::kDialogueSpeed] = d.one_of<std::uint8_t>({0, 7, 8, 0xFF, d.byte(0, 7)});
      wsc.ram[game::kFieldOptions] = d.byte();
    });
  }
}

// A text the routine shows that is missing makes the native decline before it draws anything,
// and the cartridge's routine draws the panel; a missing category name only matters to the
// Y-key panel when a key opens that category.
TEST(OptionPanelsAgainstRom, AMissingTextLeavesThePanelToTheCartridge) {
  struct Case {
    std::uint32_t address;
    int missing;
    std::uint8_t order[4];
    bool declines = true;  // the text is one the panel shows, so the native leaves it to the ROM
  };
  const Case cases[] = {
      {kScreen, 109, {3, 1, 8, 2}},
      {kScreen, 124, {3, 1, 8, 2}},
      {kValues, 117, {3, 1, 8, 2}},
      {0x347401, 125, {3, 1, 8, 2}},
      {0x34746C, 126, {3, 1, 8, 2}},
      {0x34746C, 129, {3, 1, 8, 2}},
      {0x3474E1, 130, {3, 1, 8, 2}},
      {0x347581, 134, {3, 1, 8, 2}},
      {0x3475ED, 138, {3, 1, 8, 2}},
      {0x3475ED, category_key(9), {3, 1, 9, 2}},          // Y3 opens the missing category
      {0x3475ED, category_key(9), {3, 1, 10, 2}, false},  // no key opens it: the native draws
      {0x3475ED, category_key(0), {0, 1, 8, 2}},
      {kMemberList, category_key(1), {3, 1, 8, 2}},
      {kMemberList, category_key(9), {3, 1, 8, 2}},
      {kMemberList, category_key(0), {3, 1, 8, 2}, false},  // not on the list: the native draws
  };
  for (const Case& k : cases) {
    DiffCase c = panel_case(k.address, k.missing);
    const auto setup = c.setup;
    c.setup = [setup, &k](emu::Wsc& wsc) {
      setup(wsc);
      for (int key = 0; key < 4; ++key) wsc.ram[game::kPartyOrder + key] = k.order[key];
      wsc.ram[0xC000 + 4 * 12] = 0x5A;  // sprite entry 12, which no panel writes
    };
    c.native_declines = k.declines;
    SCOPED_TRACE(c.name + " without text key " + std::to_string(k.missing));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
