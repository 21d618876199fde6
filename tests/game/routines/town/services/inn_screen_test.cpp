// The inn's screen: the price of a stay (the living members' missing HP as a 16-bit difference,
// wrapping when HP exceeds max HP), the price's digits, the choice cursor, the party panel, the
// blank message lines, and each routine against its stand-in.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_cases.h"

namespace tamrok::test {
namespace {

struct Hp {
  std::uint8_t status;
  std::uint16_t hp, hp_max;
};

void party(emu::Wsc& wsc, const Hp (&members)[4]) {
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    for (int k = 0; k < 31; ++k) wsc.ram[at + k] = static_cast<std::uint8_t>(0x13 * i + k);
    wsc.ram[at] = members[i].status;
    wsc.ram[at + 5] = static_cast<std::uint8_t>(i);
    wsc.ram[at + 6] = static_cast<std::uint8_t>(members[i].hp);
    wsc.ram[at + 7] = static_cast<std::uint8_t>(members[i].hp >> 8);
    wsc.ram[at + 8] = static_cast<std::uint8_t>(members[i].hp_max);
    wsc.ram[at + 9] = static_cast<std::uint8_t>(members[i].hp_max >> 8);
  }
  wsc.ram[0xD0A2] = 0x39;
  wsc.ram[0xD0A3] = 0x30;
  wsc.ram[0xD0A4] = 0x01;
  wsc.ram[0xD0A5] = 0x00;
  wsc.ram[game::kInnPrice + 2] = 0x77;  // the stale high word is cleared
  town::load_inn_texts(wsc);
}

TEST(InnScreen, ThePriceIsTheLivingMembersMissingHpAsA16BitDifference) {
  struct Case {
    std::string what;
    Hp members[4];
    std::uint16_t price;
  };
  const Case cases[] = {
      {"all hurt", {{0, 10, 50}, {0, 1, 2}, {0x04, 30, 40}, {0x02, 0, 9}}, 40 + 1 + 10 + 9},
      {"the fallen and the empty place do not count",
       {{0, 10, 50}, {0x01, 0, 300}, {0xFF, 0, 0xFFFF}, {0x05, 1, 99}},
       40},
      {"full HP: price 0", {{0, 50, 50}, {0, 2, 2}, {0xFF, 0, 0}, {0xFF, 0, 0}}, 0},
      {"HP above max HP wraps the price round",
       {{0, 60, 50}, {0xFF, 0, 0}, {0xFF, 0, 0}, {0xFF, 0, 0}},
       0xFFF6},
      {"sums past 16 bits wrap", {{0, 0, 0xFFFF}, {0, 0, 2}, {0xFF, 0, 0}, {0xFF, 0, 0}}, 1},
  };
  for (const Case& k : cases) {
    town::World w;
    party(w.rig.wsc(), k.members);
    game::draw_inn_screen_call_core(w.m);
    EXPECT_EQ(w.rig.ram16(game::kInnPrice), k.price) << k.what;
    EXPECT_EQ(w.rig.ram16(game::kInnPrice + 2), 0) << k.what << ": high word";
  }
}

TEST(InnScreen, ThePriceDigitsAreTheGoldDigitsOfTheSameAmount) {
  for (const std::uint32_t amount : {0u, 7u, 65535u, 0x10000u, 999999u, 1234567u}) {
    town::World w;
    for (int k = 0; k < 4; ++k) {
      w.rig.set_ram8(static_cast<std::uint16_t>(game::kInnPrice + k),
                     static_cast<std::uint8_t>(amount >> (8 * k)));
      w.rig.set_ram8(static_cast<std::uint16_t>(0xD0A2 + k),
                     static_cast<std::uint8_t>(amount >> (8 * k)));
    }
    game::format_gold_core(w.m);
    std::vector<std::uint8_t> gold_digits;
    for (int i = 0; i < 16; ++i)
      gold_digits.push_back(w.rig.ram8(static_cast<std::uint16_t>(0xD7EF + i)));
    for (int i = 0; i < 16; ++i) w.rig.set_ram8(static_cast<std::uint16_t>(0xD7EF + i), 0xAA);
    game::format_inn_cost_call_core(w.m);
    // The digits and their end mark; the bytes past it are not the routine's.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0xD7EF + i)), gold_digits[i])
          << "amount " << amount << ", byte " << i;
      if (gold_digits[i] == 0xFF) break;
    }
  }
}

