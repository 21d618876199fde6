// The battle frame, palettes and fades against their stand-ins (or the game's code with
// TAMROK_TEST_ROM): the blink clock and its frozen menu state, the frame events, the palette
// loads, the pane clears and the marker variant; and as the host sees them: the cells a clear
// writes, a clear of no columns, the event a cancelled fade still closes with.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/battle_screens/battle_frame_cases.h"
#include "game/routines/battle_screens/routines.h"

namespace tamrok::test::frame {
namespace {

// Checks the battle frame routines in two ways. The comparison tests set up RAM and registers,
// name the hook calls they expect and leave the harness to compare both sides. The later tests run
// the routines on a rig and read back cells, palette words, ports and events. There, state carries
// over between calls on the same rig, so the blink clock can be followed through 35 flushes and a
// fade can be cancelled midway. The low 16 bits of each address below serve as the offset in
// segment 0x6000: 0x360142 is called at 0x6000:0x0142.
constexpr std::uint32_t kFlush = 0x360142;
constexpr std::uint32_t kFadeOut = 0x3619B6;
constexpr std::uint32_t kFadeIn = 0x3619E1;
constexpr std::uint32_t kPresent = 0x3664EF;

TEST(BattleFrameAgainstRom, FlushTicksTheBlinkClock) {
  struct Case {
    const char* what;
    std::uint8_t state, counter, phase;
  };
  // The rows sit on both sides of each edge. The wrap tests for one exact value: a counter of 34
  // becomes 0 and flips the phase, while 35 is already past it and counts on, wrapping only as a
  // byte at 255. Phase 2 becoming 3 shows that the flip changes the low bit and keeps the rest.
  const std::vector<Case> cases = {
      {"first frame", 2, 0, 0},
      {"34th frame stores 34", 0, 33, 1},
      {"35th frame stores 0 and flips", 3, 34, 1},
      {"phase 2 flips to 3", 3, 34, 2},
      {"a counter at 35 runs on", 2, 35, 0},
      {"a counter at 255 wraps to 0", 6, 255, 1},
      {"menu state 5: frozen, no sprites", 5, 34, 1},
      {"menu state 4 ticks", 4, 34, 0},
      {"menu state 6 ticks", 6, 10, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = frame_case(
        kFlush,
        [k](emu::Wsc& wsc) {
          wsc.ram[0xD6E2] = k.state;
          wsc.ram[0xDC16] = k.counter;
          wsc.ram[0xDC17] = k.phase;
        },
        true);
    // The wait is expected in the frozen state too: menu state 5 stops the clock, not the frame.
    c.hooks = {frame_wait_hook(5)};
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(BattleFrameAgainstRom, FadesAndPresent) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::vector<ExpectedHook> hooks;
  };
  // A fade in waits sixteen times with the same argument, whereas the fade to black has one wait
  // with 3 and a closing one with 4.
  std::vector<ExpectedHook> sixteen(16, frame_wait_hook(5));
  const std::vector<Case> cases = {
      {"fade to black", kFadeOut, {frame_wait_hook(3), frame_wait_hook(4)}},
      {"fade in", kFadeIn, sixteen},
      {"present", kPresent, {frame_wait_hook(5)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = frame_case(k.address, {}, true);
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(BattleFrameAgainstRom, PaletteLoadsClearsAndMarker) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint16_t dx, bx;
    std::uint8_t phase;
  };
  const std::vector<Case> cases = {
      {"palettes into the working set", 0x364A84, 0, 0, 0},
      {"palettes into the target set", 0x364AAC, 0, 0, 0},
      {"background", 0x36548C, 0, 0, 0},
      {"left pane", 0x3654D1, 0, 0, 0},
      {"right pane", 0x365516, 0, 0, 0},
      {"inner pane", 0x36555B, 0, 0, 0},
      {"marker, phase 0", 0x36528E, 0x10, 0x20, 0},
      {"marker, phase 1: second entry", 0x36528E, 0x10, 0x20, 1},
      {"marker, phase 0x80", 0x36528E, 0x48, 0x1F0, 0x80},
      {"marker, sprite offset wrapping past 0xFFFF", 0x36528E, 0xF0F8, 0x4000, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The row is captured by value, so the stored setup owns its numbers and does not depend on
    // the loop's reference.
    TAMROK_EXPECT_SAME_AS_ROM(frame_case(k.address, [k](emu::Wsc& wsc) {
      wsc.cpu.dx = k.dx;
      wsc.cpu.bx = k.bx;
      wsc.ram[0xDC17] = k.phase;
    }));
  }
}

TEST(BattleFrameAgainstRom, MarkerRandomly) {
  DiffCase c = frame_case(0x36528E, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // The stack is set after the registers are drawn; in the other order a random SS:SP could put
    // pushes over the RAM being compared.
    wsc.cpu.ss = 0;
    wsc.cpu.sp = w::kStack;
    wsc.ram[0xDC17] = d.byte();
  });
}

// --- As the host sees them ---

struct FrameRig {
  GameRig rig{frame_rom()};
  FrameRig() { frame_state(rig.wsc()); }
  game::Machine machine() { return rig.machine(); }
  std::uint16_t cell(int column, int row) const {
    // A row is 32 cells of two bytes, hence 64: column 10 of row 11 is 0x1800 + 704 + 20 = 0x1AD4.
    return rig.ram16(static_cast<std::uint16_t>(0x1800 + 64 * row + 2 * column));
  }
};

TEST(BattleFrame, LeftPaneCellsAndAnEmptyClear) {
  FrameRig r;
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      // The whole map gets a marker value, so a cell counts as cleared when it no longer holds
      // 0x1234, whatever the clear writes there.
      r.rig.set_ram16(static_cast<std::uint16_t>(0x1800 + 64 * row + 2 * column), 0x1234);
    }
  }
  game::Machine m = r.machine();
  // A copy, not a reference: the calls below change the registers behind m.regs.
  const emu::V30MZRegisters before = *m.regs;
  // With zero columns the clear must return before touching anything, so even the flags and DS
  // stay, unlike after the real clear below.
  game::clear_battle_region_core(m, 5, 0);
  EXPECT_EQ(m.regs->ax, before.ax);
  EXPECT_EQ(m.regs->si, before.si);
  EXPECT_EQ(m.regs->ds, before.ds);
  EXPECT_EQ(m.regs->flags, before.flags);
  EXPECT_EQ(r.cell(5, 0), 0x1234);

  game::clear_battle_region_core(m, 1, 11);
  for (int row = 0; row < 13; ++row) {
    for (int column = 0; column < 13; ++column) {
      // The clear starts at cell 1, but its right edge stays at column 10. Row 0 therefore loses
      // columns 1 to 10 and rows 1 to 11 lose columns 0 to 10, 131 cells in all. Scanning 13 by 13
      // also covers the untouched row and columns just outside.
      const bool cleared = row < 12 && column <= 10 && (row > 0 || column >= 1);
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      EXPECT_EQ(r.cell(column, row) != 0x1234, cleared);
    }
  }
  EXPECT_EQ(m.regs->ax, before.ax);
  EXPECT_EQ(m.regs->bx, before.bx);
  // AX and BX come back, but DS does not: a caller has to reload it after a clear that wrote
  // cells.
  EXPECT_EQ(m.regs->ds, 0x9000);
}

TEST(BattleFrame, PaletteLoadCopiesExactly128Bytes) {
  FrameRig r;
  game::Machine m = r.machine();
  const emu::V30MZRegisters before = *m.regs;
  // Read before the load: 64 words from 0xC600 end at 0xC67F, so this is the first word that must
  // survive.
  const std::uint16_t after_end = r.rig.ram16(0xC680);
  game::load_battle_palette_core(m, 0xC600);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(0xC600 + 2 * i)), battle_colour(i)) << i;
  }
  EXPECT_EQ(r.rig.ram16(0xC680), after_end);
  // The bank port is not put back; it still selects the palette bank after the load.
  EXPECT_EQ(m.in8(0xC2), kPaletteBank);
  EXPECT_EQ(m.regs->ax, before.ax);
  EXPECT_EQ(m.regs->cx, before.cx);
  EXPECT_EQ(m.regs->si, before.si);
  EXPECT_EQ(m.regs->di, before.di);
  EXPECT_EQ(m.regs->ds, before.ds);
  EXPECT_FALSE(m.regs->flags & emu::V30MZ::kDF);
}

