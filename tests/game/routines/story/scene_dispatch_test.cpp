// The story-scene dispatcher, the field frame's three scene handler trampolines and the two scene
// sound routines, against their stand-ins (or the game's code with TAMROK_TEST_ROM): the table's
// first and last index, a zero word, a command that waits, indices past the table that the
// cartridge's own code finishes, every register kept around a command that changes them all,
// the handlers' order within a field frame, and the silence while the window display is on.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/scripts/event_commands/event_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using event_world::kHandlerLog;
using event_world::kHandlers;
using event_world::put16;

struct Scene {
  std::string what;
  std::uint32_t address;
  std::function<void(emu::Wsc&)> setup;
};

DiffCase scene_case(const Scene& k) {
  DiffCase c = event_world::field_case(k.address, [k](emu::Wsc& wsc) {
    wsc.cpu.cs = 0xC000;
    wsc.cpu.ds = 0x0123;
    wsc.cpu.es = 0x0456;
    wsc.ram[0xD6F6] = 0;
    wsc.ram[kHandlerLog] = 0;
    k.setup(wsc);
  });
  c.frame_budget = 40;
  return c;
}

std::function<void(emu::Wsc&)> index(std::uint16_t ax) {
  return [ax](emu::Wsc& wsc) { wsc.cpu.ax = ax; };
}

// The three handler words, and RAM 0xC812 and the music request for the sound routines.
std::function<void(emu::Wsc&)> words(std::uint16_t pre, std::uint16_t post, std::uint16_t npc) {
  return [=](emu::Wsc& wsc) {
    put16(wsc, 0xD501, pre);
    put16(wsc, 0xD503, post);
    put16(wsc, 0xD505, npc);
  };
}

std::function<void(emu::Wsc&)> sound(std::uint8_t window, std::uint16_t ax) {
  return [=](emu::Wsc& wsc) {
    wsc.ram[0xC812] = window;
    wsc.ram[0xC820] = 0x44;
    wsc.cpu.ax = ax;
  };
}

TEST(SceneDispatchAgainstRom, DispatcherTrampolinesAndSounds) {
  const Scene cases[] = {
      {"command 0, AH kept", 0x3C0000, index(0x9900)},
      {"command 5: a zero word", 0x3C0000, index(event_world::kZeroScene)},
      {"command 7 waits three frames", 0x3C0000, index(event_world::kWaitingScene)},
      {"command 71", 0x3C0000, index(71)},
      {"command 72, the table's last", 0x3C0000, index(0x0048)},
      {"index 73: the cartridge's code calls the word there", 0x3C0000, index(73)},
      {"index 200: a zero word, the cartridge's epilogue", 0x3C0000,
       index(event_world::kZeroPastTable)},
      {"pre-sprite: none", 0x3C00AE, words(0, kHandlers[0], kHandlers[1])},
      {"pre-sprite: a handler", 0x3C00AE, words(kHandlers[2], 0, 0)},
      {"post-sprite: none", 0x3C00C2, words(kHandlers[0], 0, kHandlers[1])},
      {"post-sprite: a handler", 0x3C00C2, words(0, kHandlers[1], 0)},
      {"people: none", 0x3C00D6, words(kHandlers[0], kHandlers[1], 0)},
      {"people: a handler", 0x3C00D6, words(0, 0, kHandlers[0])},
      {"effect 9 with the window display off", 0x3C00EA, sound(0, 0x7709)},
      {"effect 9 with the window display on", 0x3C00EA, sound(1, 0x7709)},
      {"effect with the window byte 0x80", 0x3C00EA, sound(0x80, 0x0003)},
      {"music 0x21 with the window display off", 0x3C00FA, sound(0, 0x0021)},
      {"music 0x21 with the window display on", 0x3C00FA, sound(1, 0x0021)},
  };
  for (const Scene& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(scene_case(k));
  }
}

TEST(SceneDispatchAgainstRom, DrawnStates) {
  const auto draw_scene = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    wsc.cpu.ds = d.word();
    wsc.cpu.es = d.word();
    const std::uint16_t handlers[] = {0, kHandlers[0], kHandlers[1], kHandlers[2]};
    for (const std::uint16_t word : {0xD501, 0xD503, 0xD505}) {
      put16(wsc, word, handlers[d.in(0, 3)]);
    }
    wsc.ram[0xC812] = d.one_of<std::uint8_t>({0, 0, 1, d.byte()});
    wsc.ram[0xC820] = d.byte();
  };
  {
    SCOPED_TRACE("dispatch_intro_command: the table's indices, 73 and 200");
    DiffCase c = scene_case({"", 0x3C0000, [](emu::Wsc&) {}});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [&](Draw& d, emu::Wsc& wsc) {
      draw_scene(d, wsc);
      wsc.cpu.ax = static_cast<std::uint16_t>(
          d.byte() << 8 | d.one_of<std::uint8_t>({d.byte(0, 72), 0, 72, 73, 200}));
    });
  }
  for (const std::uint32_t address : {0x3C00AEu, 0x3C00C2u, 0x3C00D6u, 0x3C00EAu, 0x3C00FAu}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = scene_case({"", address, [](emu::Wsc&) {}});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw_scene);
  }
}

