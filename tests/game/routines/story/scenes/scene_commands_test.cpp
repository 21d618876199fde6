// The story scenes' player, view, sprite, projectile and orbit commands run natively on the
// synthetic field: where the walks lead and in what order, what the shake and the pan leave, the
// grids' sprites and count, the shower's life as its handler lives it, the projectiles' resting
// sprite and its removal, the darkening's levels, and what the orbiting-sprite scene gives back.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/story/scenes/scene_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using scene_world::put16;

// The routines are called from RAM 0x0D00, clear of the sound driver's state (RAM 0x0600 on),
// which the effects they play rewrite: a far call of seg:off, or of a near routine of bank 0x3C
// through the scene bank's stub, with interrupts on; `sample` is called before each frame.
constexpr std::uint16_t kCaller = 0x0D00;

::testing::AssertionResult call(scene_world::Field& f, std::uint16_t segment, std::uint16_t offset,
                                int frames, const std::function<void()>& sample = {}) {
  return field_world::call_from_ram(f.w.rig, segment, offset, frames, kCaller, sample);
}

::testing::AssertionResult call_near(scene_world::Field& f, std::uint16_t offset, int frames,
                                     const std::function<void()>& sample = {}) {
  f.w.rig.set_ram16(event_world::kStubTarget, offset);
  return call(f, 0xC000, static_cast<std::uint16_t>(event_world::kSceneStub), frames, sample);
}

int effects_played(const HookRecorder& hooks, int id) {
  const auto sounds = hooks.events(game::hooks::Event::sound_dispatch);
  return static_cast<int>(std::count_if(sounds.begin(), sounds.end(), [id](const auto& r) {
    return r.args.a == id && r.args.b == 1;
  }));
}

// --- The player and the field view ---

