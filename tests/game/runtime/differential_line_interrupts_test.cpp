// The differential harness with line interrupts taken as the handheld takes them: a line timer
// that fires on every line, its handler interpreted on both sides, and a frame wait that ends at
// the VBlank. Taken only as a frame begins, the timer's interrupt is the one each frame lets in
// and the VBlank never comes.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/rig_cartridge.h"
#include "game/runtime/rig_wait_flag.h"
#include "game/runtime/computed.h"

namespace tamrok::test {
namespace {

using game::Machine;
namespace computed = game::computed;


constexpr std::uint8_t kBase = 0x08;
constexpr std::uint16_t kLineHandler = 0x0400;  // in RAM: both sides interpret it
constexpr std::uint16_t kLinesCounted = 0x0320;

void put_vector(emu::Wsc& wsc, int cause, std::uint16_t segment, std::uint16_t offset) {
  const int at = (kBase + cause) * 4;
  wsc.ram[at] = static_cast<std::uint8_t>(offset);
  wsc.ram[at + 1] = static_cast<std::uint8_t>(offset >> 8);
  wsc.ram[at + 2] = static_cast<std::uint8_t>(segment);
  wsc.ram[at + 3] = static_cast<std::uint8_t>(segment >> 8);
}

// The rig's wait with the HBlank timer reloading at 1 (an interrupt at every line's end) and a
// handler that counts lines; `lines` says how interrupts are let in.
DiffCase waiting_with_the_line_timer(bool lines) {
  DiffCase c;
  c.name = "wait_flag";
  c.address = rig::kWaitFlag;
  c.rom = game_rig_rom();
  // The rig cartridge's routine is not the game's: the case names its own row as its registry.
  static const std::vector<game::Routine> rows = {
      game::Routine{"wait_flag", rig::kWaitFlag, 0, rig_wait_flag, 1, 0, 1, 0, 0}};
  c.natives = rows;
  c.registry = rows;
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.interrupts_at_lines = lines;
  c.frame_budget = 4;
  c.setup = [](emu::Wsc& wsc) {
    wsc.out8(0x60, 0x80);
    // INC WORD [0x0320]; MOV AL, 0x80; OUT 0xB6, AL; IRET
    const std::vector<std::uint8_t> handler = {0xFF, 0x06, 0x20, 0x03, 0xB0,
                                               0x80, 0xE6, 0xB6, 0xCF};
    for (std::size_t i = 0; i < handler.size(); ++i) wsc.ram[kLineHandler + i] = handler[i];
    wsc.out8(0xB0, kBase);
    put_vector(wsc, emu::Wsc::kIrqVblank, Machine::code_segment_of(rig::kIrqCountVblank),
               static_cast<std::uint16_t>(rig::kIrqCountVblank));
    put_vector(wsc, emu::Wsc::kIrqHblankTimer, 0, kLineHandler);
    wsc.out8(0xA4, 1);
    wsc.out8(0xA5, 0);
    wsc.out8(0xA2, 3);
    wsc.out8(0xB2, (1u << emu::Wsc::kIrqVblank) | (1u << emu::Wsc::kIrqHblankTimer));
    wsc.cpu.ds = 0;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
  };
  return c;
}

TEST(DifferentialHarness, LineInterruptsAreTakenOnTheirLinesOnBothSides) {
  DiffCase c = waiting_with_the_line_timer(true);
  int first_line = -1;
  c.setup = [setup = c.setup, &first_line](emu::Wsc& wsc) {
    setup(wsc);
    first_line = wsc.line;
  };
  int counted = -1;
  c.hooks_after = [&counted](const emu::Wsc& rom_after) {
    counted = rom_after.ram[kLinesCounted] | rom_after.ram[kLinesCounted + 1] << 8;
    return std::vector<ExpectedHook>{};
  };
  const DiffResult result = run_differential(c);
  EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
  // The wait ran from the line it began on to the VBlank at line 144: a handler on each line's
  // end, on the ROM side and, the RAM being the same, on the native side.
  ASSERT_GE(first_line, 0);
  ASSERT_LT(first_line, 143);
  EXPECT_EQ(counted, 144 - first_line);

  const DiffResult at_frames = run_differential(waiting_with_the_line_timer(false));
  EXPECT_EQ(at_frames.verdict, DiffResult::Verdict::different)
      << "the VBlank came though only the timer's interrupt was let in";
}

}  // namespace
}  // namespace tamrok::test
