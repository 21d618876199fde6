// What the story scenes' transitions, warps and scene battles leave, run natively on the scene
// commands' synthetic field: the facing by cell, the blanked cell pictures and RAM past the
// screen maps left alone, the battle requests and the music after each battle, the steps before
// the flash battle, the progress flash's wrap, the warp event and the saved place of the vehicle
// warp.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/story/scenes/scene_battles_world.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kHighCaller = 0xDFB0;

// The command at `offset` of bank 0x3C, called from high RAM (the field's rebuild writes over
// the usual caller).
::testing::AssertionResult run(scene_battles_world::Field& f, std::uint16_t offset, int frames) {
  f.w.rig.set_ram16(event_world::kStubTarget, offset);
  return field_world::call_from_ram(f.w.rig, 0xC000, 0x1130, frames, kHighCaller);
}

std::uint16_t word_at(scene_battles_world::Field& f, std::uint16_t at) {
  return static_cast<std::uint16_t>(f.wsc().ram[at] | f.wsc().ram[at + 1] << 8);
}

TEST(SceneSplitTransitions, WindowSplitFacesByCellAndBlanksEveryCellPicture) {
  struct Case {
    std::uint8_t column, row, facing, pose, window;
  };
  for (const Case& k : {Case{19, 21, 0, 0, 0}, Case{19, 20, 1, 2, 0}, Case{16, 9, 3, 6, 1},
                        Case{15, 21, 2, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << "cell (" << +k.column << ", " << +k.row << ")");
    scene_battles_world::Field f;
    f.wsc().ram[0xD0DD] = k.column;
    f.wsc().ram[0xD0DE] = k.row;
    f.wsc().ram[0xC812] = k.window;
    f.wsc().ram[0xC820] = 0x77;
    for (std::size_t at = 0x2000; at < 0x5800; ++at) f.wsc().ram[at] = 0x5A;
    ASSERT_TRUE(run(f, 0x0B3D, 400));
    // Screen 1's fill stops at its 32 rows: none of its 0x01FF words past 0x2000, where a fill
    // of 256 rows would have reached (to 0x57FF).
    int past = 0;
    for (std::uint16_t at = 0x2000; at < 0x5800; at += 2) past += word_at(f, at) == 0x01FF;
    EXPECT_EQ(past, 0);
    EXPECT_EQ(f.wsc().ram[0xC810], k.facing);
    EXPECT_EQ(f.wsc().ram[0xD521], k.pose);
    // With the window display on no music is requested; otherwise music 143 is.
    EXPECT_EQ(f.wsc().ram[0xC820], k.window != 0 ? 0x77 : 0x8F);
    int blank = 0;
    for (std::size_t at = 0x1900; at < 0x2100; at += 2) {
      blank += (f.wsc().sram[at] | f.wsc().sram[at + 1] << 8) == 0x1FEF;
    }
    EXPECT_EQ(blank, 1024);
  }
}

TEST(SceneSplitTransitions, SplitFadePausesTheMapEffectsFirstAndLeavesThemPaused) {
  scene_battles_world::Field f;
  f.wsc().ram[0xD519] = 0;
  std::vector<std::uint8_t> seen;
  f.w.rig.set_ram16(event_world::kStubTarget, 0x0C85);
  ASSERT_TRUE(field_world::call_from_ram(f.w.rig, 0xC000, 0x1130, 300, kHighCaller,
                                         [&] { seen.push_back(f.wsc().ram[0xD519]); }));
  ASSERT_GE(seen.size(), 3u);
  // The sample before the first frame sees 0; every frame of the command sees 1.
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 0), 0);
  EXPECT_EQ(f.wsc().ram[0xD519], 1);
}

