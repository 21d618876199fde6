// The world view's frame steps on a synthetic world block and a fake clock: the half-second
// fade-in on a world map, the fade-out before the model leaves its map, the snap of a new
// session, the field zoom's camera and the scene-effect strength.

#include "game/scene/world/world_view.h"

#include <gtest/gtest.h>

#include "world_block.h"

namespace tamrok::game {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

class WorldViewTest : public WorldBlock {
 protected:
  float step(std::uint64_t ms) {
    in.now = ms * kMs;
    return view.step(*wsc, *scene, scene->kind == PresentationScene::kField, in, tags, landmarks);
  }

  WorldView view;
  WorldViewInputs in = [] {
    WorldViewInputs i;
    i.level = kEnhancedLevel;
    i.world_ready = true;
    i.rect_width = 1344;
    i.rect_height = 864;
    i.field_zoom = 1.5f;
    return i;
  }();
};

TEST_F(WorldViewTest, AWorldMapFadesInOverHalfASecond) {
  scene->map = 88;
  EXPECT_EQ(step(0), 1.0f) << "a new session's first entry snaps";
  EXPECT_EQ(view.tilt_phase, EntryAction::kSettle);
  EXPECT_EQ(view.world->map, 88);
  EXPECT_EQ(view.camera.pitch, 16);
  EXPECT_FLOAT_EQ(view.camera.distance, 1.5f);

  in.mode7_on = false;  // the setting turned off: the tilt fades away, the world stays
  EXPECT_EQ(step(1000), 1.0f);
  EXPECT_FLOAT_EQ(step(1250), 0.5f);
  EXPECT_EQ(step(1500), 0.0f);
  in.mode7_on = true;
  EXPECT_EQ(step(2000), 0.0f);
  EXPECT_EQ(view.tilt_phase, EntryAction::kFade);
  EXPECT_FLOAT_EQ(step(2250), 0.5f);
  EXPECT_FLOAT_EQ(view.camera.pitch, 8);
  EXPECT_FLOAT_EQ(view.camera.distance, 1.25f);
  EXPECT_FLOAT_EQ(view.drawn_camera.blend, 0.5f);
  EXPECT_EQ(step(2500), 1.0f);

  // Until the renderer is ready nothing shows, and the world is left alone.
  in.world_ready = false;
  const std::uint64_t source = view.world->source_revision;
  wsc->sram[100] = 9;
  EXPECT_EQ(step(3000), 1.0f);
  EXPECT_FLOAT_EQ(step(3250), 0.5f);
  EXPECT_EQ(view.world->source_revision, source);
}

TEST_F(WorldViewTest, LeavingFadesOutBeforeTheNewMapBuilds) {
  scene->map = 88;
  step(0);
  step(100);
  scene->kind = PresentationScene::kNone;  // between maps
  EXPECT_EQ(step(1000), 1.0f);
  EXPECT_FLOAT_EQ(step(1200), 0.6f);
  EXPECT_EQ(view.world->map, 88) << "the old world stays while it fades";
  scene->kind = PresentationScene::kField;
  scene->map = 5;  // the new field arrives while the old world still shows
  const float amount = step(1300);
  EXPECT_FLOAT_EQ(amount, 0.4f) << "the target stays off until the old world is gone";
  EXPECT_EQ(view.world->map, 88) << "and the new map is not built meanwhile";
  EXPECT_FALSE(view.camera.flat());
  EXPECT_EQ(step(1600), 0.0f);
  EXPECT_EQ(view.world->map, 5);
  EXPECT_FLOAT_EQ(step(1850), 0.5f) << "then the field zoom fades in on the new map";
  EXPECT_TRUE(view.camera.flat());
  EXPECT_FLOAT_EQ(view.camera.flat_zoom, 5) << "between the fit scale 6 and the whole scale 4";
}

TEST_F(WorldViewTest, ANewSessionSnapsTheNextEntry) {
  scene->map = 88;
  step(0);
  in.mode7_on = false;
  step(100);
  step(700);
  ASSERT_EQ(view.world_amount, 0.0f);
  view.reset();
  EXPECT_EQ(view.world->map, -1);
  in.mode7_on = true;
  EXPECT_EQ(step(800), 1.0f);
  EXPECT_EQ(view.tilt_phase, EntryAction::kSettle);
}

TEST_F(WorldViewTest, EffectStrengthDipsWhenTheFieldChangesMap) {
  EXPECT_EQ(view.effect_strength(*scene, 0), 1.0f) << "the session's first field at full strength";
  scene->map = 6;
  view.effect_strength(*scene, 1000 * kMs);
  EXPECT_EQ(view.effect_strength(*scene, 1100 * kMs), 0.0f);
  EXPECT_EQ(view.effect_strength(*scene, 1200 * kMs), 1.0f);
}

// The frame timing's world columns: each step's update and projection are timed and added up
// until the timing takes them.
TEST_F(WorldViewTest, TheUpdateAndProjectionAreTimedAndAddedUp) {
  scene->map = 88;
  step(0);
  const std::uint64_t first_update = view.last_update_ns;
  const std::uint64_t first_project = view.last_project_ns;
  EXPECT_GT(first_update, 0u) << "the world was built";
  EXPECT_GT(first_project, 0u) << "the world was projected";
  EXPECT_EQ(view.update_ns, first_update);
  EXPECT_EQ(view.project_ns, first_project);
  step(10);
  EXPECT_EQ(view.update_ns, first_update + view.last_update_ns);
  EXPECT_EQ(view.project_ns, first_project + view.last_project_ns);
}

// The battle-entry wipe's replay points the camera at the kept field; the live camera and
// projection come back afterwards, whichever camera the replays used.
TEST_F(WorldViewTest, TheReplayCameraIsPutBackAfterTheReplay) {
  scene->map = 88;
  step(0);
  const Mode7Camera live = view.camera;
  view.projected->actors = {{1, 2, 3, 4}};  // what the live frame projected

  WorldReplayCamera replay;
  replay.restore(view);  // nothing pointed: nothing changes
  EXPECT_EQ(view.projected->actors.size(), 1u);
  EXPECT_EQ(view.projected->actors[0][0], 1);

  Mode7Camera zoom;
  zoom.flat_zoom = 2;
  zoom.scale_x = zoom.scale_y = 2;
  replay.point(view, zoom, 7);
  EXPECT_TRUE(replay.kept());
  EXPECT_EQ(view.camera.flat_zoom, 2);
  ASSERT_FALSE(view.projected->actors.empty()) << "the world projected with the replay camera";
  EXPECT_NE(view.projected->actors[0][0], 1);
  Mode7Camera tilted = live;
  tilted.pitch = 10;
  replay.point(view, tilted, 7);  // a second pointing keeps what the first kept
  EXPECT_EQ(view.camera.pitch, 10);

  replay.restore(view);
  EXPECT_FALSE(replay.kept());
  EXPECT_EQ(view.camera.pitch, live.pitch);
  EXPECT_EQ(view.camera.flat_zoom, live.flat_zoom);
  EXPECT_EQ(view.camera.distance, live.distance);
  ASSERT_EQ(view.projected->actors.size(), 1u);
  EXPECT_EQ(view.projected->actors[0], (std::array<float, 4>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tamrok::game
