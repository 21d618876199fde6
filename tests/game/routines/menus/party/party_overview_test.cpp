// The party overview: its text buffer (names, HP limited to 999, hearts, stats, floors limited to
// 23), the members drawn and the empty places left out, the extra category the host may veto,
// the gold drawn over its label; and both routines against their stand-ins.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/party/routines.h"
#include "game/runtime/hooks.h"
#include "game/text/text_keys.h"
#include "party_cases.h"

namespace tamrok::test {
namespace {

using party::Member;
using party::Rig;

// Glyphs as the text buffer holds them, one byte each. On the screen the same glyph is a cell with
// 0x1F in the high byte, so a blank is 0x1FD9 and the digit 7 is 0x1FC2.
constexpr std::uint16_t kBlank = 0xD9;
constexpr std::uint8_t kDigit0 = 0xBB;

// The stand-in's overview texts (key k at 0xE900 + 16 (k - 1)) and the play time's caption.
void load_overview_texts(emu::Wsc& wsc) {
  // The first glyph tells which text was drawn: text 1 begins with 0x50, text 5 with 0x54, text 14
  // is 0x5D and text 15 is 0x5E. The cast below relies on the 19 keys having consecutive values.
  for (int k = 1; k <= 19; ++k) {
    const auto offset = static_cast<std::uint16_t>(0xE900 + 16 * (k - 1));
    const std::vector<std::uint8_t> bytes =
        k <= 8 ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x50 + k - 1),
                                           static_cast<std::uint8_t>(0x51 + k - 1), 0xFF}
               : std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x58 + k - 9), 0xFF};
    menu::load_key_text(wsc,
                        static_cast<game::TextKey>(game::text_keys::draw_party_overview_1 + k - 1),
                        offset, bytes);
  }
  menu::load_key_text(wsc, game::text_keys::draw_play_time_1, 0xEB00, {0x3A, 0xFF});
}

void setup_party(emu::Wsc& wsc) {
  // Values beyond the limits: HP 1500 shows as 999 and the second stat, 120, as 99. 0x47 is 7
  // hearts plus flag 0x40.
  party::put_member(wsc, 0,
                    Member{.name = {1, 2, 3, 4},
                           .race = 1,
                           .hp = 1500,
                           .hp_max = 20,
                           .equipment_flags = 0x47,
                           .stats = {5, 120, 42, 0}});
  party::put_member(wsc, 1, Member{.status = 0xFF});
  party::put_member(wsc, 2, Member{.status = 0x02, .race = 3, .hp = 0, .hp_max = 88});
  party::put_member(wsc, 3, Member{.status = 0xFF});
  // dirty_state has left its pattern in these bytes, so a gold of 0 has to be written out.
  wsc.ram[0xD0A2] = 0;  // gold 0
  wsc.ram[0xD0A3] = 0;
  wsc.ram[0xD0A4] = 0;
  wsc.ram[0xD0A5] = 0;
  wsc.ram[0xD0DA] = 30;  // top floor, shown as 23
  wsc.ram[0xD0DB] = 7;
}

