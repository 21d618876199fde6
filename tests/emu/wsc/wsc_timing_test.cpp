// Line and frame timing, timers, interrupt causes and entry, halt and wake-up, `held`, idle
// lines, and the per-line short-frame guard.

#include <gtest/gtest.h>

#include <string>

#include "wsc_test_machine.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using emu::Wsc;

// Cycles spent by one `run_frame`, taken as a difference because the CPU's cycle total keeps
// growing from frame to frame. Calls must be made in order, since each one starts where the last
// frame stopped.
std::uint64_t frame_cycles(Wsc& wsc) {
  const std::uint64_t before = wsc.cpu.cycles;
  wsc.run_frame();
  return wsc.cpu.cycles - before;
}

TEST(WscFrame, FirstFrameEndsAtLine145ThenFullFrames) {
  auto wsc = make_halted_wsc();
  EXPECT_EQ(frame_cycles(*wsc), 24u + 17u * 256u) << "first frame runs from line 127 cycle 232";
  EXPECT_EQ(wsc->line, 145);
  EXPECT_EQ(wsc->line_cycles, 0);
  EXPECT_EQ(wsc->frame_counter, 1u);
  EXPECT_TRUE(wsc->frame_complete);
  EXPECT_FALSE(wsc->frame_in_progress);
  for (int frame = 2; frame <= 4; ++frame) {
    EXPECT_EQ(frame_cycles(*wsc), 40704u) << "frame " << frame;
    EXPECT_EQ(wsc->line, 145);
  }
  EXPECT_EQ(wsc->frame_counter, 4u);
}

TEST(WscFrame, LastLinePortSetsTheFrameLength) {
  struct Case {
    std::uint8_t last_line;
    std::uint64_t cycles;  // of a frame after the first with that value
  };
  const Case cases[] = {{158, 159 * 256}, {150, 151 * 256}, {145, 146 * 256}, {200, 201 * 256}};
  for (const Case& c : cases) {
    auto wsc = make_halted_wsc();
    wsc->run_frame();
    wsc->ports[0x16] = c.last_line;
    frame_cycles(*wsc);
    EXPECT_EQ(frame_cycles(*wsc), c.cycles) << "port 0x16 = " << int{c.last_line};
  }
}

