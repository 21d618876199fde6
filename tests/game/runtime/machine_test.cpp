// The machine view: reads through the text segments and the bus, word wrap-around, the read
// watch, and the exact stack effects of the two call-outs.

#include "game/runtime/machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/runtime/fiber.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() : wsc_(test::CartridgeImage().bytes(), 0) {
    wsc_.ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM
  }

  // A session whose text table holds a 5-byte blob, translated record 0 at blob offset 0 and
  // the game's own record 0 at blob offset 2.
  TextTable& with_text() {
    TextTable& table = Session::of(wsc_).text_table;
    table.blob = {0x11, 0x22, 0x33, 0x44, 0x55};
    table.description_offsets[0] = 0;
    table.original_description_offsets[0] = 2;
    return table;
  }

  emu::Wsc wsc_;
};

TEST_F(MachineTest, TextSegmentsServeTheTableAndFallBackToRam) {
  with_text();
  wsc_.ram[0x53E0] = 0xA0;  // 0x0000:0x53E0; 0x9000:0x53E0 itself is ROM (linear 0x953E0)
  struct Case {
    const char* what;
    std::uint8_t text_mode;
    std::uint16_t segment, offset;
    std::uint8_t expected;
  };
  const std::uint8_t rom_53fb = wsc_.read8(0x953FB);
  const Case cases[] = {
      {"translated record 0, byte 0", 0, 0x9000, 0x53E0, 0x11},
      {"translated record 0, byte 1", 0, 0x9000, 0x53E1, 0x22},
      {"the game's own record 0 in text mode 1", 1, 0x9000, 0x53E0, 0x33},
      {"record byte beyond the blob: emulated memory", 0, 0x9000, 0x53E5, wsc_.read8(0x953E5)},
      {"record 1 is not in the table: emulated memory", 0, 0x9000, 0x53FB, rom_53fb},
      {"below the records: emulated memory", 0, 0x9000, 0x53DF, wsc_.read8(0x953DF)},
      {"blob byte 4", 0, 0x0FFF, 4, 0x55},
      {"past the blob", 0, 0x0FFF, 5, 0xFF},
      {"an ordinary segment", 0, 0x0000, 0x53E0, 0xA0},
  };
  for (const Case& c : cases) {
    Machine m = Machine::of(wsc_);
    m.text_mode = c.text_mode;
    EXPECT_EQ(m.rd8(c.segment, c.offset), c.expected)
        << c.what << " (" << std::hex << c.segment << ":" << c.offset << ")";
  }
}

TEST_F(MachineTest, WithoutASessionTheTextSegmentsAreMemory) {
  Machine m = Machine::of(wsc_);
  EXPECT_EQ(m.text, nullptr);
  wsc_.ram[0xFFF5] = 0x3C;
  EXPECT_EQ(m.rd8(0x0FFF, 0x0005), 0x3C) << "0x0FFF:0x0005 is RAM 0xFFF5";
  EXPECT_EQ(m.rd8(0x9000, 0x53E0), wsc_.read8(0x953E0));
}

