// The services' member summary: nothing for an empty place, AX, BX, SI and DS kept, the
// condition's abbreviation in place of max HP, and the routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_cases.h"
#include "game/text/text_keys.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kDrawTextNWhite = 0x347D06;
constexpr std::uint32_t kDrawBcdNumber = 0x347D78;
constexpr std::uint32_t kDrawBcdLeft = 0x347E68;
constexpr std::uint32_t kDecimalToBcd = 0x347EBE;
constexpr std::uint32_t kRaceAbbreviation = 0x3486FC;

// The summary's texts at the stand-in's own offsets, so that both sides leave SI alike.
void load_summary_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  menu::load_key_text(wsc, draw_inn_member_summary_1, 0xE900, {0x0E, 0x0D, 0xFF});
  menu::load_key_text(wsc, draw_inn_member_summary_2, 0xE910,
                      {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xFF});
}

// Member 2 with `status`, HP `hp` of `hp_max` and 7 hearts (upper bits set to show the mask).
void member(emu::Wsc& wsc, std::uint8_t status, std::uint16_t hp, std::uint16_t hp_max) {
  const std::uint16_t at = game::member_record(2);
  for (int k = 0; k < 31; ++k) wsc.ram[at + k] = static_cast<std::uint8_t>(0x40 + k);
  wsc.ram[at] = status;
  wsc.ram[at + 6] = static_cast<std::uint8_t>(hp);
  wsc.ram[at + 7] = static_cast<std::uint8_t>(hp >> 8);
  wsc.ram[at + 8] = static_cast<std::uint8_t>(hp_max);
  wsc.ram[at + 9] = static_cast<std::uint8_t>(hp_max >> 8);
  wsc.ram[at + 10] = 0xA7;
  wsc.cpu.ax = 0x3301;
  wsc.cpu.bx = 0x0805;
  wsc.cpu.si = at;
  wsc.cpu.ds = 0;
}

std::vector<std::uint16_t> screen_one(const town::World& w) {
  std::vector<std::uint16_t> cells;
  for (int i = 0; i < 0x400; ++i)
    cells.push_back(w.rig.ram16(static_cast<std::uint16_t>(0x1800 + 2 * i)));
  return cells;
}

TEST(InnMemberSummary, AnEmptyPlaceDrawsNothingAndEveryPlaceKeepsItsRegisters) {
  for (const std::uint8_t status : {std::uint8_t{0xFF}, std::uint8_t{0x00}, std::uint8_t{0x04}}) {
    town::World w;
    load_summary_texts(w.rig.wsc());
    member(w.rig.wsc(), status, 45, 120);
    const std::vector<std::uint16_t> before = screen_one(w);
    game::draw_inn_member_summary_core(w.m);
    const std::vector<std::uint16_t> after = screen_one(w);
    if (status == 0xFF) {
      EXPECT_EQ(after, before) << "an empty place leaves screen map 1 as it was";
    } else {
      // Row 8 holds the name from column 5, row 9 the HP line from column 5.
      EXPECT_NE(after[8 * 32 + 5], before[8 * 32 + 5]) << "status 0x" << std::hex << +status;
      EXPECT_NE(after[9 * 32 + 5], before[9 * 32 + 5]) << "status 0x" << std::hex << +status;
    }
    EXPECT_EQ(w.m.regs->ax, 0x3301) << "AX, status 0x" << std::hex << +status;
    EXPECT_EQ(w.m.regs->bx, 0x0805) << "BX";
    EXPECT_EQ(w.m.regs->si, game::member_record(2)) << "SI";
    EXPECT_EQ(w.m.regs->ds, 0) << "DS";
  }
}

TEST(InnMemberSummary, AConditionTakesTheMaxHpPlace) {
  // Max HP 120 and 999 draw differently for a healthy member; with a condition they draw the
  // same cells, the condition's abbreviation.
  const auto cells = [](std::uint8_t status, std::uint16_t hp_max) {
    town::World w;
    load_summary_texts(w.rig.wsc());
    member(w.rig.wsc(), status, 45, hp_max);
    game::draw_inn_member_summary_core(w.m);
    std::vector<std::uint16_t> row;
    for (int column = 9; column < 12; ++column) row.push_back(w.cell(1, 9, column));
    return row;
  };
  EXPECT_NE(cells(0x00, 120), cells(0x00, 999)) << "healthy: max HP drawn";
  EXPECT_EQ(cells(0x04, 120), cells(0x04, 999)) << "cursed: the abbreviation, not max HP";
  EXPECT_NE(cells(0x04, 120), cells(0x00, 120)) << "the abbreviation differs from the number";
}

TEST(InnMemberSummaryAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint8_t status;
    std::uint16_t hp, hp_max;
  };
  const Case cases[] = {
      {"healthy", 0x00, 45, 120},
      {"a condition", 0x08, 3, 999},
      {"fallen, HP at the 16-bit top", 0x01, 0xFFFF, 0x8000},
      {"an empty place", 0xFF, 1, 1},
  };
  for (const Case& k : cases) {
    DiffCase c = town::town_case(
        0x34928F, false,
        {kDrawTextNWhite, kDrawBcdNumber, kDrawBcdLeft, kDecimalToBcd, kRaceAbbreviation},
        [k](emu::Wsc& wsc) {
          load_summary_texts(wsc);
          member(wsc, k.status, k.hp, k.hp_max);
        });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Conditions, HP, maximum HP, hearts and the rest of the record drawn.
TEST(InnMemberSummaryAgainstRom, RandomMembers) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    member(wsc, d.chance(1, 6) ? 0xFF : d.byte(), d.word(), d.chance(1, 2) ? d.word() : 999);
    const std::uint16_t at = game::member_record(2);
    for (const int k : {1, 2, 3, 4, 5}) wsc.ram[at + k] = d.byte();
    for (int k = 10; k < 31; ++k) wsc.ram[at + k] = d.byte();
  };
  DiffCase c = town::town_case(
      0x34928F, false,
      {kDrawTextNWhite, kDrawBcdNumber, kDrawBcdLeft, kDecimalToBcd, kRaceAbbreviation},
      load_summary_texts);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
