// The world's standing sprites: their drawing order, the motion of each displayed frame, and the
// projection of the actors and lights that the lighting pass reads.

#include <algorithm>
#include <cmath>

#include "game/scene/light_tags.h"
#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"

namespace tamrok::game {
namespace {

// Picture bounds beyond which a projected actor or light can no longer reach the picture.
constexpr float kActorMin = -32;
constexpr float kActorMaxX = 256;
constexpr float kActorMaxY = 176;
constexpr float kLightMin = -64;
constexpr float kLightMaxX = 288;
constexpr float kLightMaxY = 208;

bool holds(const LandmarkCell& cell, float x, float y) {
  const float left = 16.0f * static_cast<float>(cell.x);
  const float top = 16.0f * static_cast<float>(cell.y);
  return left <= x && x < left + 16 && top <= y && y < top + 16;
}

// The landmark whose box and one of whose cells hold the light, or none.
const Mode7Sprite* lifting_landmark(const std::vector<Mode7Sprite>& landmarks, float x, float y) {
  for (const Mode7Sprite& l : landmarks) {
    const float half = static_cast<float>(l.width / 2);
    if (x < l.x - half || x >= l.x + half) continue;
    if (y < l.y - static_cast<float>(l.height) + static_cast<float>(l.shaft_rows) || y >= l.y)
      continue;
    if (l.cells == nullptr) continue;
    if (std::any_of(l.cells->begin(), l.cells->end(),
                    [x, y](const LandmarkCell& cell) { return holds(cell, x, y); })) {
      return &l;
    }
  }
  return nullptr;
}

}  // namespace

bool mode7_depth_less(const Mode7Sprite& a, const Mode7Sprite& b) {
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.layer != 0 && a.sublayer != b.sublayer) return a.sublayer > b.sublayer;
  if (a.y != b.y) return a.y < b.y;
  if (a.standing != b.standing) return a.standing;
  return a.id > b.id;
}

void Mode7World::set_motion(const std::array<float, 2>& offset,
                            const std::map<std::uint32_t, std::array<float, 2>>& positions) {
  motion = offset;
  for (Mode7Sprite& sprite : sprites) {
    if (sprite.id == 0) continue;  // landmarks and objects keep their places
    if (const auto it = positions.find(sprite.id); it != positions.end()) {
      sprite.x = it->second[0];
      sprite.y = it->second[1];
    }
  }
  std::stable_sort(sprites.begin(), sprites.end(), mode7_depth_less);
}

PresentationScene Mode7World::project(const Mode7Camera& camera, bool /*flag*/,
                                      std::uint64_t frame) const {
  PresentationScene out;
  out.kind = scene.kind;
  out.map = map;
  const float c = std::cos(camera.pitch * kCameraPi / 180.0f);
  for (const Mode7Sprite& sprite : sprites) {
    if (sprite.standing) continue;
    const PicturePoint p = camera.project(sprite.x - motion[0], sprite.y - motion[1]);
    if (!(p.scale > 0) || p.x < kActorMin || p.x > kActorMaxX || p.y < kActorMin ||
        p.y > kActorMaxY) {
      continue;
    }
    out.actors.push_back({p.x, p.y, 6 * p.scale, c * 2 * p.scale * p.scale});
  }
  for (const LightChunk& chunk : light_chunks) {
    for (const PointLight& light : chunk.lights) {
      const float rx = light.x - motion[0];
      PicturePoint p = camera.project(rx, light.y - motion[1]);
      // A light on a standing landmark rises with its card as the world tilts.
      if (const Mode7Sprite* l = lifting_landmark(landmarks, light.x, light.y)) {
        const float d = l->y - light.y;
        const float t = camera.blend;
        p = camera.project(rx, (l->y - motion[1]) - d * (1 - t));
        p.y -= t * d * p.scale;
      }
      if (!(p.scale > 0) || p.x < kLightMin || p.x > kLightMaxX || p.y < kLightMin ||
          p.y > kLightMaxY) {
        continue;
      }
      PointLight shown = light;
      shown.x = p.x;
      shown.y = p.y;
      shown.radius *= p.scale;
      shown.intensity *= LightTags::animation(light.kind, frame);
      shown.half_x *= p.scale;
      shown.half_y *= c * p.scale;
      out.lights.push_back(shown);
    }
  }
  return out;
}

float Mode7Sprite::shadow_offset() const {
  if (!pixels || width <= 0 || height <= 0) return -0.5f;
  const std::size_t w = static_cast<std::size_t>(width);
  // A short pixel array (never built so) reads only the rows it holds.
  const int rows = std::min(height, static_cast<int>(pixels->size() / w));
  for (int row = rows - 1; row >= 0; --row) {
    const std::uint32_t* line = pixels->data() + static_cast<std::size_t>(row) * w;
    for (std::size_t x = 0; x < w; ++x) {
      if ((line[x] >> 24) != 0) return static_cast<float>(row - anchor_row) - 0.5f;
    }
  }
  return -0.5f;
}

}  // namespace tamrok::game