// The walks' directions, read off the facing each step writes. A person at (3, 1) blocks the way
// up: the steps still count and the walk ends short.
TEST(ScenePlayer, WalksStepTowardTheTargetRowsOrColumnsFirst) {
  struct Case {
    const char* what;
    std::uint16_t offset;  // the walk's routine in bank 0x3C
    std::uint16_t target;  // BH = row, BL = column
    bool blocked;
    std::vector<std::uint8_t> facings;
  };
  const Case cases[] = {
      {"two rows up", 0x012D, 0x0003, false, {1, 1}},
      {"three columns left", 0x012D, 0x0200, false, {2, 2, 2}},
      {"up and left, rows first", 0x012D, 0x0102, false, {1, 2}},
      {"up and left, columns first", 0x01B0, 0x0102, false, {2, 1}},
      {"two rows up past a person", 0x012D, 0x0003, true, {1, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    scene_world::Field f;
    if (k.blocked) event_world::place_npc(f.wsc(), 0, 3, 1, 0x01);
    f.w.rig.set_ram8(0xC811, 0x5A);
    f.w.rig.set_ram8(0xC810, 0);
    f.wsc().cpu.bx = k.target;
    // Each step writes its direction to the facing byte (0, down, is walked by none of these).
    std::vector<std::uint8_t> facings;
    HookRecorder hooks(f.w.rig.session());
    ASSERT_TRUE(call(f, 0xC000, k.offset, 200, [&] {
      const std::uint8_t facing = f.w.rig.ram8(0xC810);
      if (facing != 0 && (facings.empty() || facings.back() != facing)) facings.push_back(facing);
    }));
    std::vector<std::uint8_t> expected = k.facings;
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(facings, expected) << "the directions in the order walked";
    const std::uint8_t column = k.blocked ? 3 : static_cast<std::uint8_t>(k.target);
    const std::uint8_t row = k.blocked ? 2 : static_cast<std::uint8_t>(k.target >> 8);
    EXPECT_EQ(f.w.rig.ram8(0xD0DD), column);
    EXPECT_EQ(f.w.rig.ram8(0xD0DE), row);
    if (k.blocked) {
      EXPECT_EQ(hooks.count(game::hooks::Event::frame_wait), 2)
          << "each blocked step counts with one idle field frame, and none is retried";
    }
    EXPECT_EQ(f.w.rig.ram8(0xC811), 0x5A) << "the walk-animation byte comes back";
    EXPECT_EQ(f.wsc().cpu.bx, k.target) << "registers kept";
  }
}

TEST(ScenePlayer, TurnReadsTheFacingTableByTheOldFacing) {
  scene_world::Field f;
  f.w.rig.set_ram8(0xC810, 2);
  ASSERT_TRUE(call_near(f, 0x0109, 3));
  EXPECT_EQ(f.w.rig.ram8(0xC810), scene_world::kFacingTable[4]) << "ROM 0x3C0129";
  EXPECT_EQ(f.w.rig.ram8(0xD521), scene_world::kFacingTable[5]) << "ROM 0x3C012A";
  EXPECT_EQ(f.wsc().cpu.bx, 4);
  EXPECT_EQ(f.wsc().cpu.ax & 0xFF, scene_world::kFacingTable[5]);
}

// The first draw's index is the random counter + 1 + the VBlank counter; a byte below 8 there
// gives the offset -8.
TEST(ScenePlayer, ShakeDisplacesThePortsSixtyFramesAndLeavesTheFieldsScroll) {
  scene_world::Field f;
  const CartridgeImage& image = scene_world::shared_image();
  int low = 0;
  while (image.bytes()[0x340BD7 + low] >= 8) ++low;
  f.wsc().out8(0x10, 0x04);
  f.wsc().out8(0x11, 0x30);
  f.w.rig.set_ram8(0xC80A, static_cast<std::uint8_t>(low - 1 - f.w.rig.ram8(0xC80C)));
  f.w.rig.set_ram8(0xC80B, 0);
  const std::vector<std::uint8_t> scroll(f.wsc().ram.begin() + 0xD511,
                                         f.wsc().ram.begin() + 0xD515);
  const std::uint16_t counter = f.w.rig.ram16(0xC80A);
  const std::uint64_t start = f.wsc().frame_counter;
  std::vector<std::uint8_t> xs;
  ASSERT_TRUE(call(f, 0xC000, 0x0233, 90, [&] { xs.push_back(f.wsc().in8(0x10)); }));
  EXPECT_EQ(f.w.rig.ram16(0xC80A), counter + 60) << "two draws for each of 30 displacements";
  EXPECT_GE(f.wsc().frame_counter - start, 60u) << "30 displacements of 2 frames";
  EXPECT_LE(f.wsc().frame_counter - start, 61u);
  const auto moved = std::find_if(xs.begin(), xs.end(), [](std::uint8_t x) { return x != 0x04; });
  ASSERT_NE(moved, xs.end());
  EXPECT_EQ(*moved, 0xFC) << "base 4, offset -8";
  EXPECT_EQ(std::vector<std::uint8_t>(f.wsc().ram.begin() + 0xD511, f.wsc().ram.begin() + 0xD515),
            scroll);
  EXPECT_EQ(f.wsc().in8(0x10), 0x04);
  EXPECT_EQ(f.wsc().in8(0x12), 0x04) << "screen 2 ends on screen 1's scroll";
  EXPECT_EQ(f.wsc().in8(0x13), 0x30);
}

TEST(ScenePlayer, PanTakesItsFramesAndGivesBackWhatItChanged) {
  scene_world::Field f;
  f.w.rig.set_ram16(0xD524, 0x0040);
  const std::vector<std::uint16_t> watched = {0xD512, 0xD514, 0xD59F, 0xD524, 0xD0DE};
  std::vector<std::uint16_t> before;
  for (const std::uint16_t at : watched) before.push_back(f.w.rig.ram16(at));
  HookRecorder hooks(f.w.rig.session());
  const std::uint64_t start = f.wsc().frame_counter;
  std::uint16_t highest_view = 0;
  std::uint16_t lowest_view = 0xFFFF;
  ASSERT_TRUE(call_near(f, 0x0767, 340, [&] {
    highest_view = std::max(highest_view, f.w.rig.ram16(0xD59F));
    lowest_view = std::min(lowest_view, f.w.rig.ram16(0xD59F));
  }));
  EXPECT_EQ(hooks.count(game::hooks::Event::frame_wait), 224) << "112 field frames each way";
  // The frame the call starts in is counted too when it returns in a later one.
  EXPECT_GE(f.wsc().frame_counter - start, 112u + 75u + 112u);
  EXPECT_LE(f.wsc().frame_counter - start, 112u + 75u + 112u + 1);
  EXPECT_EQ(static_cast<std::uint16_t>(highest_view - lowest_view), 112);
  for (std::size_t i = 0; i < watched.size(); ++i) {
    EXPECT_EQ(f.w.rig.ram16(watched[i]), before[i]) << "RAM 0x" << std::hex << watched[i];
  }
}

// --- Sprite grids, sparkles and the shower ---

TEST(SceneSprites, GridsWriteFromTheCountAndAddToIt) {
  struct Case {
    std::uint16_t offset, size, dx;
    std::uint8_t count, count_after;
    std::uint16_t ax;
  };
  const Case cases[] = {
      {0x028C, 0x0203, 0, 10, 16, 6},
      {0x028C, 0x1010, 0, 0x20, 0x20, 0x0100},
      {0x02A3, 0x0203, 0x0200, 10, 16, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("grid 0x" + std::to_string(k.size) + " at 0x" + std::to_string(k.offset));
    scene_world::Field f;
    for (int i = 0; i < 256; ++i) {
      f.w.rig.set_ram16(static_cast<std::uint16_t>(0x0800 + 2 * i),
                        static_cast<std::uint16_t>(0x100 + i));
    }
    for (int i = 0; i < 0x200; ++i) f.w.rig.set_ram8(static_cast<std::uint16_t>(0xC000 + i), 0xEE);
    f.w.rig.set_ram8(0xC80F, k.count);
    auto& cpu = f.wsc().cpu;
    cpu.ds = 0;
    cpu.si = 0x0800;
    cpu.cx = k.size;
    cpu.bx = 0x3020;
    cpu.dx = k.dx;
    ASSERT_TRUE(call(f, 0xC000, k.offset, 3));
    EXPECT_EQ(f.w.rig.ram8(0xC80F), k.count_after);
    EXPECT_EQ(cpu.ax, k.ax);
    if (k.size == 0x0203) {
      EXPECT_EQ(f.w.rig.ram16(0xC000 + 4 * 9), 0xEEEE) << "sprite 9 untouched";
      for (int s = 0; s < 6; ++s) {
        const auto at = static_cast<std::uint16_t>(0xC000 + 4 * (10 + s));
        EXPECT_EQ(f.w.rig.ram16(at), 0x100 + s + k.dx) << "sprite " << 10 + s;
        EXPECT_EQ(f.w.rig.ram8(at + 3), 0x20 + 8 * (s % 3));
        EXPECT_EQ(f.w.rig.ram8(at + 2), 0x30 + 8 * (s / 3));
      }
      EXPECT_EQ(f.w.rig.ram16(0xC000 + 4 * 16), 0xEEEE) << "sprite 16 untouched";
    }
  }
}

TEST(SceneSprites, SparkleShowsThreePicturesAtThePlayerOrAPerson) {
  struct Case {
    std::uint8_t al;
    std::uint8_t x, y;
  };
  // The player at its sprite bytes; person 3 at half its map position less the view, plus 4.
  const Case cases[] = {{0xFF, 0x58, 0x44}, {3, 0xD0 / 2 - 0x20 + 4, 0x90 / 2 - 0x10 + 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE("AL = " + std::to_string(k.al));
    scene_world::Field f;
    f.w.rig.set_ram16(0xD522, 0x1158);
    f.w.rig.set_ram16(0xD524, 0x2244);
    f.w.rig.set_ram16(0xD59D, 0x20);
    f.w.rig.set_ram16(0xD59F, 0x10);
    event_world::place_npc(f.wsc(), 3, 2, 2, 0x01);
    f.w.rig.set_ram16(0xD5AE + 60 + 6, 0xD0);
    f.w.rig.set_ram16(0xD5AE + 60 + 8, 0x90);
    f.wsc().cpu.ax = k.al;
    f.w.rig.set_ram8(0xC80F, 0);
    // The sparkle is the first sprite of its field frame: sprite 0's entry when the frame ends.
    std::vector<std::uint16_t> tiles;
    std::uint64_t frame = f.wsc().frame_counter;
    HookRecorder hooks(f.w.rig.session());
    ASSERT_TRUE(call_near(f, 0x02CC, 40, [&] {
      if (f.wsc().frame_counter == frame) return;
      frame = f.wsc().frame_counter;
      const std::uint16_t tile = f.w.rig.ram16(0xC000);
      if (tile >= 0x2C80 && tile <= 0x2C82 && (tiles.empty() || tiles.back() != tile)) {
        tiles.push_back(tile);
        EXPECT_EQ(f.w.rig.ram8(0xC003), k.x);
        EXPECT_EQ(f.w.rig.ram8(0xC002), k.y);
      }
    }));
    EXPECT_EQ(tiles, (std::vector<std::uint16_t>{0x2C80, 0x2C81, 0x2C82}));
    EXPECT_EQ(effects_played(hooks, 1), 1);
    EXPECT_EQ(f.wsc().cpu.ax & 0xFF, k.al) << "registers kept";
  }
}

// The shower set up by its command, then run by its handler in field frames until it removes
// itself: 299 frames, effect 95 in frame 25 alone.
TEST(SceneSprites, ShowerLivesTwoHundredNinetyNineFieldFrames) {
  scene_world::Field f;
  f.w.rig.set_ram16(0xD501, 0);
  ASSERT_TRUE(call_near(f, 0x0580, 3));
  ASSERT_EQ(f.w.rig.ram16(0xD501), 0x061F);
  for (int n = 0; n < 32; ++n) {
    const auto at = static_cast<std::uint16_t>(0xD700 + 11 * n);
    const std::uint16_t x = f.w.rig.ram16(at);
    EXPECT_EQ(x % 16, 0);
    EXPECT_GE(x / 16, 336);
    EXPECT_LE(x / 16, 400);
    EXPECT_EQ(f.w.rig.ram16(at + 4), f.w.rig.ram16(at + 6));
    EXPECT_EQ(f.w.rig.ram8(at + 8) % 4, 0);
  }
  // A second set-up while the handler stands changes nothing.
  const std::vector<std::uint8_t> records(f.wsc().ram.begin() + 0xD6FE,
                                          f.wsc().ram.begin() + 0xD860);
  ASSERT_TRUE(call_near(f, 0x0580, 3));
  EXPECT_TRUE(std::equal(records.begin(), records.end(), f.wsc().ram.begin() + 0xD6FE));

  HookRecorder hooks(f.w.rig.session());
  int frames = 0;
  while (f.w.rig.ram16(0xD501) != 0 && frames < 400) {
    ASSERT_TRUE(call(f, 0x5000, 0x05A6, 3));  // update_field_frame
    ++frames;
    if (frames == 24) EXPECT_EQ(effects_played(hooks, 95), 0);
    if (frames == 25) EXPECT_EQ(effects_played(hooks, 95), 1) << "in the 25th frame";
  }
  EXPECT_EQ(frames, 300) << "299 frames, then the 300th call removes the handler";
  EXPECT_EQ(f.w.rig.ram16(0xD6FE), 299);
  EXPECT_EQ(effects_played(hooks, 95), 1);
}

// A particle whose map position less the view is X 239 shows at 223; at 240 it is not drawn.
TEST(SceneSprites, ShowerDrawsParticlesInsideTheWindowOnly) {
  struct Case {
    int x, y;
    bool drawn;
  };
  const Case cases[] = {{239, 50, true}, {240, 50, false}, {100, 159, true}, {100, 160, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + ", " + std::to_string(k.y));
    scene_world::Field f;
    f.w.rig.set_ram16(0xD59D, 0x40);
    f.w.rig.set_ram16(0xD59F, 0x20);
    f.w.rig.set_ram16(0xD6FE, 40);
    for (int n = 0; n < 32; ++n) {
      const auto at = static_cast<std::uint16_t>(0xD700 + 11 * n);
      f.w.rig.set_ram8(static_cast<std::uint16_t>(at + 8), n == 0 ? 0 : 9);  // the others wait
      f.w.rig.set_ram8(static_cast<std::uint16_t>(at + 9), 1);
      f.w.rig.set_ram8(static_cast<std::uint16_t>(at + 10), 6);
    }
    f.w.rig.set_ram16(0xD700, static_cast<std::uint16_t>((k.x + 0x40) * 16 + 20));
    f.w.rig.set_ram16(0xD702, static_cast<std::uint16_t>((k.y + 0x20) * 16 + 20));
    f.w.rig.set_ram16(0xD704, 20);
    f.w.rig.set_ram16(0xD706, 20);
    f.w.rig.set_ram8(0xC80F, 0);
    ASSERT_TRUE(call_near(f, 0x061F, 3));
    EXPECT_EQ(f.w.rig.ram8(0xC80F), k.drawn ? 1 : 0);
    EXPECT_EQ(f.w.rig.ram8(0xD700 + 11 + 8), 8) << "the next particle waited";
    if (k.drawn) {
      EXPECT_EQ(f.w.rig.ram8(0xC003), k.x - 16);
      EXPECT_EQ(f.w.rig.ram8(0xC002), k.y - 16);
      EXPECT_EQ(f.w.rig.ram16(0xC000), 0x0C81) << "its tile changed with the phase";
      EXPECT_EQ(f.w.rig.ram8(0xD709), 8);
    }
  }
}

// --- Projectiles and the darkening ---

// The step tables: the projectile's third step (0xFF frames) comes in the burst's last pass,
// where it moves and draws once; the main animation's fourth step ends the burst in the next
// pass, before its sprite and without a field frame.
TEST(SceneProjectiles, BurstEndsOnItsTableWithTheLastProjectileSpriteListed) {
  scene_world::Field f;
  f.w.rig.set_ram16(0xD59D, 0);
  f.w.rig.set_ram16(0xD59F, 0);
  f.w.rig.set_ram8(0xC80F, 0);
  HookRecorder hooks(f.w.rig.session());
  ASSERT_TRUE(call_near(f, 0x0382, 30));
  EXPECT_EQ(hooks.count(game::hooks::Event::frame_wait), 6);
  EXPECT_EQ(f.w.rig.ram8(0xD701), 252);
  EXPECT_EQ(f.w.rig.ram8(0xD702), 232);
  EXPECT_EQ(f.w.rig.ram8(0xD705), 0xFF);
  EXPECT_EQ(f.w.rig.ram8(0xD706), 2);
  EXPECT_EQ(f.w.rig.ram8(0xC80F), 1) << "the projectile drawn in the last pass";
  // Seven moves from (0, 236) at (-0.5, -1) with 1/16 added to the Y speed in each.
  EXPECT_EQ(f.w.rig.ram16(0xD708), static_cast<std::uint16_t>(7 * 0xFF80));
  EXPECT_EQ(f.w.rig.ram16(0xD70E), 0xFF00 + 7 * 0x10);
  EXPECT_EQ(f.w.rig.ram8(0xD521), 0x42);
  EXPECT_EQ(f.w.rig.ram8(0xC810), 1);
  EXPECT_EQ(effects_played(hooks, 45), 1);
}

TEST(SceneProjectiles, FallingProjectileRestsUntilItsHandlerIsRemoved) {
  scene_world::Field f;
  f.w.rig.set_ram16(0xD59D, 0);
  f.w.rig.set_ram16(0xD59F, 0);
  f.w.rig.set_ram16(0xD503, 0);
  f.w.rig.set_ram16(0xD505, 0);
  HookRecorder hooks(f.w.rig.session());
  ASSERT_TRUE(call_near(f, 0x06CE, 60));
  EXPECT_EQ(hooks.count(game::hooks::Event::frame_wait), 40);
  EXPECT_EQ(f.w.rig.ram16(0xD501), 0x06BE);
  EXPECT_EQ(f.w.rig.ram16(0xD6FE), 0x3E40) << "X 0x340 - 0, Y 0x2F0 - 0 + 78, low bytes";
  EXPECT_EQ(effects_played(hooks, 38), 1);
  EXPECT_EQ(effects_played(hooks, 96), 1);
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(call(f, 0x5000, 0x05A6, 3));
    EXPECT_EQ(f.w.rig.ram16(0xC000), 0x0C90) << "the resting sprite leads every field frame";
    EXPECT_EQ(f.w.rig.ram8(0xC002), 0x3E);
    EXPECT_EQ(f.w.rig.ram8(0xC003), 0x40);
  }
  f.w.rig.set_ram16(0xD503, 0x1087);
  f.w.rig.set_ram16(0xD505, 0x1E2A);
  ASSERT_TRUE(call_near(f, 0x0760, 3));
  EXPECT_EQ(f.w.rig.ram16(0xD501), 0);
  EXPECT_EQ(f.w.rig.ram16(0xD503), 0x1087);
  EXPECT_EQ(f.w.rig.ram16(0xD505), 0x1E2A);
  EXPECT_EQ(f.wsc().cpu.ax, 0);
}

TEST(SceneProjectiles, DarkeningLowersPalettesZeroToThreeEightLevels) {
  scene_world::Field f;
  for (int p = 0; p < 16; ++p) {
    for (int c = 0; c < 16; ++c) {
      f.w.rig.set_ram16(static_cast<std::uint16_t>(0xC400 + 32 * p + 2 * c),
                        p % 2 ? 0x0FFF : 0x0A5F);
    }
  }
  const std::uint64_t start = f.wsc().frame_counter;
  ASSERT_TRUE(call_near(f, 0x0555, 90));
  EXPECT_GE(f.wsc().frame_counter - start, 72u);
  EXPECT_LE(f.wsc().frame_counter - start, 73u);
  EXPECT_EQ(f.wsc().cpu.cx, 0);
  for (int p = 0; p < 16; ++p) {
    const std::uint16_t before = p % 2 ? 0x0FFF : 0x0A5F;
    const std::uint16_t after = p % 2 ? 0x0777 : 0x0207;
    EXPECT_EQ(f.w.rig.ram16(static_cast<std::uint16_t>(0xC400 + 32 * p + 30)),
              p < 4 ? after : before)
        << "palette " << p;
  }
}

// --- The orbiting-sprite scene ---

TEST(SceneOrbit, SceneSpiralsTheLightsAndGivesBackPeopleAndPalettes) {
  struct Run {
    std::uint64_t frames;
    std::vector<std::uint8_t> people;
  };
  std::vector<Run> runs;
  for (const std::uint8_t window : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE("RAM 0xC812 = " + std::to_string(window));
    scene_world::Field f;
    event_world::place_npc(f.wsc(), 0, 4, 2, 0x01);
    event_world::place_npc(f.wsc(), 5, 1, 3, 0x02, 0x10);
    f.w.rig.set_ram8(0xC812, window);
    for (int i = 0; i < 0x200; ++i)
      f.w.rig.set_ram8(static_cast<std::uint16_t>(0xC600 + i),
                       static_cast<std::uint8_t>(i * 5 + 1));
    const std::vector<std::uint8_t> people(f.wsc().ram.begin() + 0xD5AE,
                                           f.wsc().ram.begin() + 0xD5AE + 320);
    HookRecorder hooks(f.w.rig.session());
    const std::uint64_t start = f.wsc().frame_counter;
    // The radius when the turn first reaches 70, after the 20 faster frames.
    std::uint16_t radius_at_full_speed = 0;
    ASSERT_TRUE(call_near(f, 0x07D6, 900, [&] {
      if (radius_at_full_speed == 0 && f.w.rig.ram16(0xD6FE + 6) == 70) {
        radius_at_full_speed = f.w.rig.ram16(0xD6FE + 8);
      }
    }));
    EXPECT_EQ(radius_at_full_speed, 325) << "0x06E0 - 1375 - 60";
    for (const std::uint16_t record : {0xD6FE, 0xD70A, 0xD716}) {
      EXPECT_EQ(f.w.rig.ram16(record + 4), 3) << "53 less 50";
      EXPECT_EQ(f.w.rig.ram16(record + 6), 70) << "10 and 20 times 3";
      EXPECT_EQ(f.w.rig.ram16(record + 8), 25) << "325, then 100 x 3 less";
    }
    EXPECT_TRUE(std::equal(people.begin(), people.end(), f.wsc().ram.begin() + 0xD5AE))
        << "the people stand where they stood";
    EXPECT_TRUE(std::equal(f.wsc().ram.begin() + 0xC400, f.wsc().ram.begin() + 0xC600,
                           f.wsc().ram.begin() + 0xC600))
        << "the working palettes end as the targets";
    for (const int effect : {0x71, 0x72, 0x29, 0x73}) {
      EXPECT_EQ(effects_played(hooks, effect), window == 0 ? 1 : 0) << "effect " << effect;
    }
    runs.push_back({f.wsc().frame_counter - start, people});
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].frames - runs[1].frames, 32u) << "the 32 field frames of the shown figure";
}

}  // namespace
}  // namespace tamrok::test
