// The inn's stay: the price taken from all 32 bits of the gold, the living members healed and
// their equipment's uses refilled (ids 0x80-0xFB only), the night's 330 frames and its closing
// message, the refusal when the gold is short; and both rows against their stand-ins.

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_cases.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

constexpr std::uint16_t kPurchaseEntry = 0xD008;
constexpr std::uint16_t kVblankCounter = 0xC80C;

// The stand-ins' item records: full uses 0x10 + id / 4.
constexpr std::uint8_t full_uses(std::uint8_t id) {
  return static_cast<std::uint8_t>(0x10 + id / 4);
}

// Gold, price, and a party: member 0 hurt, member 1 fallen, member 2 hurt, member 3 absent; each
// carries items 0x80, 0xFB, 0xFC and 0x7F with one use left.
void inn(emu::Wsc& wsc, std::uint32_t gold, std::uint32_t price) {
  // The price is stored directly and has nothing to do with the party's missing HP, so a test can
  // pair any gold with any price.
  town::load_inn_texts(wsc);
  const std::uint8_t statuses[] = {0x00, 0x01, 0x04, 0xFF};
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    for (int k = 0; k < 31; ++k) wsc.ram[at + k] = static_cast<std::uint8_t>(0x21 * i + k);
    wsc.ram[at] = statuses[i];
    // Max HP is 0x100 + 200 + i, so healing must copy both bytes: member 2 goes from 12 to 458.
    wsc.ram[at + 6] = static_cast<std::uint8_t>(10 + i);
    wsc.ram[at + 7] = 0;
    wsc.ram[at + 8] = static_cast<std::uint8_t>(200 + i);
    wsc.ram[at + 9] = 1;
    // Ids 0x7F and 0xFC lie just outside the refilled range. The last two entries repeat
    // refillable ids behind the 0xFF ones, so a refill that stopped at the first 0xFF would fail.
    const std::uint8_t ids[] = {0x80, 0xFB, 0xFC, 0x7F, 0xFF, 0xFF, 0x80, 0x81};
    for (int e = 0; e < 8; ++e) {
      wsc.ram[at + 15 + 2 * e] = ids[e];
      wsc.ram[at + 16 + 2 * e] = 1;
    }
  }
  for (int k = 0; k < 4; ++k) {
    wsc.ram[0xD0A2 + k] = static_cast<std::uint8_t>(gold >> (8 * k));
    wsc.ram[game::kInnPrice + k] = static_cast<std::uint8_t>(price >> (8 * k));
  }
  for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;  // nobody on the map
}

std::uint32_t gold(const town::World& w) {
  // The high half is widened before the shift, so a set top bit stays within unsigned arithmetic.
  return w.rig.ram16(0xD0A2) | std::uint32_t{w.rig.ram16(0xD0A4)} << 16;
}

TEST(InnStay, TheNightHealsAndRefillsTheLivingAndTakesThePriceFromAll32Bits) {
  struct Case {
    std::string what;
    std::uint32_t gold, price, left;
  };
  // In the borrow case 0x10020 - 0x30 leaves 0xFFF0; subtracting from the low word alone would
  // leave 0x1FFF0.
  const Case cases[] = {
      {"a plain stay", 500, 372, 128},
      {"the price borrows from the high word", 0x10020, 0x30, 0xFFF0},
      {"a price of 0 at full HP still plays the night", 7, 0, 7},
      {"exactly the price", 372, 372, 0},
  };
  for (const Case& k : cases) {
    town::World w;
    inn(w.rig.wsc(), k.gold, k.price);
    HookRecorder hooks(w.rig.session());
    // The closing message waits for a key and comes only after the night, so the tapping has to go
    // on well past frame 330.
    w.rig.script_keys(town::tapping(1, 690));
    const std::uint16_t frames_before = w.rig.ram16(kVblankCounter);
    ASSERT_TRUE(w.call(kPurchaseEntry, 700)) << k.what;
    EXPECT_TRUE((w.rig.cpu().flags & V30MZ::kCF) != 0) << k.what << ": CF after a stay";
    EXPECT_EQ(gold(w), k.left) << k.what << ": gold";
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t at = game::member_record(i);
      // Member 2's status 0x04 is a condition that doesn't stop the healing; the fallen 0x01 and
      // the absent 0xFF do.
      const bool living = i == 0 || i == 2;
      EXPECT_EQ(w.rig.ram16(at + 6), living ? 0x100 + 200 + i : 10 + i)
          << k.what << ": member " << i << " HP";
      const std::uint8_t ids[] = {0x80, 0xFB, 0xFC, 0x7F, 0xFF, 0xFF, 0x80, 0x81};
      for (int e = 0; e < 8; ++e) {
        const bool refilled = living && ids[e] >= 0x80 && ids[e] < 0xFC;
        EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(at + 16 + 2 * e)),
                  refilled ? full_uses(ids[e]) : 1)
            << k.what << ": member " << i << ", item 0x" << std::hex << +ids[e] << " uses";
      }
    }
    // A lower bound, because the call also spends frames on the closing message.
    EXPECT_GE(w.rig.ram16(kVblankCounter) - frames_before, 330) << k.what << ": the night's frames";
    // The redraw computes the price again from the healed party, whose living members now miss no
    // HP.
    EXPECT_EQ(w.rig.ram16(game::kInnPrice), 0) << k.what << ": the screen redrawn, nothing to pay";
    EXPECT_EQ(w.cell(1, 0x0E, 2), 0x1F57) << k.what << ": the message box blanked";
    // Comparing the whole list also shows that no other message, such as the refusal's 1, came up.
    EXPECT_EQ(town::messages_shown(hooks), std::vector<int>{4})
        << k.what << ": the closing message";
  }
}

