// The story scenes' handler-driven effects (the periodic sound and its red fade, the flying
// sprite, the random poses) against their stand-ins (or the game's code with TAMROK_TEST_ROM),
// frame by frame on the scene commands' synthetic field, and run natively for what the effects
// leave: the sound's period in field frames and the fade's levels.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/story/scenes/scene_motion_world.h"
#include "game/routines/story/scenes/scene_test_steps.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace scene_steps;

// --- The periodic sound and its red fade ---

// Palettes whose colours differ, with the fade's named values: targets 0x0ABC and 0x0A12,
// working 0x0A53 and 0x0AF3 in palette 0.
const Prepare kFadePalettes = [](emu::Wsc& wsc) {
  for (int i = 0; i < 0x200; ++i) wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(i * 13 + 5);
  for (int i = 0; i < 0x200; ++i) wsc.ram[0xC600 + i] = static_cast<std::uint8_t>(i * 7 + 2);
  put16(wsc, 0xC600, 0x0ABC);
  put16(wsc, 0xC602, 0x0A12);
  put16(wsc, 0xC400, 0x0A53);
  put16(wsc, 0xC402, 0x0AF3);
};

TEST(SceneSoundFadeAgainstRom, FadeAndPeriodicSound) {
  expect_effects({
      {"fade, nothing installed", 0x3C0F98, all({kFadePalettes, ram16(0xD501, 0)}), 40},
      {"fade over another handler", 0x3C0F98, all({kFadePalettes, ram16(0xD501, 0x113F)}), 40},
      {"countdown 1 plays", 0x3C0FE3, ram8(0xD6FE, 1)},
      {"countdown 2 waits", 0x3C0FE3, ram8(0xD6FE, 2)},
      {"countdown 0 wraps to 0xFF", 0x3C0FE3, ram8(0xD6FE, 0)},
      {"countdown 41", 0x3C0FE3, ram8(0xD6FE, 41)},
  });
}

// After the start, the first field frame plays effect 107 and every 40th field frame after it;
// the fade's own frame waits do not count.
TEST(SceneSoundFade, EffectComesInTheFirstFieldFrameAndEveryFortieth) {
  scene_motion_world::Field f;
  kFadePalettes(f.wsc());
  ASSERT_TRUE(call_near(f, 0x0F98, 40));
  EXPECT_EQ(f.w.rig.ram16(0xD501), 0x0FE3);
  EXPECT_EQ(f.w.rig.ram8(0xD519), 0);
  // Target 0x0ABC keeps its red level; the working colours step 8 levels toward it.
  EXPECT_EQ(f.w.rig.ram16(0xC600), 0x0A00);
  EXPECT_EQ(f.w.rig.ram16(0xC400), 0x0A00);
  EXPECT_EQ(f.w.rig.ram16(0xC402), 0x0A70);
  HookRecorder hooks(f.w.rig.session());
  std::vector<int> played_at;
  for (int frame = 1; frame <= 81; ++frame) {
    const int before = effects_played(hooks, 107);
    ASSERT_TRUE(call(f, 0x5000, 0x05A6, 4));
    if (effects_played(hooks, 107) != before) played_at.push_back(frame);
  }
  EXPECT_EQ(played_at, (std::vector<int>{1, 41, 81}));
}

// --- The flying sprite ---

TEST(SceneFlyingSpriteAgainstRom, PlaceGlideAndDraw) {
  expect_effects({
      {"start, view (0, 0)", 0x3C0FF9, view(0, 0)},
      {"start, view (0x1F8, 0x1C8)", 0x3C0FF9, view(0x1F8, 0x1C8)},
      {"start, view (0x300, 0x10): wraps", 0x3C0FF9, view(0x300, 0x10)},
      {"glide from (0x20, 0x1D): step (0, 0)", 0x3C1042,
       all({ram8(0xD0DD, 0x20), ram8(0xD0DE, 0x1D), ram16(0xD6FE, 0x3050), ram16(0xD503, 0x1087)}),
       90},
      {"glide from column 0x10: DL = 0xF0", 0x3C1042,
       all({ram8(0xD0DD, 0x10), ram8(0xD0DE, 0x1E), ram16(0xD6FE, 0x10F0), ram16(0xD503, 0x1087)}),
       90},
      {"frame at counter 0", 0x3C1087, all({ram16(0xC80C, 0), ram16(0xD6FE, 0x2040)})},
      {"frame at counter 3", 0x3C1087, all({ram16(0xC80C, 3), ram16(0xD6FE, 0x2040)})},
      {"frame at counter 4", 0x3C1087, all({ram16(0xC80C, 4), ram16(0xD6FE, 0x2040)})},
      {"frame at counter 15, wrapping at (0xF8, 0xF0)", 0x3C1087,
       all({ram16(0xC80C, 15), ram16(0xD6FE, 0xF0F8)})},
      {"frame at counter 16", 0x3C1087, all({ram16(0xC80C, 16), ram16(0xD6FE, 0x2040)})},
  });
}

