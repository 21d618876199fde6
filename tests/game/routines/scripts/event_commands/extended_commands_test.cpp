// The extended event commands: the dispatch by the event code's high nibble (a zero word runs
// nothing), the sound and music requests, the music fades the sound driver starts, and the
// hand-over of a scene command to bank 0x3C, within the table and past it, against their
// stand-ins (or the game's code with TAMROK_TEST_ROM), and what they leave.

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/routines/scripts/event_commands/event_world.h"

namespace tamrok::test {
namespace {

// Runs the extended commands, through the dispatcher or entered directly, on both sides of a
// differential case, then reads chosen results off the native side alone. Each row of the first
// test becomes a case whose setup fills the event record, AX and the music state before the
// routine starts. A dispatched command gets its argument from the record and a direct call gets it
// from AX, so the setup fills both. The second test builds a new Field for each block, so RAM and
// registers never carry over between them.
struct Extended {
  std::string what;
  std::uint32_t address;
  std::uint8_t code, argument;  // the event record; AX = the argument for a direct call
};

// The sound driver's music records playing at distinct volumes, so that a fade shows.
void music_playing(emu::Wsc& wsc) {
  for (int n = 4; n < 8; ++n) {
    // The 0x32 * 4 cancels the loop's start: n = 4 gives 0x06F4 and n = 7 gives 0x078A, with
    // volumes 13 to 16 at offset 8.
    const auto record = static_cast<std::uint16_t>(0x0600 + 0x32 * n - 0x32 * 4 + 0xF4);
    wsc.ram[record + 8] = static_cast<std::uint8_t>(9 + n);
  }
  wsc.ram[0x060E] = 0x0F;
  wsc.ram[0xC820] = 0x33;
  wsc.ram[0xC821] = 0x00;
}

DiffCase extended_case(const Extended& k) {
  // The row is captured by copy because the returned case keeps this setup and runs it later,
  // after the default registers are loaded.
  return event_world::field_case(k.address, [k](emu::Wsc& wsc) {
    wsc.ram[0xC826] = k.code;
    wsc.ram[0xC827] = k.argument;
    wsc.cpu.ax = k.argument;
    wsc.ram[0xC812] = 0;
    // This is kCommandRuns, cleared so that the scene commands count from zero.
    wsc.ram[0xD6F6] = 0;
    music_playing(wsc);
  });
}

TEST(ExtendedCommandsAgainstRom, DispatchAndEachCommand) {
  // Dispatch rows choose by the code's high nibble: 0x3B gives 3, and 0x358812 + 2 * 3 is
  // 0x358818. Direct rows leave the code at 0.
  const Extended cases[] = {
      {"dispatch nibble 3: the word at 0x358818 (music request)", 0x3587F2, 0x3B, 0x07},
      {"dispatch nibble 14: a zero word", 0x3587F2, 0xEB, 0x5A},
      {"dispatch nibble 15: a zero word", 0x3587F2, 0xF0, 0x01},
      {"dispatch nibble 0: freeze and darken", 0x3587F2, 0x0B, 0x00},
      {"dispatch nibble 2: an effect at once", 0x3587F2, 0x2B, 0x05},
      {"dispatch nibble 4: an effect request", 0x3587F2, 0x4B, 0x09},
      {"dispatch nibble 5: scene command 72", 0x3587F2, 0x5B, 72},
      {"dispatch nibble 5: scene command 73, past the table", 0x3587F2, 0x5B, 73},
      {"dispatch nibble 6: fade in 0x52", 0x3587F2, 0x6B, 0x52},
      {"dispatch nibble 7: fade out 0x31", 0x3587F2, 0x7B, 0x31},
      {"dispatch nibble 9: a pose", 0x3587F2, 0x9B, 0xFF},
      {"effect 5 at once", 0x35886C, 0, 0x05},
      {"music request 7", 0x358872, 0, 0x07},
      {"effect request 0x0C", 0x358877, 0, 0x0C},
      {"scene command 9", 0x35887C, 0, 9},
      {"scene command 5: a zero word", 0x35887C, 0, event_world::kZeroScene},
      {"scene command 7 waits three frames", 0x35887C, 0, event_world::kWaitingScene},
      {"scene command 72, the table's last", 0x35887C, 0, 72},
      {"scene command 73: the cartridge's code finishes the call", 0x35887C, 0, 73},
      {"scene command 200: a zero word past the table", 0x35887C, 0, event_world::kZeroPastTable},
      {"fade in 0x52", 0x358882, 0, 0x52},
      {"fade in 0x00", 0x358882, 0, 0x00},
      {"fade out 0xFF", 0x358895, 0, 0xFF},
      {"fade out 0x10", 0x358895, 0, 0x10},
  };
  for (const Extended& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(extended_case(k));
  }
}

TEST(ExtendedCommands, WhatTheyLeave) {
  {
    SCOPED_TRACE("a zero word: AX = the argument, BX = 0, nothing runs");
    event_world::Field f;
    f.w.rig.set_ram8(0xC826, 0xEB);
    f.w.rig.set_ram8(0xC827, 0x5A);
    ASSERT_TRUE(f.call_near(0x5000, 0x87F2, 3));
    // Field starts with AX = 0x1111 and BX = 0x2222, so both values here come from the dispatcher:
    // the argument, and the zero word it found.
    EXPECT_EQ(f.wsc().cpu.ax, 0x005A);
    EXPECT_EQ(f.wsc().cpu.bx, 0x0000);
  }
  {
    SCOPED_TRACE("music request 7 only writes the request byte");
    event_world::Field f;
    music_playing(f.wsc());
    f.w.rig.set_ram8(0xC822, 0x33);
    f.wsc().cpu.ax = 0x07;
    // The recorder must exist before the call, or the empty event list below would prove nothing.
    HookRecorder hooks(f.w.rig.session());
    ASSERT_TRUE(f.call_near(0x5000, 0x8872, 3));
    EXPECT_EQ(f.w.rig.ram8(0xC820), 7);
    EXPECT_EQ(f.w.rig.ram8(0xC822), 0x33) << "nothing played yet";
    EXPECT_TRUE(hooks.events(game::hooks::Event::music_requested).empty());
  }
  {
    SCOPED_TRACE("0x52 fades the music in: mode 1, step 2, period 5");
    event_world::Field f;
    music_playing(f.wsc());
    // The low nibble is the step and the high nibble the period.
    f.wsc().cpu.ax = 0x52;
    ASSERT_TRUE(f.call_near(0x5000, 0x8882, 3));
    EXPECT_EQ(f.w.rig.ram8(0x0624), 1) << "fade mode";
    EXPECT_EQ(f.w.rig.ram8(0x06F4 + 34), 2) << "step";
    EXPECT_EQ(f.w.rig.ram16(0x06F4 + 35), 5) << "period";
    // AX held 0x52 on entry, so unlike a scene command the fade does not keep it.
    EXPECT_EQ(f.wsc().cpu.ax, 1);
  }
  {
    SCOPED_TRACE("scene command 72 runs natively and comes back to bank 0x35");
    event_world::Field f;
    f.wsc().cpu.ax = 72;
    f.w.rig.set_ram8(event_world::kCommandRuns, 0);
    ASSERT_TRUE(f.call_near(0x5000, 0x887C, 3));
    EXPECT_EQ(f.w.rig.ram8(event_world::kCommandRuns), 1);
    EXPECT_EQ(f.w.rig.ram8(event_world::kCommandAl), 72);
    // BX carries the table's word into the command; index 72 is even but holds the quiet command
    // as a special case.
    EXPECT_EQ(f.w.rig.ram16(event_world::kCommandBx), event_world::kQuietCommand);
    EXPECT_EQ(f.wsc().cpu.ax, 72) << "registers kept around the command";
    EXPECT_EQ(f.wsc().cpu.si, 0x5555);
  }
}

}  // namespace
}  // namespace tamrok::test
