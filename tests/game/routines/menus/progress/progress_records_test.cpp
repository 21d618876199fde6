// Event flags set and cleared, the history ring wrapping at 100 with its count stopping at 999,
// blocks swapped between members, the packed counters read, and each routine against its
// stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/progress/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

std::vector<std::uint8_t> progress_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("progress_standins");
  return cartridge_copy(assembled);
}

// 204 is 4 bytes of count and position plus 2 x 100 bytes of entries. Member 3's block starts at
// 0xD369 and ends just before 0xD435, inside the area dirty_state fills.
std::uint16_t block(int member) {
  return static_cast<std::uint16_t>(0xD105 + 204 * member);
}

struct Rig {
  GameRig rig{progress_rom()};
  // Taken from the rig, so it must be declared after it.
  game::Machine m = rig.machine();
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    // With DS, ES and SS at 0, a 16-bit offset is the RAM address itself, so the addresses from
    // block() can be compared with what the cores use. The stack grows down from 0x3800, well
    // below the state area.
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
  std::uint16_t slot(int member, int n) const {
    // An entry is split over two arrays: 0x2005 in slot 99 has 0x05 at block + 103 and 0x20 at
    // block + 203.
    return static_cast<std::uint16_t>(rig.ram8(static_cast<std::uint16_t>(block(member) + 4 + n)) |
                                      rig.ram8(static_cast<std::uint16_t>(block(member) + 104 + n))
                                          << 8);
  }
  void append(std::uint16_t entry, std::uint8_t member) {
    m.regs->ax = entry;
    m.regs->bx = member;
    game::append_progress_history_core(m);
  }
};

// The state area filled with a pattern, so that every byte a routine leaves shows.
void dirty_state(emu::Wsc& wsc) {
  // Seven is odd, so the pattern repeats only after 256 bytes. The same byte of two different
  // members' blocks therefore differs, by 148 modulo 256 for neighbours, and a swap shows in every
  // byte.
  for (unsigned at = 0xD000; at < 0xD440; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 7);
}

