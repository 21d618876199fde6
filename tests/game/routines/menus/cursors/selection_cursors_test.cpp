// Selection cursors: each lands at its table's position for the index byte (the stand-in
// cartridge holds made-up position tables at the game's table addresses), writes the four
// sprite entries of the cursor, remembers the position where it should, and leaves the
// registers the menus read; each against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/text/text_key_places.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kListKept = 0x014A;
constexpr std::uint16_t kCreationKept = 0xD6FC;

struct CursorCase {
  const char* what;
  std::uint32_t address;
  void (*body)(game::Machine&);
  std::uint16_t index_address;
  std::uint8_t index;
  std::uint8_t slot;       // creation slot byte 0xD852
  std::uint16_t di;        // the caller's table, for the CS:DI cursors
  std::uint16_t position;  // expected: y high, x low
  std::uint16_t sprite;    // expected sprite entry
  std::uint16_t kept;      // where the position is remembered, 0 for nowhere
  std::uint16_t table;     // creation cursors: SI, the table used; 0 for the others
};

const std::vector<CursorCase>& cursor_cases() {
  static const std::vector<CursorCase> cases = {
      {"draw_race_select_cursor", 0x341A80, game::draw_race_select_cursor_core, 0xD841, 1, 0,
       0x4F3E, 0x4810, 0, kListKept, 0},
      {"draw_class_select_cursor", 0x3461C1, game::draw_class_select_cursor_core, 0xD842, 2, 0,
       0x4F3E, 0x5018, 24, kListKept, 0},
      {"draw_gender_select_cursor", 0x3461E0, game::draw_gender_select_cursor_core, 0xD843, 1, 0,
       0x5511, 0x5108, 28, kListKept, 0},
      {"draw_field_menu_cursor", 0x347204, game::draw_field_menu_cursor_core, 0xD842, 0, 0, 0x5511,
       0x5000, 0, kListKept, 0},
      {"draw_class_review_cursor", 0x3454F0, game::draw_class_review_cursor_core, 0xD842, 2, 0,
       0x1234, 0x5210, 0, kListKept, 0},
      {"draw_race_icon_cursor", 0x34AEB6, game::draw_race_icon_cursor_core, 0xD841, 1, 0, 0x1234,
       0x7030, 0, 0, 0},
      {"draw_race_icon_cursor at index 0", 0x34AEB6, game::draw_race_icon_cursor_core, 0xD841, 0, 0,
       0x1234, 0x7010, 0, 0, 0},
      {"draw_class_gender_icon_cursor", 0x34B566, game::draw_class_gender_icon_cursor_core, 0xD842,
       2, 0, 0x1234, 0x1830, 0, 0, 0},
      {"draw_creation_step_cursor", 0x34453B, game::draw_creation_step_cursor_core, 0xD853, 3, 0,
       0x1234, 0x3038, 0, kCreationKept, 0x4564},
      {"draw_class_menu_cursor", 0x344F15, game::draw_class_menu_cursor_core, 0xD842, 2, 0, 0x1234,
       0x5018, 0, kCreationKept, 0x4F3E},
      {"draw_class_or_gender_cursor, class row", 0x3428E4, game::draw_class_or_gender_cursor_core,
       0xD842, 2, 0, 0x1234, 0x1030, 0, kCreationKept, 0x291B},
      {"draw_class_or_gender_cursor, gender row", 0x3428E4, game::draw_class_or_gender_cursor_core,
       0xD843, 1, 1, 0x1234, 0x2020, 0, kCreationKept, 0x292F},
      {"draw_growth_review_cursor", 0x345546, game::draw_growth_review_cursor_core, 0xD845, 2, 0,
       0x1234, 0x6220, 4, kListKept, 0},
      {"draw_bestiary_category_cursor", 0x34895D, game::draw_bestiary_category_cursor_core, 0xD846,
       3, 0, 0x1234, 0x5008, 0, kListKept, 0},
      {"draw_bestiary_list_cursor", 0x348986, game::draw_bestiary_list_cursor_core, 0xD847, 4, 0,
       0x1234, 0x5800, 4, kListKept, 0},
  };
  return cases;
}