// Takes ints because kDigit0 + 9 is an int by promotion. The call's parentheses also keep the
// commas of the list together inside the EXPECT macros.
std::vector<std::uint8_t> glyphs(std::initializer_list<int> cells) {
  std::vector<std::uint8_t> out;
  for (const int c : cells) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

TEST(PartyOverview, TextBufferHoldsEachMembersValues) {
  Rig r;
  party::dirty_state(r.rig.wsc());
  load_overview_texts(r.rig.wsc());
  setup_party(r.rig.wsc());
  game::prepare_party_menu_entry_core(r.m);
  // Member 0's part of the buffer. Its values sit at fixed offsets and end in 0xFF, with short
  // numbers padded on the left: hp_max 20 is a blank, 2 and 0 at +0x1C. The gold and the floors
  // have their own places from 0xD7EF on.
  const std::uint16_t b = 0xD701;
  EXPECT_EQ(r.bytes(b, 5), glyphs({1, 2, 3, 4, 0xFF})) << "name";
  EXPECT_EQ(r.bytes(b + 0x18, 4), glyphs({kDigit0 + 9, kDigit0 + 9, kDigit0 + 9, 0xFF}))
      << "hp 1500 limited to 999";
  EXPECT_EQ(r.bytes(b + 0x1C, 4), glyphs({kBlank, kDigit0 + 2, kDigit0, 0xFF})) << "hp_max 20";
  EXPECT_EQ(r.bytes(b + 0x31, 2), glyphs({kDigit0 + 7, 0xFF})) << "hearts";
  EXPECT_EQ(r.bytes(b + 0x21, 3), glyphs({kBlank, kDigit0 + 5, 0xFF})) << "strength";
  EXPECT_EQ(r.bytes(b + 0x25, 3), glyphs({kDigit0 + 9, kDigit0 + 9, 0xFF})) << "defense 120";
  EXPECT_EQ(r.bytes(b + 0x08, 9), glyphs({0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0xFF}))
      << "type name";
  EXPECT_EQ(r.bytes(0xD7FF, 3), glyphs({kDigit0 + 2, kDigit0 + 3, 0xFF})) << "top floor";
  EXPECT_EQ(r.bytes(0xD803, 3), glyphs({kBlank, kDigit0 + 7, 0xFF})) << "floor";
  EXPECT_EQ(r.bytes(0xD7EF, 7), glyphs({kBlank, kBlank, kBlank, kBlank, kBlank, kDigit0, 0xFF}))
      << "gold";
}

TEST(PartyOverview, DrawsPresentMembersAndTheCategoriesTheHostAllows) {
  for (const bool extra : {true, false}) {
    Rig r;
    party::dirty_state(r.rig.wsc());
    load_overview_texts(r.rig.wsc());
    setup_party(r.rig.wsc());
    // The drawing takes its values from the buffer this call fills; without it the dirty pattern
    // would still be there.
    game::prepare_party_menu_entry_core(r.m);
    // The host's answer is tried both ways. Allowed, text 14 stands in row 8 and text 15 in row 9;
    // refused, text 15 moves up to row 8, so no gap is left.
    game::hooks::Subscription veto = r.rig.session().registry.subscribe(
        game::hooks::VB::party_menu_extra_category,
        [extra](game::Machine&, bool, const game::hooks::Args&) { return extra; });
    const emu::V30MZRegisters before = *r.m.regs;
    game::draw_party_overview_core(r.m);
    const std::string what = extra ? "with the extra category" : "without it";
    // Member 0 on screen 0 rows 2-3, member 2 on screen 0 rows 7-8; places 1 and 3 empty.
    EXPECT_EQ(r.cell(0, 2, 5), 0x1F01) << what << ": member 0's name";
    EXPECT_EQ(r.cell(0, 3, 5), 0x1F50) << what << ": member 0's HP text";
    EXPECT_EQ(r.cell(0, 3, 15), 0x1F51) << what << ": member 0's hearts text";
    EXPECT_EQ(r.cell(0, 3, 17), 0x1F00 | (kDigit0 + 7)) << what << ": member 0's hearts";
    EXPECT_EQ(r.cell(0, 8, 5), 0x1F54) << what << ": member 2's HP text";
    EXPECT_EQ(r.cell(0, 8, 11), 0x1EA1) << what << ": member 2's condition, stone, dark";
    EXPECT_NE(r.cell(0, 8, 14) & 0xFF00, 0x1E00) << what << ": three letters of it";
    EXPECT_EQ(r.cell(1, 5, 5), 0x01FF) << what << ": place 1 empty";
    EXPECT_EQ(r.cell(1, 10, 5), 0x01FF) << what << ": place 3 empty";
    // A place has four sprites of four bytes, counted from sprite 8: place 1 starts at sprite 12,
    // whose last byte is at 0xC033, and place 3 at sprite 20, with 0xC053. The value 0xE0 is 224,
    // the width of the screen, so the sprite lies just outside it.
    for (const int group : {1, 3}) {
      EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0xC000 + 4 * (8 + 4 * group) + 3)), 0xE0)
          << what << ": place " << group << "'s sprite parked";
    }
    // Sprite 16 is the first of member 2. 0x38 is 56 pixels, or 7 rows of 8, level with the
    // member's first text row.
    EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0xC000 + 4 * 16 + 2)), 0x38)
        << what << ": member 2's sprite y";
    EXPECT_EQ(r.cell(0, 8, 21), extra ? 0x1F5D : 0x1F5E) << what << ": row 8's category";
    EXPECT_EQ(r.cell(0, 9, 21) == 0x1F5E, extra) << what << ": row 9's category";
    // The gold over its label: five blanks and the 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.cell(0, 15, 19 + i), 0x1FD9) << what;
    EXPECT_EQ(r.cell(0, 15, 24), 0x1FBB) << what << ": gold 0";
    EXPECT_EQ(r.m.regs->ax, before.ax) << what << ": registers kept";
    EXPECT_EQ(r.m.regs->ds, before.ds) << what << ": registers kept";
  }
}

TEST(PartyOverviewAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::function<void(emu::Wsc&)> setup;
  };
  const Case cases[] = {
      {"prepare_party_menu", 0x3414C1, setup_party},
      {"prepare_party_menu, a full party", 0x3414C1,
       [](emu::Wsc& wsc) {
         // The statuses are 0, 3, 6 and 9, none of them 0xFF, so no place is empty; member 0 has
         // HP 0.
         for (int m = 0; m < 4; ++m) {
           party::put_member(wsc, m,
                             Member{.status = static_cast<std::uint8_t>(m * 3),
                                    .race = std::uint8_t(m),
                                    .hp = std::uint16_t(100 * m),
                                    .hp_max = 400,
                                    .equipment_flags = std::uint8_t(m)});
         }
       }},
      {"draw_party_overview", 0x341A9F,
       [](emu::Wsc& wsc) {
         // The draw routine needs a filled buffer, so the preparation runs here, after the texts
         // and the party it reads. The registers are put back, or the routine would not start from
         // the pattern party_case set.
         setup_party(wsc);
         game::Machine m = game::Machine::of(wsc);
         const emu::V30MZRegisters saved = *m.regs;
         m.regs->cs = 0x4000;
         game::prepare_party_menu_entry_core(m);
         *m.regs = saved;
       }},
  };
  for (const Case& k : cases) {
    DiffCase c = party::party_case(
        k.address, {0x34091D, 0x347D06, 0x347D3F, 0x3412F6, 0x34129A, 0x34028E, 0x340582,
                    0x347EBE, 0x347D78, 0x3402BC, 0x340839, 0x340503, 0x341F5A, 0x347F06,
                    0x347F16, 0x347F4D, 0x347F84, 0x347FEE, 0x34804C, 0x348083},
        [k](emu::Wsc& wsc) {
          party::dirty_state(wsc);
          load_overview_texts(wsc);
          k.setup(wsc);
        });
    // The draw routine is the one that asks the host, so it alone gets a veto entry; the preparing
    // cases leave c.hooks as party_case returned it.
    if (k.address == 0x341A9F) {
      c.hooks = {{HookRecorder::Kind::veto, 5, {0, 0, 0}}};  // the extra category asked for
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
