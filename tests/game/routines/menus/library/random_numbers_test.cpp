// The random draws: the counter advancing once per draw, the index adding the VBlank counter,
// and the rounding of random_range. The stand-in cartridge's table is the identity, so the byte
// drawn is the index read.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/library/library_cases.h"
#include "game/routines/menus/library/routines.h"

namespace tamrok::test {
namespace {

using library::library_case;

constexpr std::uint16_t kRandomCounter = 0xC80A;
constexpr std::uint16_t kVblankCounter = 0xC80C;

struct Draws {
  GameRig rig{library::standin_rom()};
  Draws(std::uint16_t counter, std::uint16_t vblanks) {
    rig.wsc().out8(0x60, 0x80);
    rig.set_ram16(kRandomCounter, counter);
    rig.set_ram16(kVblankCounter, vblanks);
  }
  std::uint16_t byte() {
    game::Machine m = rig.machine();
    game::random_byte_call_core(m);
    return m.regs->ax;
  }
  std::uint16_t range(std::uint8_t low, std::uint8_t high) {
    game::Machine m = rig.machine();
    m.regs->ax = static_cast<std::uint16_t>(high << 8 | low);
    game::random_range_core(m);
    return m.regs->ax;
  }
};

TEST(RandomNumbers, DrawsReadConsecutiveEntriesAndTheFrameShiftsThem) {
  Draws d(0x00FE, 0x0000);
  EXPECT_EQ(d.byte(), 0x00FF) << "counter 0xFE + 1 reads entry 0xFF";
  EXPECT_EQ(d.byte(), 0x0000) << "the next draw of the frame wraps to entry 0";
  EXPECT_EQ(d.rig.ram16(kRandomCounter), 0x0100);
  d.rig.set_ram16(kRandomCounter, 0x00FE);
  d.rig.set_ram16(kVblankCounter, 0x0001);
  EXPECT_EQ(d.byte(), 0x0000) << "the same counter one frame on reads one entry further";
}

TEST(RandomNumbers, RangeScalesTheDrawnByteRoundingHalvesUp) {
  struct Case {
    std::uint8_t low, high, drawn;
    std::uint16_t expected;
  };
  // The drawn byte is the counter + 1 (identity table, VBlank counter 0).
  const Case cases[] = {
      {0, 255, 255, 254},  // 65,025 >> 8 = 254, bit 7 clear
      {0, 1, 127, 0},     {0, 1, 128, 1},    {0, 1, 255, 1},
      {0, 1, 0, 0},       {7, 7, 200, 7},  // an empty span always gives the low bound
      {10, 20, 0, 10},    {10, 20, 255, 20}, {10, 20, 128, 15},
      {5, 3, 255, 2},  // a reversed span wraps: 254 × 255 = 64,770 → 5 + 253 + 0 = 258
  };
  for (const Case& c : cases) {
    Draws d(static_cast<std::uint16_t>(c.drawn - 1), 0);
    EXPECT_EQ(d.range(c.low, c.high), c.expected)
        << "range " << int{c.low} << ".." << int{c.high} << " with drawn byte " << int{c.drawn};
    EXPECT_EQ(d.rig.ram16(kRandomCounter), c.drawn) << "one draw advances the counter once";
  }
}

TEST(RandomNumbers, DrawsKeepFlagsAndOtherRegisters) {
  Draws d(0x1233, 0);
  game::Machine m = d.rig.machine();
  m.regs->flags = 0x08D5 | 0x0002;
  m.regs->bx = 0xBEEF;
  m.regs->ax = 0x2010;
  game::random_range_core(m);
  EXPECT_EQ(m.regs->flags, 0x08D7);
  EXPECT_EQ(m.regs->bx, 0xBEEF);
}

TEST(RandomNumbersAgainstRom, StandInCases) {
  struct Case {
    std::uint32_t address;
    std::uint16_t ax, counter, vblanks;
  };
  const Case cases[] = {
      {0x3401BD, 0x1234, 0x0041, 0x0007}, {0x3401BD, 0x0000, 0xFFFF, 0x00FF},
      {0x3401D7, 0xFF00, 0x00FE, 0x0000}, {0x3401D7, 0x0305, 0x1000, 0x0033},
      {0x3401D7, 0x0707, 0x0020, 0x0001}, {0x3401D7, 0x140A, 0x007F, 0x0000},
  };
  for (const Case& k : cases) {
    DiffCase c = library_case(k.address, [k](emu::Wsc& wsc) {
      wsc.cpu.ax = k.ax;
      wsc.cpu.flags = 0x0002 | emu::V30MZ::kCF | emu::V30MZ::kZF;
      wsc.ram[kRandomCounter] = static_cast<std::uint8_t>(k.counter);
      wsc.ram[kRandomCounter + 1] = static_cast<std::uint8_t>(k.counter >> 8);
      wsc.ram[kVblankCounter] = static_cast<std::uint8_t>(k.vblanks);
      wsc.ram[kVblankCounter + 1] = static_cast<std::uint8_t>(k.vblanks >> 8);
    });
    SCOPED_TRACE(c.name + " stand-in, AX " + std::to_string(k.ax));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A few hundred draws of each: the counter and the VBlank count anywhere (their sum's low byte
// picks the table entry, so every entry is reached), ranges with bounds at 0, 1 and 0xFF.
TEST(RandomNumbersAgainstRom, RandomCountersAndRanges) {
  for (const std::uint32_t address : {0x3401BDu, 0x3401D7u}) {
    DiffCase c = library_case(address, {});
    SCOPED_TRACE(c.name + " stand-in");
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      const std::uint8_t low = d.one_of<std::uint8_t>({0, 1, 0xFE, 0xFF, d.byte()});
      const std::uint8_t high =
          d.one_of<std::uint8_t>({low, static_cast<std::uint8_t>(low + 1), 0xFF, d.byte()});
      wsc.cpu.ax = static_cast<std::uint16_t>(high << 8 | low);
      const std::uint16_t counter = d.one_of<std::uint16_t>({0xFFFF, 0x00FF, d.word()});
      const std::uint16_t vblanks = d.word();
      wsc.ram[kRandomCounter] = static_cast<std::uint8_t>(counter);
      wsc.ram[kRandomCounter + 1] = static_cast<std::uint8_t>(counter >> 8);
      wsc.ram[kVblankCounter] = static_cast<std::uint8_t>(vblanks);
      wsc.ram[kVblankCounter + 1] = static_cast<std::uint8_t>(vblanks >> 8);
    });
  }
}

}  // namespace
}  // namespace tamrok::test
