// The party menu's keys, member counts, condition abbreviations (status 0 reading the word past
// the table), member values as host text in English and Japanese, the member summary, the
// members' sprite pictures; and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/party/routines.h"
#include "game/text/reads/text_values.h"
#include "game/text/text_keys.h"
#include "party_cases.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using party::Member;
using party::Rig;

constexpr std::uint32_t kDrawText = 0x34091D;
constexpr std::uint32_t kDrawTextNWhite = 0x347D06;
constexpr std::uint32_t kDrawTextNDark = 0x347D3F;
constexpr std::uint32_t kLookupName = 0x3412F6;
constexpr std::uint32_t kCharTypeToGfx = 0x34129A;
constexpr std::uint32_t kCopyTiles = 0x34028E;
constexpr std::uint32_t kCopyPalettes = 0x340582;
constexpr std::uint32_t kDecimalToBcd = 0x347EBE;
constexpr std::uint32_t kDrawBcdNumber = 0x347D78;
constexpr std::uint32_t kDrawBcdLeft = 0x347E68;

void load_summary_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  // Text 1 gives the mark the summary test looks for: its glyph 0x0F appears as cell 0x1F0F at row
  // 5, column 8.
  menu::load_key_text(wsc, draw_member_summary_1, 0xE850, {0x0F, 0xFF});
  menu::load_key_text(wsc, draw_member_summary_2, 0xE860, {0x0E, 0x0D, 0xFF});
  menu::load_key_text(wsc, draw_member_summary_3, 0xE870,
                      {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xFF});
}

TEST(MenuCategories, StartOrAYButtonWithACategoryOpensTheMenu) {
  struct Case {
    const char* what;
    std::uint16_t keys;
    std::array<std::uint8_t, 4> y;  // 0xD0E8-0xD0EB
    bool opens;
    std::uint16_t si;  // where the search stopped
  };
  // Key bits 0x0100 to 0x0800 stand for Y1 to Y4, and the search runs from Y4 at 0xD0EB down to Y1
  // at 0xD0E8. In the last case Y3 holds 12 and is refused, then Y2 holds 8 and opens, leaving SI
  // at 0xD0E9. A search that finds nothing ends one below the table, at 0xD0E7. Start opens
  // without a search, so SI keeps 0x1234.
  const Case cases[] = {
      {"Start", 0x0002, {9, 9, 9, 9}, true, 0x1234},
      {"Y1 with 9", 0x0100, {9, 1, 1, 1}, false, 0xD0E7},
      {"Y1 with 0, Y2 with 3", 0x0300, {0, 3, 0, 0}, true, 0xD0E9},
      {"Y4 found first", 0x0F00, {2, 2, 2, 2}, true, 0xD0EB},
      {"no keys", 0, {1, 1, 1, 1}, false, 0xD0E7},
      {"Y1 with 10 or more opens nothing", 0x0F00, {10, 0x80, 0xFF, 9}, false, 0xD0E7},
      {"Y3 with 12, Y2 with 8", 0x0600, {1, 8, 12, 1}, true, 0xD0E9},
  };
  for (const Case& c : cases) {
    Rig r;
    for (int i = 0; i < 4; ++i) r.rig.set_ram8(static_cast<std::uint16_t>(0xD0E8 + i), c.y[i]);
    r.m.regs->ax = c.keys;
    r.m.regs->si = 0x1234;
    r.m.regs->flags = 0x0002;
    game::test_menu_categories_core(r.m);
    const std::uint16_t f = r.m.regs->flags;
    EXPECT_EQ((f & V30MZ::kCF) != 0, c.opens) << c.what << ": CF";
    EXPECT_EQ(r.m.regs->si, c.si) << c.what << ": SI";
    EXPECT_EQ(r.m.regs->ax, c.keys) << c.what << ": AX kept";
    if (!c.opens) {
      EXPECT_EQ(f & (V30MZ::kZF | V30MZ::kOF | V30MZ::kAF), 0) << c.what << ": ZF, OF, AF";
      EXPECT_EQ(f & (V30MZ::kSF | V30MZ::kPF), V30MZ::kSF | V30MZ::kPF) << c.what << ": SF, PF";
    }
  }
}

