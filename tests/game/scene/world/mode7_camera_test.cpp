// The world camera's four mappings in both modes, and the field zoom's flat camera.

#include "game/scene/world/mode7_camera.h"

#include <gtest/gtest.h>

namespace tamrok::game {
namespace {

Mode7Camera perspective(float pitch, float fov, float distance) {
  Mode7Camera c;
  c.pitch = pitch;
  c.fov = fov;
  c.distance = distance;
  return c;
}

void expect_point(PicturePoint p, float x, float y, float scale, float tolerance) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
  EXPECT_NEAR(p.scale, scale, tolerance);
}

TEST(Mode7CameraTest, UntiltedCameraAtDistanceOneIsTheIdentity) {
  const Mode7Camera c = perspective(0, 24, 1);
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {223.0f, 143.0f}, {-40.5f, 300.25f}}) {
    expect_point(c.project(x, y), x, y, 1, 1e-3f);
    const GroundPoint g = c.ground(x, y);
    EXPECT_NEAR(g.x, x, 1e-3f);
    EXPECT_NEAR(g.y, y, 1e-3f);
  }
}

TEST(Mode7CameraTest, ThePivotKeepsItsPlaceAndScalesByTheDistance) {
  for (const Mode7Camera& c :
       {perspective(16, 24, 1.5f), perspective(40, 60, 2), perspective(5, 24, 1)}) {
    expect_point(c.project(112, 79), 112, 79, 1 / c.distance, 1e-5f);
  }
}

TEST(Mode7CameraTest, TiltedWorldCameraMapsKnownPoints) {
  const Mode7Camera c = perspective(16, 24, 1.5f);
  expect_point(c.project(0, 0), 39.335f, 29.731f, 0.649f, 1e-3f);
  expect_point(c.project(224, 144), 188.398f, 121.621f, 0.682f, 1e-3f);
  expect_point(c.elevated(112, 79, 10), 112, 77.140f, 0.675f, 1e-3f);
  const GroundPoint g = c.ground(0, 0);
  EXPECT_NEAR(g.x, -63.547f, 1e-2f);
  EXPECT_NEAR(g.y, -49.813f, 1e-2f);
}

TEST(Mode7CameraTest, GroundAtHeightInvertsElevatedInBothModes) {
  Mode7Camera flat;
  flat.flat_zoom = 3.5f;
  flat.scale_x = 6;
  flat.scale_y = 5;
  flat.origin_x = -56;
  flat.origin_y = -40;
  for (const Mode7Camera& c : {perspective(16, 24, 1.5f), perspective(30, 40, 1.2f), flat}) {
    for (const float h : {0.0f, 12.0f, -3.5f}) {
      for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {150.0f, 20.0f}, {-30.0f, 140.0f}}) {
        const PicturePoint p = c.elevated(x, y, h);
        const GroundPoint g = c.ground_at_height(p.x, p.y, h);
        EXPECT_NEAR(g.x, x, 2e-3f) << "pitch " << c.pitch << " h " << h;
        EXPECT_NEAR(g.y, y, 2e-3f) << "pitch " << c.pitch << " h " << h;
      }
    }
  }
  // Flat: a height lifts the point by flat_zoom * h / scale_y and adds h on the way back.
  EXPECT_FLOAT_EQ(flat.elevated(10, 20, 0).y - flat.elevated(10, 20, 4).y, 3.5f * 4 / 5);
  EXPECT_FLOAT_EQ(flat.ground_at_height(10, 20, 4).y, flat.ground(10, 20).y + 4);
  EXPECT_FLOAT_EQ(flat.project(0, 0).scale, 3.5f / 6);
}

TEST(Mode7CameraTest, FieldZoomPicksTheNearestWholeScale) {
  struct Case {
    int width, height;
    float zoom;
    float k;
  };
  for (const Case& c : {
           Case{1344, 864, 1.5f, 4},   // m 6: 6/4 is exactly 1.5
           Case{896, 576, 1.25f, 3},   // m 4: 4/3 is nearer 1.25 than 4/4
           Case{1344, 864, 1.75f, 4},  // m 6: 6/3 and 6/4 tie around 1.75, the larger k wins
           Case{1344, 864, 0.5f, 6},   // zoom below 1 acts as 1
           Case{1344, 864, 3.0f, 3},   // zoom above 2 acts as 2
           Case{336, 216, 2.0f, 1},    // m 1.5: m / z below 2 still gives k 1
           Case{0, -5, 1.5f, 1},       // a degenerate size takes scale 1/224, 1/144
       }) {
    const Mode7Camera cam = field_zoom_camera(c.zoom, 1, c.width, c.height, {0, 0}, false);
    EXPECT_EQ(cam.flat_zoom, c.k) << c.width << "x" << c.height << " zoom " << c.zoom;
    EXPECT_EQ(cam.pitch, 0);
    EXPECT_EQ(cam.distance, 1);
  }
}

TEST(Mode7CameraTest, FieldZoomCentresBlendsAndStaysInsideTheWorld) {
  const Mode7Camera full = field_zoom_camera(1.5f, 1, 1344, 864, {0, 0}, false);
  EXPECT_EQ(full.origin_x, -56);
  EXPECT_EQ(full.origin_y, -40);
  EXPECT_EQ(full.scale_x, 6);
  EXPECT_EQ(full.scale_y, 6);

  // Halfway: the zoom is between m 6 and k 4, the origin follows by g 0.4.
  const Mode7Camera half = field_zoom_camera(1.5f, 0.5f, 1344, 864, {0, 0}, false);
  EXPECT_FLOAT_EQ(half.flat_zoom, 5);
  EXPECT_FLOAT_EQ(half.origin_x, 0.4f * -56);
  EXPECT_FLOAT_EQ(half.origin_y, 0.4f * -40);
  EXPECT_FLOAT_EQ(half.blend, 0.5f);

  const Mode7Camera none = field_zoom_camera(1.5f, 0, 1344, 864, {300, 300}, false);
  EXPECT_EQ(none.flat_zoom, 6);
  EXPECT_EQ(none.origin_x, 0);
  EXPECT_EQ(none.origin_y, 0);

  // Near the edges the left edge stops at -128, the bottom at 1152 - 864 / 4.
  const Mode7Camera edge = field_zoom_camera(1.5f, 1, 1344, 864, {-200, 1100}, false);
  EXPECT_EQ(edge.origin_x, -128 + 200);
  EXPECT_EQ(edge.origin_y, 936 - 1100);

  // Sub-pixel scroll: kept, or snapped to whole world pixels.
  EXPECT_FLOAT_EQ(field_zoom_camera(1.5f, 1, 1344, 864, {10.25f, 0}, true).origin_x, -56);
  EXPECT_FLOAT_EQ(field_zoom_camera(1.5f, 1, 1344, 864, {10.25f, 0}, false).origin_x, -56.25f);
}

}  // namespace
}  // namespace tamrok::game
