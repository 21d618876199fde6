// The formation tab: exchanges refused for empty, dead or stone members, the leader following
// an exchange, records moved with their history blocks and host names, the picked member's
// animation frames, the caption sprites; the compact party panel's pictures; and each routine
// against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/party/routines.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"
#include "party_cases.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using party::Member;
using party::Rig;

constexpr std::uint16_t kCaptionOffset = 0xE800;  // the stand-in's copy of the caption
// Six tiles and the 0xFF that ends them, so the caption makes six sprites.
const std::vector<std::uint8_t> kCaption{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xFF};

constexpr std::uint32_t kCharTypeToGfx = 0x34129A;
constexpr std::uint32_t kCopyTiles = 0x34028E;
constexpr std::uint32_t kCopyPalettes = 0x340582;
constexpr std::uint32_t kDrawWindow = 0x340503;
constexpr std::uint32_t kDrawTilemap = 0x34032D;
constexpr std::uint32_t kSwapMemberProgress = 0x345F89;

// Blocks of 204 bytes, one after another: member 3's starts at 0xD105 + 612 = 0xD369.
std::uint16_t history_block(int member) {
  return static_cast<std::uint16_t>(0xD105 + 204 * member);
}

// The stand-in's pictures: the word at offset o of segment 0x8000.
std::uint16_t picture_word(std::uint16_t offset) {
  // The multiplier is odd, so each even offset gives a different word and a copy from the wrong
  // place is detected. Offsets should be even: 3 gives the same word as 2.
  return static_cast<std::uint16_t>((offset / 2) * 0x9E37);
}

// Tile `tile` in tile RAM holds the 32 bytes from `source` in segment 0x8000.
::testing::AssertionResult tile_from(const Rig& r, int tile, std::uint16_t source) {
  // Tile 8, for example, is read from 0x4000 + 256 = 0x4100. The first differing word ends the
  // comparison and is named in the failure.
  for (int i = 0; i < 32; i += 2) {
    const std::uint16_t seen = r.rig.ram16(static_cast<std::uint16_t>(0x4000 + 32 * tile + i));
    const std::uint16_t want = picture_word(static_cast<std::uint16_t>(source + i));
    if (seen != want) {
      return ::testing::AssertionFailure()
             << "tile 0x" << std::hex << tile << " word " << i / 2 << ": 0x" << seen
             << ", expected 0x" << want << " from 0x8000:0x" << source + i << std::dec;
    }
  }
  return ::testing::AssertionSuccess();
}

// An exchange is refused if either member is empty (0xFF), dead (0x01) or stone (0x02); 0x04 and
// 0x08 do not prevent it. The leader number belongs to a place, so when the leader is one of the
// two it takes the other's number: 2 becomes 0 and 0 becomes 2, while 3 stays.
TEST(FormationTab, RefusesEmptyDeadOrStoneMembersAndTheLeaderFollowsAnExchange) {
  struct Case {
    const char* what;
    std::uint8_t status_a, status_b;  // members a = 2 (SI) and b = 0 (DI)
    std::uint8_t leader;
    bool refused;
    std::uint8_t leader_after;
  };
  const Case cases[] = {
      {"the leader picked first", 0, 0, 2, false, 0},
      {"the leader picked second", 0, 0x04, 0, false, 2},
      {"the leader not picked", 0x08, 0, 3, false, 3},
      {"an empty place", 0xFF, 0, 2, true, 2},
      {"the lower record empty", 0, 0xFF, 2, true, 2},
      {"dead", 0x01, 0, 2, true, 2},
      {"stone", 0, 0x02, 2, true, 2},
  };
  for (const Case& c : cases) {
    Rig r;
    party::dirty_state(r.rig.wsc());
    r.rig.set_ram8(game::member_record(2), c.status_a);
    r.rig.set_ram8(game::member_record(0), c.status_b);
    // The picks are given twice, as member numbers at 0xD840 and 0xD842 and as record addresses in
    // SI and DI, and the two must agree.
    r.rig.set_ram8(0xD840, 2);
    r.rig.set_ram8(0xD842, 0);
    r.rig.set_ram8(0xD0E3, c.leader);
    // Taken after the setup, so the comparison below sees only what the routine itself wrote.
    const RamSnapshot before = r.rig.snapshot();
    r.m.regs->si = game::member_record(2);
    r.m.regs->di = game::member_record(0);
    game::validate_party_reorder_core(r.m);
    // Carry set means refused, and then the leader must be unchanged as well.
    EXPECT_EQ((r.m.regs->flags & V30MZ::kCF) != 0, c.refused) << c.what << ": CF";
    EXPECT_EQ(r.rig.ram8(0xD0E3), c.leader_after) << c.what << ": leader";
    EXPECT_EQ(r.m.regs->si, game::member_record(2)) << c.what << ": SI back";
    EXPECT_EQ(r.m.regs->di, game::member_record(0)) << c.what << ": DI back";
    const auto changes = diff_ram(before, r.rig.snapshot());
    // The routine only decides and moves the leader number; the records themselves are exchanged
    // by swap_party_records_core.
    EXPECT_LE(changes.size(), 1u) << c.what << ": only the leader may change";
    for (const RamChange& change : changes) EXPECT_EQ(change.address, 0xD0E3) << c.what;
  }
}