TEST(PartyMembers, CountAndLastMember) {
  struct Case {
    std::array<bool, 4> present;
    std::uint8_t count;
    std::uint16_t dx, si, cx;
  };
  // The records lie 0x1F bytes apart from 0xD000, so member 3 is at 0xD05D. The third case has a
  // gap at place 0: two members, yet the last one is 2, so the count does not give the last index.
  // With nobody present DX is 0xFFFF and SI is one record before the first, 0xD000 - 0x1F =
  // 0xCFE1.
  const Case cases[] = {
      {{true, false, false, false}, 1, 0, 0xD000, 1},
      {{true, true, true, true}, 4, 3, 0xD05D, 4},
      {{false, true, true, false}, 2, 2, 0xD03E, 3},
      {{false, false, false, false}, 0, 0xFFFF, 0xCFE1, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    for (int i = 0; i < 4; ++i) {
      party::put_member(r.rig.wsc(), i, Member{.status = std::uint8_t(c.present[i] ? 0 : 0xFF)});
    }
    r.m.regs->dx = 0x5A00;
    game::count_party_members_core(r.m);
    EXPECT_EQ(r.m.regs->dx, 0x5A00 | c.count) << "count, DH kept";
    // The count walks past the four places: 0xD000 + 4 * 0x1F = 0xD07C.
    EXPECT_EQ(r.m.regs->si, 0xD07C);
    EXPECT_EQ(r.m.regs->cx, 0);
    // This starts from the registers the count left. Unlike the count it sets the whole of DX, so
    // the 0x5A in DH is gone afterwards.
    game::find_last_party_member_core(r.m);
    EXPECT_EQ(r.m.regs->dx, c.dx) << "last member";
    EXPECT_EQ(r.m.regs->si, c.si) << "its record";
    EXPECT_EQ(r.m.regs->cx, c.cx) << "its index + 1";
  }
}

TEST(ConditionAbbreviation, LowestSetBitAndStatusZeroReadsPastTheTable) {
  // The stand-in's abbreviation k is 0x70 + k, 0x80 + k, 0x90 + k; the word past the table
  // points at a ninth.
  for (const auto& [status, k] :
       {std::pair<std::uint8_t, int>{0x06, 1}, {0x80, 7}, {0x01, 0}, {0x00, 8}}) {
    Rig r;
    // The abbreviation is chosen by the status byte, despite the routine's name. 0x06 has bits 1
    // and 2 set and the lowest wins, so k is 1 and the cells are 0x1E71, 0x1E81 and 0x1E91.
    r.rig.set_ram8(game::member_record(1), status);
    r.m.regs->ax = 0x0100;
    r.m.regs->bx = 0x0304;
    r.m.regs->si = game::member_record(1);
    game::draw_member_race_abbreviation_core(r.m);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r.cell(0, 3, 4 + i), 0x1E70 + 0x10 * i + k) << "status " << +status;
    }
    EXPECT_EQ(r.m.regs->bx, 0x0304) << "BX kept";
    EXPECT_EQ(r.m.regs->si, game::member_record(1)) << "SI kept";
  }
}

