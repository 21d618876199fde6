// The world's sprites: drawing order, the motion of a displayed frame, and the projection of
// actors and lights (culling bounds, the landmark lift, scale factors).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/scene/light_tags.h"
#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"

namespace tamrok::game {
namespace {

// Builds worlds from a few hand-placed sprites, lights and landmarks, then checks what ordering,
// motion and projection make of them. Depth comparison and set_motion are checked on sort order
// and positions; project is checked on which actors and lights survive and where they land. A
// projected position is the world position less the world's motion, sent through the camera.
// Tilted expectations come from the same camera's project, so those tests pin how the world uses
// the camera, not the camera's own arithmetic. The defaults here give a lying sprite in layer 0
// with id 0, which set_motion does not move.
Mode7Sprite sprite(std::uint64_t key, float y, int layer = 0, int sublayer = 0,
                   std::uint32_t id = 0, bool standing = false) {
  Mode7Sprite s;
  s.key = key;
  s.y = y;
  s.layer = layer;
  s.sublayer = sublayer;
  s.id = id;
  s.standing = standing;
  return s;
}

// Pitch is in degrees. The blend picks how much of the tilt applies: at 0 lights on a landmark
// keep their plain projection, at 1 they rise with its card.
Mode7Camera tilted(float blend) {
  Mode7Camera c;
  c.pitch = 16;
  c.fov = 24;
  c.distance = 1.5f;
  c.blend = blend;
  return c;
}

TEST(Mode7SpritesTest, DepthOrder) {
  struct Case {
    Mode7Sprite a, b;
    bool a_first;
    const char* why;
  };
  for (const Case& c : {
           // Each pair differs in the field under test, and some also set a lower-ranked field
           // against it: y 500 still comes before y 0 when its layer is lower. The fourth case
           // gives the expected false: within layer 0 the smaller y goes first, so 5 precedes 10
           // although the sublayers are 1 and 9.
           Case{sprite(1, 500, -1), sprite(2, 0, 0), true, "layer -1 before 0 whatever y"},
           Case{sprite(1, 500, 0), sprite(2, 0, 1), true, "layer 0 before 1 whatever y"},
           Case{sprite(1, 0, 1, 7), sprite(2, 0, 1, 3), true,
                "in layer 1 the higher sublayer first"},
           Case{sprite(1, 10, 0, 1), sprite(2, 5, 0, 9), false, "layer 0 ignores sublayers"},
           Case{sprite(1, 5, 0, 0, 9, true), sprite(2, 5, 0, 0, 0), true,
                "standing first at one y"},
           Case{sprite(1, 5, 0, 0, 0xD5AE), sprite(2, 5, 0, 0, 0xD520), true, "higher id first"},
       }) {
    EXPECT_EQ(mode7_depth_less(c.a, c.b), c.a_first) << c.why;
    // The swapped call must give the opposite answer, as a sort needs a strict order.
    EXPECT_EQ(mode7_depth_less(c.b, c.a), !c.a_first) << c.why;
  }
  // The keys 1 and 2 differ here, so this also shows that the key is no tie-breaker; a stable sort
  // then keeps such sprites in their old order.
  EXPECT_FALSE(mode7_depth_less(sprite(1, 5), sprite(2, 5))) << "equal sprites";
}

TEST(Mode7SpritesTest, SetMotionMovesActorsOnlyAndSortsStably) {
  auto world = std::make_unique<Mode7World>();
  world->sprites = {sprite(1, 50, 0, 0, 0xD520), sprite(2, 40), sprite(3, 40),
                    sprite(4, 30, 0, 0, 0xD5AE)};
  // The entry for id 0 is a trap: applied, it would send keys 2 and 3 to y 0 and the front. Only
  // key 1 moves, from y 50 to 20.
  world->set_motion({12.5f, -3}, {{0, {0, 0}}, {0xD520, {7, 20}}});
  EXPECT_EQ(world->motion, (std::array<float, 2>{12.5f, -3}));
  std::vector<std::uint64_t> keys;
  for (const Mode7Sprite& s : world->sprites) keys.push_back(s.key);
  // The y values are now 20, 30, 40 and 40, and keys 2 and 3 tie, so they stay in the order they
  // were given.
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{1, 4, 2, 3}));
  EXPECT_EQ(world->sprites[0].x, 7);
  EXPECT_EQ(world->sprites[2].y, 40) << "id 0 keeps its place";
  EXPECT_EQ(world->sprites[1].y, 30) << "an id without an entry keeps its place";
}