TEST(FormationTab, SwapMovesTheRecordsTheirHistoriesAndTheHostNames) {
  struct Case {
    const char* what;
    std::uint8_t in_use;
    // The third case points one byte into the record. The 31 bytes at SI are still exchanged, but
    // no member number matches that address, so the names stay.
    std::uint16_t si;  // a record start, or not
    bool names_move;
  };
  const Case cases[] = {
      {"host names in use", 1, game::member_record(1), true},
      {"host names not in use", 0, game::member_record(1), false},
      {"not a record's start", 1, static_cast<std::uint16_t>(game::member_record(1) + 1), false},
  };
  for (const Case& c : cases) {
    Rig r;
    party::dirty_state(r.rig.wsc());
    game::PlayerNames& names = r.rig.session().player_names;
    names.in_use = c.in_use;
    names.names = {"Ana", "Bo", "Cy", "Dee"};
    r.rig.set_ram8(0xD840, 1);
    r.rig.set_ram8(0xD842, 3);
    const RamSnapshot before = r.rig.snapshot();
    r.m.regs->si = c.si;
    r.m.regs->di = game::member_record(3);
    game::swap_party_records_core(r.m);
    // Both sides are compared with the snapshot, each expecting the other's old bytes, so a plain
    // copy that loses one of the records fails.
    for (int i = 0; i < 31; ++i) {
      ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(c.si + i)),
                before.bytes[game::member_record(3) + i])
          << c.what << ": byte " << i;
      ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(game::member_record(3) + i)),
                before.bytes[c.si + i])
          << c.what << ": byte " << i;
    }
    // The histories move in all three cases, whether or not host names are in use and even when SI
    // is not a record's start.
    for (int i = 0; i < 204; ++i) {
      ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(history_block(1) + i)),
                before.bytes[history_block(3) + i])
          << c.what << ": history byte " << i;
    }
    EXPECT_EQ(r.bytes(game::member_record(0), 31),
              std::vector<std::uint8_t>(before.bytes.begin() + game::member_record(0),
                                        before.bytes.begin() + game::member_record(0) + 31))
        << c.what << ": member 0 untouched";
    // Names 1 and 3 trade places, the same two places as the records.
    const std::array<std::string, 4> moved{"Ana", "Dee", "Cy", "Bo"};
    const std::array<std::string, 4> kept{"Ana", "Bo", "Cy", "Dee"};
    EXPECT_EQ(names.names, c.names_move ? moved : kept) << c.what;
    // The registers left behind are part of the result: the byte count in CX used up, SI 31 bytes
    // further on, and the two picked member numbers in AL and BL.
    EXPECT_EQ(r.m.regs->cx, 0);
    EXPECT_EQ(r.m.regs->si, c.si + 31);
    EXPECT_EQ(r.m.al(), 1);
    EXPECT_EQ(r.m.bl(), 3);
  }
}