TEST(InnStay, ShortOfGoldChangesNothing) {
  struct Case {
    std::string what;
    std::uint32_t gold, price;
  };
  // In the second case the low word alone (0xFFFF against 0) would allow the stay, though the gold
  // is one short.
  const Case cases[] = {
      {"10 gold, price 11", 10, 11},
      {"the high word decides first", 0x0000FFFF, 0x00010000},
  };
  for (const Case& k : cases) {
    town::World w;
    inn(w.rig.wsc(), k.gold, k.price);
    HookRecorder hooks(w.rig.session());
    w.rig.script_keys(town::tapping(1, 20));
    ASSERT_TRUE(w.call(kPurchaseEntry, 30)) << k.what;
    EXPECT_FALSE((w.rig.cpu().flags & V30MZ::kCF) != 0) << k.what << ": CF";
    EXPECT_EQ(gold(w), k.gold) << k.what << ": gold";
    EXPECT_EQ(w.rig.ram16(game::member_record(0) + 6), 10) << k.what << ": HP";
    EXPECT_EQ(town::messages_shown(hooks), std::vector<int>{1})
        << k.what << ": the not-enough-gold message";
    // A redraw would replace the price with the party's missing HP, 446 each for members 0 and 2,
    // or 892, so the stored value surviving shows that none took place.
    EXPECT_EQ(w.rig.ram16(game::kInnPrice), k.price & 0xFFFF) << k.what << ": no redraw";
  }
}

TEST(InnStayAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint32_t gold, price;
    bool stays;
  };
  const Case cases[] = {
      {"purchase_inn_stay, a stay", 0x348E22, 500, 372, true},
      {"purchase_inn_stay, a borrow from the high word", 0x348E22, 0x10020, 0x30, true},
      {"purchase_inn_stay, short of gold", 0x348E22, 10, 11, false},
      {"purchase_inn_stay, exactly the price", 0x348E22, 372, 372, true},
      {"purchase_inn_stay, one more than the price", 0x348E22, 373, 372, true},
      {"purchase_inn_stay, high word short, low word above", 0x348E22, 0xFFFF, 0x10000, false},
      {"purchase_inn_stay, high word above, low word short", 0x348E22, 0x20001, 0x10005, true},
      {"purchase_inn_stay, high words equal, one short", 0x348E22, 0x1FFFF, 0x20000, false},
      {"cancel_inn_stay", 0x348E1A, 10, 11, false},
  };
  for (const Case& k : cases) {
    std::vector<ExpectedHook> hooks;
    // A stay and a refusal expect the same pair of events; the cancel row expects none.
    if (k.address == 0x348E22) {
      hooks = {{HookRecorder::Kind::event, 30, {8, 1, 0}},
               {HookRecorder::Kind::event, 30, {0, -1, 0}}};
    }
    DiffCase c = town::town_case(
        k.address, true, town::inn_callees(k.address),
        [k](emu::Wsc& wsc) { inn(wsc, k.gold, k.price); }, hooks);
    // A stay needs room for the 330 frames of the night and the message after it, a refusal only
    // for its message.
    c.frame_budget = k.stays ? 800 : 50;
    c.keys = town::tapping(1, c.frame_budget - 10);  // for the closing or refusal message
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Gold and price drawn about the 32-bit compare's edges (high words equal, low words one apart)
// over parties whose statuses and items are drawn too, the refill's id bounds among them.
TEST(InnStayAgainstRom, DrawnGoldPricesAndParties) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    const std::uint32_t price = d.one_of<std::uint32_t>({0, 1, 372, 0xFFFF, 0x10000, d.word()});
    // The sum is taken in signed 64 bits, so a price of 0 with -1 apart gives -1 and is clamped to
    // 0 gold instead of wrapping to 0xFFFFFFFF. Price 0x10000 with -1 gives 0xFFFF, short by one
    // across the word boundary.
    const std::int64_t apart = d.one_of<std::int64_t>({-1, 0, 1, 0x10000, -0x10000, d.word()});
    const auto gold = static_cast<std::uint32_t>(std::max<std::int64_t>(0, price + apart));
    // This must come before the loop, since inn() writes its own statuses and items over all four
    // records.
    inn(wsc, gold, price);
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t at = game::member_record(i);
      wsc.ram[at] = d.one_of<std::uint8_t>({0x00, 0x01, 0x02, 0x04, 0x80, 0xFF, d.byte()});
      for (int e = 0; e < 8; ++e) {
        wsc.ram[at + 15 + 2 * e] =
            d.one_of<std::uint8_t>({0x7F, 0x80, 0x81, 0xFA, 0xFB, 0xFC, 0xFF, d.byte()});
        // At most 3 uses, below the full count of any refillable id, so each refill changes the
        // byte.
        wsc.ram[at + 16 + 2 * e] = d.byte(0, 3);
      }
    }
  };
  // The draw sets up the whole state, so no fixed setup is passed. One list of events serves every
  // draw because it doesn't depend on whether the gold suffices.
  DiffCase c = town::town_case(0x348E22, true, town::inn_callees(0x348E22), nullptr,
                               {{HookRecorder::Kind::event, 30, {8, 1, 0}},
                                {HookRecorder::Kind::event, 30, {0, -1, 0}}});
  // Any draw may turn out to be a stay, so all of them get the long budget.
  c.frame_budget = 800;
  c.keys = town::tapping(1, c.frame_budget - 10);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
