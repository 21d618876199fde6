// The party review screen: which sprites each party places, the summaries in their two screens
// and rows, the registers kept; each party run on the bodies and against the stand-in.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/party/party_cases.h"
#include "game/routines/town/party_review/routines.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kReviewScreen = 0x344F46;
constexpr std::uint32_t kReviewMembers = 0x344F60;
constexpr std::uint32_t kLoadPartySprites = 0x341793;
constexpr std::uint32_t kSetSprite16 = 0x340839;
constexpr std::uint32_t kMemberSummary = 0x345004;
constexpr std::uint16_t kShadowSprites = 0xC000;

std::vector<std::uint8_t> review_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("party_review_standins");
  return cartridge_copy(assembled);
}

// The summaries' texts, as the party tests give them.
void load_summary_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  // The texts start 0x10 bytes apart and the longest takes three bytes with its closing 0xFF, so
  // they do not overlap.
  menu::load_key_text(wsc, draw_member_summary_1, 0xE850, {0x0F, 0xFF});
  menu::load_key_text(wsc, draw_member_summary_2, 0xE860, {0x0E, 0x0D, 0xFF});
  menu::load_key_text(wsc, draw_member_summary_3, 0xE870, {0x30, 0x31, 0xFF});
}

// The index into `present` is the member number, the same index that kLayout uses.
struct Party {
  const char* what;
  std::array<bool, 4> present;
};

// The two pairs leave gaps in the party and also split by screen: members 0 and 2 have their
// summaries on screen 0, members 1 and 3 on screen 1. A routine that closed up the gaps would put
// a member at the wrong sprites and row.
constexpr Party kParties[] = {
    {"all four", {true, true, true, true}},
    {"member 0 alone", {true, false, false, false}},
    {"members 0 and 2", {true, false, true, false}},
    {"members 1 and 3", {false, true, false, true}},
};

// Members named 0x20 + 4m ..., races 0-3; an empty place has status 0xFF. The sprite table is
// cleared to 0x55 so that each placed entry shows.
void put_party(emu::Wsc& wsc, const Party& p) {
  for (int member = 0; member < 4; ++member) {
    party::Member record;
    record.status = p.present[member] ? 0 : 0xFF;
    // Names never share a character: member 0 has 0x20 to 0x23 and member 2 has 0x28 to 0x2B. The
    // first character alone therefore tells whose name a cell holds.
    for (int i = 0; i < 4; ++i) record.name[i] = static_cast<std::uint8_t>(0x20 + 4 * member + i);
    record.race = static_cast<std::uint8_t>(member);
    record.hp = static_cast<std::uint16_t>(100 + member);
    record.hp_max = 300;
    record.equipment_flags = 0x03;
    party::put_member(wsc, member, record);
  }
  // 0x200 bytes cover 128 entries of four bytes, so an entry nobody writes reads back as tile word
  // 0x5555.
  for (int i = 0; i < 0x200; ++i) wsc.ram[kShadowSprites + i] = 0x55;
  load_summary_texts(wsc);
}

// `sprite` is the first of four consecutive table entries and `tiles` the word in that first one;
// the next three entries count up by one.
struct Layout {
  int sprite;
  std::uint16_t tiles;
  std::uint8_t x, y;
  int screen, row, column;
};
// Going down one member adds 4 to the sprite entry, 0x0204 to the tile word and 0x14 to y. Member
// 2 thus has entries 16 to 19, tile words 0x0408 to 0x040B and y 0x38. The last member ends at
// entry 23, just before the cursor's entry 24.
constexpr Layout kLayout[4] = {
    {8, 0x0000, 0x10, 0x10, 0, 2, 5},
    {12, 0x0204, 0x10, 0x24, 1, 4, 5},
    {16, 0x0408, 0x10, 0x38, 0, 7, 5},
    {20, 0x060C, 0x10, 0x4C, 1, 9, 5},
};

// An entry is four bytes: the tile word at offset 0, y at 2 and x at 3. Entry 24 therefore starts
// at 0xC060.
std::uint16_t sprite_tile(const GameRig& rig, int entry) {
  return rig.ram16(static_cast<std::uint16_t>(kShadowSprites + 4 * entry));
}