// Every call adds one to the counter at 0xD85C, and only a multiple of 8 copies tiles. Call 8
// shows frame 5 and call 16 goes back to frame 4, so the picture changes once in eight calls.
TEST(FormationTab, PickedMemberShowsTwoFramesInTurnEveryEightCalls) {
  Rig r;
  party::put_member(r.rig.wsc(), 2, Member{.race = 3});  // graphics index 3
  r.rig.set_ram8(0xD840, 2);
  r.rig.set_ram8(0xD85B, 4);
  r.rig.set_ram8(0xD85C, 0);
  for (int call = 1; call <= 16; ++call) {
    const RamSnapshot before = r.rig.snapshot();
    game::update_party_swap_tiles_core(r.m);
    const auto changes = diff_ram(before, r.rig.snapshot());
    EXPECT_EQ(r.rig.ram8(0xD85C), call);
    // On a quiet call the single changed byte is the counter checked just above.
    if (call % 8 != 0) {
      EXPECT_EQ(changes.size(), 1u) << "call " << call << " copies nothing";
      continue;
    }
    const int frame = call == 8 ? 5 : 4;  // the frame after 0xD85B, then 0xD85B again
    for (int t = 0; t < 4; ++t) {
      // A frame is four tiles of 32 bytes, 128 in all, and graphics index 3 starts at 0x3000.
      // Frame 5 therefore comes from 0x3000 + 640 = 0x3280 and fills tiles 8 to 11.
      EXPECT_TRUE(tile_from(r, 8 + t, static_cast<std::uint16_t>(0x3000 + 128 * frame + 32 * t)))
          << "call " << call;
    }
    EXPECT_EQ(r.m.regs->ds, 0) << "DS restored";
  }
}

// New sprites go after those already shown: a count of 10 in port 0x06 means entries 10 to 15 are
// written, from 0xC028 on, and the count becomes 16. The closing 0xFF makes no sprite.
TEST(FormationTab, CaptionSpritesFollowTheSpritesShown) {
  Rig r;
  menu::load_key_text(r.rig.wsc(), game::text_keys::append_party_swap_label_sprites_1,
                      kCaptionOffset, kCaption);
  r.rig.wsc().out8(0x06, 10);
  r.m.regs->bx = 0x6018;  // x 0x60, y 0x18
  game::append_swap_label_sprites_core(r.m);
  for (int k = 0; k < 6; ++k) {
    const auto at = static_cast<std::uint16_t>(0xC000 + 4 * (10 + k));
    // The tile word is the caption byte with 0x2F in the high byte, so 0x21 becomes 0x2F21.
    EXPECT_EQ(r.rig.ram16(at), 0x2F21 + k) << "sprite " << 10 + k << " tile";
    EXPECT_EQ(r.rig.ram8(at + 2), 0x18) << "sprite " << 10 + k << " y";
    // Letters are eight pixels apart: the sixth is at 0x60 + 40 = 0x88.
    EXPECT_EQ(r.rig.ram8(at + 3), 0x60 + 8 * k) << "sprite " << 10 + k << " x";
  }
  EXPECT_EQ(r.rig.wsc().in8(0x06), 16) << "sprite count";
  EXPECT_EQ(r.m.al(), 16);
  EXPECT_EQ(r.m.regs->es, 0x4000) << "the key's segment back in ES";
}