TEST(EventFlags, SetsTheFlagsBitAndStoresNothingPast149) {
  struct Case {
    std::uint8_t flag;
    std::uint16_t byte;
    std::uint8_t bit;  // 0: nothing stored
  };
  // Flags count from the top bit down: flag 13 is in byte 13 / 8 = 1 with mask 0x80 >> 5 = 0x04.
  // Flag 149 is in byte 18, 0xD0FE, with the same mask; 150 would still fit in that byte, so its
  // refusal comes from the limit and not from the layout.
  const Case cases[] = {
      {0, 0xD0EC, 0x80},   {7, 0xD0EC, 0x01}, {13, 0xD0ED, 0x04},
      {149, 0xD0FE, 0x04}, {150, 0, 0},       {255, 0, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    const RamSnapshot before = r.rig.snapshot();
    r.m.regs->ax = c.flag;
    game::set_event_flag_core(r.m);
    // Comparing whole snapshots also catches a store to a wrong address, which reading the
    // expected byte alone would miss.
    const std::vector<RamChange> changes = diff_ram(before, r.rig.snapshot());
    if (c.bit == 0) {
      EXPECT_TRUE(changes.empty()) << "flag " << +c.flag << " stored";
    } else {
      ASSERT_EQ(changes.size(), 1u) << "flag " << +c.flag;
      EXPECT_EQ(changes[0].address, c.byte) << "flag " << +c.flag;
      EXPECT_EQ(changes[0].after, c.bit) << "flag " << +c.flag;
    }
    EXPECT_EQ(r.m.regs->ax, c.flag) << "registers kept";
  }
}

TEST(ProgressHistory, ClearedThenAppendedAsCreationAddsTheFirstType) {
  Rig r;
  dirty_state(r.rig.wsc());
  // AL = 2 picks the member; the 0x12 in AH must neither affect the choice nor be lost.
  r.m.regs->ax = 0x1202;
  game::clear_progress_history_core(r.m);
  EXPECT_EQ(r.rig.ram16(block(2)), 0) << "count";
  // The ring fills downwards, so an empty one starts at its last slot.
  EXPECT_EQ(r.rig.ram16(block(2) + 2), 99) << "ring position";
  for (int n = 0; n < 100; ++n) ASSERT_EQ(r.slot(2, n), 0xFFFF) << "slot " << n;
  EXPECT_EQ(r.m.regs->ax, 0x1202) << "AX kept";
  EXPECT_EQ(r.m.regs->di, block(3)) << "DI after the block";
  EXPECT_EQ(r.rig.ram8(block(3)), static_cast<std::uint8_t>(block(3) * 7)) << "next block";

  // The pattern leaves 0x74 in this byte, which already has bit 0x04 set; without clearing it, the
  // check of flag 5 below would prove nothing.
  r.rig.set_ram8(0xD0EC, 0);
  // The entry's low byte is also the event flag's number: 0xFF05 sets flag 5, mask 0x80 >> 5 =
  // 0x04, while its 0xFF goes only into the slot.
  r.append(0xFF05, 2);
  EXPECT_EQ(r.rig.ram8(block(2) + 4 + 99), 0x05);
  EXPECT_EQ(r.rig.ram8(block(2) + 104 + 99), 0xFF);
  EXPECT_EQ(r.rig.ram16(block(2) + 2), 98) << "ring position";
  EXPECT_EQ(r.rig.ram16(block(2)), 1) << "count";
  EXPECT_EQ(r.rig.ram8(0xD0EC), 0x04) << "event flag 5";
}

TEST(ProgressHistory, RingWrapsAt100AndTheCountStopsAt999) {
  Rig r;
  r.m.regs->ax = 1;
  game::clear_progress_history_core(r.m);
  for (int n = 0; n < 1005; ++n) {
    r.append(static_cast<std::uint16_t>(0x2000 + n), 1);
    // The newest entry sits just above the ring position.
    const std::uint16_t position = r.rig.ram16(block(1) + 2);
    // After 99 appends the position is 0; the 100th writes slot 0 and the position goes back to
    // 99. The added 100 keeps the left operand of the last % positive.
    ASSERT_EQ(position, (99 - (n + 1) % 100 + 100) % 100) << "after " << n + 1 << " appends";
    ASSERT_EQ(r.slot(1, (position + 1) % 100), 0x2000 + n) << "the newest entry";
    ASSERT_EQ(r.rig.ram16(block(1)), std::min(n + 1, 999)) << "count after " << n + 1;
  }
  // The 101st append overwrote the first: slot 99 holds entry 1000 after 1,005 appends.
  EXPECT_EQ(r.slot(1, 99), 0x2000 + 1000);
}

TEST(ProgressHistory, SwapExchangesTwoBlocksAndOneWithItselfChangesNothing) {
  for (const auto& [a, b] : {std::pair{0, 3}, std::pair{2, 1}, std::pair{2, 2}}) {
    Rig r;
    dirty_state(r.rig.wsc());
    const RamSnapshot before = r.rig.snapshot();
    // The members are in AL and BL; the filler in AH and BH must be ignored and come back
    // unchanged.
    r.m.regs->ax = static_cast<std::uint16_t>(0x5500 | a);
    r.m.regs->bx = static_cast<std::uint16_t>(0x6600 | b);
    game::swap_member_progress_core(r.m);
    for (int i = 0; i < 204; ++i) {
      ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(block(a) + i)), before.bytes[block(b) + i])
          << "members " << a << " and " << b << ", byte " << i;
      ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(block(b) + i)), before.bytes[block(a) + i]);
    }
    if (a == b) {
      EXPECT_TRUE(diff_ram(before, r.rig.snapshot()).empty()) << "a block swapped with itself";
    }
    EXPECT_EQ(r.m.regs->ax, 0x5500 | a) << "registers kept";
    EXPECT_EQ(r.m.regs->bx, 0x6600 | b) << "registers kept";
  }
}

TEST(ProgressCounters, EvenCountersInTheHighNibbleOddInTheLow) {
  struct Case {
    std::uint16_t ax;
    std::uint16_t value;
  };
  for (const Case& c :
       {Case{4, 0xA}, Case{5, 0x3}, Case{0, 0x1}, Case{1, 0x2}, Case{0xFF05, 0x3}}) {
    Rig r;
    // Counter n is in byte 0xD0A6 + n / 2. Counters 0 and 1 read 1 and 2 from 0x12, and 4 and 5
    // read 0xA and 3 from 0xA3. AX = 0xFF05 gives 3 as well, so AH is ignored on the way in and
    // zero on the way out.
    r.rig.set_ram8(0xD0A6, 0x12);
    r.rig.set_ram8(0xD0A8, 0xA3);
    r.m.regs->ax = c.ax;
    game::read_menu_progress_nibble_core(r.m);
    EXPECT_EQ(r.m.regs->ax, c.value) << "counter AX 0x" << std::hex << c.ax;
  }
}