// --- Random poses ---

// Records 1 and 3 in use, 2 empty; record 0 empty with its y at 0x0200.
const Prepare kPosers = [](emu::Wsc& wsc) {
  event_world::place_npc(wsc, 1, 2, 2, 0x41);
  wsc.ram[0xD5AE + 40] = 0xFF;
  event_world::place_npc(wsc, 3, 4, 2, 0x05);
  wsc.ram[0xD5AE] = 0xFF;
  put16(wsc, 0xD5AE + 8, 0x0200);
  wsc.ram[0xC80A] = 0x5C;
};

TEST(SceneRandomPosesAgainstRom, StartDrawAndStop) {
  expect_effects({
      {"start", 0x3C1137, ram16(0xD501, 0x0FE3)},
      {"counter 0x0140 draws", 0x3C113F, all({kPosers, ram16(0xC80C, 0x0140)})},
      {"counter 0x0100 draws with every record in use", 0x3C113F,
       all({kPosers, ram8(0xD5AE + 40, 0x02), ram16(0xC80C, 0x0100)})},
      {"counter 0x0141 waits", 0x3C113F, all({kPosers, ram16(0xC80C, 0x0141)})},
      {"counter 0x0160 waits", 0x3C113F, all({kPosers, ram16(0xC80C, 0x0160)})},
      {"counter 0x013F waits", 0x3C113F, all({kPosers, ram16(0xC80C, 0x013F)})},
      {"stop", 0x3C1174, all({kPosers, ram16(0xD501, 0x113F)})},
      {"stop with record 0's y at 0xFF00", 0x3C1174,
       all({kPosers, ram16(0xD5AE + 8, 0xFF00), ram8(0xD5AE + 20, 0xFF)})},
  });
}

TEST(SceneRandomPoses, PosesComeFromEightToElevenOneDrawPerRecordInUse) {
  scene_motion_world::Field f;
  kPosers(f.wsc());
  f.w.rig.set_ram16(0xC80C, 0x0140);
  ASSERT_TRUE(call_near(f, 0x113F, 2));
  EXPECT_EQ(f.w.rig.ram16(0xC80A), 0x005C + 3) << "one draw for the player, records 1 and 3";
  for (const std::uint16_t pose : {0xD521, 0xD5C2, 0xD5EA}) {
    EXPECT_EQ(f.w.rig.ram8(pose) & 0xFC, 8) << "pose byte 0x" << std::hex << pose;
  }
  EXPECT_EQ(f.w.rig.ram8(0xD5D6), 0xFF);
  ASSERT_TRUE(call_near(f, 0x1174, 2));
  EXPECT_EQ(f.w.rig.ram16(0xD5B6), 0x0340);
  EXPECT_EQ(f.w.rig.ram8(0xD5C2), 8);
  EXPECT_EQ(f.w.rig.ram8(0xD5D6), 0xFF);
}

// States drawn at random for the handlers and the commands that return within their frame.
TEST(SceneHandlerEffectsAgainstRom, DrawnStates) {
  const std::uint32_t routines[] = {0x3C0FE3, 0x3C0FF9, 0x3C1087, 0x3C1137, 0x3C113F, 0x3C1174};
  for (const std::uint32_t address : routines) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = scene_motion_world::effects_case(address, nullptr, 4);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      drawn_scene_state(d, wsc);
      wsc.ram[0xC80C] = d.one_of<std::uint8_t>({0x00, 0x40, 0x80, d.byte()});
      wsc.ram[0xD6FE] = d.one_of<std::uint8_t>({0, 1, 2, d.byte()});
      for (int n = 0; n < 4; ++n) {
        wsc.ram[0xD5AE + 20 * n] = d.one_of<std::uint8_t>({0xFF, 0x01, d.byte()});
      }
    });
  }
}

}  // namespace
}  // namespace tamrok::test