// The graphics are loaded first and the icons drawn from them afterwards, so the second half
// relies on the members and tiles set up in the first.
TEST(CompactPartyPanel, PicturesFollowTheConditionAndEmptyPlacesDrawNothing) {
  Rig r;
  // The stand-in's type t has graphics index t and palette variant 0, 1, 2, 0, 3, 1, 2, 0.
  party::put_member(r.rig.wsc(), 0, Member{.status = 0x01, .race = 2});  // dead
  party::put_member(r.rig.wsc(), 1, Member{.status = 0x08, .race = 4});  // blind
  party::put_member(r.rig.wsc(), 2, Member{.status = 0x02, .race = 6});  // stone
  party::put_member(r.rig.wsc(), 3, Member{.status = 0xFF});
  game::load_compact_party_graphics_core(r.m);
  // Member n's tiles start at 0xD4 + 4n. With 128 bytes to a frame, the dead member's offset 0x880
  // is frame 17 and the blind one's 0x800 is frame 16; stone stays at frame 0 and differs only by
  // its palette.
  EXPECT_TRUE(tile_from(r, 0xD4, 0x2000 + 0x880)) << "dead frames";
  EXPECT_TRUE(tile_from(r, 0xD8, 0x4000 + 0x800)) << "blind frames";
  EXPECT_TRUE(tile_from(r, 0xDC, 0x6000)) << "stone keeps its frames";
  // Compares just the first word of a 32-byte palette, which is enough to tell the sources apart
  // because each picture word is different.
  const auto palette = [&](int p, std::uint16_t source) {
    return r.rig.ram16(static_cast<std::uint16_t>(0xC400 + 32 * p)) == picture_word(source);
  };
  EXPECT_TRUE(palette(8, 0xE200 + 2 * 32)) << "member 0: palette 8, variant 2";
  EXPECT_TRUE(palette(4, 0xE400 + 3 * 32)) << "member 1: palette 4, variant 3";
  // Type 6 has variant 2, which would be at 0xE600 + 0x40; the condition overrides it with the
  // palette at 0xC0.
  EXPECT_TRUE(palette(5, 0xE600 + 0xC0)) << "member 2: palette 5, the stone palette";
  EXPECT_EQ(r.m.regs->ds, 0);

  // A new snapshot, so the graphics loaded above do not count as changes made by the icon routine.
  const RamSnapshot before = r.rig.snapshot();
  r.m.regs->ax = 0x1201;
  r.m.regs->bx = 0x0403;
  r.m.regs->cx = 0x7777;
  // DX is the member number; 3 is the empty place.
  r.m.regs->dx = 0x0003;
  game::draw_compact_member_icon_core(r.m);
  EXPECT_TRUE(diff_ram(before, r.rig.snapshot()).empty()) << "an empty place draws nothing";
  r.m.regs->dx = 0x0001;
  game::draw_compact_member_icon_core(r.m);
  // Member 1's four tiles start at 0xD8. BH gives cell's second argument and BL its third, and the
  // tiles advance along the third first: 0xD8 and 0xD9, then 0xDA and 0xDB one step along the
  // second.
  EXPECT_EQ(r.cell(1, 4, 3), 0x84D8);
  EXPECT_EQ(r.cell(1, 4, 4), 0x84D9);
  EXPECT_EQ(r.cell(1, 5, 3), 0x84DA);
  EXPECT_EQ(r.cell(1, 5, 4), 0x84DB);
  // The input registers come back whole, AH included, so a caller can draw several icons without
  // loading them again.
  EXPECT_EQ(r.m.regs->ax, 0x1201);
  EXPECT_EQ(r.m.regs->bx, 0x0403);
  EXPECT_EQ(r.m.regs->cx, 0x7777);
  EXPECT_EQ(r.m.regs->dx, 0x0001);
}