TEST(MemberValues, MaxHpIsTheConditionInTheLanguageShown) {
  struct Case {
    const char* what;
    bool english;
    std::uint8_t status;
    std::u32string expected;  // empty: the ROM abbreviation of `k`
    int k;
  };
  // The lowest set bit decides in English too: 0x09 has bits 0 and 3 and gives Dead. For bit 4 the
  // ROM abbreviation is expected even with the English table on. HP is 1234 in these cases, so a
  // mix-up of HP and its maximum would show.
  const Case cases[] = {
      {"no condition", false, 0x00, U"321", 0},
      {"curse in English", true, 0x04, U"Curse", 2},
      {"dead and blind in English", true, 0x09, U"Dead", 0},
      {"bit 4 in English", true, 0x10, U"", 4},
      {"curse in Japanese", false, 0x04, U"", 2},
  };
  for (const Case& c : cases) {
    Rig r;
    r.rig.session().text_table.translated = c.english ? 1 : 0;
    party::put_member(r.rig.wsc(), 2, Member{.status = c.status, .hp = 1234, .hp_max = 321});
    // The ROM abbreviations are four bytes apart from 0x4000:0x8760, and three glyphs are read: k
    // = 4 is at 0x8770.
    const std::u32string expected =
        c.expected.empty()
            ? game::ram_text(r.m, 0x4000, static_cast<std::uint16_t>(0x8760 + 4 * c.k), 3)
            : c.expected;
    EXPECT_EQ(game::member_maxhp(r.m, 0, game::member_record(2)), expected) << c.what;
  }
  Rig r;
  // HP is cut to 999, and the hearts leave out the 0x40 flag: 0x4C gives 12.
  party::put_member(r.rig.wsc(), 0, Member{.hp = 1234, .equipment_flags = 0x4C});
  EXPECT_EQ(game::member_hp(r.m, 0, game::member_record(0)), U"999");
  EXPECT_EQ(game::member_hearts(r.m, 0, game::member_record(0)), U"12");
  r.rig.session().text_table.blob.assign(16, 0);
  r.rig.session().text_table.translated = 1;
  // Segment 0x0FFF with offset 0x0020 is address 0x10010, 16 bytes past the 64 KB mark, and the
  // blob is 16 bytes long. A zero from the blob would be status 0 and give a number, so Dead shows
  // a status byte with bit 0 set instead.
  EXPECT_EQ(game::member_maxhp(r.m, 0x0FFF, 0x0020), U"Dead") << "a read past the blob";
}

TEST(MemberSummary, TwoLinesWithHpOrTheConditionAndNothingForAnEmptyPlace) {
  struct Case {
    const char* what;
    std::uint8_t status;
    std::vector<std::uint16_t> max_cells;  // row 6, columns 10-12
    std::uint16_t bx_after;
  };
  // BX after the call depends on the path: with a number it is back at row 5, column 4, but with a
  // condition it is at row 6, column 10, where the abbreviation starts. A caller that goes on
  // drawing cannot count on one value.
  const Case cases[] = {
      {"no condition", 0, {0x1FD9, 0x1FBD, 0x1FBB}, 0x0504},  // " 20"
      {"stone", 0x02, {0x1E71, 0x1E81, 0x1E91}, 0x0604 + 6},
  };
  for (const Case& c : cases) {
    Rig r;
    load_summary_texts(r.rig.wsc());
    party::put_member(
        r.rig.wsc(), 3,
        Member{.status = c.status, .race = 2, .hp = 7, .hp_max = 20, .equipment_flags = 0x45});
    r.m.regs->ax = 0x0000;
    r.m.regs->bx = 0x0504;  // row 5, column 4
    r.m.regs->si = game::member_record(3);
    game::draw_member_summary_core(r.m);
    EXPECT_EQ(r.cell(0, 5, 4), 0x1F10) << c.what << ": name";
    EXPECT_EQ(r.cell(0, 5, 8), 0x1F0F) << c.what << ": the mark";
    EXPECT_EQ(r.cell(0, 5, 9), 0x1F62) << c.what << ": type name";
    EXPECT_EQ(r.cell(0, 6, 16), 0x1FBB + 5) << c.what << ": hearts";
    EXPECT_EQ(r.cell(0, 6, 8), 0x1FBB + 7) << c.what << ": hp";
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r.cell(0, 6, 10 + i), c.max_cells[i]) << c.what << ": column " << 10 + i;
    }
    EXPECT_EQ(r.m.regs->bx, c.bx_after) << c.what << ": BX";
    EXPECT_EQ(r.m.regs->si, game::member_record(3)) << c.what << ": SI kept";
  }
  Rig r;
  load_summary_texts(r.rig.wsc());
  r.rig.set_ram8(game::member_record(1), 0xFF);
  // Taken after the texts and the status byte are in place, so a difference found later comes from
  // the call.
  const RamSnapshot before = r.rig.snapshot();
  r.m.regs->si = game::member_record(1);
  r.m.regs->bx = 0x0504;
  const emu::V30MZRegisters registers = *r.m.regs;
  game::draw_member_summary_core(r.m);
  EXPECT_TRUE(diff_ram(before, r.rig.snapshot()).empty()) << "an empty place draws nothing";
  EXPECT_EQ(r.m.regs->bx, registers.bx);
  EXPECT_EQ(r.m.regs->cx, registers.cx);
  EXPECT_EQ(r.m.regs->dx, registers.dx);
}