// Far-calls 0x6000:`offset` from a HLT loop in RAM and runs it to its return.
::testing::AssertionResult call_battle_far(screens::WindowRig& r, std::uint16_t offset) {
  // The done flag is written through CS, which is 0 again after the far return, because the
  // routine may leave another DS. The closing jump goes back to the HLT, so an interrupt that
  // wakes the CPU cannot run it past the stub.
  const std::uint8_t caller[] = {0x9A,
                                 static_cast<std::uint8_t>(offset),
                                 static_cast<std::uint8_t>(offset >> 8),
                                 0x00,
                                 0x60,  // CALL FAR
                                 0x2E,
                                 0xC6,
                                 0x06,
                                 0x00,
                                 0x3E,
                                 0x01,  // MOV byte [cs:0x3E00], 1
                                 0xF4,
                                 0xEB,
                                 0xFD};  // HLT; JMP $-1
  emu::Wsc& wsc = r.wsc();
  for (std::size_t i = 0; i < sizeof caller; ++i) wsc.ram[0x3F00 + i] = caller[i];
  // Cleared on each call, or the flag from the previous one would end the wait at once.
  wsc.ram[0x3E00] = 0;
  wsc.cpu.cs = 0;
  wsc.cpu.ip = 0x3F00;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = w::kStack;
  // The previous call left the CPU halted in the stub's closing loop.
  wsc.cpu.halted = false;
  // Interrupts must be on for the frame wait inside the routine to end.
  wsc.cpu.set_flag(emu::V30MZ::kIF, true);
  return r.rig.run_until([&r] { return r.rig.ram8(0x3E00) == 1; }, 10, "the routine's return");
}