TEST_F(MachineTest, WordReadsWrapWithinTheSegment) {
  with_text();
  Machine m = Machine::of(wsc_);
  EXPECT_EQ(m.rd16(0x0FFF, 4), 0xFF55) << "last blob byte low, 0xFF high";
  wsc_.ram[0x0FFF] = 0x34;  // 0x0000:0x0FFF
  wsc_.ram[0x1000] = 0x12;
  EXPECT_EQ(m.rd16(0x0000, 0x0FFF), 0x1234);
  wsc_.ram[0xFFFF] = 0xCD;  // 0x0000:0xFFFF, high byte from 0x0000:0x0000
  wsc_.ram[0x0000] = 0xAB;
  EXPECT_EQ(m.rd16(0x0000, 0xFFFF), 0xABCD);
  m.wr16(0x0000, 0xFFFF, 0x5678);
  EXPECT_EQ(wsc_.ram[0xFFFF], 0x78);
  EXPECT_EQ(wsc_.ram[0x0000], 0x56) << "wr16's high byte wraps to offset 0";
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> g_watched;
void watch(std::uint16_t segment, std::uint16_t offset) {
  g_watched.emplace_back(segment, offset);
}

TEST_F(MachineTest, TheReadWatchSeesBusReadsOnly) {
  with_text();
  g_watched.clear();
  Session::of(wsc_).machine_hooks.read_watch = &watch;
  Machine m = Machine::of(wsc_);
  m.rd8(0x0FFF, 1);       // served by the blob
  m.rd8(0x9000, 0x53E0);  // served by the table
  m.rd16(0x1000, 0x0010);
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {{0x1000, 0x0010},
                                                                         {0x1000, 0x0011}};
  EXPECT_EQ(g_watched, expected);
}

// The hooks are the machine's own: another machine (the archive builder's, on its worker
// thread) reads none of them, with or without a session of its own.
TEST_F(MachineTest, HooksBelongToOneMachine) {
  with_text();
  g_watched.clear();
  Session::of(wsc_).machine_hooks.read_watch = &watch;
  emu::Wsc other(std::vector<std::uint8_t>(0x10000, 0x90), 0);
  EXPECT_EQ(Machine::of(other).hooks, nullptr) << "a machine without a session has no hooks";
  Machine::of(other).rd8(0x1000, 0x0010);
  Session::of(other);
  Machine::of(other).rd8(0x1000, 0x0020);
  EXPECT_TRUE(g_watched.empty()) << "the other machine fired this machine's read watch";
  Machine::of(wsc_).rd8(0x1000, 0x0030);
  EXPECT_EQ(g_watched.size(), 1u);
}

TEST_F(MachineTest, ByteRegistersAreTheHalvesOfTheWords) {
  Machine m = Machine::of(wsc_);
  m.regs->ax = 0x1234;
  m.set_ah(0xAB);
  m.set_bl(0xCD);
  EXPECT_EQ(m.regs->ax, 0xAB34);
  EXPECT_EQ(m.al(), 0x34);
  EXPECT_EQ(m.regs->bx & 0xFF, 0xCD);
}

// Runs `call` on a fiber and checks the machine while the fiber waits inside the call-out.
template <typename Call, typename Check>
void while_called_out(emu::Wsc& wsc, Call call, Check check) {
  Fiber fiber([&] {
    Machine m = Machine::of(wsc);
    call(m);
  });
  ASSERT_FALSE(fiber.resume()) << "the call-out did not yield";
  check();
  EXPECT_TRUE(fiber.resume());
}

TEST_F(MachineTest, CallNearPushesTheTrapOffsetAndWaits) {
  wsc_.cpu.cs = 0x4000;
  wsc_.cpu.ss = 0x0000;
  wsc_.cpu.sp = 0x2000;
  wsc_.cpu.ip = 0x0300;
  while_called_out(
      wsc_, [](Machine& m) { m.call_near(0x1234); },
      [&] {
        EXPECT_EQ(wsc_.ram[0x1FFE], 0xFF);
        EXPECT_EQ(wsc_.ram[0x1FFF], 0xFF);
        EXPECT_EQ(wsc_.cpu.sp, 0x1FFE);
        EXPECT_EQ(wsc_.cpu.ip, 0x1234);
        EXPECT_EQ(Machine::pending_callout().cs, 0x4000);
        EXPECT_EQ(Machine::pending_callout().sp, 0x2000);
      });
  EXPECT_EQ(wsc_.cpu.ip, 0xFFFF) << "IP after the call-out returned";
}

TEST_F(MachineTest, CallFarPushesCsAndTheTrapOffsetAndWaits) {
  wsc_.cpu.cs = 0x4000;
  wsc_.cpu.ss = 0x0000;
  wsc_.cpu.sp = 0x2000;
  while_called_out(
      wsc_, [](Machine& m) { m.call_far(0x5000, 0x0100); },
      [&] {
        EXPECT_EQ(wsc_.ram[0x1FFE] | wsc_.ram[0x1FFF] << 8, 0x4000) << "CS at SS:0x1FFE";
        EXPECT_EQ(wsc_.ram[0x1FFC] | wsc_.ram[0x1FFD] << 8, 0xFFFF) << "0xFFFF at SS:0x1FFC";
        EXPECT_EQ(wsc_.cpu.sp, 0x1FFC);
        EXPECT_EQ(wsc_.cpu.cs, 0x5000);
        EXPECT_EQ(wsc_.cpu.ip, 0x0100);
        EXPECT_EQ(Machine::pending_callout().cs, 0x4000);
        EXPECT_EQ(Machine::pending_callout().sp, 0x2000);
      });
  EXPECT_EQ(wsc_.cpu.ip, 0xFFFF);
}

TEST_F(MachineTest, CallOutByRomAddress) {
  EXPECT_EQ(Machine::code_segment_of(0x340009), 0x4000);
  EXPECT_EQ(Machine::code_segment_of(0x3C1234), 0xC000);
  EXPECT_EQ(Machine::code_segment_of(0x3FFFF0), 0xF000);
  wsc_.cpu.cs = 0x5000;
  wsc_.cpu.sp = 0x2000;
  while_called_out(
      wsc_, [](Machine& m) { m.call_far_at(0x34005C); },
      [&] {
        EXPECT_EQ(wsc_.cpu.cs, 0x4000);
        EXPECT_EQ(wsc_.cpu.ip, 0x005C);
        EXPECT_EQ(Machine::pending_callout().cs, 0x5000);
      });
}

TEST_F(MachineTest, WaitAtTrapParksWithTheCurrentStack) {
  wsc_.cpu.cs = 0x4000;
  wsc_.cpu.sp = 0x1F00;
  wsc_.cpu.ip = 0x0009;
  while_called_out(
      wsc_, [](Machine& m) { m.wait_at_trap(); },
      [&] {
        EXPECT_EQ(wsc_.cpu.ip, 0xFFFF);
        EXPECT_EQ(wsc_.cpu.sp, 0x1F00) << "a wait pushes nothing";
        EXPECT_EQ(Machine::pending_callout().cs, 0x4000);
        EXPECT_EQ(Machine::pending_callout().sp, 0x1F00);
      });
}

}  // namespace
}  // namespace tamrok::game
