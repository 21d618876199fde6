// The new-game RAM image of clear_game_state (and the host names it empties), the story flags'
// bits and the numbers past them, the icon drawn only while its flag is set, and each routine
// against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/runtime/session.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

// The saved state filled with a pattern, so that every byte the reset leaves shows.
void dirty_state(emu::Wsc& wsc) {
  // Multiplying by an odd number gives 256 neighbouring addresses 256 different low bytes, so a
  // stray or shifted write rarely matches what was there. The filled range starts below 0xD000 and
  // ends above 0xD437 so that writes outside the state show too.
  for (unsigned at = 0xCF00; at < 0xD500; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 7);
}

// Starts from patterned RAM, so a zero in the table has to be written by the reset and can't be
// left over from an empty rig.
TEST(ClearGameState, WritesTheNewGameImage) {
  menu::Rig r;
  dirty_state(r.rig.wsc());
  game::clear_game_state_core(r.m);
  struct Field {
    const char* what;
    std::uint16_t address;
    std::uint8_t value;
  };
  // The last two rows expect the pattern unchanged (0xF9 at 0xCFFF, 0x88 at 0xD438), which pins
  // both ends of the cleared range. The member status bytes are 31 apart, so a fifth record would
  // start at 0xD07C, where the inventory begins.
  const Field fields[] = {
      {"map", 0xD0DC, 1},
      {"previous_map", 0xD0D7, 1},
      {"x", 0xD0DD, 0x11},
      {"previous_x", 0xD0D8, 0x11},
      {"y", 0xD0DE, 0x22},
      {"previous_y", 0xD0D9, 0x22},
      {"tower_counter", 0xD0DA, 1},
      {"byte_db", 0xD0DB, 1},
      {"member 0 status", 0xD000, 0xFF},
      {"member 1 status", 0xD01F, 0xFF},
      {"member 2 status", 0xD03E, 0xFF},
      {"member 3 status", 0xD05D, 0xFF},
      {"dialogue_speed", 0xD0E6, 4},
      {"party_order 0", 0xD0E8, 3},
      {"party_order 1", 0xD0E9, 1},
      {"party_order 2", 0xD0EA, 8},
      {"party_order 3", 0xD0EB, 2},
      {"field_options", 0xD0E7, 0x1F},
      {"gold", 0xD0A2, 0},
      {"gold high", 0xD0A5, 0},
      {"play time", 0xD0DF, 0},
      {"byte 0xD09E", 0xD09E, 0},
      {"byte 0xD0A1", 0xD0A1, 0},
      {"first event flags", 0xD0EC, 0},
      {"last event flags", 0xD0FE, 0},
      {"the state's last byte", 0xD437, 0},
      {"below the state", 0xCFFF, static_cast<std::uint8_t>(0xCFFF * 7)},
      {"above the state", 0xD438, static_cast<std::uint8_t>(0xD438 * 7)},
  };
  for (const Field& f : fields) EXPECT_EQ(r.rig.ram8(f.address), f.value) << f.what;
  // 34 bytes from 0xD07C end at 0xD09D. The table expects 0 at 0xD09E, so a fill one byte too long
  // fails there.
  for (int i = 0; i < 34; ++i) EXPECT_EQ(r.rig.ram8(0xD07C + i), 0xFF) << "inventory byte " << i;
  const std::vector<std::uint8_t> vehicles = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                              0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
  EXPECT_EQ(menu::hex_bytes(r.bytes(0xD0AF, 12)), menu::hex_bytes(vehicles))
      << "vehicles from ROM 0x3410F0";
  // Queues are 204 bytes apart: 0xD105, 0xD1D1, 0xD29D and 0xD369. Offset 203 is the last byte of
  // each, so the final one checked is 0xD434.
  for (int member = 0; member < 4; ++member) {
    const auto queue = static_cast<std::uint16_t>(0xD105 + 204 * member);
    EXPECT_EQ(menu::hex_bytes(r.bytes(queue, 5)), "0x00 0x00 0x63 0x00 0xFF")
        << "member " << member << "'s queue";
    EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(queue + 203)), 0xFF);
  }
  // The registers left behind are part of the result. SI is one past the 12 vehicle bytes (0x10F0
  // + 12 = 0x10FC) and DI one past the last queue (0xD434 + 1).
  EXPECT_EQ(r.m.regs->ax, 0x4003);
  EXPECT_EQ(r.m.regs->cx, 0);
  EXPECT_EQ(r.m.regs->si, 0x10FC);
  EXPECT_EQ(r.m.regs->di, 0xD435);
  EXPECT_EQ(r.m.regs->ds, 0x4000) << "DS = CS";
  EXPECT_EQ(r.m.regs->es, r.m.regs->ss);
}