TEST(Mode7SpritesTest, ProjectCullsAtThePictureBounds) {
  auto world = std::make_unique<Mode7World>();
  world->map = 88;
  world->scene.kind = PresentationScene::kField;
  world->motion = {100, 50};
  Mode7Sprite kept = sprite(1, 50 + 60, 0, 0, 0xD500);
  // Positions are in world pixels: 356 less the motion's 100 is 256, exactly on the actors' right
  // limit, which is inclusive.
  kept.x = 100 + 256;
  Mode7Sprite dropped = kept;
  dropped.x = 100 + 256.01f;
  Mode7Sprite card = kept;
  card.standing = true;
  world->sprites = {kept, dropped, card};
  PointLight edge;
  edge.x = 100 + 288;
  edge.y = 50 + 10;
  edge.radius = 10;
  edge.intensity = 0.5f;
  edge.kind = static_cast<std::int32_t>(LightKind::kSoftGlow);
  edge.half_x = 4;
  edge.half_y = 6;
  PointLight outside = edge;
  outside.x = 100 - 64.5f;
  world->light_chunks[0].lights = {edge};
  world->light_chunks[53].lights = {outside};

  Mode7Camera flat;  // untilted at distance 1: the identity
  const auto scene = std::make_unique<PresentationScene>(world->project(flat, false, 30));
  EXPECT_EQ(scene->kind, PresentationScene::kField);
  EXPECT_EQ(scene->map, 88);
  ASSERT_EQ(scene->actors.size(), 1u) << "256 kept, 256.01 and the standing card not";
  // 356 - 100 = 256 and 110 - 50 = 60; the 6 and 2 are the actor's two sizes at scale 1.
  EXPECT_EQ(scene->actors[0], (std::array<float, 4>{256, 60, 6, 2}));
  // Lights have a wider margin than actors: 388 - 100 = 288 is kept, while 35.5 - 100 = -64.5 is
  // dropped.
  ASSERT_EQ(scene->lights.size(), 1u);
  EXPECT_EQ(scene->lights[0].x, 288);
  EXPECT_FLOAT_EQ(scene->lights[0].intensity, 0.5f * LightTags::animation(1, 30));

  // Tilted: the sizes scale by k, the second size and the vertical half by the pitch's cosine.
  const Mode7Camera tilt = tilted(1);
  const PicturePoint p = tilt.project(256, 60);
  const float c = std::cos(16 * kCameraPi / 180);
  const auto seen = std::make_unique<PresentationScene>(world->project(tilt, false, 0));
  // The bounds apply to the projected point, so the sprite just past 256 fits once tilted; the
  // standing card still gives no actor.
  ASSERT_EQ(seen->actors.size(), 2u);
  EXPECT_FLOAT_EQ(seen->actors[0][2], 6 * p.scale);
  // The scale enters twice here but once in the first size. The cosine of 16 degrees is about
  // 0.961, so at scale 1 the 2 would become about 1.92.
  EXPECT_FLOAT_EQ(seen->actors[0][3], c * 2 * p.scale * p.scale);
  const PicturePoint l = tilt.project(288, 10);
  // Only a minimum is asked, since the tilt can also move the other light across its bound.
  ASSERT_GE(seen->lights.size(), 1u);
  EXPECT_FLOAT_EQ(seen->lights[0].radius, 10 * l.scale);
  EXPECT_FLOAT_EQ(seen->lights[0].half_x, 4 * l.scale);
  EXPECT_FLOAT_EQ(seen->lights[0].half_y, 6 * c * l.scale);
}

TEST(Mode7SpritesTest, LightsOnALandmarkRiseWithItsCard) {
  auto world = std::make_unique<Mode7World>();
  Mode7Sprite tower = sprite(9, 200, 0, 0, 0, true);
  tower.x = 100;
  tower.width = 32;
  tower.height = 64;
  tower.cells = std::make_shared<const std::vector<LandmarkCell>>(
      std::vector<LandmarkCell>{LandmarkCell{6, 11, 0, 0}});  // world 96-111, 176-191
  world->landmarks = {tower};
  PointLight on_cell;
  on_cell.x = 100;
  on_cell.y = 180;
  PointLight off_cell = on_cell;
  off_cell.x = 86;
  off_cell.y = 140;  // inside the box, outside every cell
  world->light_chunks[5].lights = {on_cell, off_cell};

  for (const float blend : {0.0f, 1.0f}) {
    const Mode7Camera cam = tilted(blend);
    const auto scene = std::make_unique<PresentationScene>(world->project(cam, false, 0));
    ASSERT_EQ(scene->lights.size(), 2u);
    const PicturePoint plain = cam.project(100, 180);
    const PicturePoint foot = cam.project(100, 200);
    if (blend == 0) {
      EXPECT_FLOAT_EQ(scene->lights[0].x, plain.x);
      EXPECT_FLOAT_EQ(scene->lights[0].y, plain.y) << "blend 0 lies where it is";
    } else {
      // The lift is measured from the tower's foot, 200 - 180 = 20, and uses the foot's scale
      // rather than the scale at the light's own position.
      EXPECT_FLOAT_EQ(scene->lights[0].y, foot.y - 20 * foot.scale) << "20 pixels above the foot";
      EXPECT_NE(scene->lights[0].y, plain.y);
    }
    const PicturePoint unlifted = cam.project(86, 140);
    EXPECT_FLOAT_EQ(scene->lights[1].y, unlifted.y);
  }
}

TEST(Mode7SpritesTest, PointsBehindTheEyeAreDropped) {
  Mode7Camera steep;
  steep.pitch = 89;
  steep.distance = 0.5f;
  const PicturePoint behind = steep.project(112, 379);
  ASSERT_LT(behind.scale, 0);
  // The point would pass the picture bounds, so only its negative scale can be the reason it is
  // dropped below.
  ASSERT_TRUE(behind.x >= -32 && behind.x <= 256 && behind.y >= -32 && behind.y <= 176)
      << behind.x << ", " << behind.y;
  auto world = std::make_unique<Mode7World>();
  Mode7Sprite actor = sprite(1, 379, 0, 0, 0xD500);
  actor.x = 112;
  world->sprites = {actor};
  PointLight light;
  light.x = 112;
  light.y = 379;
  world->light_chunks[0].lights = {light};
  const auto scene = std::make_unique<PresentationScene>(world->project(steep, false, 0));
  EXPECT_TRUE(scene->actors.empty());
  EXPECT_TRUE(scene->lights.empty());
}

}  // namespace
}  // namespace tamrok::game
