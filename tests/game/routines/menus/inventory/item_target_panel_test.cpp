// The item-target panel: each member's two-line summary (name, hearts, HP, then max HP or the
// name of the lowest condition bit from the table at CS:0x872C), empty places skipped; each
// routine against its stand-in. The stand-in's condition name of bit b starts with 0x70 + b.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/party/party_cases.h"
#include "game/text/text_key_places.h"
#include "game/text/text_keys.h"
#include "inventory_cases.h"

namespace tamrok::test {
namespace {

using party::Member;

constexpr std::uint16_t kUntouched = 0x5A5A;
constexpr int kRow = 6;
constexpr int kColumn = 10;

// Kept apart from the party's setup so that a case can leave the texts out. The last comparison in
// this file depends on these texts being unknown again once the earlier cases are done.
void load_summary_texts(emu::Wsc& wsc) {
  menu::load_key_text(wsc, game::text_keys::draw_item_target_summary_1, 0xE960,
                      {0x2B, 0x2C, 0x2D, 0xFF});
  menu::load_key_text(wsc, game::text_keys::draw_item_target_summary_2, 0xE970, {0x2E, 0x2F, 0xFF});
}

void panel_setup(emu::Wsc& wsc) {
  // 0x1000 to 0x17FF is the whole of screen 0: 32 rows of 32 cells, two bytes each, low byte
  // first.
  for (unsigned at = 0x1000; at < 0x1800; at += 2) {
    wsc.ram[at] = static_cast<std::uint8_t>(kUntouched);
    wsc.ram[at + 1] = static_cast<std::uint8_t>(kUntouched >> 8);
  }
  load_summary_texts(wsc);
}

struct SummaryCase {
  const char* what;
  std::uint8_t status;
  int last_cell;  // the column of the condition's first letter or max HP's last digit; 0: none
  // Only the cell's low byte is compared, so its high byte is left open.
  std::uint8_t last_low;
};

// Digits start at 0xBB, so max HP 457 ends in 0xBB + 7. Status 0x06 has bits 1 and 2 set and the
// lower one names the condition, 0x71. Status 0xFF also has low bits set but means an empty place,
// so that test has to come before the search for a bit.
const std::vector<SummaryCase>& summary_cases() {
  static const std::vector<SummaryCase> cases = {
      {"healthy: max HP", 0x00, kColumn + 8, 0xBB + 7},
      {"status 0x06: the condition of bit 1", 0x06, kColumn + 6, 0x71},
      {"status 0x80: entry 7", 0x80, kColumn + 6, 0x77},
      {"no member", 0xFF, 0, 0},
  };
  return cases;
}

// The record is filled in the same way for every status, 0xFF included, so an empty place must be
// recognised by its status and not by missing data.
Member summary_member(std::uint8_t status) {
  return Member{.status = status,
                .name = {0x41, 0x42, 0x43, 0x44},
                .race = 2,
                .hp = 123,
                .hp_max = 457,
                .equipment_flags = 0x25};
}

// Row 6, column 10 is at 0x1194.
std::uint16_t screen0(const inventory::Rig& r, int row, int column) {
  return r.rig.ram16(static_cast<std::uint16_t>(0x1000 + row * 64 + column * 2));
}

TEST(ItemTargetSummary, ShowsNameHeartsHpAndMaxHpOrTheCondition) {
  for (const SummaryCase& c : summary_cases()) {
    inventory::Rig r;
    panel_setup(r.wsc());
    party::put_member(r.wsc(), 1, summary_member(c.status));
    r.m.regs->ax = 0;
    // The position goes in as row << 8 | column, here 0x060A.
    r.m.regs->bx = static_cast<std::uint16_t>(kRow << 8 | kColumn);
    r.m.regs->si = game::member_record(1);
    game::draw_item_target_summary_core(r.m);
    // No member: both lines keep the marker over ten columns and BX comes back unchanged. The
    // checks further down expect a drawn summary, hence the continue.
    if (c.last_cell == 0) {
      for (int column = kColumn; column < kColumn + 10; ++column) {
        EXPECT_EQ(screen0(r, kRow, column), kUntouched) << c.what << ": column " << column;
        EXPECT_EQ(screen0(r, kRow + 1, column), kUntouched) << c.what << ": column " << column;
      }
      EXPECT_EQ(r.m.regs->bx, kRow << 8 | kColumn) << c.what;
      continue;
    }
    EXPECT_EQ(screen0(r, kRow, kColumn) & 0xFF, 0x41) << c.what << ": the name";
    EXPECT_EQ(screen0(r, kRow, kColumn + 7) & 0xFF, 0xBB + 5) << c.what << ": 5 hearts";
    EXPECT_EQ(screen0(r, kRow + 1, kColumn + 4) & 0xFF, 0xBB + 3) << c.what << ": HP 123";
    EXPECT_EQ(screen0(r, kRow + 1, c.last_cell) & 0xFF, c.last_low) << c.what;
    // The routine leaves BX at the last field it drew: 0x0710 after a condition, 0x0712 after max
    // HP.
    EXPECT_EQ(r.m.regs->bx, (kRow + 1) << 8 | (c.status != 0 ? kColumn + 6 : kColumn + 8))
        << c.what << ": BX at the line's last field";
    EXPECT_EQ(r.m.regs->si, game::member_record(1)) << c.what;
    EXPECT_EQ(r.m.regs->ds, 0) << c.what;
  }
}

// The empty place sits between members, which shows whether a skipped place keeps its room or the
// next member moves up.
void party_of_three(emu::Wsc& wsc) {
  party::put_member(wsc, 0, summary_member(0x00));
  party::put_member(wsc, 1, summary_member(0xFF));
  party::put_member(wsc, 2, summary_member(0x06));
  party::put_member(wsc, 3, summary_member(0x80));
}

TEST(ItemTargets, AnEmptyPlaceGetsNoSummary) {
  inventory::Rig r;
  panel_setup(r.wsc());
  party_of_three(r.wsc());
  r.m.regs->ax = 0x1111;
  r.m.regs->si = 0x2222;
  game::draw_item_targets_core(r.m);
  // The summary of place p starts at row 3 + 3p, column 18. Member 2 is therefore at row 9 even
  // with place 1 empty, and its condition is one row down and six columns right, at row 10, column
  // 24.
  EXPECT_EQ(screen0(r, 3, 18) & 0xFF, 0x41) << "member 0's name";
  EXPECT_NE(screen0(r, 6, 18) & 0xFF, 0x41) << "the empty place 1 shows a name";
  EXPECT_EQ(screen0(r, 9, 18) & 0xFF, 0x41) << "member 2's name";
  EXPECT_EQ(screen0(r, 10, 24) & 0xFF, 0x71) << "member 2's condition";
  EXPECT_EQ(r.m.regs->ax, 0x1111);
  EXPECT_EQ(r.m.regs->si, 0x2222);
}

TEST(ItemTargetPanelAgainstRom, StandInCases) {
  constexpr std::uint32_t kDrawWindow = 0x340503;
  // One list serves both routines, the single summary and the panel.
  const std::vector<std::uint32_t> callees = {0x347D06,
                                              0x347D3F,
                                              0x347E68,
                                              menu::kDecimalToBcd,
                                              menu::kDrawBcdNumber,
                                              menu::kSetSprite16,
                                              kDrawWindow,
                                              0x341793,
                                              0x34129A,
                                              0x34028E,
                                              0x340582};
  for (const SummaryCase& k : summary_cases()) {
    DiffCase c = inventory::inventory_case(0x342A50, callees, [k](emu::Wsc& wsc) {
      panel_setup(wsc);
      party::put_member(wsc, 1, summary_member(k.status));
      wsc.cpu.ax = 0;
      wsc.cpu.bx = kRow << 8 | kColumn;
      wsc.cpu.si = game::member_record(1);
      wsc.cpu.ds = 0;
    });
    SCOPED_TRACE(std::string("draw_item_target_summary, ") + k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  // The panel gets no registers from the setup; its input is the party in memory.
  DiffCase panel = inventory::inventory_case(0x3429A7, callees, [](emu::Wsc& wsc) {
    panel_setup(wsc);
    party_of_three(wsc);
  });
  SCOPED_TRACE("draw_item_targets (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(panel);
  // Without their texts both are left to the cartridge.
  ASSERT_FALSE(game::text_key_known(game::text_keys::draw_item_target_summary_1));
  // No panel_setup here, as it would load the texts. The assertion above guards this: with the
  // texts known the native would not decline, and native_declines below would be the wrong
  // expectation.
  DiffCase bare =
      inventory::inventory_case(0x3429A7, callees, [](emu::Wsc& wsc) { party_of_three(wsc); });
  bare.native_declines = true;
  SCOPED_TRACE("draw_item_targets without its texts (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(bare);
}

}  // namespace
}  // namespace tamrok::test
