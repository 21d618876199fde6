#include "game/scene/world/mode7_camera.h"

#include <algorithm>
#include <cmath>

namespace tamrok::game {
namespace {

constexpr float kCameraPictureWidth = 224;
constexpr float kCameraPictureHeight = 144;
// The world's edges on both axes, in world pixels.
constexpr float kWorldFirst = -128;
constexpr float kWorldEnd = 1152;

// The perspective terms every mapping derives afresh: focal length, sine and cosine of the tilt.
struct Lens {
  float f;
  float s;
  float c;
};

Lens lens(const Mode7Camera& camera) {
  const float f = kCameraPictureWidth / (2.0f * std::tan(camera.fov * kCameraPi / 360.0f));
  const float theta = camera.pitch * kCameraPi / 180.0f;
  return {f, std::sin(theta), std::cos(theta)};
}

}  // namespace

GroundPoint Mode7Camera::ground_at_height(float x, float y, float h) const {
  if (flat()) {
    return {origin_x + scale_x * x / flat_zoom, origin_y + scale_y * y / flat_zoom + h};
  }
  const Lens l = lens(*this);
  const float u = y - kPivotY;
  const float t =
      std::fma(u, std::fma(l.f, distance, -h * l.c), l.s * l.f * h) / std::fma(u, l.s, l.f * l.c);
  const float depth = std::fma(l.f, distance, -std::fma(t, l.s, h * l.c));
  return {std::fma(x - kPivotX, depth / l.f, kPivotX), t + kPivotY};
}

PicturePoint Mode7Camera::elevated(float gx, float gy, float h) const {
  if (flat()) {
    return {flat_zoom * (gx - origin_x) / scale_x, flat_zoom * (gy - origin_y - h) / scale_y,
            flat_zoom / scale_x};
  }
  const Lens l = lens(*this);
  const float v = gy - kPivotY;
  const float depth = std::fma(l.f, distance, -std::fma(v, l.s, h * l.c));
  const float scale = l.f / depth;
  return {std::fma(gx - kPivotX, scale, kPivotX),
          std::fma(std::fma(v, l.c, -l.s * h), scale, kPivotY), scale};
}

Mode7Camera field_zoom_camera(float zoom, float blend, int width, int height,
                              std::array<float, 2> scroll, bool keep_fraction) {
  Mode7Camera camera;
  camera.pitch = 0;
  camera.fov = 24;
  camera.distance = 1;
  camera.blend = blend;
  camera.scale_x = static_cast<float>(std::max(width, 1)) / kCameraPictureWidth;
  camera.scale_y = static_cast<float>(std::max(height, 1)) / kCameraPictureHeight;
  const float m = camera.scale_y < camera.scale_x ? camera.scale_y : camera.scale_x;
  const float z = std::clamp(zoom, 1.0f, 2.0f);
  // The whole number of output pixels per world pixel whose view is nearest to z times the
  // ordinary one; a tie takes the smaller view.
  const int n = std::max(static_cast<int>(std::floor(m / z)), 1);
  const float below = std::abs(m / static_cast<float>(n) - z);
  const float above = std::abs(m / static_cast<float>(n + 1) - z);
  const int k_whole = below < above ? n : n + 1;
  const float k = static_cast<float>(k_whole);
  const float t = std::clamp(blend, 0.0f, 1.0f);
  camera.flat_zoom = t >= 1 ? k : m + (k - m) * t;
  // The origin moves with the zoom so that the view stays centred between m and k.
  float g = 1;
  if (t < 1) {
    g = std::abs(m / k - 1) < 0.0001f ? t : (m / camera.flat_zoom - 1) / (m / k - 1);
  }
  const float cx = kPivotX - camera.scale_x * kPivotX / k;
  const float cy = kPivotY - camera.scale_y * kPivotY / k;
  float ox = keep_fraction ? std::floor(cx) + scroll[0] : std::floor(cx + scroll[0]);
  float oy = keep_fraction ? std::floor(cy) + scroll[1] : std::floor(cy + scroll[1]);
  const float right = std::floor(kWorldEnd - static_cast<float>(width) / k);
  const float bottom = std::floor(kWorldEnd - static_cast<float>(height) / k);
  ox = ox < kWorldFirst ? kWorldFirst : std::min(right, ox);
  oy = oy < kWorldFirst ? kWorldFirst : std::min(bottom, oy);
  camera.origin_x = g * (ox - scroll[0]);
  camera.origin_y = g * (oy - scroll[1]);
  return camera;
}

}  // namespace tamrok::game