// Each battle command's request words, and the music it leaves wanted (0 for none).
TEST(SceneBattles, RequestWordsAndTheMusicAfterwards) {
  struct Case {
    std::uint16_t offset, group, formation;
    std::uint8_t music;
  };
  for (const Case& k :
       {Case{0x0D0F, 2, 39, 0}, Case{0x1AF0, 138, 25, 0}, Case{0x1E73, 4, 41, 0x92},
        Case{0x2695, 15, 38, 0}, Case{0x27E0, 5, 43, 144}, Case{0x33E0, 1, 45, 151}}) {
    SCOPED_TRACE(testing::Message() << "command 0x3C" << std::hex << k.offset);
    scene_battles_world::Field f;
    for (std::uint16_t at = 0xC818; at < 0xC820; ++at) f.wsc().ram[at] = 0xEE;
    f.wsc().ram[0xC820] = 0;
    f.wsc().ram[0xC822] = 0;
    ASSERT_TRUE(run(f, k.offset, 600));
    EXPECT_EQ(word_at(f, 0xC818), k.group);
    EXPECT_EQ(word_at(f, 0xC81A), k.formation);
    EXPECT_EQ(word_at(f, 0xC81C), 0);
    EXPECT_EQ(word_at(f, 0xC81E), 0);
    // The wanted music is started by the frame waits that follow: wanted or playing.
    if (k.music != 0) {
      EXPECT_TRUE(f.wsc().ram[0xC820] == k.music || f.wsc().ram[0xC822] == k.music)
          << "music wanted " << +f.wsc().ram[0xC820] << ", playing " << +f.wsc().ram[0xC822];
    }
  }
}

