// Whole cartridge runs on the interpreter: interrupts, timers, DMA and halting over thousands of
// frames, checked through the counters the cartridge keeps in RAM.

#include <gtest/gtest.h>

#include "emu/wsc/wsc_test_machine.h"
#include "game/data/cartridge.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

std::uint16_t ram16(const Wsc& wsc, int address) {
  return static_cast<std::uint16_t>(wsc.ram[address] | wsc.ram[address + 1] << 8);
}

TEST(WscCartridge, SoakOfInterruptsTimersAndDma) {
  const std::vector<std::uint8_t> rom = load_cartridge("wsc_irq_soak");
  ASSERT_FALSE(rom.empty());
  Wsc wsc(rom, game::cartridge_sram_size(rom));

  constexpr int kFrames = 3000;
  int presses = 0;
  std::uint16_t keys = 0;
  for (int frame = 1; frame <= kFrames; ++frame) {
    // A different button goes down every 7th frame and is let go 3 frames later.
    if (frame % 7 == 0) {
      keys = static_cast<std::uint16_t>(Wsc::kKeyStart << (frame / 7 % 11));
      ++presses;
    } else if (frame % 7 == 3) {
      keys = 0;
    }
    wsc.keys = keys;
    wsc.run_frame();
    ASSERT_EQ(wsc.line, 145) << "frame " << frame << " did not end at line 145";
  }

  EXPECT_EQ(wsc.frame_counter, std::uint64_t{kFrames});
  EXPECT_EQ(ram16(wsc, 0x0102), kFrames) << "VBlank interrupts: one per frame";
  // Line 80 is not part of the first frame (it starts at line 127).
  EXPECT_EQ(ram16(wsc, 0x0104), kFrames - 1) << "line-compare interrupts";
  EXPECT_EQ(ram16(wsc, 0x0110), 0) << "line-compare interrupts taken on another line";
  EXPECT_EQ(ram16(wsc, 0x0108), kFrames / 3) << "VBlank-timer interrupts (every 3 frames)";
  // The HBlank timer starts during line 127 of the first frame: 17 lines, then 159 a frame.
  const int lines = 17 + 159 * (kFrames - 1);
  EXPECT_NEAR(ram16(wsc, 0x0106), lines / 40, 1) << "HBlank-timer interrupts (every 40 lines)";
  EXPECT_EQ(ram16(wsc, 0x010E), presses) << "key interrupts: one per press";
  EXPECT_EQ(ram16(wsc, 0x010A), 0) << "DMA transfers that copied wrongly or left wrong ports";
  EXPECT_NEAR(ram16(wsc, 0x0100), kFrames, 1) << "frames of main-loop work";
  EXPECT_EQ(ram16(wsc, 0x010C), ram16(wsc, 0x0100)) << "DMA transfers";
}

TEST(WscCartridge, BusyCartridgeKeepsFrameTime) {
  const std::vector<std::uint8_t> rom = load_cartridge("wsc_bench_busy");
  ASSERT_FALSE(rom.empty());
  Wsc wsc(rom, 0);
  wsc.run_frame();
  for (int frame = 2; frame <= 60; ++frame) {
    const std::uint64_t before = wsc.cpu.cycles;
    wsc.run_frame();
    // A busy frame ends within one instruction (or interrupt entry) of the 40,704 cycles.
    EXPECT_NEAR(static_cast<double>(wsc.cpu.cycles - before), 40704.0, 64.0) << "frame " << frame;
  }
  EXPECT_EQ(ram16(wsc, 0x0104), 60) << "VBlank interrupts";
  EXPECT_NEAR(ram16(wsc, 0x0106), (17 + 159 * 59) / 8, 1) << "HBlank-timer interrupts";
  EXPECT_GT(ram16(wsc, 0x0100), 100) << "main-loop passes";
  EXPECT_FALSE(wsc.cpu.halted);
}

}  // namespace
}  // namespace tamrok::test