// Every index byte holds a value the case does not use, then the case's own is set: a cursor
// reading the wrong byte lands elsewhere.
void set_indices(emu::Wsc& wsc, const CursorCase& c) {
  for (const std::uint16_t at : {0xD841, 0xD842, 0xD843, 0xD845, 0xD846, 0xD847, 0xD853}) {
    wsc.ram[at] = 0;
  }
  wsc.ram[0xD843] = 2;  // the gender byte read by the class-gender icon cursor: y 0x18 at 1
  if (c.address == 0x34B566) wsc.ram[0xD843] = 1;
  wsc.ram[c.index_address] = c.index;
  wsc.ram[0xD852] = c.slot;
  wsc.ram[kListKept] = 0xEE;
  wsc.ram[kListKept + 1] = 0xEE;
  wsc.ram[kCreationKept] = 0xEE;
  wsc.ram[kCreationKept + 1] = 0xEE;
}

TEST(SelectionCursors, LandAtTheirTablePositions) {
  for (const CursorCase& c : cursor_cases()) {
    menu::Rig r;
    set_indices(r.rig.wsc(), c);
    r.m.regs->cx = 0x1111;
    r.m.regs->dx = 0x2222;
    r.m.regs->di = c.di;
    c.body(r.m);
    const auto entry = static_cast<std::uint16_t>(0xC000 + 4 * c.sprite);
    const std::uint8_t x = static_cast<std::uint8_t>(c.position);
    const std::uint8_t y = static_cast<std::uint8_t>(c.position >> 8);
    EXPECT_EQ(r.rig.ram16(entry), 0x3FFB) << c.what << ": the cursor's first tile";
    EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(entry + 2)), y) << c.what << ": y";
    EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(entry + 3)), x) << c.what << ": x";
    EXPECT_EQ(r.rig.ram16(static_cast<std::uint16_t>(entry + 12)), 0x3FFE) << c.what;
    EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(entry + 15)), x + 8) << c.what;
    EXPECT_EQ(r.rig.ram16(kListKept), c.kept == kListKept ? c.position : 0xEEEE) << c.what;
    EXPECT_EQ(r.rig.ram16(kCreationKept), c.kept == kCreationKept ? c.position : 0xEEEE) << c.what;
    EXPECT_EQ(r.m.regs->bx, c.position) << c.what;
    if (c.table != 0) {
      EXPECT_EQ(r.m.regs->ax, c.position) << c.what << ": AX = BX";
      EXPECT_EQ(r.m.regs->si, c.table) << c.what;
      EXPECT_EQ(r.m.regs->cx, 0x1111) << c.what;
      EXPECT_EQ(r.m.regs->dx, 0x2222) << c.what;
    } else {
      EXPECT_EQ(r.m.regs->ax, c.sprite) << c.what;
      EXPECT_EQ(r.m.regs->dx, 0x3FFB) << c.what;
    }
  }
}

