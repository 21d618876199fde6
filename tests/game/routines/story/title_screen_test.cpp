// The opening, the intro's scenes and the title screen run natively on the synthetic field: the
// opening's fixed length, the field frames and view moves of the scenes, the walkers' poses, the
// panels' climb, and the title screen's end, skipped at each of its steps or played through.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/story/intro_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using game::hooks::Args;
using game::hooks::Event;
using intro_world::IntroRig;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;

std::vector<Args> scene_events(const IntroRig& r) {
  std::vector<Args> out;
  for (const auto& e : r.hooks.events(Event::intro_scene)) out.push_back(e.args);
  return out;
}

std::string describe(const std::vector<Args>& events) {
  std::string s;
  for (const Args& a : events) {
    s += "{" + std::to_string(a.a) + ", " + std::to_string(a.b) + ", " + std::to_string(a.c) + "} ";
  }
  return s;
}

TEST(Opening, Plays251FramesWhateverKeysAreHeld) {
  for (const std::uint16_t keys : {std::uint16_t{0}, kA, std::uint16_t{emu::Wsc::kKeyStart}}) {
    IntroRig r;
    r.rig.script_keys({{0, keys}});
    r.rig.set_ram8(0xC820, 0x21);
    ASSERT_TRUE(r.call_far(0xC000, 0x3D92, 260)) << keys;
    EXPECT_EQ(r.frames(), 251) << keys;
    EXPECT_EQ(r.rig.cpu().sp, intro_world::kEntrySp) << "the far return taken";
    EXPECT_EQ(r.rig.ram8(0xC820), 0) << "no music wanted";
    EXPECT_EQ(r.rig.wsc().in8(0x00), 0x01) << "screen 1 on";
    const auto events = scene_events(r);
    ASSERT_EQ(events.size(), 2u) << describe(events);
    EXPECT_EQ(events[0].a, 2);
    EXPECT_EQ(events[1].a, 0);
  }
}

// What each intro frame saw: the field upload switch, the player's pose, RAM words.
struct FrameLog {
  std::vector<std::uint8_t> field;  // RAM 0xC813 at each keypad read
  std::vector<std::uint8_t> pose;   // RAM 0xD521
  std::vector<std::uint16_t> scene;  // word 0xC81A
  std::vector<std::uint8_t> walkers;  // progress counter 14
  game::hooks::Subscription subscription;

  explicit FrameLog(IntroRig& r) {
    subscription = r.rig.session().registry.subscribe(
        Event::frame_wait, [this](game::Machine& m, const Args& a) {
          if (a.a != 1) return;
          field.push_back(m.rd8(0, 0xC813));
          pose.push_back(m.rd8(0, 0xD521));
          scene.push_back(m.rd16(0, 0xC81A));
          walkers.push_back(static_cast<std::uint8_t>(m.rd8(0, 0xD0AD) >> 4));
        });
  }
  int presented() const {
    int n = 0;
    for (const std::uint8_t f : field) n += f != 0;
    return n;
  }
};

// The view and the player's cell when the scene's field has been set up (Event 33 {4}).
struct FieldStart {
  std::uint16_t view_x = 0, view_y = 0;
  std::uint8_t x = 0, y = 0;
  game::hooks::Subscription subscription;
  explicit FieldStart(IntroRig& r) {
    subscription = r.rig.session().registry.subscribe(
        Event::intro_scene, [this](game::Machine& m, const Args& a) {
          if (a.a != 4) return;
          view_x = m.rd16(0, 0xD59D);
          view_y = m.rd16(0, 0xD59F);
          x = m.rd8(0, 0xD0DD);
          y = m.rd8(0, 0xD0DE);
        });
  }
};