TEST(ProgressAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, bx;
    // Cases that don't name a position and count get a ring in mid-use, away from the wrap at 0
    // and the stop at 999.
    std::uint16_t position = 40, count = 7;
  };
  const Case cases[] = {
      {"clear_event_flags", 0x345E5A, 0x1234, 0},
      {"clear_progress_histories", 0x345E78, 0x1234, 0},
      {"clear_progress_history", 0x345E8D, 0x1203, 0},
      {"append_progress_history", 0x345EB7, 0xFF05, 0x0002},
      {"append_progress_history at position 0", 0x345EB7, 0x3196, 0x0001, 0},
      {"append_progress_history at 999", 0x345EB7, 0x3107, 0x0003, 12, 999},
      {"append_progress_history, an edited position", 0x345EB7, 0x3107, 0x0000, 0x9000},
      {"set_event_flag 13", 0x345EF9, 13, 0},
      {"set_event_flag 150", 0x345EF9, 150, 0},
      {"swap_member_progress", 0x345F89, 0x0001, 0x0003},
      {"swap_member_progress with itself", 0x345F89, 0x0002, 0x0002},
      {"read_menu_progress_nibble even", 0x3484FD, 0x0004, 0},
      {"read_menu_progress_nibble odd", 0x3484FD, 0x0007, 0},
  };
  for (const Case& k : cases) {
    DiffCase c = menu::menu_case(k.address, {}, [k](emu::Wsc& wsc) {
      // The pattern has to come first, or it would overwrite the counts and positions written
      // below.
      dirty_state(wsc);
      // The four blocks get the same count and position, so a case holds whichever member its
      // registers pick.
      for (int member = 0; member < 4; ++member) {
        const std::uint16_t b = block(member);
        wsc.ram[b] = static_cast<std::uint8_t>(k.count);
        wsc.ram[b + 1] = static_cast<std::uint8_t>(k.count >> 8);
        wsc.ram[b + 2] = static_cast<std::uint8_t>(k.position);
        wsc.ram[b + 3] = static_cast<std::uint8_t>(k.position >> 8);
      }
      wsc.cpu.ax = k.ax;
      wsc.cpu.bx = k.bx;
      // Recognisable values in the registers make a change to one of them show up in the
      // comparison.
      wsc.cpu.cx = 0x7777;
      wsc.cpu.dx = 0x0708;
      wsc.cpu.si = 0x4010;
      wsc.cpu.di = 0x4321;
      wsc.cpu.flags = 0x0002 | V30MZ::kCF | V30MZ::kAF;
    });
    c.rom = case_cartridge(progress_rom());
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred states of each: members 0 to 3 (and 4, past the party), flag numbers around each
// byte's edges and at 255, history counts and positions at 0, 999, 1000 and edited ones, any
// nibble counter. The swap is given members only: its callers pass nothing else, and the block
// of a flag-sized AL can lie over the stack, where the exchange takes the return address with it.
TEST(ProgressAgainstRom, RandomStates) {
  constexpr std::uint32_t kSwap = 0x345F89;
  for (const std::uint32_t address : {0x345E8Du, 0x345EB7u, 0x345EF9u, kSwap, 0x3484FDu}) {
    DiffCase c = menu::menu_case(address, {});
    c.rom = case_cartridge(progress_rom());
    SCOPED_TRACE(c.name + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [address](Draw& d, emu::Wsc& wsc) {
      dirty_state(wsc);
      // Draws the registers first; AX and BX are then replaced below with values that suit the
      // routine.
      d.registers(wsc);
      for (int member = 0; member < 4; ++member) {
        const std::uint16_t b = block(member);
        const std::uint16_t count = d.one_of<std::uint16_t>({0, 998, 999, 1000, d.word(0, 999)});
        const std::uint16_t position =
            d.one_of<std::uint16_t>({0, 1, 12, 40, 0x9000, d.word(0, 48)});
        wsc.ram[b] = static_cast<std::uint8_t>(count);
        wsc.ram[b + 1] = static_cast<std::uint8_t>(count >> 8);
        wsc.ram[b + 2] = static_cast<std::uint8_t>(position);
        wsc.ram[b + 3] = static_cast<std::uint8_t>(position >> 8);
      }
      const std::uint8_t member = d.one_of<std::uint8_t>({0, 3, 4, d.byte(0, 3)});
      const std::uint8_t flag = d.one_of<std::uint8_t>({0, 7, 8, 255, d.byte()});
      const bool members_only = address == kSwap;
      // The swap gets a member in AL each time; the other routines get a member or a flag number
      // with even odds. AH is random, so a routine that wrongly used it would differ.
      wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 |
                                              (members_only || d.chance(1, 2) ? member : flag));
      // BX stays within 0 to 3, while AL may also be 4, whose block would start at 0xD435, right
      // after member 3's.
      wsc.cpu.bx = d.one_of<std::uint16_t>({0, 1, 2, 3, d.word(0, 3)});
    });
  }
}

}  // namespace
}  // namespace tamrok::test