TEST(ClearGameState, TwiceGivesTheSameRamAndEmptiesTheHostNames) {
  menu::Rig r;
  // A reference into the session, so the checks at the end see what the reset did to the names.
  // They live outside the emulated RAM, where the snapshots can't show them.
  game::PlayerNames& names = r.rig.session().player_names;
  names.names = {"Ayla", "Bren", "Cato", "Dree"};
  names.pending = {game::PlayerNames::entry(0x10, U'E'), game::PlayerNames::entry(0x11, 0)};
  dirty_state(r.rig.wsc());
  game::clear_game_state_core(r.m);
  const RamSnapshot first = r.rig.snapshot();
  // The same pattern goes back in, so the bytes outside the state match the first snapshot and the
  // second reset has to write the whole image again.
  dirty_state(r.rig.wsc());
  game::clear_game_state_core(r.m);
  EXPECT_TRUE(diff_ram(first, r.rig.snapshot()).empty()) << "a second reset gave other RAM";
  for (const std::string& name : names.names) EXPECT_EQ(name, "") << "a host name survived";
  EXPECT_TRUE(names.pending.empty()) << "the name being entered survived";
}

TEST(TestEventFlag, ReadsTheFlagsBitAndNumbersPastTheFlagsReadAsSet) {
  struct Case {
    std::uint8_t flag;
    std::uint16_t byte;
    std::uint8_t bit;  // 0: no byte read
  };
  // Flags count from the top bit down: byte 0xD0EC + flag / 8, mask 0x80 >> (flag & 7). Flag 149
  // gives byte 18 and remainder 5, so 0xD0FE and 0x04; it is the last flag with a byte.
  const Case cases[] = {{0, 0xD0EC, 0x80},   {7, 0xD0EC, 0x01}, {8, 0xD0ED, 0x80},
                        {149, 0xD0FE, 0x04}, {150, 0, 0},       {200, 0, 0}};
  for (const Case& c : cases) {
    for (const bool set : {false, true}) {
      menu::Rig r;
      // The clear case sets the other seven bits and the set case leaves them 0, so testing the
      // wrong bit of the byte gives the opposite answer.
      if (c.bit != 0) r.rig.set_ram8(c.byte, set ? c.bit : static_cast<std::uint8_t>(~c.bit));
      r.m.regs->ax = c.flag;
      // CF and OF start set because the routine must leave them clear; starting from 0 would prove
      // nothing.
      r.m.regs->flags = 0x0002 | V30MZ::kCF | V30MZ::kOF;
      game::test_event_flag_call_core(r.m);
      // The answer comes back in ZF: clear means the flag is set, as after a TEST instruction.
      const bool reads_set = (r.m.regs->flags & V30MZ::kZF) == 0;
      EXPECT_EQ(reads_set, set || c.bit == 0) << "flag " << +c.flag << (set ? " set" : " clear");
      EXPECT_EQ(r.m.regs->flags & (V30MZ::kCF | V30MZ::kOF), 0) << "flag " << +c.flag;
      EXPECT_EQ(r.m.regs->ax, c.flag) << "registers unchanged";
    }
  }
}