TEST(FormationAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::vector<std::uint32_t> callees;
    std::function<void(emu::Wsc&)> setup;
    // Arithmetic flags are left out of the comparison unless a case says otherwise.
    std::uint16_t undefined_flags = menu::kArithmeticFlags;
  };
  // Builds the setup for two picked members, with the first as leader so that an allowed exchange
  // has to change it. The inner lambda captures by value because it runs after these parameters
  // are gone.
  const auto picks = [](std::uint8_t first, std::uint8_t second, std::uint8_t status_first,
                        std::uint8_t status_second) {
    return [=](emu::Wsc& wsc) {
      wsc.ram[0xD840] = first;
      wsc.ram[0xD842] = second;
      wsc.ram[game::member_record(first)] = status_first;
      wsc.ram[game::member_record(second)] = status_second;
      wsc.ram[0xD0E3] = first;
      wsc.cpu.si = game::member_record(first);
      wsc.cpu.di = game::member_record(second);
    };
  };
  // The variable has the same name as the namespace. party::put_member still works, because a name
  // before :: is looked up only among namespaces and types.
  const auto party = [](emu::Wsc& wsc) {
    party::put_member(wsc, 0, Member{.status = 0x01, .race = 2});
    party::put_member(wsc, 1, Member{.status = 0x04, .race = 4});
    party::put_member(wsc, 2, Member{.status = 0x02, .race = 6});
    party::put_member(wsc, 3, Member{.status = 0x00, .race = 7});
  };
  // CF is the answer of validate_party_reorder, so for those cases it is taken out of the
  // undefined flags and must match.
  const std::uint16_t result_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
  const Case cases[] = {
      {"validate_party_reorder, allowed", 0x344CB1, {}, picks(3, 1, 0, 0x10), result_flags},
      {"validate_party_reorder, stone", 0x344CB1, {}, picks(1, 2, 0, 0x02), result_flags},
      {"validate_party_reorder, empty", 0x344CB1, {}, picks(0, 3, 0xFF, 0), result_flags},
      {"swap_party_records", 0x344CF9, {kSwapMemberProgress}, picks(0, 2, 0, 0)},
      {"update_party_swap_tiles, a quiet call",
       0x344E3D,
       {kCharTypeToGfx, kCopyTiles},
       [](emu::Wsc& wsc) { wsc.ram[0xD85C] = 3; }},
      {"update_party_swap_tiles, the eighth call",
       0x344E3D,
       {kCharTypeToGfx, kCopyTiles},
       [party](emu::Wsc& wsc) {
         party(wsc);
         wsc.ram[0xD840] = 1;
         wsc.ram[0xD85B] = 0xFF;
         // The next call raises the counter from 0x0F to 16, a multiple of 8, so tiles are copied;
         // the quiet case above goes from 3 to 4 and copies none.
         wsc.ram[0xD85C] = 0x0F;
       }},
      {"draw_party_swap_label",
       0x344EAA,
       {kDrawWindow},
       [](emu::Wsc& wsc) {
         wsc.ram[0xD842] = 3;
         wsc.out8(0x06, 20);
       }},
      {"append_party_swap_label_sprites",
       0x345101,
       {},
       [](emu::Wsc& wsc) {
         wsc.cpu.bx = 0x7020;
         wsc.out8(0x06, 10);
       }},
      {"load_compact_party_graphics", 0x34935B, {kCharTypeToGfx, kCopyTiles, kCopyPalettes}, party},
      {"draw_compact_member_icon",
       0x34923C,
       {kDrawTilemap},
       [party](emu::Wsc& wsc) {
         party(wsc);
         wsc.cpu.ax = 0x0001;
         wsc.cpu.dx = 0x0002;
         wsc.cpu.bx = 0x0603;
       }},
      {"draw_compact_member_icon, an empty place",
       0x34923C,
       {kDrawTilemap},
       [](emu::Wsc& wsc) {
         // DX below names this same member, so the routine has to stop at the empty status.
         wsc.ram[game::member_record(1)] = 0xFF;
         wsc.cpu.ax = 0x0001;
         wsc.cpu.dx = 0x0001;
       }},
  };
  for (const Case& k : cases) {
    DiffCase c = party::party_case(k.address, k.callees, [k](emu::Wsc& wsc) {
      party::dirty_state(wsc);
      menu::load_key_text(wsc, game::text_keys::append_party_swap_label_sprites_1, kCaptionOffset,
                          kCaption);
      // Runs last, so the values a case chooses win over those written by dirty_state and the
      // caption.
      k.setup(wsc);
    });
    c.undefined_flags = k.undefined_flags;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
