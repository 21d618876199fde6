// Item rows: the icon cell (or the blank for an item without an icon), the name, the count right
// -aligned ten columns after the icon (or the text that stands in for it), empty slots and hidden
// item numbers that draw nothing, runs of rows; each routine against its stand-in. The stand-in
// cartridge's item 7 has icon 7 (map word 0x0A07) and the name 0x47 0x41-0x46; item 9 has no
// icon.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"

namespace tamrok::test {
namespace {

constexpr int kRow = 4;
constexpr int kColumn = 2;
constexpr std::uint16_t kFirstCell = kRow << 8 | kColumn;
constexpr std::uint16_t kBlank = 0x1FD9;

std::uint16_t digit(int d) {
  return static_cast<std::uint16_t>(0x1FBB + d);
}

// The eleven cells of a row from the icon on, as "0x0A07 0x1F47 ...".
std::string row_text(const menu::Rig& r, int row) {
  std::string out;
  for (int column = kColumn; column <= kColumn + 10; ++column) {
    if (!out.empty()) out += ' ';
    char cell[8];
    std::snprintf(cell, sizeof cell, "0x%04X", r.cell(0, column, row));
    out += cell;
  }
  return out;
}

std::string cells_text(const std::vector<std::uint16_t>& cells) {
  std::string out;
  for (const std::uint16_t c : cells) {
    if (!out.empty()) out += ' ';
    char cell[8];
    std::snprintf(cell, sizeof cell, "0x%04X", c);
    out += cell;
  }
  return out;
}

// Icon, the seven name cells of item 7, then the two count cells.
std::vector<std::uint16_t> item7_row(std::uint16_t tens, std::uint16_t ones) {
  return {0x0A07, 0x1F47, 0x1F41, 0x1F42, 0x1F43, 0x1F44, 0x1F45, 0x1F46, 0, tens, ones};
}

struct EntryCase {
  const char* what;
  std::uint16_t item;
  std::vector<std::uint16_t> row;  // empty: nothing drawn
};

const std::vector<EntryCase>& entry_cases() {
  static const std::vector<EntryCase> cases = {
      {"empty slot 0xFF12", 0xFF12, {}},
      {"hidden item 0x05FC", 0x05FC, {}},
      {"hidden item 0x01FF", 0x01FF, {}},
      {"count 99", 0x6307, item7_row(digit(9), digit(9))},
      {"count 10", 0x0A07, item7_row(digit(1), digit(0))},
      {"count 3", 0x0307, item7_row(kBlank, digit(3))},
      {"count 0", 0x0007, item7_row(kBlank, digit(0))},
      {"count above 99", 0xC807, item7_row(digit(9), digit(9))},
      {"no count", 0xFE07, item7_row(0x1F9A, 0x1F9B)},
      {"no icon",
       0x0209,
       {kBlank, 0x1F49, 0x1F41, 0x1F42, 0x1F43, 0x1F44, 0x1F45, 0x1F46, 0, kBlank, digit(2)}},
  };
  return cases;
}

void item_setup(emu::Wsc& wsc) {
  // The rows the tests draw on start from a pattern, so that a cell left alone shows as such.
  for (int column = 0; column < 32; ++column) {
    for (int row = 0; row < 32; ++row) {
      const int at = 0x1000 + row * 64 + column * 2;
      wsc.ram[at] = 0;
      wsc.ram[at + 1] = 0;
    }
  }
}

TEST(ItemEntry, DrawsTheRowAsTheMenusShowIt) {
  for (const EntryCase& c : entry_cases()) {
    menu::Rig r;
    item_setup(r.rig.wsc());
    r.m.regs->ax = 0;
    r.m.regs->bx = kFirstCell;
    r.m.regs->dx = c.item;
    r.m.regs->ds = 0x1234;
    game::draw_item_entry_core(r.m);
    const std::vector<std::uint16_t> nothing(11, 0);
    EXPECT_EQ(row_text(r, kRow), cells_text(c.row.empty() ? nothing : c.row)) << c.what;
    EXPECT_EQ(r.m.regs->ds, 0x1234) << c.what << ": DS kept";
  }
}

TEST(ItemEntry, WithoutCountDrawsIconAndNameOnly) {
  menu::Rig r;
  r.m.regs->ax = 0;
  r.m.regs->bx = kFirstCell;
  r.m.regs->dx = 0x6307;
  game::draw_item_without_count_core(r.m);
  EXPECT_EQ(row_text(r, kRow), cells_text(item7_row(0, 0)));
}

TEST(ItemEntryRows, EveryWordTakesItsRowEvenWhenEmpty) {
  menu::Rig r;
  const std::uint16_t words[] = {0x0107, 0xFF07, 0x0307};
  for (int i = 0; i < 3; ++i) r.rig.set_ram16(static_cast<std::uint16_t>(0x0600 + 2 * i), words[i]);
  r.m.regs->ax = 0;
  r.m.regs->bx = kFirstCell;
  r.m.regs->cx = 3;
  r.m.regs->si = 0x0600;
  game::draw_item_entry_rows_core(r.m);
  EXPECT_EQ(row_text(r, kRow), cells_text(item7_row(kBlank, digit(1))));
  EXPECT_EQ(row_text(r, kRow + 1), cells_text(std::vector<std::uint16_t>(11, 0)));
  EXPECT_EQ(row_text(r, kRow + 2), cells_text(item7_row(kBlank, digit(3))));
  EXPECT_EQ(r.m.regs->si, 0x0606);
  EXPECT_EQ(r.m.regs->bx, kFirstCell + 0x300);
  EXPECT_EQ(r.m.regs->cx, 0);
}

TEST(ItemIcon, KeepsTheItemWordAndStepsOneColumn) {
  menu::Rig r;
  r.m.regs->ax = 0;
  r.m.regs->bx = kFirstCell;
  r.m.regs->dx = 0x1207;
  game::draw_item_icon_core(r.m);
  EXPECT_EQ(r.cell(0, kColumn, kRow), 0x0A07);
  EXPECT_EQ(r.m.regs->bx, kFirstCell + 1);
  EXPECT_EQ(r.m.regs->dx, 0x1207);
  EXPECT_EQ(r.m.regs->ax, 0);
  EXPECT_EQ(r.m.regs->ds, 0x4000) << "DS at the icon map words";
}

TEST(ItemRowsAgainstRom, StandInCases) {
  const std::vector<std::uint32_t> callees = {menu::kFillScreenRect, menu::kDrawTilemap,
                                              menu::kDrawText, menu::kDecimalToBcd,
                                              menu::kDrawBcdNumber};
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t bx, cx, dx;
  };
  std::vector<Case> cases;
  for (const EntryCase& e : entry_cases()) {
    cases.push_back({std::string("draw_item_entry ") + e.what, 0x347C51, kFirstCell, 0, e.item});
  }
  const std::uint16_t count_cell = kFirstCell + 10;
  cases.push_back({"draw_item_icon", 0x347C67, kFirstCell, 0, 0x0307});
  cases.push_back({"draw_item_icon without an icon", 0x347C67, kFirstCell, 0, 0x0309});
  cases.push_back({"draw_item_name", 0x347CA9, kFirstCell + 1, 0, 0x0307});
  cases.push_back({"draw_item_count 42", 0x347CCD, count_cell, 0, 0x2A07});
  cases.push_back({"draw_item_count without a count", 0x347CCD, count_cell, 0, 0xFE07});
  cases.push_back({"draw_item_without_count", 0x347CF3, kFirstCell, 0, 0x6307});
  cases.push_back({"draw_item_without_count 0xFF07", 0x347CF3, kFirstCell, 0, 0xFF07});
  cases.push_back({"draw_item_without_count 0x01FD", 0x347CF3, kFirstCell, 0, 0x01FD});
  cases.push_back({"draw_item_entry_rows 3", 0x343B07, kFirstCell, 3, 0});
  cases.push_back({"draw_item_entry_rows 1", 0x343B07, kFirstCell, 1, 0});
  for (const Case& k : cases) {
    DiffCase c = menu::menu_case(k.address, callees, [k](emu::Wsc& wsc) {
      item_setup(wsc);
      const std::uint16_t words[] = {0x0107, 0xFF07, 0xFE09};
      for (int i = 0; i < 3; ++i) {
        wsc.ram[0x0600 + 2 * i] = static_cast<std::uint8_t>(words[i]);
        wsc.ram[0x0601 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
      }
      wsc.cpu.ax = 0;
      wsc.cpu.bx = k.bx;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = k.dx;
      wsc.cpu.si = 0x0600;
      wsc.cpu.di = 0x7777;
      wsc.cpu.ds = 0;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred item words for each row routine: ids among the stand-in's items and at the
// hidden and empty marks (0xFB to 0xFF), counts at 0, 9, 10, 99, 100, the no-count 0xFE and 0xFF;
// the rows routine over one to eight words of such items.
TEST(ItemRowsAgainstRom, RandomItemWords) {
  const std::vector<std::uint32_t> callees = {menu::kFillScreenRect, menu::kDrawTilemap,
                                              menu::kDrawText, menu::kDecimalToBcd,
                                              menu::kDrawBcdNumber};
  const auto item_word = [](Draw& d) {
    const std::uint8_t id = d.one_of<std::uint8_t>({0xFB, 0xFC, 0xFD, 0xFE, 0xFF, d.byte(0, 15)});
    const std::uint8_t count = d.one_of<std::uint8_t>({0, 9, 10, 99, 100, 0xFE, 0xFF, d.byte()});
    return static_cast<std::uint16_t>(count << 8 | id);
  };
  for (const std::uint32_t address :
       {0x347C51u, 0x347C67u, 0x347CA9u, 0x347CCDu, 0x347CF3u, 0x343B07u}) {
    DiffCase c = menu::menu_case(address, callees);
    SCOPED_TRACE(c.name + " (stand-in)");
    const auto draw = [&item_word, address](Draw& d, emu::Wsc& wsc) {
      item_setup(wsc);
      d.registers(wsc);
      for (int i = 0; i < 8; ++i) {
        const std::uint16_t word = item_word(d);
        wsc.ram[0x0600 + 2 * i] = static_cast<std::uint8_t>(word);
        wsc.ram[0x0601 + 2 * i] = static_cast<std::uint8_t>(word >> 8);
      }
      wsc.cpu.ax = 0;
      wsc.cpu.bx = static_cast<std::uint16_t>(address == 0x347CCD ? kFirstCell + 10 : kFirstCell);
      wsc.cpu.cx = d.word(1, 8);
      wsc.cpu.dx = item_word(d);
      wsc.cpu.si = 0x0600;
      wsc.cpu.ds = 0;
    };
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
