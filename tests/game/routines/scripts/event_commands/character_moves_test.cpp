// The event commands that walk, turn and pose people: the player's walk and turn, a person's walk
// (record, doubled steps, the wait) and turn, the records the scripts leave alone, the poses, the
// gesture and the scripted steps, against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), and what the walk and the gesture leave on the field.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/scripts/event_commands/event_world.h"

namespace tamrok::test {
namespace {

using event_world::place_npc;

struct Move {
  std::string what;
  std::uint32_t address;
  std::function<void(emu::Wsc&)> setup;
};

// The event record: code and argument.
std::function<void(emu::Wsc&)> event(std::uint8_t code, std::uint8_t argument,
                                     std::function<void(emu::Wsc&)> more = {}) {
  return [=](emu::Wsc& wsc) {
    wsc.ram[0xC826] = code;
    wsc.ram[0xC827] = argument;
    wsc.ram[0xC811] = 0;  // the walk animation halted: a walk gives the switch back
    wsc.ram[0xC810] = 2;
    wsc.ram[0xD521] = 0x17;
    place_npc(wsc, 2, 5, 3, 0x05);
    place_npc(wsc, 3, 6, 4, 0x06, 0x08);  // left alone by scripts
    place_npc(wsc, 7, 2, 4, 0x07);
    // Person 9 still walks a cell right: a person's move waits for it first.
    place_npc(wsc, 9, 8, 8, 0x89);
    event_world::put16(wsc, 0xD5AE + 9 * 20 + 10, 2);
    wsc.ram[0xD5AE + 9 * 20 + 14] = 1;
    if (more) more(wsc);
  };
}

TEST(CharacterMovesAgainstRom, MovesTurnsPosesAndSteps) {
  const Move cases[] = {
      {"player walks 3 cells the script's way 1", 0x3585CC, event(0xF0, 0x43)},
      {"player walks 1 cell the script's way 0", 0x3585CC, event(0xF7, 0x01)},
      {"player turns to the third entries", 0x3585CC, event(0xF0, 0x80)},
      {"player turns the script's way 3", 0x3585CC, event(0xFF, 0xC0)},
      {"person 2 walks 2 cells way 3 (steps 0x8000, 0xFFFF)", 0x3585CC, event(0x20, 0xC2)},
      {"person 2 walks 1 cell way 1", 0x3585CC, event(0x2A, 0x41)},
      {"person 2 turns way 2", 0x3585CC, event(0x20, 0x80)},
      {"person 4: an empty record", 0x3585CC, event(0x40, 0x41)},
      {"person 3: flag bit 3 leaves it alone", 0x3585CC, event(0x30, 0x41)},
      {"person 3 with flag bit 3 clear walks", 0x3585CC,
       event(0x30, 0x41, [](emu::Wsc& wsc) { wsc.ram[0xD5D6 + 20 + 17] = 0xF7; })},
      {"person 14 empty", 0x3585CC, event(0xE0, 0x80)},
      {"pose 0xFF keeps 0x1F", 0x3588C1, event(0, 0, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x12FF; })},
      {"pose 0x25 keeps 0x05", 0x3588C1, event(0, 0, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x0025; })},
      {"gesture facing left", 0x3588D0, event(0, 0)},
      {"gesture facing up", 0x3588D0, event(0, 0, [](emu::Wsc& wsc) { wsc.ram[0xC810] = 1; })},
      {"sprite 0xE5 into record 7", 0x358902,
       event(0, 0, [](emu::Wsc& wsc) { wsc.cpu.ax = 0xE5; })},
      {"sprite 0xE5 while record 7 is empty", 0x358902,
       event(0, 0,
             [](emu::Wsc& wsc) {
               wsc.cpu.ax = 0xE5;
               wsc.ram[0xD5AE + 7 * 20] = 0xFF;
             })},
      {"sprite 0x5F into record 2, high byte of BX kept", 0x358902,
       event(0, 0, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x775F; })},
      {"forced step facing right", 0x358929,
       event(0, 0, [](emu::Wsc& wsc) { wsc.ram[0xC810] = 3; })},
      {"step forward", 0x358937, event(0, 0)},
  };
  for (const Move& k : cases) {
    DiffCase c = event_world::field_case(k.address, k.setup);
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The walk repeats CL times, CH not counted; with CH = 0x33 the game's code shows it.
TEST(CharacterMovesAgainstRom, PlayerWalkCountsClAloneInTheGamesCode) {
  DiffCase c = event_world::field_case(0x3585CC, event(0xF0, 0x42));
  c.needs_game_cartridge = true;
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

// What the commands leave, read off the native side.
TEST(CharacterMoves, WalksAndTurnsLeaveTheFieldAsScripted) {
  {
    SCOPED_TRACE("player: 0x43 walks 3 cells with facing 3 (this field's steps: x - 1)");
    event_world::Field f;
    event(0xF0, 0x43)(f.wsc());
    f.wsc().cpu.cx = 0x3300;
    ASSERT_TRUE(f.call_near(0x5000, 0x85CC, 120));
    EXPECT_EQ(f.w.rig.ram8(0xD0DD), 3 - 3);
    EXPECT_EQ(f.w.rig.ram8(0xD0DE), 2);
    EXPECT_EQ(f.w.rig.ram8(0xC810), 3);
    EXPECT_EQ(f.w.rig.ram8(0xC811), 0) << "the walk animation switch comes back";
    EXPECT_EQ(f.w.rig.ram8(0xD528), 1);
    EXPECT_EQ(f.wsc().cpu.cx, 0x3300) << "registers kept";
  }
  {
    SCOPED_TRACE("player: 0x80 turns to the tables' third entries in one field frame");
    event_world::Field f;
    event(0xF0, 0x80)(f.wsc());
    HookRecorder hooks(f.w.rig.session());
    ASSERT_TRUE(f.call_near(0x5000, 0x85CC, 5));
    EXPECT_EQ(f.w.rig.ram8(0xC810), event_world::kPlayerFacings[2]);
    EXPECT_EQ(f.w.rig.ram8(0xD521), event_world::kStandingPoses[2]);
    EXPECT_EQ(hooks.events(game::hooks::Event::frame_wait).size(), 1u);
  }
  {
    SCOPED_TRACE("person 2: 0xC2 starts a walk of 2 cells up with the doubled steps");
    event_world::Field f;
    event(0x20, 0xC2)(f.wsc());
    f.w.rig.set_ram8(0xC811, 0x5A);
    ASSERT_TRUE(f.call_near(0x5000, 0x85CC, 200));
    EXPECT_EQ(f.w.rig.ram16(0xD5A1), 0xD5D6);
    EXPECT_EQ(f.w.rig.ram8(0xC811), 0x5A);
    EXPECT_EQ(f.w.rig.ram16(0xD515), 0);
    EXPECT_EQ(f.w.rig.ram8(0xD5D6 + 14), 0) << "the walk ran to its end";
    EXPECT_EQ(f.w.rig.ram8(0xD5D6 + 3), 1) << "two cells up from row 3";
    EXPECT_EQ(f.w.rig.ram8(0xD5D6 + 2), 5) << "a step of 0x8000 doubles to 0";
    EXPECT_EQ(f.w.rig.ram8(0xD5D6) & 0x3F, event_world::kNpcWalks[3].pose & 0x3F);
  }
  {
    SCOPED_TRACE("person 3 with flag bit 3 and the empty person 4: nothing, 0xD5A1 untouched");
    for (const std::uint8_t code : {std::uint8_t{0x30}, std::uint8_t{0x40}}) {
      event_world::Field f;
      event(code, 0x41)(f.wsc());
      f.w.rig.set_ram16(0xD5A1, 0xBEEF);
      const std::uint16_t record = 0xD5AE + 20 * (code >> 4);
      const std::uint8_t state = f.w.rig.ram8(record);
      ASSERT_TRUE(f.call_near(0x5000, 0x85CC, 40));  // after person 9's walk
      EXPECT_EQ(f.w.rig.ram16(0xD5A1), 0xBEEF);
      EXPECT_EQ(f.w.rig.ram8(record), state);
      EXPECT_EQ(f.w.rig.ram8(record + 14), 0);
    }
  }
}

TEST(CharacterMoves, GestureHoldsItsPoseThirtyFieldFramesThenGivesThePoseBack) {
  event_world::Field f;
  event(0, 0)(f.wsc());
  f.w.rig.set_ram8(0xC810, 3);
  HookRecorder hooks(f.w.rig.session());
  std::vector<std::uint8_t> poses;
  ASSERT_TRUE(
      f.call_near_sampled(0x5000, 0x88D0, 60, [&] { poses.push_back(f.w.rig.ram8(0xD521)); }));
  int gesture_frames = 0;
  for (const std::uint8_t pose : poses) gesture_frames += pose == event_world::kGesturePoses[3];
  EXPECT_EQ(gesture_frames, 30);
  EXPECT_EQ(f.w.rig.ram8(0xD521), 0x17) << "the pose of before comes back";
  EXPECT_EQ(hooks.events(game::hooks::Event::frame_wait).size(), 30u);
}

}  // namespace
}  // namespace tamrok::test
