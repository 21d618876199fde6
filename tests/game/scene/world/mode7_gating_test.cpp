// The world view's gates, its half-second fade, the scene-effect dip and the entry trackers,
// on a fake clock; the crystal-door vignette and the field's sprite test.

#include "game/scene/world/mode7_gating.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emu/wsc.h"
#include "game/scene/presentation_scene.h"

namespace tamrok::game {
namespace {

// One millisecond on a clock that counts nanoseconds. The tests pass each time in by hand, so
// ramps can be checked at exact moments without waiting.
constexpr std::uint64_t kMs = 1'000'000;

// The tilt and the field zoom exclude each other on the maps tried here. Both need the Enhanced
// level, the third argument true and the fourth false.
TEST(Mode7GatingTest, MapSetsDecideTheTiltAndTheZoom) {
  for (const int map : {74, 88, 102, 122, 136, 24, 199}) {
    EXPECT_TRUE(mode7_allowed(map, kEnhancedLevel, true, false)) << map;
    EXPECT_FALSE(field_zoom_allowed(map, kEnhancedLevel, true, false)) << map;
    EXPECT_FALSE(mode7_allowed(map, 1, true, false)) << map;
  }
  for (const int map : {89, 0, -1, 211})
    EXPECT_FALSE(mode7_allowed(map, kEnhancedLevel, true, false)) << map;
  // Maps 1 and 210 are the ends of the zoom's range, with 0 and 211 just outside. Map 89 zooms
  // although its neighbour 88 tilts.
  for (const int map : {1, 5, 89, 210}) {
    EXPECT_TRUE(field_zoom_allowed(map, kEnhancedLevel, true, false)) << map;
    EXPECT_FALSE(field_zoom_allowed(map, 1, true, false)) << map;
    EXPECT_FALSE(field_zoom_allowed(map, kEnhancedLevel, false, false)) << map;
    EXPECT_FALSE(field_zoom_allowed(map, kEnhancedLevel, true, true)) << map;
  }
  for (const int map : {0, 211}) EXPECT_FALSE(field_zoom_allowed(map, kEnhancedLevel, true, false));
  EXPECT_FALSE(mode7_allowed(88, kEnhancedLevel, false, false));
  EXPECT_FALSE(mode7_allowed(88, kEnhancedLevel, true, true));
  EXPECT_TRUE(world_map(24));
  // Having a tilt does not make a map a world map: 74 is tilted above but fails here.
  EXPECT_FALSE(world_map(74));
}

// A ramp takes 500 ms, so 250 ms after its start at 1000 it is halfway.
TEST(Mode7GatingTest, FadeRampsReversesWithoutAJumpAndSettles) {
  Mode7Fade fade;
  EXPECT_EQ(fade.update(true, 1000 * kMs), 0.0f);
  EXPECT_FLOAT_EQ(fade.amount(1250 * kMs), 0.5f);
  EXPECT_EQ(fade.amount(1500 * kMs), 1.0f);
  EXPECT_EQ(fade.amount(9000 * kMs), 1.0f);
  EXPECT_EQ(fade.amount(500 * kMs), 0.0f) << "a time before the start counts as none elapsed";

  Mode7Fade back;
  back.update(true, 0);
  // 200 of 500 ms gives 0.4, where the way back starts. It also takes a full 500 ms: at 450 it is
  // 0.4 * (1 - 250 / 500) = 0.2, and at 700 it is 0.
  EXPECT_FLOAT_EQ(back.update(false, 200 * kMs), 0.4f);
  EXPECT_FLOAT_EQ(back.amount(450 * kMs), 0.2f);
  EXPECT_EQ(back.amount(700 * kMs), 0.0f);
  // 100 ms into the way back gives 0.4 * 0.8 = 0.32. Asking for an earlier time than before works,
  // since the amount follows from the ramp's start.
  EXPECT_FLOAT_EQ(back.update(false, 300 * kMs), 0.32f) << "the same target starts no new ramp";

  // settle jumps to the end of the ramp, whatever the clock says.
  Mode7Fade settled;
  settled.settle(true);
  EXPECT_EQ(settled.amount(0), 1.0f);
  EXPECT_EQ(settled.amount(123456789), 1.0f);
  settled.settle(false);
  EXPECT_EQ(settled.amount(5), 0.0f);
}

// In calls such as f.update(*scene(...)) the scene lives only until the end of that statement;
// keep the pointer to use it again.
std::unique_ptr<PresentationScene> scene(std::uint32_t kind, int map) {
  auto s = std::make_unique<PresentationScene>();
  s->kind = kind;
  s->map = map;
  return s;
}

// A dip is 100 ms down and 100 ms up: from 2000 it reaches 0 at 2100 and full strength at 2200.
TEST(Mode7GatingTest, EffectFadeDipsOnAFieldChangeOnly) {
  SceneEffectFade f;
  // The first scene seen is taken as it is, without a dip.
  f.first = true;
  EXPECT_EQ(f.update(*scene(PresentationScene::kField, 5), 1000 * kMs), 1.0f);
  EXPECT_FALSE(f.recovering);

  const auto moved = scene(PresentationScene::kField, 6);
  EXPECT_EQ(f.update(*moved, 2000 * kMs), 1.0f) << "the dip starts from full strength";
  EXPECT_TRUE(f.recovering);
  EXPECT_FLOAT_EQ(f.update(*moved, 2050 * kMs), 0.5f);
  EXPECT_EQ(f.update(*moved, 2100 * kMs), 0.0f);
  EXPECT_FLOAT_EQ(f.update(*moved, 2150 * kMs), 0.5f);
  EXPECT_EQ(f.update(*moved, 2200 * kMs), 1.0f);
  EXPECT_FALSE(f.recovering);

  // A battle changing its map is no change; entering it from the field is.
  EXPECT_EQ(f.update(*scene(PresentationScene::kBattle, 6), 3000 * kMs), 1.0f);
  // hold_until is the dip's lowest point, 100 ms after the change.
  EXPECT_EQ(f.hold_until, 3100 * kMs);
  // 3300 is past the dip's end at 3200, so the next check starts from full strength.
  f.update(*scene(PresentationScene::kBattle, 6), 3300 * kMs);
  EXPECT_EQ(f.update(*scene(PresentationScene::kBattle, 9), 3400 * kMs), 1.0f);
  // An unchanged time shows that the new battle map started no dip.
  EXPECT_EQ(f.hold_until, 3100 * kMs);

  // Leaving fields and battles ramps to 0 and is not recovering.
  EXPECT_FLOAT_EQ(f.update(*scene(PresentationScene::kTransition, 9), 4000 * kMs), 1.0f);
  // This ramp to 0 also takes 100 ms, so 50 ms in it is at a half.
  EXPECT_FLOAT_EQ(f.update(*scene(PresentationScene::kTransition, 9), 4050 * kMs), 0.5f);
  EXPECT_FALSE(f.recovering);
  EXPECT_EQ(f.update(*scene(PresentationScene::kNone, -1), 4100 * kMs), 0.0f);
  // A change while the effects are at 0 holds nothing.
  f.update(*scene(PresentationScene::kField, 12), 5000 * kMs);
  EXPECT_EQ(f.hold_until, 0u);
}

// A tracker settles when it has no last map and the change is hidden, then remembers the map and
// leaves later steps to the fade. Dropping forgets the map, so the next entry can settle again.
TEST(Mode7GatingTest, EntryTrackersSettleOnceAndDropWhileHidden) {
  FieldZoomEntry zoom;
  EXPECT_EQ(zoom.step(5, true, true, false, -1, false, 0, true), EntryAction::kSettle);
  EXPECT_EQ(zoom.step(5, true, true, false, 5, true, 1, true), EntryAction::kFade);
  EXPECT_EQ(zoom.last_map, 5);
  // The last argument is false, so the change to map 6 is not hidden and has to fade.
  EXPECT_EQ(zoom.step(6, true, true, false, 5, true, 1, false), EntryAction::kFade);
  // Not allowed while the old field's zoom still shows and the change is hidden: drop it.
  EXPECT_EQ(zoom.step(7, false, true, false, 6, true, 0.5f, true), EntryAction::kDrop);
  EXPECT_EQ(zoom.last_map, -1);
  EXPECT_EQ(zoom.step(6, false, true, true, 6, true, 0.5f, true), EntryAction::kDrop) << "covered";
  EXPECT_EQ(zoom.step(6, false, true, false, 6, true, 0.5f, true), EntryAction::kFade);
  // With the amount at 0 no zoom shows, so there is nothing to drop. In the next case the old map
  // is 88, which has no field zoom.
  EXPECT_EQ(zoom.step(7, false, true, false, 6, true, 0.0f, true), EntryAction::kFade);
  EXPECT_EQ(zoom.step(7, false, true, false, 88, false, 0.5f, true), EntryAction::kFade);

  WorldTiltEntry tilt;
  // A second step shows that dropping repeats for as long as the map stays disallowed and hidden.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(tilt.step(88, false, true, true), EntryAction::kDrop);
    EXPECT_EQ(tilt.last_map, -1);
  }
  EXPECT_EQ(tilt.step(88, true, true, true), EntryAction::kSettle);
  EXPECT_EQ(tilt.step(88, true, true, true), EntryAction::kFade);
  EXPECT_EQ(tilt.step(102, true, true, false), EntryAction::kFade);
  EXPECT_EQ(tilt.step(88, true, false, true), EntryAction::kFade) << "not at the Enhanced level";
  EXPECT_STREQ(entry_action_name(EntryAction::kSettle), "Settle");
  EXPECT_STREQ(entry_action_name(EntryAction::kDrop), "Drop");
}

TEST(Mode7GatingTest, CrystalDoorAndFieldSprites) {
  emu::Wsc wsc(std::vector<std::uint8_t>(0x10000, 0), 0);
  wsc.ram[0xD52C] = 1;
  wsc.ram[0xC826] = 2;
  // The scenes shown run from 0x2B to 0x2F; the outer two cases lie one step beyond each end.
  for (const auto& [scene_byte, shown] :
       {std::pair{0x2A, false}, {0x2B, true}, {0x2F, true}, {0x30, false}}) {
    wsc.ram[0xC827] = static_cast<std::uint8_t>(scene_byte);
    EXPECT_EQ(crystal_door_vignette(wsc), shown) << scene_byte;
  }
  wsc.ram[0xC826] = 3;
  EXPECT_FALSE(crystal_door_vignette(wsc));

  // Only palette 7 is filtered by tile number. Tile 16 is dropped there but kept under palette 6,
  // as the last check shows.
  EXPECT_FALSE(field_script_sprite(0x0E10));  // palette 7, menu tile 16
  EXPECT_TRUE(field_script_sprite(0x0E18));   // palette 7, scene tile 24
  EXPECT_TRUE(field_script_sprite(0x0E97));   // tile 151 (low bits ignored)
  EXPECT_FALSE(field_script_sprite(0x0E98));  // tile 152
  EXPECT_TRUE(field_script_sprite(0x0C10));   // palette 6
}

}  // namespace
}  // namespace tamrok::game
