// The story scenes' sprite-grid pictures (the grids drawn by frame handlers, the table-driven
// grids, the large overlay and the dual overlays) against their stand-ins (or the game's code
// with TAMROK_TEST_ROM), frame by frame on the scene commands' synthetic field, and run natively
// for what they leave: the scrolling table's rhythm, the progress counter, the handler words.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/story/scenes/scene_test_steps.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace scene_steps;

Prepare player_sprite(std::uint16_t x, std::uint16_t y) {
  return all({ram16(0xD522, x), ram16(0xD524, y)});
}

// --- Grids drawn by frame handlers ---

TEST(SceneHandlerGridsAgainstRom, StartsInstallTheirHandlers) {
  expect_effects({
      {"scrolling grid's walk, vehicle 2 given back", 0x3C1D25, ram8(0xD0D6, 2), 900},
      {"static grid", 0x3C1DFA, ram16(0xD505, 0x1234)},
      {"oscillating grid", 0x3C2229, ram16(0xD501, 0x1234)},
      {"multi-grid, its first step drawn", 0x3C22C0, all({view(0x60, 0x70), ram16(0xD6FE, 9)})},
  });
}

// The scrolling table {0x0100, 2}, {0x0148, 1}, {x, 0} from each state a pass goes through.
TEST(SceneHandlerGridsAgainstRom, ScrollingGridThroughItsTable) {
  const auto at = [](std::uint16_t left, std::uint16_t record) {
    return all({ram16(0xD6FE, left), ram16(0xD700, record), player_sprite(104, 64)});
  };
  expect_effects({
      {"first call", 0x3C1D7D, at(0, 0xFFFC)},
      {"second frame of the first record", 0x3C1D7D, at(1, 0)},
      {"to the second record", 0x3C1D7D, at(0, 0)},
      {"to the end: nothing drawn", 0x3C1D7D, at(0, 4)},
      {"player sprite at (8, 4): wraps", 0x3C1D7D,
       all({ram16(0xD6FE, 1), ram16(0xD700, 0), player_sprite(8, 4)})},
      {"static column over (104, 64)", 0x3C1E2A, player_sprite(104, 64)},
      {"static column over (0x1F0, 0x20): wraps", 0x3C1E2A, player_sprite(0x1F0, 0x20)},
  });
}

TEST(SceneHandlerGrids, ScrollingGridDrawsTwiceOnceNotAtAllAndStartsOver) {
  scene_motion_world::Field f;
  f.w.rig.set_ram16(0xD6FE, 0);
  f.w.rig.set_ram16(0xD700, 0xFFFC);
  f.w.rig.set_ram16(0xD522, 104);
  f.w.rig.set_ram16(0xD524, 64);
  std::vector<int> drawn;
  for (int call = 0; call < 5; ++call) {
    const std::uint8_t before = f.w.rig.ram8(0xC80F);
    ASSERT_TRUE(call_near(f, 0x1D7D, 2));
    drawn.push_back(static_cast<std::uint8_t>(f.w.rig.ram8(0xC80F) - before));
  }
  EXPECT_EQ(drawn, (std::vector<int>{36, 36, 36, 0, 36}));
  EXPECT_EQ(f.w.rig.ram16(0xD700), 0) << "the first record again";
  // The grid's top-left sprite at (88, 48), 16 pixels up and left of the player's.
  const std::uint16_t last = static_cast<std::uint16_t>(0xC000 + 4 * (f.w.rig.ram8(0xC80F) - 36));
  EXPECT_EQ(f.w.rig.ram8(static_cast<std::uint16_t>(last + 2)), 48);
  EXPECT_EQ(f.w.rig.ram8(static_cast<std::uint16_t>(last + 3)), 88);
}

// Four 16 x 16 blocks of 2 x 2 sprites cover the 64 pixels above the player's sprite at
// (104, 64): X 104-119, Y 0-63.
TEST(SceneHandlerGrids, StaticColumnStandsAboveThePlayer) {
  scene_motion_world::Field f;
  f.w.rig.set_ram16(0xD522, 104);
  f.w.rig.set_ram16(0xD524, 64);
  const std::uint8_t first = f.w.rig.ram8(0xC80F);
  ASSERT_TRUE(call_near(f, 0x1E2A, 2));
  ASSERT_EQ(static_cast<std::uint8_t>(f.w.rig.ram8(0xC80F) - first), 16);
  int left = 255, right = 0, top = 255, bottom = 0;
  for (int i = 0; i < 16; ++i) {
    const auto at = static_cast<std::uint16_t>(0xC000 + 4 * (first + i));
    const int y = f.w.rig.ram8(static_cast<std::uint16_t>(at + 2));
    const int x = f.w.rig.ram8(static_cast<std::uint16_t>(at + 3));
    left = std::min(left, x);
    right = std::max(right, x + 7);
    top = std::min(top, y);
    bottom = std::max(bottom, y + 7);
  }
  EXPECT_EQ(std::vector<int>({left, right, top, bottom}), std::vector<int>({104, 119, 0, 63}));
}