TEST(IntroScenes, FirstSceneClimbsNorthOverItsFieldFrames) {
  IntroRig r;
  FrameLog log(r);
  FieldStart start(r);
  ASSERT_TRUE(r.call_near(0x3E6E, 700));
  EXPECT_EQ(log.presented(), 160);
  EXPECT_EQ(start.y, 0x1B);
  EXPECT_EQ(r.rig.ram8(0xD0DE), 0x1B - 10) << "a row drawn ahead every 16 pixels";
  EXPECT_EQ(r.rig.ram16(0xD59F), static_cast<std::uint16_t>(start.view_y - 160));
  EXPECT_EQ(r.rig.ram8(0xD0DC), 0xC9);
  EXPECT_EQ(r.rig.ram8(0xD005), 0xAD);
  const auto events = scene_events(r);
  ASSERT_EQ(events.size(), 3u) << describe(events);
  EXPECT_EQ(events[0].a, 1);
  EXPECT_EQ(events[1].a, 3);
  EXPECT_EQ(events[2].a, 4);
}

TEST(IntroScenes, ThirdSceneMovesEastOnEveryFourthCount) {
  IntroRig r;
  FrameLog log(r);
  FieldStart start(r);
  ASSERT_TRUE(r.call_near(0x418F, 700));
  EXPECT_EQ(log.presented(), 128 + 107 + 32) << "the climb east, the still view, the brightening";
  EXPECT_EQ(start.x, 0x11);
  EXPECT_EQ(r.rig.ram8(0xD0DD), 0x11 + 8) << "a column drawn ahead every 64 counts";
  EXPECT_EQ(r.rig.ram16(0xD59D), static_cast<std::uint16_t>(start.view_x + 128));
  EXPECT_EQ(r.rig.ram16(0xD522), 0x00E0);
  EXPECT_EQ(r.rig.ram16(0xD524), 0x00A0);
}

TEST(IntroScenes, SecondSceneWalkersTakePosesByTheCount) {
  IntroRig r;
  FrameLog log(r);
  ASSERT_TRUE(r.call_near(0x3F63, 900));
  // The walkers' 160 frames precede the 32 of the brightening.
  std::vector<std::uint8_t> expected;
  const auto walk = [&expected](int frames, unsigned shift) {
    for (int cx = frames; cx >= 1; --cx) expected.push_back(9 | ((cx >> shift) & 1) * 2);
  };
  walk(32, 5);
  walk(96, 4);
  walk(32, 5);
  ASSERT_GE(log.pose.size(), 192u);
  const std::size_t first = log.pose.size() - 192;
  const std::vector<std::uint8_t> seen(log.pose.begin() + first, log.pose.end() - 32);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(seen[0], 11) << "CX = 32 has bit 5 set";
  EXPECT_EQ(std::vector<std::uint8_t>(seen.begin() + 32, seen.begin() + 34),
            (std::vector<std::uint8_t>{9, 11}))
      << "CX = 96 gives pose 9 for one frame, then 11 from 95";
  EXPECT_EQ(log.walkers[first], 1);
  EXPECT_EQ(log.walkers[first + 32], 2);
  EXPECT_EQ(r.rig.ram8(0xD0AD) >> 4, 0) << "progress counter 14 back to 0";
  EXPECT_EQ(r.rig.ram8(0xD0DE), 0x27 + 4) << "four forced steps the way the player faces (facing "
                                              "2 is a step down in the fixture's table)";
}

TEST(IntroScenes, PanelsClimbThroughThreePicturesThenBrighten) {
  IntroRig r;
  FrameLog log(r);
  ASSERT_TRUE(r.call_near(0x474A, 1000));
  ASSERT_EQ(log.scene.size(), 864u + 64u);
  int per_scene[3] = {};
  for (std::size_t i = 0; i < 864; ++i) {
    ASSERT_LE(log.scene[i], 2) << "frame " << i;
    ++per_scene[log.scene[i]];
  }
  EXPECT_EQ(per_scene[2], 288);
  EXPECT_EQ(per_scene[1], 288);
  EXPECT_EQ(per_scene[0], 288);
  EXPECT_EQ(r.rig.ram16(0xC81A), 0);
  EXPECT_EQ(r.rig.wsc().in8(0x11), static_cast<std::uint8_t>(-432)) << "8 pixels a row, 54 rows";
  const auto events = scene_events(r);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].a, 5);
}

}  // namespace
}  // namespace tamrok::test