TEST(SelectionCursorsAgainstRom, StandInCases) {
  for (const CursorCase& k : cursor_cases()) {
    DiffCase c = menu::menu_case(k.address, {menu::kSetSprite16}, [k](emu::Wsc& wsc) {
      set_indices(wsc, k);
      wsc.cpu.ax = 0x7777;
      wsc.cpu.bx = 0x8888;
      wsc.cpu.cx = 0x1111;
      wsc.cpu.dx = 0x2222;
      wsc.cpu.si = 0x3333;
      wsc.cpu.di = k.di;
    });
    SCOPED_TRACE(std::string(k.what) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred states of each cursor: every index byte drawn (the first and last entries of
// the tables, one past them and beyond), the creation slot 0, 1 or another, the caller's table
// either of the two the menus pass, the remembered positions at random.
TEST(SelectionCursorsAgainstRom, RandomIndices) {
  std::vector<std::uint32_t> addresses;
  for (const CursorCase& k : cursor_cases()) {
    if (addresses.empty() || addresses.back() != k.address) addresses.push_back(k.address);
  }
  for (const std::uint32_t address : addresses) {
    DiffCase c = menu::menu_case(address, {menu::kSetSprite16});
    SCOPED_TRACE(c.name + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      for (const std::uint16_t at : {0xD841, 0xD842, 0xD843, 0xD845, 0xD846, 0xD847, 0xD853}) {
        wsc.ram[at] = d.one_of<std::uint8_t>({0, 1, 7, 8, d.byte(0, 9), d.byte()});
      }
      wsc.ram[0xD852] = d.one_of<std::uint8_t>({0, 1, 2, d.byte()});
      wsc.cpu.di = d.one_of<std::uint16_t>({0x4F3E, 0x5511});
      for (const std::uint16_t at : {kListKept, kCreationKept}) {
        wsc.ram[at] = d.byte();
        wsc.ram[at + 1] = d.byte();
      }
    });
  }
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

// The stand-in's captions: rows 0-5 at these offsets of bank 0x34 (their texts are loaded at
// the same blob offsets), row 6 read through the ROM's pointer table only.
struct Caption {
  std::uint16_t offset;
  std::vector<std::uint8_t> bytes;
};
const Caption kCaptions[] = {{0xD02C, {0x80, 0xFF}},
                             {0xD02E, {0x81, 0x81, 0xFF}},
                             {0xD031, {0x82, 0xFF}},
                             {0xD033, {0x83, 0xFF}},
                             {0xD035, {0x84, 0xFF}},
                             {0xD037, {0x85, 0x85, 0x85, 0xFF}},
                             {0xD03B, {0x86, 0x87, 0x88, 0xFF}}};

void load_captions(emu::Wsc& wsc) {
  for (int row = 0; row < 6; ++row) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(game::text_keys::field_menu_label_0 + row),
                        kCaptions[row].offset, kCaptions[row].bytes);
  }
}

TEST(DrawFieldMenuLabel, RowsZeroToFiveFromTheirTextsLaterRowsFromTheRom) {
  for (std::uint8_t row = 0; row < 7; ++row) {
    menu::Rig r;
    load_captions(r.rig.wsc());
    // The loaded texts differ from the ROM's in their first byte: the source shows.
    for (int i = 0; i < 6; ++i) {
      r.rig.session().text_table.blob[kCaptions[i].offset] = static_cast<std::uint8_t>(0x90 + i);
    }
    game::Machine m = r.rig.machine();
    m.regs->cs = 0x4000;
    m.regs->ss = 0;
    m.regs->ds = 0x1234;
    r.rig.set_ram8(0xD842, row);
    game::draw_field_menu_label_core(m);
    const std::uint16_t first = row < 6 ? 0x1F90 + row : 0x1F86;
    EXPECT_EQ(r.cell(1, 2, 16), first) << "caption of row " << +row;
    EXPECT_EQ(m.regs->ds, 0x1234) << "DS kept";
  }
}

TEST(DrawFieldMenuLabelAgainstRom, StandInCases) {
  for (std::uint8_t row = 0; row < 7; ++row) {
    DiffCase c = menu::menu_case(0x347261,  // draw_field_menu_label
                                 {menu::kDrawText}, [row](emu::Wsc& wsc) {
                                   load_captions(wsc);
                                   wsc.ram[0xD842] = row;
                                   wsc.cpu.ds = 0x2000;
                                 });
    SCOPED_TRACE("caption of row " + std::to_string(row) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Rows 0-5 show captions whose ROM addresses are not known here and no translation is loaded:
// the native declines and the cartridge's routine draws them; row 6 needs no address.
TEST(DrawFieldMenuLabelAgainstRom, UnknownCaptionsLeaveTheRoutineToTheCartridge) {
  using game::draw_field_menu_label;
  ASSERT_FALSE(game::text_key_known(game::text_keys::field_menu_label_0));
  for (std::uint8_t row = 0; row < 7; ++row) {
    DiffCase c = menu::menu_case(0x347261,  // draw_field_menu_label
                                 {menu::kDrawText}, [row](emu::Wsc& wsc) {
                                   wsc.ram[0xD842] = row;
                                   wsc.cpu.ds = 0x2000;
                                 });
    c.native_declines = row < 6;  // row 6 reads the cartridge's own pointer table
    SCOPED_TRACE("caption of row " + std::to_string(row) + " without a translation");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