TEST(PartyMenuAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::function<void(emu::Wsc&)> setup;
    // Flags the comparison leaves aside. The test_menu_categories cases pass 0, because CF is that
    // routine's answer.
    std::uint16_t undefined_flags = menu::kArithmeticFlags;
  };
  const auto keys = [](std::uint16_t ax, std::array<std::uint8_t, 4> y) {
    return [=](emu::Wsc& wsc) {
      wsc.cpu.ax = ax;
      for (int i = 0; i < 4; ++i) wsc.ram[0xD0E8 + i] = y[i];
    };
  };
  const auto summary = [](std::uint8_t status, std::uint16_t hp) {
    return [=](emu::Wsc& wsc) {
      party::put_member(
          wsc, 1,
          Member{.status = status, .race = 5, .hp = hp, .hp_max = 345, .equipment_flags = 0x0B});
      wsc.cpu.ax = 0x7701;
      wsc.cpu.bx = 0x0902;
      wsc.cpu.si = game::member_record(1);
    };
  };
  const Case cases[] = {
      {"test_menu_categories, Start", 0x341310, keys(0x0002, {9, 9, 9, 9}), 0},
      {"test_menu_categories, Y2", 0x341310, keys(0x0300, {0, 3, 0, 0}), 0},
      {"test_menu_categories, none", 0x341310, keys(0x0C00, {9, 1, 0, 9}), 0},
      {"count_party_members", 0x342FE2, [](emu::Wsc& wsc) { wsc.ram[0xD01F] = 0xFF; }},
      {"find_last_party_member", 0x34300E,
       [](emu::Wsc& wsc) {
         // These are the status bytes of members 3 and 2. The dirty pattern leaves member 1 with
         // status 0xD9, which is not 0xFF, so member 1 is the last one present.
         wsc.ram[0xD05D] = 0xFF;
         wsc.ram[0xD03E] = 0xFF;
       }},
      {"find_last_party_member, nobody", 0x34300E,
       [](emu::Wsc& wsc) {
         for (int m = 0; m < 4; ++m) wsc.ram[game::member_record(m)] = 0xFF;
       }},
      {"draw_member_race_abbreviation", 0x3486FC,
       [](emu::Wsc& wsc) {
         wsc.ram[game::member_record(2)] = 0x0C;
         wsc.cpu.ax = 0x0001;
         wsc.cpu.si = game::member_record(2);
       }},
      {"draw_member_race_abbreviation, status 0", 0x3486FC,
       [](emu::Wsc& wsc) {
         wsc.ram[game::member_record(2)] = 0;
         wsc.cpu.si = game::member_record(2);
       }},
      {"load_party_menu_sprites", 0x341793,
       [](emu::Wsc& wsc) {
         party::put_member(wsc, 0, Member{.status = 0x01, .race = 1});
         // The empty place has type 0xFF as well, so a routine that did not skip it would look up
         // a type none of the members has.
         party::put_member(wsc, 1, Member{.status = 0xFF, .race = 0xFF});
         party::put_member(wsc, 2, Member{.status = 0x02, .race = 4});
         party::put_member(wsc, 3, Member{.status = 0x08, .race = 7});
       }},
      {"draw_member_summary", 0x345004, summary(0, 77)},
      {"draw_member_summary, a condition", 0x345004, summary(0x20, 1500)},
      {"draw_member_summary, an empty place", 0x345004, summary(0xFF, 1)},
  };
  for (const Case& k : cases) {
    DiffCase c =
        party::party_case(k.address,
                          {kDrawText, kDrawTextNWhite, kDrawTextNDark, kLookupName, kCharTypeToGfx,
                           kCopyTiles, kCopyPalettes, kDecimalToBcd, kDrawBcdNumber, kDrawBcdLeft},
                          [k](emu::Wsc& wsc) {
                            party::dirty_state(wsc);
                            load_summary_texts(wsc);
                            k.setup(wsc);
                          });
    // Replaces the setting party_case made, which compares every flag, so it has to come after
    // that call.
    c.undefined_flags = k.undefined_flags;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
