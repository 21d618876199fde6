// The creation type screen: the template built from a type's monster record (Table 14) against
// its stand-in and field by field (the equipment flags by the record's kind, item uses from the
// items table, ids from 0xFC with no uses, a list of more than eight items cut to eight), the
// icon against its stand-in, and the screen and preview drawn from the type table at 0x34C703,
// each also called at its ROM address from the cartridge's code and returning there.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/creation/creation_rig.h"
#include "game/routines/town/creation/routines.h"
#include "game/text/text_table.h"

namespace tamrok::test {
namespace {

using creation::creation_case;
using creation::kTemplate;

constexpr std::uint32_t kTemplateAddress = 0x34B21A;
constexpr std::uint32_t kIconAddress = 0x34B2DC;

// The cell of game digit d.
constexpr std::uint16_t digit(int d) {
  return static_cast<std::uint16_t>(creation::kDigit0 + d);
}

// The full uses the stand-in's items table gives item `id`.
std::uint8_t uses_of(std::uint8_t id) {
  return static_cast<std::uint8_t>((3 * id + 1) % 128);
}

TEST(CreationTemplateAgainstRom, EachKindOfRecord) {
  // Types by record: 0 items with an id of 0xFD, 1 no items, 2 eight items with 0xFC, 4 and 76
  // the first record again through other table entries.
  for (const std::uint8_t type : {0, 1, 2, 4, 76}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const DiffCase c = creation_case(kTemplateAddress, {}, [type](emu::Wsc& wsc) {
      wsc.cpu.ax = static_cast<std::uint16_t>(0x5500 | type);
      wsc.cpu.di = kTemplate;
      wsc.cpu.bp = 0x1234;
      for (int i = 0; i < 40; ++i) wsc.ram[kTemplate + i] = 0x3C;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(CreationIconAgainstRom, ThreeIcons) {
  for (const std::uint16_t icon : {0, 1, 2}) {
    SCOPED_TRACE("icon " + std::to_string(icon));
    const DiffCase c = creation_case(kIconAddress, {menu::kDrawTilemap}, [icon](emu::Wsc& wsc) {
      wsc.cpu.ax = 1;
      wsc.cpu.bx = 0x0409;
      wsc.cpu.dx = icon;
      wsc.cpu.cx = 0x7777;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(CreationTemplate, FieldsFromTheMonsterRecord) {
  struct Case {
    const char* what;
    std::uint8_t type;
    std::vector<std::uint8_t> record;  // the 31 bytes expected
    std::uint16_t di_after;
  };
  const std::uint8_t u5 = uses_of(5);
  const Case cases[] = {
      {"kind with bit 7: flags 0x43; id 0xFD without uses",
       0,
       {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0x23, 0x01, 0x23, 0x01, 0x43, 12,   34,   99,   150, 5,
        u5,   0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       kTemplate + 19},
      {"kind below 0x40: flags 0x83; no items leave every pair empty",
       1,
       {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 1,    45,   0,    45,   0,    0x83,
        1,    2,    3,    4,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       kTemplate + 15},
      {"kind 0x50: flags 0x23; eight items, 0xFC without uses",
       2,
       {0x00,       0xFF, 0xFF, 0xFF, 0xFF,        2,  0xE7,        0x03, 0xE7,          0x03,
        0x23,       100,  98,   0,    255,         1,  uses_of(1),  2,    uses_of(2),    3,
        uses_of(3), 0xFC, 0xFF, 40,   uses_of(40), 41, uses_of(41), 0xFB, uses_of(0xFB), 7,
        uses_of(7)},
       kTemplate + 31},
      {"twelve items listed: the first eight kept, nothing written past the template",
       3,
       {0x00,        0xFF, 0xFF,        0xFF, 0xFF,        3,  7,           0,
        7,           0,    0x23,        9,    8,           7,  6,           11,
        uses_of(11), 12,   uses_of(12), 13,   uses_of(13), 14, uses_of(14), 15,
        uses_of(15), 16,   uses_of(16), 17,   uses_of(17), 18, uses_of(18)},
       kTemplate + 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRig rig(creation::standin_rom());
    rig.wsc().out8(0x60, 0x80);
    game::Machine m = rig.machine();
    m.regs->ss = 0;
    m.regs->cs = 0x4000;
    for (int i = 0; i < 48; ++i) rig.set_ram8(static_cast<std::uint16_t>(kTemplate + i), 0x3C);
    m.regs->ax = c.type;
    m.regs->di = kTemplate;
    game::creation_template_core(m);
    std::vector<std::uint8_t> built;
    for (int i = 0; i < 31; ++i)
      built.push_back(rig.ram8(static_cast<std::uint16_t>(kTemplate + i)));
    EXPECT_EQ(built, c.record) << "template " << menu::hex_bytes(built) << ", expected "
                               << menu::hex_bytes(c.record);
    EXPECT_EQ(rig.ram8(kTemplate + 31), 0x3C) << "the byte after the template (0xD91D) changed";
    EXPECT_EQ(m.regs->di, c.di_after) << "DI past the last pair";
    EXPECT_EQ(m.regs->cx, 0);
    EXPECT_EQ(m.regs->ds, 0x6000);
    EXPECT_EQ(m.regs->es, 0x9000);
  }
}

// A machine for the screen bodies: the stand-ins, the texts, page and cursor.
struct Screen {
  creation::Machine machine;
  game::Machine m = machine.rig.machine();
  Screen(std::uint8_t page, std::uint8_t cursor) {
    m.regs->cs = 0x4000;
    m.regs->ss = 0;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->sp = 0x3800;
    machine.rig.set_ram8(game::kCreationPage, page);
    machine.rig.set_ram8(game::kCreationCursor, cursor);
  }
};

TEST(CreationTypeScreen, EightNamesOfThePageAndRegistersKept) {
  for (const std::uint8_t page : {0, 30}) {
    SCOPED_TRACE("page " + std::to_string(page));
    Screen s(page, 0);
    s.m.regs->ax = 0x1111;
    s.m.regs->cx = 0x2222;
    s.m.regs->si = 0x3333;
    s.m.regs->bp = 0x4444;
    s.m.regs->ds = 0x0055;
    const emu::V30MZRegisters before = *s.m.regs;
    game::draw_creation_type_screen_core(s.m);
    for (unsigned entry = 0; entry < 8; ++entry) {
      const std::uint8_t type = creation::type_at(page * 8u + entry);
      // The stand-in's names start with 0x50 + type mod 40, at row 4 + entry, column 3.
      EXPECT_EQ(s.machine.cell(0, 3, 4 + static_cast<int>(entry)), 0x1F00 | (0x50 + type % 40))
          << "entry " << entry << " (type " << int{type} << ")";
    }
    EXPECT_EQ(s.machine.cell(0, 2, 1),
              0x1F00 | (0x40 + game::text_keys::draw_creation_type_screen_1 % 32))
        << "caption 224 at row 1, column 2";
    EXPECT_EQ(s.machine.cell(1, 3, 16),
              0x1F00 | (0x40 + game::text_keys::draw_creation_type_screen_2 % 32))
        << "caption 225 on screen 1 at row 16, column 3";
    for (const auto& [name, seen, was] :
         {std::tuple{"AX", s.m.regs->ax, before.ax}, std::tuple{"CX", s.m.regs->cx, before.cx},
          std::tuple{"SI", s.m.regs->si, before.si}, std::tuple{"BP", s.m.regs->bp, before.bp},
          std::tuple{"DS", s.m.regs->ds, before.ds}}) {
      EXPECT_EQ(seen, was) << name << " not kept";
    }
  }
}

TEST(CreationTypePreview, TheTypeUnderTheCursor) {
  struct Case {
    const char* what;
    std::uint8_t page, cursor;
  };
  const Case cases[] = {{"page 0, cursor 0", 0, 0},
                        {"page 30, cursor 7: entry 247", 30, 7},
                        {"page 3, cursor 5", 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(c.page, c.cursor);
    const std::uint8_t type = creation::type_at(c.page * 8u + c.cursor);
    game::draw_creation_type_preview_core(s.m);
    EXPECT_EQ(s.machine.rig.ram8(kTemplate + 5), type) << "the template's race";
    EXPECT_EQ(s.m.regs->ds, 0);
    // The icon's tiles come from graphics entry type mod 8 (stand-in tiles: byte i = 3 i + 1).
    const unsigned gi = type % 8;
    EXPECT_EQ(s.machine.rig.ram8(0x4000 + 0xD4 * 32),
              static_cast<std::uint8_t>(3 * (0x80 * gi) + 1))
        << "first byte of tile 0xD4";
    // Palette 8 from palette variant type mod 3 (stand-in palettes: byte i = 5 i + 2).
    const unsigned palette = 0x100 * gi + 32 * (type % 3);
    EXPECT_EQ(s.machine.rig.ram8(0xC400 + 8 * 32), static_cast<std::uint8_t>(5 * palette + 2))
        << "first byte of working palette 8";
    EXPECT_EQ(s.machine.cell(1, 13, 4), 0x0110) << "the icon at row 4, column 13 of screen 1";
  }
}

TEST(CreationTypePreview, StatsCappedAt99AndHitPointsAsDigits) {
  // The first entry whose type uses record 0 (hp 0x123, stats 12, 34, 99, 150).
  unsigned entry = 0;
  while (creation::type_at(entry) % 4 != 0) ++entry;
  Screen s(static_cast<std::uint8_t>(entry / 8), static_cast<std::uint8_t>(entry % 8));
  game::draw_creation_type_preview_core(s.m);
  EXPECT_EQ(s.machine.cell(0, 17, 5), digit(2));
  EXPECT_EQ(s.machine.cell(0, 18, 5), digit(9));
  EXPECT_EQ(s.machine.cell(0, 19, 5), digit(1)) << "hit points 291 end at column 19";
  const int stats[4][2] = {{1, 2}, {3, 4}, {9, 9}, {9, 9}};  // 12, 34, 99, 150 shown as 99
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.machine.cell(0, 16, 8 + 2 * i), digit(stats[i][0])) << "stat " << i;
    EXPECT_EQ(s.machine.cell(0, 17, 8 + 2 * i), digit(stats[i][1])) << "stat " << i;
  }
}

TEST(CreationTypePreview, ValueTokensLeaveTheNumbersToTheText) {
  // An English table whose hit-point text carries {hp} and whose first stat value carries
  // {value}: neither number is drawn in game digits; the other stats still are.
  unsigned entry = 0;
  while (creation::type_at(entry) % 4 != 0) ++entry;
  for (const bool tokens : {false, true}) {
    SCOPED_TRACE(tokens ? "with tokens" : "without tokens");
    Screen s(static_cast<std::uint8_t>(entry / 8), static_cast<std::uint8_t>(entry % 8));
    game::TextTable& table = s.machine.rig.session().text_table;
    if (tokens) {
      table.translated = 1;
      table.host_strings[creation::text_offset(game::text_keys::draw_creation_type_preview_1)] =
          U"HP {hp}";
      table.host_strings[creation::text_offset(game::text_keys::draw_creation_type_preview_3)] =
          U"{value}";
    }
    game::draw_creation_type_preview_core(s.m);
    EXPECT_EQ(s.machine.cell(0, 19, 5) == digit(1), !tokens) << "hit-point digits at column 19";
    EXPECT_EQ(s.machine.cell(0, 17, 8) == digit(2), !tokens) << "strength digits at column 17";
    EXPECT_EQ(s.machine.cell(0, 17, 10), digit(4)) << "defence 34 still in digits";
  }
}

// The three natives entered as the game enters them: a near call from the cartridge's code at
// their ROM addresses, back to that code with what each keeps and leaves.
TEST(CreationTypeScreen, RunFromTheCartridgesCodeAndBack) {
  // Registers in the order the caller keeps them: AX CX DX BX SP BP SI DI DS ES.
  using Registers = std::array<std::optional<std::uint16_t>, 10>;
  const Registers before = {0x1111, 0x2222, 0x3344, 0x5566, 0x3800,
                            0x4444, 0x3333, 0x7788, 0x0055, 0x0066};
  struct Case {
    const char* what;
    std::uint16_t caller;
    Registers after;  // nothing where the routine leaves a register undefined
  };
  const Case cases[] = {
      {"draw_creation_type_screen: every register kept", 0xD468, before},
      {"draw_creation_type_names: CX 0, SI past the page's types, BP past the positions",
       0xD46B,
       {std::nullopt, 0, 0x3344, std::nullopt, 0x3800, 0xAFB4, 0xC7FB, 0x7788, std::nullopt,
        0x0066}},
      {"draw_creation_type_preview: DS 0",
       0xD46E,
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0x3800, std::nullopt,
        std::nullopt, std::nullopt, 0, std::nullopt}},
  };
  const char* const kNames[] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI", "DS", "ES"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    creation::Machine machine;
    machine.rig.set_ram8(game::kCreationPage, 30);
    machine.rig.set_ram8(game::kCreationCursor, 7);
    emu::V30MZ& cpu = machine.rig.cpu();
    cpu.ax = *before[0];
    cpu.cx = *before[1];
    cpu.dx = *before[2];
    cpu.bx = *before[3];
    cpu.bp = *before[5];
    cpu.si = *before[6];
    cpu.di = *before[7];
    machine.rig.set_ram16(0xDF20, *before[8]);  // DS and ES, which the caller loads
    machine.rig.set_ram16(0xDF22, *before[9]);
    ASSERT_TRUE(machine.run(k.caller, {}, 4)) << "no return to the caller";
    for (int r = 0; r < 10; ++r) {
      if (k.after[r]) EXPECT_EQ(machine.returned(r), *k.after[r]) << kNames[r];
    }
    const std::uint8_t last = creation::type_at(247);
    if (k.caller == 0xD46E) {
      EXPECT_EQ(machine.rig.ram8(kTemplate + 5), last) << "the template of entry 247";
    } else {
      EXPECT_EQ(machine.cell(0, 3, 11), 0x1F00 | (0x50 + last % 40)) << "entry 247's name";
    }
  }
}

}  // namespace
}  // namespace tamrok::test