TEST(DrawFlagGatedIcon, DrawsOnlyWhileTheFlagIsSet) {
  for (const bool set : {false, true}) {
    menu::Rig r;
    r.rig.install({menu::row_at(menu::kDrawTilemap)});
    r.rig.set_ram8(0xD0ED, set ? 0x40 : 0x00);  // flag 9
    r.m.regs->ax = 9;
    r.m.regs->bx = 0x0304;
    r.m.regs->cx = 0x1234;
    r.m.regs->dx = 2;
    r.m.regs->si = 0x5555;
    // Taken after the flag byte is written, so any difference in the clear case comes from the
    // routine itself.
    const RamSnapshot before = r.rig.snapshot();
    game::draw_flag_gated_icon_core(r.m);
    if (set) {
      // BX 0x0304 places the icon: BL is the column, 4, and BH the row, 3. The two cells checked
      // are its opposite corners, (4, 3) and (5, 4).
      EXPECT_EQ(r.cell(1, 4, 3), 0x0301) << "the icon's first word";
      EXPECT_EQ(r.cell(1, 5, 4), 0x0304) << "the icon's last word";
      EXPECT_EQ(r.m.regs->si, 0x5DD5 + 16);
    } else {
      EXPECT_TRUE(diff_ram(before, r.rig.snapshot()).empty()) << "drawn with its flag clear";
      EXPECT_EQ(r.m.regs->si, 0x5555);
    }
    EXPECT_EQ(r.m.regs->ax, 9);
    EXPECT_EQ(r.m.regs->bx, 0x0304);
    EXPECT_EQ(r.m.regs->cx, 0x1234);
    EXPECT_EQ(r.m.regs->dx, 2);
    EXPECT_EQ((r.m.regs->flags & V30MZ::kZF) == 0, set) << "FLAGS as the test left them";
  }
}

TEST(GameStateAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, dx;
    std::vector<std::uint32_t> callees;
  };
  // Flag 149 reads the pattern byte at 0xD0FE, 0xF2, whose 0x04 bit is clear; 150, 200 and 255 lie
  // past the flags. For the icon, AX is the flag, so 13 draws and 8 doesn't.
  const Case cases[] = {
      {"clear_game_state", 0x34106D, 0x1111, 0, {}},
      {"test_event_flag 7", 0x345F29, 7, 0, {}},
      {"test_event_flag 8", 0x345F29, 8, 0, {}},
      {"test_event_flag 13", 0x345F29, 13, 0, {}},
      {"test_event_flag 149", 0x345F29, 149, 0, {}},
      {"test_event_flag 150", 0x345F29, 150, 0, {}},
      {"test_event_flag 255", 0x345F29, 255, 0, {}},
      {"draw_flag_gated_icon set", 0x345DB0, 13, 1, {menu::kDrawTilemap}},
      {"draw_flag_gated_icon clear", 0x345DB0, 8, 1, {menu::kDrawTilemap}},
      {"draw_flag_gated_icon past the flags", 0x345DB0, 200, 2, {menu::kDrawTilemap}},
      {"trigger_sound_effect", 0x348518, 0x0005, 0, {menu::kPlaySoundEffect}},
  };
  for (const Case& k : cases) {
    DiffCase c = menu::menu_case(k.address, k.callees, [k](emu::Wsc& wsc) {
      // Must come before the two flag bytes, since the pattern covers 0xD0EC and 0xD0ED as well.
      dirty_state(wsc);
      wsc.ram[0xD0EC] = 0x01;  // flag 7 set
      wsc.ram[0xD0ED] = 0x7F;  // flag 8 clear, 9-15 set
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = 0x0506;
      wsc.cpu.cx = 0x7777;
      wsc.cpu.dx = k.dx;
      wsc.cpu.si = 0x1234;
      wsc.cpu.di = 0x4321;
      wsc.cpu.ds = 0x2000;
      wsc.cpu.flags = 0x0002 | V30MZ::kCF | V30MZ::kAF;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
