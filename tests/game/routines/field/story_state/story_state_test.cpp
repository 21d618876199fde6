// The progress counters written and read nibble by nibble, the treasure bits with their flags,
// the item search over equipment, inventory and the first nine key items, and each routine
// against its stand-in.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/routines/field/story_state/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

const std::vector<std::uint8_t>& story_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("story_state_standins");
  return assembled;
}

struct Rig : field_map::Rig {
  Rig() : field_map::Rig(story_rom()) {}
};

constexpr std::uint16_t kZSP = V30MZ::kZF | V30MZ::kSF | V30MZ::kPF;
constexpr std::uint16_t kLogicFlags = kZSP | V30MZ::kCF | V30MZ::kOF | V30MZ::kAF;

// ZF, SF and PF of a byte result.
std::uint16_t logic_flags(std::uint8_t result) {
  std::uint16_t flags = std::popcount(result) % 2 == 0 ? V30MZ::kPF : 0;
  if (result == 0) flags |= V30MZ::kZF;
  if (result & 0x80) flags |= V30MZ::kSF;
  return flags;
}

TEST(ProgressCounters, WritesKeepTheOtherNibbleAndReadBack) {
  struct Case {
    std::uint8_t counter, dl;
    std::uint8_t before, after;  // the counter's byte
    std::uint8_t dl_after;
  };
  const Case cases[] = {
      {4, 0x13, 0xA5, 0x35, 0x30},  // even: high nibble, only the value's low nibble survives
      {5, 0x13, 0xA5, 0xA3, 0x03},  // odd: low nibble
      {0, 0x0F, 0x00, 0xF0, 0xF0},
      {15, 0x00, 0xFF, 0xF0, 0x00},
  };
  for (const Case& c : cases) {
    Rig r;
    const auto at = static_cast<std::uint16_t>(0xD0A6 + c.counter / 2);
    r.rig.set_ram8(at, c.before);
    r.m.regs->ax = 0x7700 | c.counter;
    r.m.regs->dx = 0x5500 | c.dl;
    r.m.regs->flags = 0x0002 | V30MZ::kCF | V30MZ::kOF | V30MZ::kAF;
    game::write_packed_progress_core(r.m);
    EXPECT_EQ(r.rig.ram8(at), c.after) << "counter " << +c.counter;
    EXPECT_EQ(r.m.regs->dx, 0x5500 | c.dl_after) << "counter " << +c.counter;
    EXPECT_EQ(r.m.regs->ax, c.counter << 8 | c.after) << "counter " << +c.counter;
    EXPECT_EQ(r.m.regs->flags & kLogicFlags, logic_flags(c.after))
        << "counter " << +c.counter << ": flags of the new byte, CF, OF and AF clear";
    r.m.regs->ax = c.counter;
    const std::uint16_t flags = r.m.regs->flags;
    game::read_packed_progress_core(r.m);
    EXPECT_EQ(r.m.regs->ax, c.dl_after >> ((c.counter & 1) ? 0 : 4)) << "read back";
    EXPECT_EQ(r.m.regs->flags, flags) << "the read changes no flag";
  }
}

TEST(TreasureBits, BitsRunLeastSignificantFirstAndAClearBitSetsZf) {
  struct Case {
    std::uint16_t ax;
    std::uint16_t result;
  };
  Rig r;
  r.rig.set_ram8(0xD0BB, 0x81);
  r.rig.set_ram8(0xD0BC, 0x02);
  r.rig.set_ram8(0xD0DA, 0x40);
  for (const Case& c : {Case{0, 1}, Case{7, 1}, Case{1, 0}, Case{9, 1}, Case{8, 0}, Case{0xFE, 1},
                        Case{0x01FE, 1}, Case{0xFF, 0}}) {
    r.m.regs->ax = c.ax;
    r.m.regs->flags = 0x0002 | V30MZ::kCF | V30MZ::kOF | V30MZ::kAF | V30MZ::kSF;
    game::read_bestiary_bit_call_core(r.m);
    EXPECT_EQ(r.m.regs->ax, c.result) << "bit AX 0x" << std::hex << c.ax;
    EXPECT_EQ(r.m.regs->flags & kLogicFlags, c.result ? 0 : V30MZ::kZF | V30MZ::kPF)
        << "bit AX 0x" << std::hex << c.ax;
  }
}

// Member 2 holds item 0x31 in equipment slot 3, but its record is marked 0xFF in member 0; the
// inventory holds 0x44; key-item slots 10 and 11 hold 0x55.
void stock_items(emu::Wsc& wsc) {
  for (unsigned at = 0xD000; at < 0xD0A6; ++at) wsc.ram[at] = 0x01;
  wsc.ram[0xD00F + 2] = 0x31;
  wsc.ram[0xD00F + 3] = 0xFF;
  wsc.ram[0xD00F + 62 + 6] = 0x31;
  wsc.ram[0xD07C + 10] = 0x44;
  wsc.ram[0xD08C + 18] = 0x55;
  wsc.ram[0xD08C + 20] = 0x55;
}