TEST(InnScreenAgainstRom, StandInCases) {
  const Hp hurt[4] = {{0, 10, 50}, {0x01, 0, 300}, {0x08, 30, 40}, {0xFF, 0, 0}};
  const Hp wrapping[4] = {{0, 60, 50}, {0, 3, 2}, {0xFF, 0, 0}, {0x20, 0x8000, 0x9000}};
  struct Case {
    std::string what;
    std::uint32_t address;
    const Hp (&members)[4];
    std::uint8_t row;
  };
  const Case cases[] = {
      {"draw_inn_confirmation_cursor, row 0", 0x348F0B, hurt, 0},
      {"draw_inn_confirmation_cursor, row 1", 0x348F0B, hurt, 1},
      {"draw_inn_party", 0x34905C, hurt, 0},
      {"draw_inn_screen", 0x348F2B, hurt, 0},
      {"draw_inn_screen, a wrapping price", 0x348F2B, wrapping, 0},
      {"clear_inn_message", 0x34959A, hurt, 0},
  };
  for (const Case& k : cases) {
    DiffCase c =
        town::town_case(k.address, false, town::inn_callees(k.address), [&k](emu::Wsc& wsc) {
          party(wsc, k.members);
          wsc.ram[0xD841] = k.row;
        });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The inn's screen and party over drawn parties: each member's status (an empty place too), HP
// and maximum HP drawn, so that the price sums wrap or not; the gold drawn as well.
TEST(InnScreenAgainstRom, DrawnParties) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    Hp members[4];
    for (Hp& h : members) {
      h = {d.one_of<std::uint8_t>({0, 0x01, 0x08, 0xFF, d.byte()}), d.word(),
           d.chance(1, 2) ? d.word() : d.one_of<std::uint16_t>({1, 40, 999})};
    }
    party(wsc, members);
    for (int k = 0; k < 4; ++k) wsc.ram[0xD0A2 + k] = d.byte();
    wsc.ram[0xD841] = d.byte(0, 1);
  };
  for (const std::uint32_t address : {0x34905CU, 0x348F2BU}) {
    DiffCase c = town::town_case(address, false, town::inn_callees(address), nullptr);
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

// The price as text from drawn prices: each count of leading zeros from none to five, the six
// digits' edges (999,999 and 1,000,000, whose digits above the sixth are dropped), 0 and the
// largest u32, on drawn registers and digit scratch.
TEST(InnCostAgainstRom, DrawnPrices) {
  std::vector<std::uint32_t> callees = town::inn_callees(0x3491F4);
  callees.push_back(0x340AA2);  // number32_to_digits
  DiffCase c = town::town_case(0x3491F4, false, callees, nullptr);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint32_t price = d.one_of<std::uint32_t>(
        {0, 9, 10, 99999, 100000, 999999, 1000000, 1000001, 0xFFFFFFFF,
         d.in(0, 9) * static_cast<std::uint32_t>(std::pow(10, d.in(0, 6))), d.in(0, 0xFFFFFFFF)});
    for (int k = 0; k < 4; ++k) wsc.ram[0xD84C + k] = static_cast<std::uint8_t>(price >> (8 * k));
    for (int k = 0; k < 16; ++k) wsc.ram[0xD7EF + k] = d.byte();
    for (int k = 0; k < 10; ++k) wsc.ram[0xD82B + k] = d.byte();
  });
}

}  // namespace
}  // namespace tamrok::test
