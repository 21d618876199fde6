// The cold start: the ports it clears, in order, and where it leaves the processor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/routines/story/interrupt_handlers.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

// Runs the native reset on a rig and compares the full sequence of port writes, then the processor
// state it leaves behind.
TEST(ColdStart, ClearsDisplayAndSoundThenEntersMain) {
  GameRig rig(load_cartridge("story_rig"));
  rig.start_at(0xFC00, 0x0000);
  // Bit 9, the interrupt flag, is set in 0xF202, so the last check can pass only if the reset
  // clears it.
  rig.cpu().flags = 0xF202;
  std::vector<std::uint32_t> ports;
  // Keeps port numbers only, not the values written; it must be installed before the reset runs.
  rig.wsc().bus_trace = [&ports](char kind, std::uint32_t port) {
    if (kind == 'O') ports.push_back(port);
  };
  auto m = rig.machine();
  game::reset(m);
  std::vector<std::uint32_t> expected = {0xB2, 0x00, 0x01, 0x04, 0x05, 0x06,
                                         0x07, 0x10, 0x11, 0x12, 0x13};
  for (std::uint32_t p = 0x08; p <= 0x0F; ++p) expected.push_back(p);
  for (std::uint32_t p = 0x1C; p <= 0x3F; ++p) expected.push_back(p);
  // 0x89, 0x8A and 0x8B are each expected twice in a row, so repeats count as well as order.
  for (std::uint32_t p : {0x90, 0x91, 0x88, 0x89, 0x89, 0x8A, 0x8A, 0x8B, 0x8B, 0x8C}) {
    expected.push_back(p);
  }
  for (std::uint32_t p = 0x80; p <= 0x87; ++p) expected.push_back(p);
  expected.push_back(0xC1);
  EXPECT_EQ(ports, expected) << "ports written in another order, or another number of times";
  // The trace holds no values, so two ports left nonzero are read back.
  EXPECT_EQ(rig.wsc().in8(0x1C), 0xCF);
  EXPECT_EQ(rig.wsc().in8(0x07), 0x32);
  EXPECT_EQ(rig.cpu().cs, 0x4000);
  EXPECT_EQ(rig.cpu().ip, 0x0EE0) << "a colour handheld goes on to the game's main routine";
  EXPECT_EQ(rig.cpu().sp, 0x2000) << "the saved registers and return offset are popped";
  EXPECT_EQ(rig.cpu().flags & emu::V30MZ::kIF, 0) << "interrupts stay off";
}

}  // namespace
}  // namespace tamrok::test
