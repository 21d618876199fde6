#pragma once

// The one camera of the world view. It maps between the 224x144 picture, the ground plane (world
// pixels relative to the world's motion offset, the world pixel at the picture's top-left) and a
// height above the ground. Perspective mode tilts the ground about the pivot row and looks at it
// through a pinhole (the tilted world map); flat mode is a plain per-axis zoom with an origin
// (the wider view of towns and dungeons). Every user maps through the same four calls and never
// asks which mode is on. A plain value, built afresh every frame.

#include <array>

namespace tamrok::game {

struct GroundPoint {
  float x = 0;
  float y = 0;
};

// A picture point and the size there of one world pixel.
struct PicturePoint {
  float x = 0;
  float y = 0;
  float scale = 0;
};

struct Mode7Camera {
  float pitch = 0;      // degrees; 0 looks straight down
  float fov = 24;       // degrees across the picture's 224-pixel width
  float blend = 0;      // entry progress of the world view, for the renderer
  float distance = 1;   // eye to pivot, in focal lengths
  float flat_zoom = 0;  // output pixels per world pixel; above 0 selects flat mode
  float scale_x = 1;    // output pixels per picture pixel (flat mode)
  float scale_y = 1;
  float origin_x = 0;  // ground shown at the picture's left and top edges (flat mode)
  float origin_y = 0;

  bool flat() const { return flat_zoom > 0; }

  GroundPoint ground(float x, float y) const { return ground_at_height(x, y, 0); }
  // The ground position of a point at height h shown at picture point (x, y).
  GroundPoint ground_at_height(float x, float y, float h) const;
  PicturePoint project(float gx, float gy) const { return elevated(gx, gy, 0); }
  // Where the point at height h above ground point (gx, gy) is shown, and its size factor.
  PicturePoint elevated(float gx, float gy, float h) const;
};

// Pi as the camera's single-precision angles take it.
inline constexpr float kCameraPi = 3.1415927f;

// The camera's pivot: picture column 112 and row 79 (not the middle row 72).
inline constexpr float kPivotX = 112;
inline constexpr float kPivotY = 79;

// The flat camera of the field zoom. zoom: the "enhanced.field_zoom" factor (1.25 for 125 %);
// blend: the world-view fade amount; width, height: the output rectangle of the game picture in
// pixels; scroll: the world's motion offset; keep_fraction: the view keeps the scroll's
// sub-pixel part (smooth motion) instead of snapping to whole world pixels.
Mode7Camera field_zoom_camera(float zoom, float blend, int width, int height,
                              std::array<float, 2> scroll, bool keep_fraction);

}  // namespace tamrok::game
