// The monster history screens: the page of a new history, of a short one and of a full ring
// scrolled, the scroll marks, the ring index stepping, the member selection skipping members the
// screen does not accept; and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/progress/routines.h"
#include "game/text/text_keys.h"
#include "party_cases.h"

namespace tamrok::test {
namespace {

using party::Member;
using party::Rig;

// Addresses of the routines the drawing code calls. StandInCases hands them to party_case through
// kDrawing, to be installed on both sides of the comparison; the tests on a Rig call the C++
// bodies and do not use them.
constexpr std::uint32_t kSetSprite16 = 0x340839;
constexpr std::uint32_t kFillScreenRect = 0x3402BC;
constexpr std::uint32_t kDrawWindow = 0x340503;
constexpr std::uint32_t kDrawText = 0x34091D;
constexpr std::uint32_t kDrawTextNWhite = 0x347D06;
constexpr std::uint32_t kDrawTilemap = 0x34032D;
constexpr std::uint32_t kCharTypeToGfx = 0x34129A;
constexpr std::uint32_t kLookupName = 0x3412F6;
constexpr std::uint32_t kCopyTiles = 0x34028E;
constexpr std::uint32_t kCopyPalettes = 0x340582;
constexpr std::uint32_t kDecimalToBcd = 0x347EBE;
constexpr std::uint32_t kDrawBcdNumber = 0x347D78;

const std::vector<std::uint32_t> kDrawing{
    kSetSprite16,   kFillScreenRect, kDrawWindow, kDrawText,     kDrawTextNWhite, kDrawTilemap,
    kCharTypeToGfx, kLookupName,     kCopyTiles,  kCopyPalettes, kDecimalToBcd,   kDrawBcdNumber};

// The stand-in's copies of the four texts.
void load_history_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  menu::load_key_text(wsc, draw_monster_history_screen_1, 0xE810, {0x41, 0x42, 0xFF});
  menu::load_key_text(wsc, draw_monster_history_screen_2, 0xE820, {0x43, 0x44, 0x45, 0xFF});
  menu::load_key_text(wsc, draw_monster_history_screen_3, 0xE830, {0x46, 0xFF});
  menu::load_key_text(wsc, draw_monster_history_screen_4, 0xE840, {0x47, 0x48, 0xFF});
}

// Member `member`'s history cleared, then `appends` entries of types n % 8 appended.
void fill_history(emu::Wsc& wsc, int member, int appends) {
  // The cores run on the CPU state the caller is preparing, so the registers are saved here and
  // put back at the end: a case's register pattern survives, while the history stays in RAM.
  game::Machine m = game::Machine::of(wsc);
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->cs = 0x4000;
  m.regs->ss = 0;
  m.regs->ax = static_cast<std::uint16_t>(member);
  game::clear_progress_core(m);
  // AX and BX are loaded again on each pass, so nothing rests on the core keeping them. AL is the
  // type and AH stays 1: n = 10 gives 0x0102.
  for (int n = 0; n < appends; ++n) {
    m.regs->ax = static_cast<std::uint16_t>(0x0100 | (n % 8));
    m.regs->bx = static_cast<std::uint16_t>(member);
    game::append_progress_history_core(m);
  }
  *m.regs = saved;
}

// The kinds of place the screens must tell apart: 0 and 2 are present with flag 0x40, 1 is empty,
// 3 is present without the flag.
void setup_party(emu::Wsc& wsc) {
  party::put_member(wsc, 0, Member{.race = 1, .equipment_flags = 0x40});
  party::put_member(wsc, 1, Member{.status = 0xFF});
  party::put_member(wsc, 2, Member{.status = 0x04, .race = 5, .equipment_flags = 0x40});
  party::put_member(wsc, 3, Member{.race = 7});
}

// The number in the four digit cells ending at column 26 of row `row` on screen 1: digits after
// leading blanks, the units at column 26; -1 for anything else.
int generation_at(const Rig& r, int row) {
  int value = 0;
  bool digits = false;
  // 0x1FBB to 0x1FC4 are the digits 0 to 9 and 0x1FD9 is the blank. The cells 0x1FD9, 0x1FD9,
  // 0x1FBC, 0x1FC4 read as 19; a blank after a digit, or four blanks, gives -1, so a missing
  // number cannot pass for a generation.
  for (int column = 23; column <= 26; ++column) {
    const std::uint16_t c = r.cell(1, row, column);
    if (c >= 0x1FBB && c <= 0x1FC4) {
      value = value * 10 + (c - 0x1FBB);
      digits = true;
    } else if (c != 0x1FD9 || digits) {
      return -1;
    }
  }
  return digits ? value : -1;
}

TEST(MonsterHistoryPage, RowsNewestFirstWithTheirGenerationsAndScrollMarks) {
  struct Case {
    const char* what;
    int appends;
    std::uint16_t scroll;
    int rows;        // rows shown
    int first_type;  // the first row's type
    std::uint16_t up, down;
  };
  // Entry n has type n % 8 and generation n + 1. After 105 appends the ring holds generations 6 to
  // 105, so 86 = 100 - 14 is the last scroll position: its first row is generation 105 - 86 = 19,
  // appended as n = 18 with type 2, and its last row is generation 6.
  const Case cases[] = {
      {"a new history", 0, 0, 0, 0, 0x01FF, 0x01FF},
      {"three entries", 3, 0, 3, 2, 0x01FF, 0x01FF},
      {"a full ring at the top", 105, 0, 14, 104 % 8, 0x01FF, 0x1FF1},
      {"a full ring at the bottom", 105, 86, 14, 18 % 8, 0x1FF0, 0x01FF},
      {"a full ring one row up", 105, 85, 14, 19 % 8, 0x1FF0, 0x1FF1},
  };
  for (const Case& c : cases) {
    Rig r;
    // The pattern must go in first: it covers the member records and the history, and written
    // later it would wipe both.
    party::dirty_state(r.rig.wsc());
    load_history_texts(r.rig.wsc());
    setup_party(r.rig.wsc());
    fill_history(r.rig.wsc(), 2, c.appends);
    r.rig.set_ram8(0xD846, 2);
    r.rig.set_ram16(0xD853, c.scroll);
    const emu::V30MZRegisters before = *r.m.regs;
    game::draw_selected_monster_history_call_core(r.m);
    // The generation is expected to stop at 999 and the filled slots at 100. The largest case has
    // 105 appends, so just the second limit is reached here.
    const int count = std::min(c.appends, 999);
    EXPECT_EQ(r.rig.ram16(0xD857), count) << c.what << ": generation";
    EXPECT_EQ(r.rig.ram16(0xD855), std::min(c.appends, 100)) << c.what << ": filled slots";
    for (int row = 0; row < 14; ++row) {
      const std::uint16_t name = r.cell(1, 2 + row, 12);
      if (row >= c.rows) {
        EXPECT_EQ(name, 0x01FF) << c.what << ": row " << 2 + row << " left empty";
        continue;
      }
      // Types fall by one per row, going back in time. Adding 800, a multiple of 8, keeps the
      // dividend positive, since % of a negative number is not positive in C++: first type 0, row
      // 1 gives 799 % 8 = 7.
      const int type = (c.first_type - row + 800) % 8;
      EXPECT_EQ(name, 0x1F60 + type) << c.what << ": row " << 2 + row << " type";
      EXPECT_EQ(generation_at(r, 2 + row), count - c.scroll - row)
          << c.what << ": row " << 2 + row << " generation";
    }
    EXPECT_EQ(r.cell(1, 1, 22), c.up) << c.what << ": up mark";
    EXPECT_EQ(r.cell(1, 16, 22), c.down) << c.what << ": down mark";
    EXPECT_EQ(r.cell(0, 15, 2), 0x1F65) << c.what << ": the type's name";
    EXPECT_EQ(r.cell(1, 0, 13), 0x1F10) << c.what << ": the member's name";
    EXPECT_EQ(r.m.regs->ax, before.ax) << c.what << ": registers kept";
    EXPECT_EQ(r.m.regs->bp, before.bp) << c.what << ": registers kept";
  }
}

TEST(MonsterHistoryIndex, StepsWithinTheRing) {
  // Slots run from 0 to 99. Besides the wrap from 99, an index outside the ring has to come back
  // to 0: 250 is past the end, and 0xFFFF plus 1 is 0 in 16 bits.
  for (const auto& [bp, after] :
       {std::pair<std::uint16_t, std::uint16_t>{0, 1}, {98, 99}, {99, 0}, {0xFFFF, 0}, {250, 0}}) {
    Rig r;
    r.m.regs->bp = bp;
    game::advance_history_index_core(r.m);
    EXPECT_EQ(r.m.regs->bp, after) << "BP " << bp;
  }
}

TEST(MonsterHistorySelection, SkipsMembersTheScreenDoesNotAccept) {
  struct Case {
    const char* what;
    std::uint8_t accepted;  // bit m: member m present with flag 0x40
    std::uint8_t start;
    int step;
    std::uint8_t settles;
  };
  // The start counts as a candidate too; after it the search steps with wrap-around: next from 3
  // goes 0, 1, 2 and previous from 1 goes 0, 3, 2. With nobody accepted it has to end and leave
  // the selection where it was.
  const Case cases[] = {
      {"next from 3 with only 2", 0b0100, 3, 1, 2},
      {"previous from 1 with only 2", 0b0100, 1, -1, 2},
      {"the current one accepted", 0b1111, 1, 1, 1},
      {"none accepted", 0, 2, 1, 2},
  };
  for (const Case& c : cases) {
    Rig r;
    for (int member = 0; member < 4; ++member) {
      const bool ok = (c.accepted >> member & 1) != 0;
      // Unaccepted members alternate between empty places and members without the flag.
      party::put_member(r.rig.wsc(), member,
                        Member{.status = static_cast<std::uint8_t>(ok || member % 2 ? 0 : 0xFF),
                               .equipment_flags = static_cast<std::uint8_t>(ok ? 0x4F : 0x0F)});
    }
    r.rig.set_ram8(0xD846, c.start);
    r.m.regs->si = 0xD846;
    game::history_select_member_core(r.m, c.step);
    EXPECT_EQ(r.rig.ram8(0xD846), c.settles) << c.what;
  }
}

TEST(MonsterHistoryAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::function<void(emu::Wsc&)> setup;
  };
  // The inner lambda outlives this call, so it captures by value. The scroll word is stored low
  // byte first: 86 becomes 0x56 at 0xD853 and 0 at 0xD854.
  const auto selected = [](int appends, std::uint16_t scroll) {
    return [=](emu::Wsc& wsc) {
      fill_history(wsc, 0, appends);
      wsc.ram[0xD846] = 0;
      wsc.ram[0xD853] = static_cast<std::uint8_t>(scroll);
      wsc.ram[0xD854] = static_cast<std::uint8_t>(scroll >> 8);
    };
  };
  const Case cases[] = {
      {"draw_monster_history_screen", 0x3489C5, [](emu::Wsc&) {}},
      {"draw_history_members", 0x348A6D, [](emu::Wsc&) {}},
      {"draw_history_member", 0x348AA9,
       [](emu::Wsc& wsc) {
         // DX names the member and BX the place, with the row in the high byte: 0x0703 is row 7,
         // column 3.
         wsc.cpu.dx = 2;
         wsc.cpu.bx = 0x0703;
       }},
      {"draw_history_member, an empty place", 0x348AA9, [](emu::Wsc& wsc) { wsc.cpu.dx = 1; }},
      {"draw_selected_monster_history, new", 0x348AE6, selected(0, 0)},
      {"draw_selected_monster_history, three", 0x348AE6, selected(3, 0)},
      {"draw_selected_monster_history, full and scrolled", 0x348AE6, selected(105, 86)},
      {"draw_monster_history_page", 0x348B83,
       [selected](emu::Wsc& wsc) {
         // This case enters below draw_selected_monster_history, which leaves the filled slots and
         // the generation in RAM, so both are written by hand here; otherwise the dirty pattern
         // would stand in them.
         selected(50, 20)(wsc);
         wsc.ram[0xD855] = 50;
         wsc.ram[0xD857] = 50;
       }},
      {"draw_monster_history_row", 0x348C12,
       [](emu::Wsc& wsc) {
         fill_history(wsc, 1, 4);
         wsc.cpu.si = 0xD1D1 + 4;
         wsc.cpu.bp = 97;
         wsc.cpu.dx = 1234;
         wsc.cpu.bx = 0x050C;
       }},
      {"draw_monster_history_row, an empty slot", 0x348C12,
       [](emu::Wsc& wsc) {
         fill_history(wsc, 1, 0);
         wsc.cpu.si = 0xD1D1 + 4;
         wsc.cpu.bp = 3;
       }},
      {"advance_monster_history_index", 0x348CE1, [](emu::Wsc& wsc) { wsc.cpu.bp = 98; }},
      {"advance_monster_history_index past 99", 0x348CE1, [](emu::Wsc& wsc) { wsc.cpu.bp = 99; }},
      {"select_next_history_member", 0x348CF3,
       [](emu::Wsc& wsc) {
         // Among setup_party's members the next accepted one after 3 is 0, so this case wraps.
         wsc.ram[0xD846] = 3;
         wsc.cpu.si = 0xD846;
       }},
      {"select_previous_history_member", 0x348D25,
       [](emu::Wsc& wsc) {
         wsc.ram[0xD846] = 1;
         wsc.cpu.si = 0xD846;
       }},
      {"select_next_history_member, none", 0x348CF3,
       [](emu::Wsc& wsc) {
         // Byte 10 of a record is equipment_flags; clearing it takes flag 0x40 from all four
         // members.
         for (int m = 0; m < 4; ++m) wsc.ram[game::member_record(m) + 10] = 0;
         wsc.ram[0xD846] = 1;
         wsc.cpu.si = 0xD846;
       }},
  };
  for (const Case& k : cases) {
    // The case's own setup runs last, so that its changes to records, RAM and registers stand.
    DiffCase c = party::party_case(k.address, kDrawing, [k](emu::Wsc& wsc) {
      party::dirty_state(wsc);
      load_history_texts(wsc);
      setup_party(wsc);
      k.setup(wsc);
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