TEST(BattleFrame, BlinkClockOverThirtyFiveFlushes) {
  screens::WindowRig r({w::row_at(kFlush)});
  r.wsc().ram[0xD6E2] = 2;
  r.wsc().ram[0xDC16] = 0;
  r.wsc().ram[0xDC17] = 0;
  for (int frame = 1; frame <= 35; ++frame) {
    ASSERT_TRUE(call_battle_far(r, static_cast<std::uint16_t>(kFlush)));
    SCOPED_TRACE("flush " + std::to_string(frame));
    // Flush 34 leaves 34 and flush 35 leaves 0, the only one of the run at which the phase
    // changes.
    EXPECT_EQ(r.wsc().ram[0xDC16], frame % 35);
    EXPECT_EQ(r.wsc().ram[0xDC17], frame == 35 ? 1 : 0);
  }
  EXPECT_EQ(r.wsc().in8(0x06), 55);
}

TEST(BattleFrame, CancelledFadeStillClosesItsEvent) {
  screens::WindowRig r({w::row_at(kFadeOut)});
  HookRecorder recorder(r.session());
  // The driver takes a near target, low byte first: 0xB6, then 0x19. CS below supplies the
  // segment.
  r.wsc().ram[w::kDriverTarget] = static_cast<std::uint8_t>(kFadeOut);
  r.wsc().ram[w::kDriverTarget + 1] = static_cast<std::uint8_t>(kFadeOut >> 8);
  r.wsc().cpu.cs = 0x6000;
  r.wsc().cpu.ip = static_cast<std::uint16_t>(w::kDriver);
  r.wsc().cpu.ss = 0;
  r.wsc().cpu.sp = w::kStack;
  r.wsc().cpu.set_flag(emu::V30MZ::kIF, true);
  r.rig.run_frames(5);
  // Exactly one event proves that the fade is still in its wait; had it finished, the cancellation
  // below would test nothing.
  ASSERT_EQ(recorder.count(game::hooks::Event::frame_wait), 1) << recorder.describe();
  // Cancelling has to send the closing event itself, so the events are collected only after this
  // call.
  r.session().new_generation();
  const auto events = recorder.events(game::hooks::Event::frame_wait);
  ASSERT_EQ(events.size(), 2u) << recorder.describe();
  EXPECT_EQ(events[0].args.a, 3);
  EXPECT_EQ(events[1].args.a, 4);
  // The closing event came from the cancellation, not from a normal finish: the fade never
  // returned to the driver.
  EXPECT_EQ(r.wsc().ram[w::kDriverDone], 0);
}

}  // namespace
}  // namespace tamrok::test::frame
