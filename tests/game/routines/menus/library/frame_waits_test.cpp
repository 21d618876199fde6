// Frame waits and the keypad: frames counted like LOOP, music and effect requests sent once per
// wait, the line wait, the 40/7 key repeat, the once-per-frame gate and the Start+A+B restart.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/menus/library/library_cases.h"
#include "game/routines/menus/library/routines.h"

namespace tamrok::test {
namespace {

using library::library_case;

constexpr std::uint16_t kHeldKeys = 0xC800;
constexpr std::uint16_t kPressedKeys = 0xC806;
constexpr std::uint16_t kRepeatCountdown = 0xC808;
constexpr std::uint16_t kVblankCounter = 0xC80C;
// A music request counts as new when it differs from kCurrentMusic, so id 0 can be requested as
// well. An effect request of 0 means that there is none.
constexpr std::uint16_t kMusicRequest = 0xC820;
constexpr std::uint16_t kEffectRequest = 0xC821;
constexpr std::uint16_t kCurrentMusic = 0xC822;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kStartAB = emu::Wsc::kKeyStart | emu::Wsc::kKeyA | emu::Wsc::kKeyB;

// A case that waits for VBlanks: frame by frame, the interrupt taken as a frame begins.
DiffCase waiting_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  // The interrupt is enabled before the case's own set-up runs. A set-up that assigns FLAGS
  // outright would clear the interrupt flag again, and the VBlank it waits for would not be taken.
  DiffCase c = library_case(address, [setup](emu::Wsc& wsc) {
    library::enable_vblank_interrupt(wsc);
    if (setup) setup(wsc);
  });
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  // Well above the longest wait asked for here, three frames.
  c.frame_budget = 20;
  return c;
}

TEST(FrameWaitsAgainstRom, WaitFramesCountsLikeLoop) {
  // CX = 0 has no case: LOOP decrements before it tests, so 0 would mean 65,536 passes, far over
  // the frame budget.
  for (const std::uint16_t frames : {1, 3}) {
    DiffCase c = waiting_case(0x340000, [frames](emu::Wsc& wsc) {
      wsc.cpu.cx = frames;
      wsc.cpu.bx = 0x4321;
    });
    // wait_frames relies on the single-frame wait at 0x340009, so that row is made native too.
    c.natives.push_back(library::row_at(0x340009));
    SCOPED_TRACE("wait_frames stand-in, CX = " + std::to_string(frames));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(FrameWaitsAgainstRom, WaitVblankSendsEachRequestOnce) {
  struct Case {
    const char* what;
    std::uint8_t music, current, effect;
  };
  // Music 9 against current 5 is one request, and equal ids are none. In the last case 0 differs
  // from 7 and the effect is not 0, so both are sent.
  const Case cases[] = {
      {"nothing new", 5, 5, 0},
      {"a new music", 9, 5, 0},
      {"an effect", 5, 5, 146},
      {"music then effect", 0, 7, 17},
  };
  for (const Case& k : cases) {
    DiffCase c = waiting_case(0x340009, [k](emu::Wsc& wsc) {
      wsc.ram[kMusicRequest] = k.music;
      wsc.ram[kCurrentMusic] = k.current;
      wsc.ram[kEffectRequest] = k.effect;
      // Distinct values make a register that is lost or swapped visible. DS = 0x0010 would shift
      // an access through the caller's DS up by 0x100 bytes, away from the request bytes, which
      // lie at linear 0xC820-0xC822.
      wsc.cpu.ax = 0xAAAA;
      wsc.cpu.cx = 0xCCCC;
      wsc.cpu.bp = 0xB00B;
      wsc.cpu.ds = 0x0010;
    });
    c.callees.push_back(library::row_at(0x3DD36F));  // the sound driver's request entry
    SCOPED_TRACE(std::string(k.what) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Runs the native body in a whole rig instead of comparing it with the cartridge, so that the
// order of the requests can be read from the recorded hooks.
TEST(FrameWaits, WaitVblankSendsMusicBeforeEffectAndClearsTheEffect) {
  DiffCase c = waiting_case(0x340009, [](emu::Wsc& wsc) {
    wsc.ram[kMusicRequest] = 12;
    wsc.ram[kCurrentMusic] = 3;
    wsc.ram[kEffectRequest] = 147;
  });
  GameRig rig(library::standin_rom());
  // Only the set-up of the case is used. It has to come before CS:IP and SP are set below, because
  // it puts SP at 0x3800.
  c.setup(rig.wsc());
  rig.install({library::row_at(0x340009)});
  HookRecorder hooks(rig.session());
  // The sentinel: a far call from RAM that halts afterwards (CALL FAR 4000:0009; HLT; JMP $-1).
  const std::uint8_t caller[] = {0x9A, 0x09, 0x00, 0x00, 0x40, 0xF4, 0xEB, 0xFD};
  for (std::size_t i = 0; i < sizeof caller; ++i) rig.set_ram8(0x0600 + i, caller[i]);
  rig.cpu().cs = 0x0000;
  rig.cpu().ip = 0x0600;
  rig.cpu().sp = 0x2000;
  // The call takes five bytes, so it returns to the HLT at 0x0605. IP may also be seen at 0x0606,
  // on the jump that leads back to the HLT.
  ASSERT_TRUE(rig.run_until([&] { return rig.cpu().ip == 0x0605 || rig.cpu().ip == 0x0606; }, 5,
                            "wait_vblank's return"));
  const auto sent = hooks.events(game::hooks::Event::music_requested);
  ASSERT_EQ(sent.size(), 2u) << hooks.describe();
  EXPECT_EQ(sent[0].args.a, 12) << "music first";
  EXPECT_EQ(sent[1].args.a, 147) << "then the effect";
  EXPECT_EQ(rig.ram8(kCurrentMusic), 12);
  EXPECT_EQ(rig.ram8(kEffectRequest), 0);
  EXPECT_EQ(rig.ram16(kVblankCounter), 1) << "returned after one VBlank";
}

TEST(FrameWaitsAgainstRom, WaitVisibleScanline) {
  for (const int line : {0, 140, 141, 150}) {
    DiffCase c = library_case(0x340051, [line](emu::Wsc& wsc) {
      wsc.line = line;
      wsc.cpu.ax = 0x5A5A;
    });
    // The VBlank interrupt is not enabled here, so the wait has to end on the line counter alone.
    c.frame_waits = true;
    c.frame_budget = 3;
    SCOPED_TRACE("wait_visible_scanline stand-in from line " + std::to_string(line));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The pressed-keys word after each of the first `reads` keypad reads (one per frame).
std::vector<std::uint16_t> pressed_per_read(std::uint16_t keys, int reads) {
  GameRig rig(game_rig_rom());
  rig.install({library::row_at(0x34005C)});
  rig.script_keys({{0, keys}});
  rig.start_at(rig::kCodeSegment, rig::kStart);
  rig.wsc().out8(0x60, 0x80);
  std::vector<std::uint16_t> pressed;
  std::uint16_t loops = 0;
  while (static_cast<int>(pressed.size()) < reads) {
    rig.run_frames(1);
    // A frame in which the program's loop count has not moved, as may happen while it starts up,
    // adds no entry. This keeps the index in the result equal to the number of the read.
    if (rig.ram16(rig::kLoopCount) != loops) {
      EXPECT_EQ(rig.ram16(rig::kLoopCount), loops + 1) << "one read per frame";
      loops = rig.ram16(rig::kLoopCount);
      pressed.push_back(rig.ram16(kPressedKeys));
    }
  }
  return pressed;
}

TEST(ReadKeypad, HoldingARepeatsOnThe40thReadThenEvery7th) {
  const std::vector<std::uint16_t> pressed = pressed_per_read(kA, 62);
  for (int read = 0; read < 62; ++read) {
    // The press itself fires on read 0 and loads the long delay, so the first repeat comes at 40.
    // After that the short delay gives 40 + 7 = 47, then 54 and 61, the last read taken.
    const bool fires = read == 0 || read == 40 || read == 47 || read == 54 || read == 61;
    EXPECT_EQ(pressed[read], fires ? kA : 0) << "read " << read << " with A held";
  }
}

// Code 1 marks a read and code 0 a press. A goes down at frame 2, so the third read alone is
// followed by a 0.
TEST(ReadKeypad, HooksMarkTheReadAndThePress) {
  GameRig rig(game_rig_rom());
  HookRecorder hooks(rig.session(), false);
  rig.install({library::row_at(0x34005C)});
  rig.script_keys({{0, 0}, {2, kA}});
  rig.start_at(rig::kCodeSegment, rig::kStart);
  rig.wsc().out8(0x60, 0x80);
  rig.run_frames(3);
  std::vector<int> codes;
  for (const auto& record : hooks.events(game::hooks::Event::frame_wait)) {
    codes.push_back(record.args.a);
  }
  EXPECT_EQ(codes, (std::vector<int>{1, 1, 1, 0})) << hooks.describe();
}

TEST(ReadKeypadAgainstRom, KeyWordsAndTheRestart) {
  struct Case {
    const char* what;
    std::uint16_t keys, held_before, countdown;
    bool pressed;  // the pressed-keys word comes out non-zero
  };
  // A countdown of 1 runs out on this read and fires, while 5 only counts down. The last case
  // shows that the restart looks at the keys held: nothing is newly pressed, and it still
  // restarts.
  const Case cases[] = {
      {"a new press", kA, 0, 3, true},
      {"held, counting down", kA, kA, 5, false},
      {"held, the repeat fires", kA, kA, 1, true},
      {"released", 0, kA, 9, false},
      {"all three groups, Start+A without B", 0x0F76, 0x0010, 2, true},
      {"Start+A+B restarts", kStartAB, 0, 40, true},
      {"Start+A+B held restarts again", kStartAB, kStartAB, 4, false},
  };
  for (const Case& k : cases) {
    DiffCase c = library_case(0x34005C, [k](emu::Wsc& wsc) {
      wsc.keys = k.keys;
      wsc.ram[kHeldKeys] = static_cast<std::uint8_t>(k.held_before);
      wsc.ram[kHeldKeys + 1] = static_cast<std::uint8_t>(k.held_before >> 8);
      // Only the low byte is set, which is enough for the countdowns in the table, 40 at most.
      wsc.ram[kRepeatCountdown] = static_cast<std::uint8_t>(k.countdown);
      wsc.cpu.ax = 0x7777;
      wsc.cpu.bx = 0x1BBB;
      wsc.cpu.cx = 0x1CCC;
      wsc.cpu.dx = 0x1DDD;
    });
    c.undefined_flags = library::kArithmeticFlags;
    // The hooks are expected in this order: the read first, then the press if the pressed-keys
    // word is not zero.
    c.hooks.push_back({HookRecorder::Kind::event, 32, {1, 0, 0}});
    if (k.pressed) c.hooks.push_back({HookRecorder::Kind::event, 32, {0, 0, 0}});
    SCOPED_TRACE(std::string(k.what) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The routine leaves by a jump to 4000:0EE0, not by a return, so the registers it saved are never
// popped.
TEST(ReadKeypad, StartABJumpsToMainWithBxAndDxLeftPushed) {
  GameRig rig(library::standin_rom());
  rig.wsc().out8(0x60, 0x80);
  rig.install({library::row_at(0x34005C)});
  rig.script_keys({{0, kStartAB}});
  const std::uint8_t caller[] = {0x9A, 0x5C, 0x00, 0x00, 0x40, 0xF4, 0xEB, 0xFD};
  for (std::size_t i = 0; i < sizeof caller; ++i) rig.set_ram8(0x0600 + i, caller[i]);
  rig.cpu().cs = 0x0000;
  rig.cpu().ip = 0x0600;
  rig.cpu().sp = 0x2000;
  rig.cpu().bx = 0xB0B0;
  rig.cpu().dx = 0xD0D0;
  rig.cpu().ax = 0x1234;
  // Polled by ticks, since CS:IP rests on the entry point only until its first instruction runs.
  ASSERT_TRUE(rig.run_ticks_until([&] { return rig.cpu().cs == 0x4000 && rig.cpu().ip == 0x0EE0; },
                                  200, "the restart"));
  // The far return address takes four bytes and BX and DX two each. From SP = 0x1FF8 upwards lie
  // DX, BX, the return IP and the return CS.
  EXPECT_EQ(rig.cpu().sp, 0x2000 - 8) << "the caller's return address and BX, DX";
  EXPECT_EQ(rig.ram16(0x2000 - 8), 0xD0D0) << "DX at SS:SP";
  EXPECT_EQ(rig.ram16(0x2000 - 6), 0xB0B0) << "BX above it";
  EXPECT_EQ(rig.cpu().ax, 0x1234) << "AX unchanged";
}

}  // namespace
}  // namespace tamrok::test