TEST(PartyReview, SpritesAndSummariesOfThePresentMembers) {
  for (const Party& p : kParties) {
    // Both entry points must give the same members; the cursor sprite is the one difference
    // expected between them.
    for (const bool whole_screen : {false, true}) {
      const std::string what = std::string(p.what) + (whole_screen ? ", screen" : ", members");
      menu::Rig r;
      put_party(r.rig.wsc(), p);
      // The registers get values that all differ, so a pair restored in the wrong order fails as
      // surely as one not restored.
      r.m.regs->ax = 0x1234;
      r.m.regs->bx = 0x5678;
      r.m.regs->cx = 0x9ABC;
      r.m.regs->dx = 0xDEF0;
      r.m.regs->si = 0x1357;
      r.m.regs->di = 0x2468;
      r.m.regs->bp = 0x3579;
      r.m.regs->es = 0x1111;
      // A copy by value, taken after the party is in place; a reference would follow the registers
      // as the body changes them.
      const emu::V30MZRegisters before = *r.m.regs;
      if (whole_screen) {
        game::draw_review_screen_core(r.m);
      } else {
        game::draw_review_members_core(r.m);
      }
      for (int member = 0; member < 4; ++member) {
        const Layout& l = kLayout[member];
        for (int q = 0; q < 4; ++q) {
          const std::uint16_t tile = sprite_tile(r.rig, l.sprite + q);
          if (p.present[member]) {
            EXPECT_EQ(tile, l.tiles + q) << what << ": member " << member << "'s sprite " << q;
          } else {
            EXPECT_EQ(tile, 0x5555) << what << ": member " << member << " is absent, sprite entry "
                                    << l.sprite + q << " should stay";
          }
        }
        const std::uint8_t x =
            r.rig.ram8(static_cast<std::uint16_t>(kShadowSprites + 4 * l.sprite + 3));
        const std::uint8_t y =
            r.rig.ram8(static_cast<std::uint16_t>(kShadowSprites + 4 * l.sprite + 2));
        // Position is compared for present members only, since an absent member's entries are
        // already covered by the 0x5555 check on their tile words.
        if (p.present[member]) {
          EXPECT_EQ(x, l.x) << what << ": member " << member << "'s sprite x";
          EXPECT_EQ(y, l.y) << what << ": member " << member << "'s sprite y";
        }
        // The cell takes the column before the row, the reverse of their order in Layout.
        const std::uint16_t name = r.cell(l.screen, l.column, l.row);
        if (p.present[member]) {
          // The mask keeps the character and leaves out the cell's high byte, so this check says
          // nothing about how the name is coloured.
          EXPECT_EQ(name & 0xFF, 0x20 + 4 * member)
              << what << ": member " << member << "'s name on screen " << l.screen << ", row "
              << l.row;
        } else {
          EXPECT_NE(name & 0xFF, 0x20 + 4 * member) << what << ": absent member " << member;
        }
      }
      // Drawing the members alone must leave entry 24 at its fill value; only the whole screen
      // places the cursor there.
      const std::uint16_t cursor = sprite_tile(r.rig, 24);
      EXPECT_EQ(cursor, whole_screen ? 0x3FFB : 0x5555) << what << ": the cursor's sprite 24";
      if (whole_screen) {
        EXPECT_EQ(r.rig.ram8(kShadowSprites + 4 * 24 + 3), 0x92) << what << ": cursor x";
        EXPECT_EQ(r.rig.ram8(kShadowSprites + 4 * 24 + 2), 0x30) << what << ": cursor y";
      }
      const emu::V30MZRegisters& after = *r.m.regs;
      EXPECT_EQ(after.ax, before.ax) << what << ": AX kept";
      EXPECT_EQ(after.bx, before.bx) << what << ": BX kept";
      EXPECT_EQ(after.cx, before.cx) << what << ": CX kept";
      EXPECT_EQ(after.dx, before.dx) << what << ": DX kept";
      EXPECT_EQ(after.si, before.si) << what << ": SI kept";
      EXPECT_EQ(after.di, before.di) << what << ": DI kept";
      EXPECT_EQ(after.bp, before.bp) << what << ": BP kept";
      EXPECT_EQ(after.sp, before.sp) << what << ": SP kept";
      EXPECT_EQ(after.ds, before.ds) << what << ": DS kept";
      EXPECT_EQ(after.es, before.es) << what << ": ES kept";
    }
  }
}

TEST(PartyReviewAgainstRom, StandInCases) {
  for (const Party& p : kParties) {
    for (const std::uint32_t address : {kReviewScreen, kReviewMembers}) {
      DiffCase c = menu::menu_case(address, {kLoadPartySprites, kSetSprite16, kMemberSummary},
                                   [&p](emu::Wsc& wsc) {
                                     wsc.cpu.ax = 0x3C3C;
                                     wsc.cpu.bx = 0x5152;
                                     wsc.cpu.cx = 0x7777;
                                     wsc.cpu.dx = 0x0708;
                                     wsc.cpu.si = 0x4010;
                                     wsc.cpu.di = 0x4321;
                                     wsc.cpu.bp = 0x2468;
                                     wsc.cpu.es = 0x2000;
                                     // The party goes in with the registers before the run,
                                     // through the same helper as the test on the bodies, so both
                                     // tests see identical records.
                                     put_party(wsc, p);
                                   });
      c.rom = case_cartridge(review_rom());
      SCOPED_TRACE(std::string(p.what) + (address == kReviewScreen ? ", screen" : ", members"));
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// Parties drawn: each place empty, present or in another status, races and HP drawn, so that
// every pattern of occupied places (the last one among them) meets both routines.
TEST(PartyReviewAgainstRom, DrawnParties) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // Four distinct values from 0 to 3 are a shuffle of all four races, so a member's race need
    // not match its place as it does in put_party.
    const std::vector<std::uint8_t> races = d.distinct_bytes(4, 0, 3);
    for (int member = 0; member < 4; ++member) {
      party::Member record;
      // 0xFF is listed twice to make empty places more common. The last choice can be any byte, so
      // statuses other than the listed ones turn up too.
      record.status = d.one_of<std::uint8_t>({0x00, 0xFF, 0xFF, 0x01, 0x04, 0x80, d.byte()});
      for (int i = 0; i < 4; ++i) record.name[i] = d.byte(0x20, 0x7F);
      record.race = races[static_cast<std::size_t>(member)];
      // Current and maximum HP are drawn independently, so the current value may exceed the
      // maximum and either may be 0.
      record.hp = d.word(0, 999);
      record.hp_max = d.word(0, 999);
      record.equipment_flags = d.byte();
      party::put_member(wsc, member, record);
    }
    // The table is refilled for each drawn party, as in put_party, so entries left alone hold a
    // known pattern when the two results are compared.
    for (int i = 0; i < 0x200; ++i) wsc.ram[kShadowSprites + i] = 0x55;
    load_summary_texts(wsc);
  };
  for (const std::uint32_t address : {kReviewScreen, kReviewMembers}) {
    DiffCase c = menu::menu_case(address, {kLoadPartySprites, kSetSprite16, kMemberSummary},
                                 [](emu::Wsc& wsc) { wsc.cpu.es = 0x2000; });
    c.rom = case_cartridge(review_rom());
    SCOPED_TRACE(address == kReviewScreen ? "screen" : "members");
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
