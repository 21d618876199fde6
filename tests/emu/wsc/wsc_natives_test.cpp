// Natives: lookup by ROM offset through every bank mapping, the cycles they are charged,
// declining to the interpreter, and the cases where no lookup happens.

#include <gtest/gtest.h>

#include "wsc_test_machine.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using emu::Wsc;

// Binds callbacks to ROM offsets, points CS:IP at code, runs one tick, and tells from counters and
// AX whether the callback or the interpreter acted. A tick turns CS * 16 + IP into a ROM offset
// through the bank ports and looks that offset up. A callback that returns 16 is charged 16
// cycles, while -1 hands the instruction to the interpreter. INC AX is the test instruction
// because it leaves a visible trace when interpreted.
constexpr std::uint8_t kIncAx = 0x40;

TEST(WscNatives, RunsAndIsChargedItsCycles) {
  CartridgeImage image;
  auto wsc = make_wsc(image);
  int runs = 0;
  wsc->set_native(reset_offset(image), [&runs](Wsc& m) {
    ++runs;
    m.cpu.ip = 0x1234;  // where the native's return would go
    return 16;
  });
  // The queue is made to look valid for the reset address FFFF:0000, so the checks after the tick
  // show that running the native invalidated it.
  wsc->cpu.expected_fetch = 0xFFFF0;
  wsc->cpu.queue_flushed = false;
  const std::uint64_t cycles = wsc->cpu.cycles;
  wsc->tick(true, true);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(wsc->cpu.cycles - cycles, 16u);
  EXPECT_EQ(wsc->line_cycles, 232 + 16);
  EXPECT_EQ(wsc->cpu.ip, 0x1234);
  EXPECT_EQ(wsc->cpu.expected_fetch, V30MZ::kNoFetch) << "the prefetch queue was not invalidated";
  EXPECT_TRUE(wsc->cpu.queue_flushed);
}

// The key is the ROM offset, not CS:IP. In the last row CS is 0x3FFF, yet 0x3FFF0 + 0x006C =
// 0x4005C lies in segment 4, so the segment must come from the linear address.
TEST(WscNatives, OneRoutineServesEveryBankMapping) {
  CartridgeImage image(0x400000);
  auto wsc = make_wsc(image);
  int runs = 0;
  wsc->set_native(0x34005C, [&runs](Wsc&) {
    ++runs;
    return 16;
  });
  struct Case {
    const char* what;
    std::uint8_t c0, c2, c3;
    std::uint16_t cs, ip;
  };
  const Case cases[] = {
      {"CS 0x4000 with port 0xC0 = 0x3F", 0x3F, 0xFF, 0xFF, 0x4000, 0x005C},
      {"CS 0x2000 with port 0xC2 = 0x34", 0xFF, 0x34, 0xFF, 0x2000, 0x005C},
      {"CS 0x3000 with port 0xC3 = 0x34", 0xFF, 0xFF, 0x34, 0x3000, 0x005C},
      {"CS 0x3FFF IP 0x006C: linear 0x4005C, segment 4", 0x3F, 0xFF, 0xFF, 0x3FFF, 0x006C},
  };
  for (const Case& c : cases) {
    wsc->ports[0xC0] = c.c0;
    wsc->ports[0xC2] = c.c2;
    wsc->ports[0xC3] = c.c3;
    wsc->cpu.cs = c.cs;
    wsc->cpu.ip = c.ip;
    const int before = runs;
    wsc->tick(true, true);
    EXPECT_EQ(runs, before + 1) << c.what;
  }
}