TEST(WscFrame, LastLineBelow145EndsTheFrameAtTheWrap) {
  auto wsc = make_halted_wsc();
  wsc->run_frame();
  testing::internal::CaptureStderr();
  wsc->ports[0x16] = 100;
  EXPECT_EQ(frame_cycles(*wsc), 102u * 256u) << "line 145, then lines 0-100";
  EXPECT_EQ(wsc->line, 0);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(frame_cycles(*wsc), 101u * 256u) << "lines 0-100 make the frame";
  }
  // One ordinary frame, the 102-line one and three of 101 lines.
  EXPECT_EQ(wsc->frame_counter, 5u);
  const std::string err = testing::internal::GetCapturedStderr();
  // `rfind` with position 0 tests for a prefix. Together with the only newline being the last
  // character, this shows that four short frames produced a single message.
  EXPECT_EQ(err.rfind("tamrok: ", 0), 0u) << err;
  EXPECT_NE(err.find("0x16"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "reported more than once: " << err;

  // The VBlank line still comes when the counter reaches it.
  wsc->ports[0x16] = 144;
  wsc->ports[0xB2] = 0x40;
  wsc->run_frame();
  // Cleared after a first frame with the new setting, so that the cause checked below can only
  // come from the frame being measured.
  wsc->ports[0xB4] = 0;
  EXPECT_EQ(frame_cycles(*wsc), 145u * 256u);
  EXPECT_EQ(+wsc->ports[0xB4], 0x40) << "no VBlank cause with port 0x16 = 144";
}

TEST(WscFrame, CausesRaisedByLines) {
  auto wsc = make_halted_wsc();
  wsc->run_frame();
  wsc->frame_complete = false;
  wsc->ports[0x03] = 20;    // line compare
  wsc->ports[0xB2] = 0x50;  // line compare and VBlank enabled
  while (wsc->line != 19) wsc->end_line();
  EXPECT_EQ(+wsc->ports[0xB4], 0x00);
  wsc->end_line();
  EXPECT_EQ(+wsc->ports[0xB4], 0x10) << "line 20 started with port 0x03 = 20";
  while (wsc->line != 143) wsc->end_line();
  EXPECT_EQ(+wsc->ports[0xB4], 0x10);
  wsc->end_line();
  EXPECT_EQ(+wsc->ports[0xB4], 0x50) << "line 144 started";
  EXPECT_FALSE(wsc->frame_complete) << "the frame ends at line 145, not 144";

  // Disabled causes are not recorded.
  wsc->ports[0xB4] = 0;
  wsc->ports[0xB2] = 0x00;
  wsc->run_frame();
  wsc->run_frame();
  EXPECT_EQ(+wsc->ports[0xB4], 0x00);
}

// The cause depends on keys that are down now and were not in `prev_keys`. The steps build on each
// other, so their order matters: `prev_keys` is updated even while the cause is disabled, which is
// why the press of B in the sixth step is used up and enabling the cause in the seventh raises
// nothing.
TEST(WscFrame, KeyCauseOnlyWhereAKeyWentDown) {
  struct Step {
    std::uint16_t keys;
    std::uint8_t enable;
    bool raised;
  };
  const Step steps[] = {
      {0, 0x02, false},
      {Wsc::kKeyA, 0x02, true},
      {Wsc::kKeyA, 0x02, false},  // held across frames
      {Wsc::kKeyA | Wsc::kKeyY1, 0x02, true},
      {Wsc::kKeyY1, 0x02, false},               // a release is no cause
      {Wsc::kKeyY1 | Wsc::kKeyB, 0x00, false},  // not enabled at that frame start
      {Wsc::kKeyY1 | Wsc::kKeyB, 0x02, false},  // and not raised later for the same press
  };
  auto wsc = make_wsc();
  int n = 0;
  for (const Step& s : steps) {
    wsc->keys = s.keys;
    wsc->ports[0xB2] = s.enable;
    wsc->ports[0xB4] = 0;
    // Set by hand so that the check below shows `begin_frame` clearing it.
    wsc->frame_complete = true;
    wsc->begin_frame();
    EXPECT_EQ((wsc->ports[0xB4] & 0x02) != 0, s.raised) << "frame start " << n;
    EXPECT_EQ(wsc->prev_keys, s.keys);
    EXPECT_FALSE(wsc->frame_complete);
    ++n;
  }
}

// --- Timers ---

struct TimerCase {
  const char* what;
  std::uint8_t control;  // port 0xA2
  std::uint16_t reload;
  int steps;  // lines (HBlank) or frames (VBlank)
  int fired;
  std::uint16_t counter;  // afterwards
};

TEST(WscTimers, HblankTimerCountsLines) {
  const TimerCase cases[] = {
      {"one-shot", 0x01, 3, 10, 1, 0},
      {"repeating", 0x03, 3, 10, 3, 2},
      {"repeating every line", 0x03, 1, 7, 7, 1},
      {"off", 0x00, 3, 10, 0, 3},
      {"VBlank bits do not run it", 0x0C, 3, 10, 0, 3},
      {"zero never fires", 0x03, 0, 10, 0, 0},
  };
  for (const TimerCase& c : cases) {
    auto wsc = make_wsc();
    wsc->ports[0xB2] = 0x80;
    wsc->out8(0xA2, c.control);
    wsc->out8(0xA4, static_cast<std::uint8_t>(c.reload));
    wsc->out8(0xA5, static_cast<std::uint8_t>(c.reload >> 8));
    int fired = 0;
    for (int i = 0; i < c.steps; ++i) {
      wsc->end_line();
      if (wsc->ports[0xB4] & 0x80) ++fired;
      // Acknowledges the cause so that the next pass sees only a new one. A bit left set would
      // make the one-shot case count every line from 3 to 10.
      wsc->out8(0xB6, 0x80);
    }
    EXPECT_EQ(fired, c.fired) << c.what;
    EXPECT_EQ(wsc->hblank_timer, c.counter) << c.what;
  }
}

TEST(WscTimers, VblankTimerCountsFrames) {
  const TimerCase cases[] = {
      {"one-shot", 0x04, 2, 6, 1, 0},
      {"repeating", 0x0C, 2, 6, 3, 2},
      {"off", 0x00, 2, 6, 0, 2},
      {"HBlank bits do not run it", 0x03, 2, 6, 0, 2},
  };
  for (const TimerCase& c : cases) {
    auto wsc = make_halted_wsc();
    wsc->ports[0xB2] = 0x20;
    wsc->out8(0xA2, c.control);
    wsc->out8(0xA6, static_cast<std::uint8_t>(c.reload));
    wsc->out8(0xA7, static_cast<std::uint8_t>(c.reload >> 8));
    int fired = 0;
    for (int i = 0; i < c.steps; ++i) {
      wsc->run_frame();
      if (wsc->ports[0xB4] & 0x20) ++fired;
      wsc->out8(0xB6, 0x20);
    }
    EXPECT_EQ(fired, c.fired) << c.what;
    EXPECT_EQ(wsc->vblank_timer, c.counter) << c.what;
  }
}

TEST(WscTimers, TimerCauseNeedsItsEnableBit) {
  auto wsc = make_wsc();
  wsc->ports[0xB2] = 0x00;
  wsc->out8(0xA2, 0x03);
  wsc->out8(0xA4, 1);
  wsc->end_line();
  EXPECT_EQ(+wsc->ports[0xB4], 0x00);
  EXPECT_EQ(wsc->hblank_timer, 1) << "reloaded even though the cause was disabled";
}

// --- Interrupt entry, halt and wake-up ---

// A machine spinning on a native at CS:IP = 0xF000:0x0200 (ROM offset 0x0200) with the
// interrupt vectors at base 0x20 pointing into RAM.
struct IrqFixture {
  CartridgeImage image;
  std::unique_ptr<Wsc> wsc;
  int native_runs = 0;
  int callbacks = 0;

  // Stack segment 0 makes SP a plain RAM offset, which `stack_word` relies on. IF starts set, so a
  // test that wants no entry has to clear it or block it another way.
  IrqFixture() {
    wsc = make_wsc(image);
    wsc->cpu.cs = 0xF000;
    wsc->cpu.ip = 0x0200;
    wsc->cpu.ss = 0x0000;
    wsc->cpu.sp = 0x2000;
    wsc->cpu.flags = 0x0002 | V30MZ::kIF;
    // This native and `irq_callback` both capture `this`, so the fixture must stay where it was
    // constructed: a copy or move would leave them counting in the old object.
    wsc->set_native(0x0200, [this](Wsc&) {
      ++native_runs;
      return 7;
    });
    wsc->ports[0xB0] = 0x20;
    for (int cause = 0; cause < 8; ++cause) {
      // A vector is four bytes, IP then CS, low byte first. Cause 6 gives (0x20 + 6) * 4 = 0x98,
      // holding 3000:0160. Each cause has its own IP, so the IP after entry tells which one was
      // taken.
      const int entry = (0x20 + cause) * 4;
      wsc->ram[entry] = static_cast<std::uint8_t>(0x10 * cause);  // IP
      wsc->ram[entry + 1] = 0x01;
      wsc->ram[entry + 2] = 0x00;  // CS 0x3000
      wsc->ram[entry + 3] = 0x30;
    }
    wsc->irq_callback = [this](const Wsc&) { ++callbacks; };
  }
  std::uint16_t stack_word(int offset) const {
    return static_cast<std::uint16_t>(wsc->ram[offset] | wsc->ram[offset + 1] << 8);
  }
};

// Causes 4 and 6 are both pending and enabled, and the higher number wins. The entry takes the
// whole tick, so the native does not run. Three pushed words move SP from 0x2000 to 0x1FFA, with
// IP lowest, then CS, then FLAGS as they were before IF was cleared.
TEST(WscInterrupts, EntersTheHighestPendingEnabledCause) {
  IrqFixture f;
  f.wsc->ports[0xB2] = 0x50;
  f.wsc->ports[0xB4] = 0x50;
  f.wsc->idle_until_line_end = true;
  const std::uint64_t before = f.wsc->cpu.cycles;
  const int line_cycles = f.wsc->line_cycles;
  f.wsc->tick(true, true);
  EXPECT_EQ(f.native_runs, 0);
  EXPECT_EQ(f.wsc->cpu.cycles - before, 33u);
  EXPECT_EQ(f.wsc->line_cycles, (line_cycles + 33) % 256) << "the entry's 33 cycles move the line";
  EXPECT_EQ(f.wsc->cpu.cs, 0x3000);
  EXPECT_EQ(f.wsc->cpu.ip, 0x0160) << "vector 0x26 (cause 6 on base 0x20)";
  EXPECT_FALSE(f.wsc->cpu.flag(V30MZ::kIF));
  EXPECT_EQ(f.wsc->cpu.sp, 0x1FFA);
  EXPECT_EQ(f.stack_word(0x1FFA), 0x0200) << "pushed IP";
  EXPECT_EQ(f.stack_word(0x1FFC), 0xF000) << "pushed CS";
  EXPECT_EQ(f.stack_word(0x1FFE) & 0x0200, 0x0200) << "pushed FLAGS keep IF";
  EXPECT_EQ(+f.wsc->ports[0xB4], 0x50) << "entering does not acknowledge";
  EXPECT_FALSE(f.wsc->idle_until_line_end);
  EXPECT_EQ(f.callbacks, 1);
}

// Each case spoils one condition for entry and leaves the others met, so a failure points at the
// check concerned. The native running once shows that the tick went on to an ordinary step.
TEST(WscInterrupts, CasesThatDoNotEnter) {
  struct Case {
    const char* what;
    std::uint8_t enable, pending;
    bool interrupts_on, inhibit, gate_open;
  };
  const Case cases[] = {
      {"cause pending but not enabled", 0x10, 0x40, true, false, true},
      {"interrupts disabled", 0x40, 0x40, false, false, true},
      {"one instruction after STI or a load of SS", 0x40, 0x40, true, true, true},
      {"gate closed", 0x40, 0x40, true, false, false},
  };
  for (const Case& c : cases) {
    IrqFixture f;
    f.wsc->ports[0xB2] = c.enable;
    f.wsc->ports[0xB4] = c.pending;
    f.wsc->cpu.set_flag(V30MZ::kIF, c.interrupts_on);
    f.wsc->cpu.interrupt_inhibit = c.inhibit;
    if (!c.gate_open) f.wsc->irq_gate = [] { return false; };
    f.wsc->tick(true, true);
    EXPECT_EQ(f.native_runs, 1) << c.what << ": the step did not run";
    EXPECT_EQ(f.wsc->cpu.cs, 0xF000) << c.what;
    EXPECT_EQ(f.callbacks, 0) << c.what;
  }
}

// The phases share one machine and depend on their order. The cause set after the three idle lines
// is never acknowledged, so it is still pending for the closed gate and for the final entry.
TEST(WscInterrupts, HaltedCpuWaitsLinesAndWakes) {
  IrqFixture f;
  f.wsc->cpu.halted = true;
  f.wsc->cpu.set_flag(V30MZ::kIF, false);
  f.wsc->ports[0xB2] = 0x40;
  const int line = f.wsc->line;
  // Nothing pending: each tick ends a line.
  for (int i = 1; i <= 3; ++i) {
    f.wsc->tick(true, false);  // a halted CPU moves the lines even without advance_lines
    EXPECT_EQ(f.wsc->line, line + i);
    EXPECT_EQ(f.wsc->line_cycles, 0);
  }
  EXPECT_EQ(f.native_runs, 0);

  // A pending enabled cause wakes it; with interrupts off it runs on without entering.
  f.wsc->ports[0xB4] = 0x40;
  f.wsc->tick(true, true);
  EXPECT_FALSE(f.wsc->cpu.halted);
  EXPECT_EQ(f.native_runs, 1);
  EXPECT_EQ(f.wsc->cpu.cs, 0xF000);

  // A closed gate keeps it halted.
  f.wsc->cpu.halted = true;
  f.wsc->irq_gate = [] { return false; };
  f.wsc->tick(true, true);
  EXPECT_TRUE(f.wsc->cpu.halted);
  EXPECT_EQ(f.native_runs, 1);

  // With interrupts on, the wake-up enters the interrupt in the same tick.
  f.wsc->irq_gate = nullptr;
  f.wsc->cpu.set_flag(V30MZ::kIF, true);
  f.wsc->tick(true, true);
  EXPECT_FALSE(f.wsc->cpu.halted);
  EXPECT_EQ(f.wsc->cpu.cs, 0x3000);
  EXPECT_EQ(f.callbacks, 1);
}

TEST(WscInterrupts, RequestIrqRecordsOnlyEnabledCauses) {
  auto wsc = make_wsc();
  wsc->ports[0xB2] = 0x81;
  for (int cause = 0; cause < 8; ++cause) wsc->request_irq(cause);
  EXPECT_EQ(+wsc->ports[0xB4], 0x81);
}

// --- Held, idle lines, step callback, bus trace ---

TEST(WscControl, HeldMachineStandsStill) {
  auto wsc = make_halted_wsc();
  wsc->held = true;
  const std::uint64_t cycles = wsc->cpu.cycles;
  EXPECT_FALSE(wsc->tick(true, true));
  wsc->run_frame();
  EXPECT_EQ(wsc->cpu.cycles, cycles);
  EXPECT_EQ(wsc->line, 127);
  EXPECT_EQ(wsc->frame_counter, 0u);
  EXPECT_FALSE(wsc->frame_in_progress);

  // The same check with `frame_complete` true, as the held tick above only covered false.
  wsc->held = false;
  wsc->run_frame();
  wsc->held = true;
  EXPECT_TRUE(wsc->tick(true, true)) << "held tick returns frame_complete unchanged";
}

// The cycles of the step that sets `held` still count, so the machine stops at 100 * 8 = 800. The
// next unheld `run_frame` finishes the same frame. Its 4376 cycles are 547 steps of 8, and every
// line end falls on a step boundary, so the total has no overshoot.
TEST(WscControl, HoldInTheMiddleOfAFrameKeepsItsPlace) {
  CartridgeImage image;
  auto wsc = make_wsc(image);
  int calls = 0;
  // The native holds the machine on its 100th run, somewhere inside the first frame.
  wsc->set_native(reset_offset(image), [&calls](Wsc& m) {
    if (++calls == 100) m.held = true;
    return 8;
  });
  const std::uint64_t start = wsc->cpu.cycles;
  wsc->run_frame();
  EXPECT_TRUE(wsc->frame_in_progress);
  EXPECT_EQ(wsc->frame_counter, 0u);
  EXPECT_EQ(wsc->cpu.cycles - start, 800u);
  wsc->run_frame();
  EXPECT_EQ(wsc->cpu.cycles - start, 800u) << "ran while held";
  wsc->held = false;
  wsc->run_frame();
  EXPECT_FALSE(wsc->frame_in_progress);
  EXPECT_EQ(wsc->frame_counter, 1u);
  EXPECT_EQ(wsc->cpu.cycles - start, 4376u) << "the held frame was not continued to its end";
}

// The line starts at cycle 232 and the native takes it to 242. The second tick runs no instruction
// and only spends the remaining 256 - 242 = 14 cycles.
TEST(WscControl, IdleUntilLineEndSpendsTheLine) {
  CartridgeImage image;
  auto wsc = make_wsc(image);
  wsc->set_native(reset_offset(image), [](Wsc& m) {
    m.idle_until_line_end = true;
    return 10;
  });
  wsc->tick(true, false);  // idle lines advance even without advance_lines
  EXPECT_EQ(wsc->line_cycles, 242);
  EXPECT_TRUE(wsc->idle_until_line_end);
  const std::uint64_t cycles = wsc->cpu.cycles;
  wsc->tick(true, true);
  EXPECT_EQ(wsc->cpu.cycles - cycles, 14u);
  EXPECT_EQ(wsc->line, 128);
  EXPECT_EQ(wsc->line_cycles, 0);
  EXPECT_FALSE(wsc->idle_until_line_end) << "cleared at the line end";
}

TEST(WscControl, StepCallbackAndBusTrace) {
  CartridgeImage image;
  auto wsc = make_wsc(image);
  int steps = 0;
  wsc->step_callback = [&steps](Wsc&) { ++steps; };
  wsc->set_native(reset_offset(image), [](Wsc& m) {
    m.cpu.halted = true;
    return 0;
  });
  wsc->tick(true, true);
  wsc->tick(true, true);  // halted: no step
  EXPECT_EQ(steps, 1);

  std::string kinds;
  std::vector<std::uint32_t> addresses;
  wsc->bus_trace = [&](char kind, std::uint32_t address) {
    kinds += kind;
    addresses.push_back(address);
  };
  // Memory addresses are reported cut to 20 bits, so 0x123456 appears as 0x23456, while port 0x1B5
  // is reported whole.
  wsc->read8(0x123456);
  wsc->write8(0x00010, 1);
  wsc->in8(0x1B5);
  wsc->out8(0x00B6, 0);
  // The flag is what turns a traced read from R into F, so it is put back right after the one
  // read.
  wsc->cpu.fetching = true;
  wsc->read8(0xFFFF0);
  wsc->cpu.fetching = false;
  EXPECT_EQ(kinds, "RWIOF");
  EXPECT_EQ(addresses, (std::vector<std::uint32_t>{0x23456, 0x00010, 0x1B5, 0xB6, 0xFFFF0}));
}

TEST(WscControl, DmaCyclesAreChargedAtTheEndOfTheTick) {
  CartridgeImage image;
  auto wsc = make_wsc(image);
  wsc->set_native(reset_offset(image), [](Wsc& m) {
    m.out8(0x40, 0x00);
    m.out8(0x41, 0x01);
    m.out8(0x42, 0x00);  // RAM 0x00100: 2 cycles a word
    m.out8(0x44, 0x00);
    m.out8(0x45, 0x30);
    m.out8(0x46, 0x08);
    m.out8(0x47, 0x00);
    // Bit 7 starts the transfer, so this write comes after source, destination and length are set.
    m.out8(0x48, 0x80);
    return 16;
  });
  const std::uint64_t cycles = wsc->cpu.cycles;
  wsc->tick(true, true);
  EXPECT_EQ(wsc->cpu.cycles - cycles, 16u + 5u + 4u * 2u);
  EXPECT_EQ(wsc->line_cycles, (232 + 29) - 256);
  EXPECT_EQ(wsc->line, 128);
  EXPECT_EQ(wsc->pending_cycles, 0);
}

}  // namespace
}  // namespace tamrok::test