TEST(SceneBattles, FlashBattleStepsTwiceFacingRightAndOnceFacingDown) {
  struct Case {
    std::uint8_t facing;
    int columns, rows;
  };
  for (const Case& k : {Case{3, 2, 0}, Case{0, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "facing " << +k.facing);
    scene_battles_world::Field f;
    f.wsc().ram[0xC810] = k.facing;
    const std::uint8_t column = f.wsc().ram[0xD0DD];
    const std::uint8_t row = f.wsc().ram[0xD0DE];
    ASSERT_TRUE(run(f, 0x0D0F, 600));
    EXPECT_EQ(f.wsc().ram[0xD0DD], column + k.columns);
    EXPECT_EQ(f.wsc().ram[0xD0DE], row + k.rows);
    EXPECT_EQ(f.wsc().ram[0xD519], 1);
  }
}

TEST(SceneBattles, NpcRestoreBattlePutsRecordFourBackAndSlidesIt) {
  scene_battles_world::Field f;
  event_world::place_npc(f.wsc(), 4, 4, 3, 0x01);
  const std::uint16_t x = word_at(f, 0xD5FE + 6);
  ASSERT_TRUE(run(f, 0x1AF0, 600));
  EXPECT_EQ(f.wsc().ram[0xD5FE], 0x11);
  EXPECT_EQ(word_at(f, 0xD5FE + 6), x + 64);
}

TEST(SceneWarps, ProgressFlashWrapsTheRowAndMovesTheView) {
  scene_battles_world::Field f;
  f.wsc().ram[0xD0DE] = 0xFE;
  const std::uint16_t view = word_at(f, 0xD59F);
  ASSERT_TRUE(run(f, 0x10C7, 200));
  EXPECT_EQ(f.wsc().ram[0xD0DE], 0x01);
  EXPECT_EQ(word_at(f, 0xD59F), static_cast<std::uint16_t>(view + 48));
  EXPECT_EQ(f.wsc().ram[0xD521], 0x11);
  EXPECT_EQ(f.wsc().ram[0xD0AD] >> 4, 1);  // progress counter 14
}

TEST(SceneWarps, SpiralEndsInTheWarpEventWithTheWalkByteBack) {
  scene_battles_world::Field f;
  f.wsc().ram[0xC811] = 0x5A;
  ASSERT_TRUE(run(f, 0x198A, 500));
  EXPECT_EQ(f.wsc().ram[scene_battles_world::kEventRuns], 1);
  EXPECT_EQ(f.wsc().ram[scene_battles_world::kEventArgument], 15);
  EXPECT_EQ(f.wsc().ram[0xC811], 0x5A);
}

// Whether the shadow sprite table holds tile word `tile` at (x, y).
bool sprite_at(scene_battles_world::Field& f, std::uint16_t tile, std::uint8_t x, std::uint8_t y) {
  for (std::uint16_t at = 0xC000; at < 0xC200; at += 4) {
    if (word_at(f, at) == tile && f.wsc().ram[at + 2] == y && f.wsc().ram[at + 3] == x) return true;
  }
  return false;
}

// The spiral's first pass (c = 128) on the player's sprite row: the sparks at X + 4 + o and
// X + 4 - o, o = (s x 32) >> 8 kept signed, for the wave word s at index 0; its last pass (c = 0)
// both at X + 4, 32 pixels higher.
TEST(SceneWarps, SpiralSparksStandAtTheSignedWaveOffset) {
  struct Case {
    std::uint16_t wave;
    std::uint8_t second_x, first_x;
  };
  constexpr std::uint16_t kX = 0x50;
  constexpr std::uint8_t kY = 0x40;
  for (const Case& k : {Case{0x007F, kX + 19, kX - 11}, Case{0xFF9C, kX - 9, kX + 17}}) {
    SCOPED_TRACE(testing::Message() << "wave word 0x" << std::hex << k.wave);
    const CartridgeImage image = scene_battles_world::image(k.wave);
    scene_battles_world::Field f(image);
    event_world::put16(f.wsc(), 0xD522, kX);
    event_world::put16(f.wsc(), 0xD524, kY);
    bool opened = false;
    bool closed = false;
    f.w.rig.set_ram16(event_world::kStubTarget, 0x198A);
    ASSERT_TRUE(field_world::call_from_ram(f.w.rig, 0xC000, 0x1130, 500, kHighCaller, [&] {
      opened =
          opened || (sprite_at(f, 0x1E81, k.second_x, kY) && sprite_at(f, 0x1E80, k.first_x, kY));
      closed = closed ||
               (sprite_at(f, 0x1E81, kX + 4, kY - 32) && sprite_at(f, 0x1E80, kX + 4, kY - 32));
    }));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
  }
}

// Whether the shadow sprite table holds any sprite at (x, y).
bool any_sprite_at(scene_battles_world::Field& f, std::uint8_t x, std::uint8_t y) {
  for (std::uint16_t at = 0xC000; at < 0xC200; at += 4) {
    if (f.wsc().ram[at + 2] == y && f.wsc().ram[at + 3] == x) return true;
  }
  return false;
}

// With the view at (0, 0) the upper picture's 8 x 8 sprites run from screen (288 & 0xFF,
// 352 & 0xFF) = (32, 96) to (88, 152).
TEST(ScenePictureStrips, UpperPictureStandsAtItsMapPlaceLessTheView) {
  scene_battles_world::Field f;
  event_world::put16(f.wsc(), 0xD59D, 0);
  event_world::put16(f.wsc(), 0xD59F, 0);
  bool first = false;
  bool last = false;
  f.w.rig.set_ram16(event_world::kStubTarget, 0x0DBD);
  ASSERT_TRUE(field_world::call_from_ram(f.w.rig, 0xC000, 0x1130, 300, kHighCaller, [&] {
    first = first || any_sprite_at(f, 32, 96);
    last = last || any_sprite_at(f, 32 + 56, 96 + 56);
  }));
  EXPECT_TRUE(first);
  EXPECT_TRUE(last);
  EXPECT_EQ(f.wsc().ram[0xD519], 0);  // the upper strip clears the pause it set
}

TEST(SceneWarps, VehicleWarpSavesThePlaceAndBoardsVehicleThree) {
  scene_battles_world::Field f;
  f.wsc().ram[0xD0DC] = 0x10;
  f.wsc().ram[0xD0DD] = 5;
  f.wsc().ram[0xD0DE] = 6;
  for (std::uint16_t at = 0xD0B7; at <= 0xD0BA; ++at) f.wsc().ram[at] = 0x42;
  // The new place is loaded and faded in long after these writes: the command's first 60
  // frames (the fade to black and the writes) are enough.
  f.w.rig.set_ram16(event_world::kStubTarget, 0x1CC6);
  (void)field_world::call_from_ram(f.w.rig, 0xC000, 0x1130, 60, kHighCaller);
  EXPECT_EQ(f.wsc().ram[0xD0D7], 0x10);
  EXPECT_EQ(f.wsc().ram[0xD0D8], 5);
  EXPECT_EQ(f.wsc().ram[0xD0D9], 6);
  EXPECT_EQ(f.wsc().ram[0xD0DC], 0x88);
  EXPECT_EQ(f.wsc().ram[0xD0D6], 3);
  EXPECT_EQ(f.wsc().ram[0xC810], 3);
  for (std::uint16_t at = 0xD0B7; at <= 0xD0BA; ++at) EXPECT_EQ(f.wsc().ram[at], 0) << at;
}

}  // namespace
}  // namespace tamrok::test