TEST(SceneHandlerGridsAgainstRom, OscillatingAndMultiGridSteps) {
  const auto oscillating = [](std::uint16_t count, std::uint16_t frame) {
    return all({ram16(0xD6FE, count), ram16(0xD700, frame), view(0x30, 0x20)});
  };
  expect_effects({
      {"7th call: frame 0", 0x3C2268, oscillating(6, 0)},
      {"8th call: frame 1", 0x3C2268, oscillating(7, 0)},
      {"16th call: frame 2", 0x3C2268, oscillating(7, 1)},
      {"24th call: frame 0", 0x3C2268, oscillating(7, 2)},
      {"low bytes only: 0x0107, 0x0102", 0x3C2268, oscillating(0x0107, 0x0102)},
  });
  for (const std::uint16_t t : {1, 5, 7, 8, 31, 32, 33, 40, 43, 44, 47, 48, 55, 56, 0}) {
    SCOPED_TRACE("t = " + std::to_string(t));
    expect_effects({{"multi-grid", 0x3C2326,
                     all({ram16(0xD6FE, static_cast<std::uint16_t>(t - 1)), view(0x40, 0x50)})}});
  }
}

// --- Table-driven grids, the large overlay and the dual overlays ---

TEST(SceneGridTablesAgainstRom, ProgressAndAlternateGrids) {
  expect_effects({
      {"progress grid, view (0x40, 0x30)", 0x3C1EC3, all({view(0x40, 0x30), ram8(0xC812, 0)})},
      {"progress grid, window display on", 0x3C1EC3, all({view(0x100, 0x90), ram8(0xC812, 1)})},
      {"alternate grid, view (0x40, 0x30)", 0x3C1FAA, view(0x40, 0x30)},
      {"alternate grid, view (0x200, 0x180)", 0x3C1FAA, view(0x200, 0x180)},
  });
}

// {3, 0x1000, 0}, {2, 0x1780, 1}, {0}: five field frames, and counter 6 at 10 from the second
// record on.
TEST(SceneGridTables, ProgressTableRunsFiveFieldFramesAndSetsCounterSix) {
  scene_motion_world::Field f;
  f.w.rig.set_ram8(0xD0A9, 0x34);
  HookRecorder hooks(f.w.rig.session());
  ASSERT_TRUE(call_near(f, 0x1EC3, 30));
  EXPECT_EQ(hooks.count(game::hooks::Event::frame_wait), 5);
  EXPECT_EQ(f.w.rig.ram8(0xD0A9), 0xA4);
}

TEST(SceneOverlaysAgainstRom, LargeOverlay) {
  expect_effects({
      {"from an even counter", 0x3C1B60,
       all({ram16(0xC80C, 0x0000), player_sprite(104, 64), view(0x40, 0x30)}), 400},
      {"from an odd counter", 0x3C1B60,
       all({ram16(0xC80C, 0x0101), player_sprite(0x10, 0x08), view(0xC0, 0x100)}), 400},
  });
}

// When the 3 x 3 grid advances is this program's choice; the game's code settles it.
TEST(SceneOverlaysAgainstRom, LargeOverlayFrameAdvanceAsTheCartridgeHasIt) {
  DiffCase c = scene_motion_world::effects_case(
      0x3C1B60, all({ram16(0xC80C, 0x0003), player_sprite(104, 64)}), 400);
  c.needs_game_cartridge = true;
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

TEST(SceneOverlaysAgainstRom, DualOverlays) {
  const auto overlay = [](std::uint16_t counter) {
    return all({ram16(0xC80C, counter), view(0xA0, 0x60)});
  };
  expect_effects({
      {"first at 0x0010: frame 2", 0x3C2147, overlay(0x0010)},
      {"first at 0x0007", 0x3C2147, overlay(0x0007)},
      {"first at 0x0018: frame 3", 0x3C2147, overlay(0x0018)},
      {"second at 0x0010: nothing", 0x3C2187, overlay(0x0010)},
      {"second at 0x0011: frame 1", 0x3C2187, overlay(0x0011)},
      {"second at 0x003F: frame 3", 0x3C2187, overlay(0x003F)},
      {"scene", 0x3C2086,
       all({[](emu::Wsc& wsc) { event_world::place_npc(wsc, 1, 2, 3, 0x01); }, ram16(0xD501, 0),
            ram16(0xD503, 0)}),
       600},
      {"finish", 0x3C21CC,
       all({ram16(0xD501, 0x2147), ram16(0xD503, 0x2187), ram16(0xD505, 0x1E2A)}), 300},
  });
}

TEST(SceneOverlays, FinishRemovesEveryHandlerAndSetsCounterSix) {
  scene_motion_world::Field f;
  f.w.rig.set_ram16(0xD501, 0x2147);
  f.w.rig.set_ram16(0xD503, 0x2187);
  f.w.rig.set_ram16(0xD505, 0x1E2A);
  f.w.rig.set_ram8(0xD0A9, 0x35);
  ASSERT_TRUE(call_near(f, 0x21CC, 300));
  EXPECT_EQ(f.w.rig.ram16(0xD501), 0);
  EXPECT_EQ(f.w.rig.ram16(0xD503), 0);
  EXPECT_EQ(f.w.rig.ram16(0xD505), 0);
  EXPECT_EQ(f.w.rig.ram8(0xD0A9), 0xC5);
}

// States drawn at random for the handlers.
TEST(SceneGridHandlersAgainstRom, DrawnStates) {
  for (const std::uint32_t address : {0x3C1D7D, 0x3C1E2A, 0x3C2268, 0x3C2326, 0x3C2147, 0x3C2187}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = scene_motion_world::effects_case(address, nullptr, 4);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      drawn_scene_state(d, wsc);
      put16(wsc, 0xD6FE, d.one_of<std::uint16_t>({0, 1, 7, 0x0107, d.word(0, 60), d.word()}));
      put16(wsc, 0xD700, d.one_of<std::uint16_t>({0, 2, 4, 0xFFFC, d.word(0, 3)}));
    });
  }
}

}  // namespace
}  // namespace tamrok::test
