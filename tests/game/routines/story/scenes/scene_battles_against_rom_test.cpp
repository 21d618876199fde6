// The story scenes' split transitions, the flash battle, the picture strips, the progress flash,
// the spark spiral and its warp, the vehicle warp, the scene battles and the spark showers
// against their stand-ins (or the game's code with TAMROK_TEST_ROM), frame by frame on the scene
// commands' synthetic field, with a battle that ends by an escape in its first frame or leaves
// the bank from its set-up; then what the natives leave, run on their own.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/story/scenes/scene_battles_world.h"

namespace tamrok::test {
namespace {

using scene_battles_world::put16;
using scene_world::all;
using scene_world::Prepare;
using scene_world::ram16;
using scene_world::ram8;
using scene_world::view;

struct Scene {
  std::string what;
  std::uint32_t address;
  Prepare setup;
  std::uint64_t frames;
  const CartridgeImage* image = nullptr;
  bool battle_leaves = false;
};

void expect_scenes(std::initializer_list<Scene> scenes) {
  for (const Scene& k : scenes) {
    SCOPED_TRACE(k.what);
    DiffCase c = k.image != nullptr
                     ? scene_battles_world::battles_case(k.address, k.setup, k.frames, *k.image)
                     : scene_battles_world::battles_case(k.address, k.setup, k.frames);
    c.leaves_elsewhere = k.battle_leaves;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Working and target palettes whose colours all differ.
const Prepare kPalettes = [](emu::Wsc& wsc) {
  for (int i = 0; i < 0x400; ++i) wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(i * 11 + 3);
};

Prepare cell(std::uint8_t column, std::uint8_t row) {
  return all({ram8(0xD0DD, column), ram8(0xD0DE, row)});
}

// The battle leaves the bank from its set-up and lands where the command's caller expects it
// (cases with `battle_leaves`: the fibers stay parked in the battle on both sides).
const Prepare kBattleLeaves = [](emu::Wsc& wsc) {
  wsc.ram[scene_battles_world::kBattleLeaves] = 1;
  put16(wsc, scene_battles_world::kLeaveTo, wsc.cpu.sp);
};

// NPC record 4 in use at cell (4, 3), or empty.
Prepare record_4(bool shown) {
  return [=](emu::Wsc& wsc) {
    if (shown) {
      event_world::place_npc(wsc, 4, 4, 3, 0x01);
    } else {
      for (int b = 0; b < 20; ++b) wsc.ram[0xD5AE + 80 + b] = 0xFF;
    }
  };
}

const CartridgeImage& negative_wave_image() {
  static const CartridgeImage built = scene_battles_world::image(0xFF9C);
  return built;
}

const CartridgeImage& empty_upper_image() {
  static const CartridgeImage built = scene_battles_world::image(0x007F, true);
  return built;
}

// With the window display on, the window split requests no music: the cartridge's own
// instructions after the split wipe (the fill of the cell pictures above all) cost the
// interpreter more than a native's flat charge, so the ROM side would hand music 143 to the
// driver after the next frame's first line, a per-frame hook later than the native side. The
// music requests are checked on the native side alone (scene_battles_test.cpp).
const Prepare kQuiet = ram8(0xC812, 1);

TEST(SceneSplitTransitionsAgainstRom, FacingByCellAndTheQuietWindow) {
  expect_scenes({
      {"window split at (19, 21)", 0x3C0B3D, all({kPalettes, cell(19, 21), kQuiet}), 320},
      {"window split in column 16", 0x3C0B3D, all({kPalettes, cell(16, 2), kQuiet}), 320},
      {"split fade", 0x3C0C85, all({kPalettes, ram8(0xD519, 0)}), 260},
  });
}

TEST(ScenePictureStripsAgainstRom, ScriptsAndViews) {
  expect_scenes({
      {"upper strip, view (0, 0)", 0x3C0DBD, all({kPalettes, view(0, 0)}), 200},
      {"upper strip, view (0x31, 0x75)", 0x3C0DBD, all({kPalettes, view(0x31, 0x75)}), 200},
      {"upper strip, empty script", 0x3C0DBD, kPalettes, 200, &empty_upper_image()},
      {"lower strip, empty script", 0x3C0ECC, view(0x10, 0x20), 20},
  });
}

TEST(SceneFlashBattleAgainstRom, StepsByFacingAndTheBattleThatLeaves) {
  expect_scenes({
      {"facing down", 0x3C0D0F, all({kPalettes, ram8(0xC810, 0)}), 400},
      {"facing right", 0x3C0D0F, all({kPalettes, ram8(0xC810, 3)}), 400},
      {"facing right, the battle leaves", 0x3C0D0F,
       all({kPalettes, ram8(0xC810, 3), kBattleLeaves}), 400, nullptr, true},
  });
}

TEST(SceneWarpsAgainstRom, ProgressFlashSpiralAndVehicle) {
  expect_scenes({
      {"progress flash at row 0xFE", 0x3C10C7, all({kPalettes, ram8(0xD0DE, 0xFE)}), 160},
      {"progress flash at row 2, view (8, 0xFFF0)", 0x3C10C7, all({kPalettes, view(8, 0xFFF0)}),
       160},
      {"spiral, wave word 0x7F", 0x3C198A,
       all({kPalettes, ram8(0xC811, 0x5A), ram16(0xD522, 0x50), ram16(0xD524, 0x40)}), 480},
      {"spiral, wave word -100, sprite near the edge", 0x3C198A,
       all({kPalettes, ram8(0xC811, 0), ram16(0xD522, 0x1FE), ram16(0xD524, 0x08)}), 480,
       &negative_wave_image()},
      {"second-frame spark", 0x3C1ADE, [](emu::Wsc& wsc) { wsc.cpu.bx = 0x4080; }, 4},
      {"first-frame spark", 0x3C1AE7,
       all({ram8(0xC80F, 5), [](emu::Wsc& wsc) { wsc.cpu.bx = 0x00FF; }}), 4},
      {"vehicle warp from map 0x10 at (5, 6)", 0x3C1CC6,
       all({kPalettes, ram8(0xD0DC, 0x10), cell(5, 6), ram8(0xD0B7, 0x21)}), 200},
  });
}

TEST(SceneBattlesAgainstRom, BattlesThatEndAndThatLeave) {
  expect_scenes({
      {"NPC restore, record 4 in use", 0x3C1AF0, all({kPalettes, record_4(true)}), 400},
      {"NPC restore, record 4 empty", 0x3C1AF0, all({kPalettes, record_4(false)}), 400},
      {"NPC restore, the battle leaves", 0x3C1AF0, all({kPalettes, kBattleLeaves}), 400, nullptr,
       true},
      {"music resumed", 0x3C1E73, all({kPalettes, ram8(0xC822, 0x33)}), 400},
      {"music battle leaves", 0x3C1E73, all({kPalettes, kBattleLeaves}), 400, nullptr, true},
      {"fixed encounter", 0x3C2695, kPalettes, 400},
      {"fixed encounter leaves", 0x3C2695, all({kPalettes, kBattleLeaves}), 400, nullptr, true},
      {"final battle", 0x3C33E0, kPalettes, 400},
      {"final battle leaves", 0x3C33E0, all({kPalettes, kBattleLeaves}), 400, nullptr, true},
  });
}

TEST(SceneSparkShowersAgainstRom, MembersAndViews) {
  expect_scenes({
      {"battle and shower", 0x3C27E0, all({kPalettes, view(0, 0)}), 500},
      {"battle and shower, window display on", 0x3C27E0,
       all({kPalettes, view(0x30, 0x20), ram8(0xC812, 1)}), 500},
      {"battle leaves before the shower", 0x3C27E0, all({kPalettes, kBattleLeaves}), 500, nullptr,
       true},
      {"progress shower, view (0x100, 0x80)", 0x3C29A4, view(0x100, 0x80), 200},
      {"sound shower, window display on", 0x3C2B13, all({view(4, 3), ram8(0xC812, 1)}), 200},
  });
}

}  // namespace
}  // namespace tamrok::test