TEST(WscNatives, DecliningLetsTheInterpreterRunTheInstruction) {
  CartridgeImage image;
  // Two in a row, so AX ending at 6 and not 7 shows that a single instruction ran.
  image.put(0x0200, {kIncAx, kIncAx});
  auto wsc = make_wsc(image);
  int asked = 0;
  wsc->set_native(0x0200, [&asked](Wsc&) {
    ++asked;
    return -1;
  });
  wsc->cpu.cs = 0xF000;
  wsc->cpu.ip = 0x0200;
  wsc->cpu.ax = 5;
  const std::uint64_t cycles = wsc->cpu.cycles;
  wsc->tick(true, true);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(wsc->cpu.ax, 6) << "INC AX at ROM 0x0200 did not run in the declining tick";
  EXPECT_EQ(wsc->cpu.ip, 0x0201);
  EXPECT_GT(wsc->cpu.cycles - cycles, 0u) << "the instruction was not charged";
}

// In the last row 0xFFFF0 + 0x0210 = 0x100200; cut to 20 bits, that is RAM byte 0x00200.
TEST(WscNatives, NoLookupWhereNativesDoNotApply) {
  struct Case {
    const char* what;
    bool run_natives;
    std::uint16_t cs, ip;
  };
  // A native is bound at ROM 0x0200; the instruction at the CPU's address is INC AX either way.
  const Case cases[] = {
      {"natives switched off for the tick", false, 0xF000, 0x0200},
      {"code in RAM (segment 0)", true, 0x0000, 0x0200},
      {"code in battery RAM (segment 1)", true, 0x1000, 0x0200},
      {"linear address past 1 MiB wraps into RAM", true, 0xFFFF, 0x0210},
  };
  for (const Case& c : cases) {
    CartridgeImage image;
    image.put(0x0200, {kIncAx});
    auto wsc = make_wsc(image, 0x10000);
    wsc->ports[0xC1] = 0;
    // RAM and battery RAM hold the same opcode as the ROM, so AX reaches 1 wherever the fetch
    // lands and `runs` alone tells a wrong lookup.
    wsc->ram[0x0200] = kIncAx;
    wsc->sram[0x0200] = kIncAx;
    int runs = 0;
    wsc->set_native(0x0200, [&runs](Wsc&) {
      ++runs;
      return 16;
    });
    // Also a native under the "no ROM offset" key, which no address may reach.
    wsc->set_native(Wsc::kNoRomOffset, [&runs](Wsc&) {
      ++runs;
      return 16;
    });
    wsc->cpu.cs = c.cs;
    wsc->cpu.ip = c.ip;
    wsc->cpu.ax = 0;
    wsc->tick(c.run_natives, true);
    EXPECT_EQ(runs, 0) << c.what;
    EXPECT_EQ(wsc->cpu.ax, 1) << c.what << ": the interpreter did not run";
  }
}

TEST(WscNatives, TableEditedDirectlyIsStillFound) {
  CartridgeImage image;
  image.put(0x0200, {kIncAx});
  image.put(0x1200, {kIncAx});
  auto wsc = make_wsc(image);
  int first = 0;
  int second = 0;
  wsc->set_native(0x0200, [&first](Wsc&) {
    ++first;
    return 16;
  });
  wsc->cpu.cs = 0xF000;
  wsc->cpu.ip = 0x0200;
  wsc->tick(true, true);
  EXPECT_EQ(first, 1);

  // The installer clears the table in place and binds again.
  wsc->natives.clear();
  wsc->natives[0x1200] = [&second](Wsc&) {
    ++second;
    return 16;
  };
  wsc->cpu.ip = 0x0200;
  wsc->tick(true, true);
  EXPECT_EQ(first, 1) << "a cleared native still ran";
  wsc->cpu.ip = 0x1200;
  wsc->tick(true, true);
  EXPECT_EQ(second, 1) << "a native inserted into the table directly was not found";

  // Rebinding replaces.
  wsc->set_native(0x1200, [&first](Wsc&) {
    ++first;
    return 16;
  });
  // The old entry is overwritten, so the count stays 1 and the next tick adds to `first`, not
  // `second`.
  EXPECT_EQ(wsc->natives.size(), 1u);
  wsc->cpu.ip = 0x1200;
  wsc->tick(true, true);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace tamrok::test