TEST(ItemSearch, FindsTheFirstLiveRecordAndNotTheLastKeyItems) {
  struct Case {
    std::uint8_t item;
    bool found;
    std::uint16_t si;
  };
  for (const Case& c : {Case{0x31, true, 0xD00F + 62 + 6}, Case{0x44, true, 0xD07C + 10},
                        Case{0x55, false, 0xD08C + 18}, Case{0x01, true, 0xD00F}}) {
    Rig r;
    stock_items(r.rig.wsc());
    r.m.regs->ax = 0x1200 | c.item;
    r.m.regs->cx = 0x3456;
    game::find_party_item_core(r.m);
    EXPECT_EQ((r.m.regs->flags & V30MZ::kZF) != 0, c.found) << "item 0x" << std::hex << +c.item;
    if (!c.found) {
      EXPECT_TRUE(r.m.regs->flags & V30MZ::kSF) << "SF of AH = 0xFF";
    }
    EXPECT_EQ(r.m.regs->si, c.si) << "item 0x" << std::hex << +c.item;
    EXPECT_EQ(r.m.regs->ax, 0x1200 | c.item) << "AX kept";
    EXPECT_EQ(r.m.regs->cx, 0x3456) << "CX kept";
  }
  // Passing over AH = 0 and finding nothing leaves ZF set, as if found.
  Rig r;
  stock_items(r.rig.wsc());
  r.m.regs->ax = 0x0077;
  r.m.regs->si = 0xD07C;
  r.m.regs->cx = 8;
  game::scan_item_records_core(r.m);
  EXPECT_TRUE(r.m.regs->flags & V30MZ::kZF);
  EXPECT_EQ(r.m.regs->si, 0xD08C);
  EXPECT_EQ(r.m.regs->cx, 0);
}

TEST(StoryStateAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, cx = 0x3333, dx = 0x4444, si = 0x5555;
  };
  const Case cases[] = {
      {"find_party_item in equipment", 0x357D76, 0x9931},
      {"find_party_item in the inventory", 0x357D76, 0x0044},
      {"find_party_item in key slot 10", 0x357D76, 0x0055},
      {"scan_item_records found", 0x357DBD, 0xFF44, 8, 0x4444, 0xD07C},
      {"scan_item_records passing over 0", 0x357DBD, 0x0099, 8, 0x4444, 0xD07C},
      {"scan_item_records of 65,536 records", 0x357DBD, 0x0131, 0, 0x4444, 0xD00F},
      {"read_bestiary_bit set", 0x357DD1, 0x0009},
      {"read_bestiary_bit clear", 0x357DD1, 0x0108},
      {"read_packed_progress even", 0x357E03, 0x0004},
      {"read_packed_progress odd", 0x357E03, 0x000B},
      {"write_packed_progress even", 0x357E1E, 0x0004, 0, 0x0013},
      {"write_packed_progress odd", 0x357E1E, 0x0005, 0, 0x0013},
      {"write_packed_progress to zero", 0x357E1E, 0x000E, 0, 0x0010},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        k.address,
        [k](emu::Wsc& wsc) {
          stock_items(wsc);
          for (unsigned at = 0xD0A6; at < 0xD0DC; ++at)
            wsc.ram[at] = static_cast<std::uint8_t>(at * 29);
          wsc.cpu.ax = k.ax;
          wsc.cpu.bx = 0x2222;
          wsc.cpu.cx = k.cx;
          wsc.cpu.dx = k.dx;
          wsc.cpu.si = k.si;
          wsc.cpu.di = 0x6666;
          wsc.cpu.flags = 0x0002 | V30MZ::kCF | V30MZ::kAF;
        },
        story_rom());
    c.undefined_flags = 0;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred states of each: the party's item records filled from a few ids (so that the one
// sought is found in varying places, the last key slots among them) with the dead marks 0xFF
// and 0 between, any progress and bestiary bytes, indices at each byte's edges and past the
// blocks, counts of one to twenty records from varying starts.
TEST(StoryStateAgainstRom, RandomStates) {
  for (const std::uint32_t address : {0x357D76u, 0x357DBDu, 0x357DD1u, 0x357E03u, 0x357E1Eu}) {
    DiffCase c = field_map::field_case(
        address, [](emu::Wsc&) {}, story_rom());
    SCOPED_TRACE(c.name + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      for (unsigned at = 0xD000; at < 0xD0A6; ++at) {
        wsc.ram[at] = d.one_of<std::uint8_t>({0x00, 0x01, 0x31, 0x44, 0x55, 0xFE, 0xFF});
      }
      for (unsigned at = 0xD0A6; at < 0xD0DC; ++at) wsc.ram[at] = d.byte();
      const std::uint8_t low =
          d.one_of<std::uint8_t>({0, 1, 7, 8, 0x31, 0x44, 0x55, 0xFF, d.byte()});
      wsc.cpu.ax =
          static_cast<std::uint16_t>(d.one_of<std::uint8_t>({0, 1, 0xFF, d.byte()}) << 8 | low);
      wsc.cpu.cx = d.word(1, 20);
      wsc.cpu.dx = d.word();
      wsc.cpu.si = static_cast<std::uint16_t>(0xD000 + 2 * d.word(0, 0x50));
    });
  }
}

}  // namespace
}  // namespace tamrok::test
