// The story scenes' choreography (NPC and player moves, the departure scene and strip, the side
// strips) against their stand-ins (or the game's code with TAMROK_TEST_ROM), frame by frame on
// the scene commands' synthetic field, and run natively for what the scenes leave: the flicker
// of progress counter 5 field frame by field frame, and the display ports after the flashes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/story/scenes/scene_test_steps.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace scene_steps;

// Records 4, 5 and 6 in use at cells that differ (or empty, by the mask's bits 0-2).
Prepare people(int in_use_mask) {
  return [=](emu::Wsc& wsc) {
    for (int n = 4; n <= 6; ++n) {
      if ((in_use_mask >> (n - 4) & 1) != 0) {
        event_world::place_npc(wsc, n, static_cast<std::uint8_t>(n - 3), 4, 0x01,
                               static_cast<std::uint8_t>(n - 4));
      } else {
        wsc.ram[0xD5AE + 20 * n] = 0xFF;
      }
    }
  };
}

TEST(SceneMovesAgainstRom, NpcsAndThePlayerWalk) {
  expect_effects({
      {"first NPC up, in use", 0x3C11A4,
       all({[](emu::Wsc& wsc) { event_world::place_npc(wsc, 0, 4, 4, 0x01); }, ram8(0xC811, 7)})},
      {"first NPC up, record empty", 0x3C11A4, ram8(0xD5AE, 0xFF)},
      {"player to the centre", 0x3C11CE, ram8(0xC811, 0x5A), 500},
      {"three NPCs, only record 5 in use", 0x3C11E3, people(0b010)},
      {"three NPCs, all in use", 0x3C11E3, people(0b111)},
      {"three NPCs, none in use", 0x3C11E3, people(0b000)},
  });
}

TEST(SceneDeparturesAgainstRom, DepartureSceneAndStrip) {
  for (const auto& [what, setup] : std::vector<std::pair<std::string, Prepare>>{
           {"view (0x40, 0x30), all in use", all({view(0x40, 0x30), people(0b111)})},
           {"view (0x110, 0), record 5 empty", all({view(0x110, 0), people(0b101)})},
       }) {
    SCOPED_TRACE(what);
    DiffCase c = scene_motion_world::effects_case(0x3C126A, setup, 400);
    c.hooks.push_back(
        {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::frame_wait), {2, 0, 0}});
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  expect_effects({
      {"player strip, window display off", 0x3C1644, all({view(0x40, 0x30), ram8(0xC812, 0)}), 900},
      {"player strip, window display on", 0x3C1644, ram8(0xC812, 1), 900},
  });
}

TEST(SceneSideStripsAgainstRom, RightAndLeft) {
  const Prepare display = [](emu::Wsc& wsc) {
    wsc.out8(0x00, 0x27);
    wsc.out8(0x01, 0x35);
  };
  expect_effects({
      {"right, view (0x40, 0x30)", 0x3C172E, all({display, view(0x40, 0x30)}), 300},
      {"right, view (0x110, 0)", 0x3C172E, all({display, view(0x110, 0)}), 300},
      {"left, view (0x20, 0x10)", 0x3C185C, all({display, view(0x20, 0x10)}), 300},
  });
}

// The flicker's field frames, read off the progress counter at each frame's Event 32: after
// the strip's 18 frames, runs of 8, 7, ..., 1 frames at 0, each followed by 8 at 1.
TEST(SceneDepartures, FlickerRunsCounterFiveDownToOneFrameAtZero) {
  scene_motion_world::Field f;
  f.w.rig.set_ram8(0xD0A8, 0x71);  // counter 4 at 7, counter 5 at 1
  std::vector<int> values;
  auto seen = f.w.rig.session().registry.subscribe(
      game::hooks::Event::frame_wait,
      [&](game::Machine&, const game::hooks::Args&) { values.push_back(f.w.rig.ram8(0xD0A8)); });
  ASSERT_TRUE(call_near(f, 0x1644, 900));
  ASSERT_GE(values.size(), 100U);
  std::vector<int> expected;
  for (int n = 8; n >= 1; --n) {
    expected.insert(expected.end(), static_cast<std::size_t>(n), 0x70);
    expected.insert(expected.end(), 8, 0x71);
  }
  EXPECT_EQ(std::vector<int>(values.end() - 100, values.end()), expected);
  EXPECT_EQ(values[values.size() - 101], 0x71) << "the strip's last frame, before the flicker";
  EXPECT_EQ(f.w.rig.ram8(0xC810), 1);
  EXPECT_EQ(f.w.rig.ram8(0xD521), 2);
}

// The ports as the strip's last effect 32 starts (the field frames upload the field's display
// registers, which the strip then reads), during the first flash's effect 59, and as effect 144
// starts, right after the flashes.
TEST(SceneSideStrips, FlashesGiveBackTheDisplayPorts) {
  for (const std::uint16_t entry : {0x172E, 0x185C}) {
    scene_motion_world::Field f;
    std::vector<std::pair<int, int>> before, flash, after;
    auto seen = f.w.rig.session().registry.subscribe(
        game::hooks::Event::sound_dispatch, [&](game::Machine&, const game::hooks::Args& args) {
          if (args.b != 1) return;
          const std::pair<int, int> ports{f.wsc().in8(0x00), f.wsc().in8(0x01)};
          if (args.a == 32) before = {ports};
          if (args.a == 59) flash.push_back(ports);
          if (args.a == 144) after.push_back(ports);
        });
    bool flashed = false;
    ASSERT_TRUE(call_near(f, entry, 300, [&] { flashed = flashed || f.wsc().in8(0x00) == 0; }));
    EXPECT_TRUE(flashed) << "only the backdrop shown at some frame";
    ASSERT_EQ(before.size(), 1U);
    ASSERT_EQ(flash.size(), 3U);
    EXPECT_EQ(flash[0], std::make_pair(before[0].first, 0xF2));
    EXPECT_EQ(after, before);
  }
}

// States drawn at random for the three moves.
TEST(SceneMovesAgainstRom, DrawnStates) {
  for (const std::uint32_t address : {0x3C11A4, 0x3C11E3}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = scene_motion_world::effects_case(address, nullptr, 120);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
      people(d.byte(0, 7))(wsc);
      if (d.byte(0, 1) == 0) {
        wsc.ram[0xD5AE] = 0xFF;
      } else {
        event_world::place_npc(wsc, 0, d.byte(1, 5), d.byte(2, 5), d.byte(0, 0x3F));
      }
      wsc.ram[0xC811] = d.byte();
    });
  }
}

}  // namespace
}  // namespace tamrok::test