// Calls seg:off far on the native side, with every translated routine installed.
::testing::AssertionResult call_far(event_world::Field& f, std::uint16_t segment,
                                    std::uint16_t offset, int frames) {
  return f.w.call(segment, offset, frames);
}

TEST(SceneDispatch, EveryRegisterButFlagsComesBackAroundACommand) {
  event_world::Field f;
  auto& cpu = f.w.rig.cpu();
  f.w.rig.set_ram8(event_world::kCommandRuns, 0);
  cpu.ax = 0x3400;  // command 0, AH as the caller left it
  cpu.ds = 0x0123;
  cpu.es = 0x0456;
  // The far call from RAM pushes 4 bytes; the command finds the dispatcher's 22 below them.
  const std::uint16_t sp = cpu.sp;
  ASSERT_TRUE(call_far(f, 0xC000, 0x0000, 3));
  EXPECT_EQ(f.w.rig.ram8(event_world::kCommandRuns), 1);
  EXPECT_EQ(f.w.rig.ram8(event_world::kCommandAl), 0);
  EXPECT_EQ(f.w.rig.ram16(event_world::kCommandBx), event_world::kRecordingCommand);
  EXPECT_EQ(f.w.rig.ram16(0xD6F4), static_cast<std::uint16_t>(sp - 4 - 22 - 2))
      << "the command's SP lies under the return address and the register frame";
  EXPECT_EQ(cpu.ax, 0x3400);
  EXPECT_EQ(cpu.bx, 0x2222);
  EXPECT_EQ(cpu.cx, 0x3333);
  EXPECT_EQ(cpu.dx, 0x4444);
  EXPECT_EQ(cpu.si, 0x5555);
  EXPECT_EQ(cpu.di, 0x6666);
  EXPECT_EQ(cpu.bp, 0x7777);
  EXPECT_EQ(cpu.ds, 0x0123);
  EXPECT_EQ(cpu.es, 0x0456);
  EXPECT_EQ(cpu.ss, 0x0000);
  EXPECT_EQ(cpu.sp, sp);
}

// The handlers note the sprite count they find: the player's sprites come between the first and
// the second, a person's between the second and the third.
TEST(SceneDispatch, HandlersRunInTheirPlacesOfTheFieldFrameAndNotInPlainFrameWaits) {
  event_world::Field f;
  event_world::place_npc(f.wsc(), 0, 4, 2, 0x01);
  f.w.rig.set_ram8(kHandlerLog, 0);
  put16(f.wsc(), 0xD501, kHandlers[0]);
  put16(f.wsc(), 0xD505, kHandlers[1]);
  put16(f.wsc(), 0xD503, kHandlers[2]);
  f.w.rig.set_ram8(0xC80F, 0);
  ASSERT_TRUE(call_far(f, 0x5000, 0x05A6, 3));  // update_field_frame
  ASSERT_EQ(f.w.rig.ram8(kHandlerLog), 6) << "each handler ran once";
  std::vector<std::uint8_t> marks;
  std::vector<std::uint8_t> sprites;
  for (int i = 0; i < 3; ++i) {
    marks.push_back(f.w.rig.ram8(static_cast<std::uint16_t>(kHandlerLog + 1 + 2 * i)));
    sprites.push_back(f.w.rig.ram8(static_cast<std::uint16_t>(kHandlerLog + 2 + 2 * i)));
  }
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3}))
      << "pre-sprite, then the people's, then post-sprite";
  EXPECT_EQ(sprites[0], 0) << "before the player's sprite";
  EXPECT_GT(sprites[1], sprites[0]) << "after the player's sprite";
  EXPECT_GT(sprites[2], sprites[1]) << "after the people's sprites";

  f.w.rig.set_ram8(kHandlerLog, 0);
  f.w.rig.cpu().cx = 3;
  ASSERT_TRUE(call_far(f, 0x4000, 0x0000, 6));  // wait_frames
  EXPECT_EQ(f.w.rig.ram8(kHandlerLog), 0) << "a plain frame wait runs no handler";
}

TEST(SceneDispatch, SoundRoutinesKeepQuietWhileTheWindowDisplayIsOn) {
  for (const std::uint8_t window : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE("RAM 0xC812 = " + std::to_string(window));
    event_world::Field f;
    sound(window, 0x0009)(f.wsc());
    // The sound driver's state and channel records change only when the effect plays (the
    // scenario's caller lies at RAM 0x0600-0x0608).
    f.w.rig.set_ram8(0x0627, 0x5A);
    const std::vector<std::uint8_t> driver(f.wsc().ram.begin() + 0x0610,
                                           f.wsc().ram.begin() + 0x07BC);
    ASSERT_TRUE(f.call_near(0xC000, 0x00EA, 3));
    const bool played = !std::equal(driver.begin(), driver.end(), f.wsc().ram.begin() + 0x0610);
    EXPECT_EQ(played, window == 0);
    f.wsc().cpu.ax = 0x0021;
    ASSERT_TRUE(f.call_near(0xC000, 0x00FA, 3));
    EXPECT_EQ(f.w.rig.ram8(0xC820), window == 0 ? 0x21 : 0x44);
    EXPECT_EQ(f.wsc().cpu.ax, 0x0021);
  }
}

}  // namespace
}  // namespace tamrok::test
