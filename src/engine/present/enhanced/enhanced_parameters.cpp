/*
 * Turns one frame's EnhancedParameters and ownership codes into the plain data the shader reads,
 * keeping no state between calls. Lights pass through select_lights first, and pack_uniforms and
 * pack_light_arrays must both get that same kept list, or the light count and flags in the block
 * no longer match the array slots. The ownership codes serve twice: they keep host UI out of the
 * brightness, and they become the mask of restored pixels.
 */
#include "present/enhanced/enhanced_parameters.h"

#include <algorithm>
#include <cmath>

namespace tamrok {
namespace {

constexpr std::int32_t kind_of(LightKind k) {
  return static_cast<std::int32_t>(k);
}

// No upper bound is tested, so the answer holds only for kinds that malformed_light has let
// through.
bool spell_kind(std::int32_t kind) {
  return kind >= kind_of(LightKind::kSpellGlow);
}

}  // namespace

bool malformed_light(const PointLight& l) {
  const float fields[] = {l.x,         l.y,     l.radius, l.harsh,  l.r,      l.g,      l.b,
                          l.intensity, l.dir_x, l.dir_y,  l.beam_a, l.beam_b, l.half_x, l.half_y};
  for (float f : fields) {
    if (!std::isfinite(f)) return true;
  }
  // A NaN or negative size would pass the box test and break the priority order.
  return l.radius < 0 || l.kind < kind_of(LightKind::kFlame) ||
         l.kind > kind_of(LightKind::kDarkness);
}

// 12544 is 112 squared, so a light 112 pixels from the centre counts half: intensity 1 at (0, 72)
// gives 0.5, and at the corner (0, 0) about 0.41.
float light_priority(const PointLight& l) {
  const float dx = l.x - 112.0f;
  const float dy = l.y - 72.0f;
  return l.intensity / (1.0f + (dx * dx + dy * dy) / 12544.0f);
}

std::vector<PointLight> select_lights(std::span<const PointLight> lights) {
  std::vector<PointLight> kept;
  kept.reserve(lights.size());
  for (const PointLight& l : lights) {
    if (malformed_light(l)) continue;
    const float rx = l.radius + l.half_x;
    const float ry = l.radius + l.half_y;
    // A box that only touches an edge is kept.
    if (l.x + rx < 0 || l.x - rx > kSceneWidth || l.y + ry < 0 || l.y - ry > kSceneHeight) {
      continue;
    }
    kept.push_back(l);
  }
  // The count covers all kinds together. Up to 32 the caller's order stands, so of ten spell
  // lights alone the last two are dropped below, however bright they are.
  if (kept.size() > static_cast<std::size_t>(kMaxSceneLights)) {
    std::stable_sort(kept.begin(), kept.end(), [](const PointLight& a, const PointLight& b) {
      return light_priority(a) > light_priority(b);
    });
  }
  std::vector<PointLight> capped;
  capped.reserve(std::min<std::size_t>(kept.size(), kMaxLights));
  int scene = 0;
  int spell = 0;
  for (const PointLight& l : kept) {
    // The two caps count separately, so scene lights cannot crowd out spell lights: 40 of one and
    // 10 of the other leave 32 + 8, exactly kMaxLights.
    int& count = spell_kind(l.kind) ? spell : scene;
    const int limit = spell_kind(l.kind) ? kMaxSpellLights : kMaxSceneLights;
    if (count >= limit) continue;
    ++count;
    capped.push_back(l);
  }
  return capped;
}

float scene_brightness(std::span<const std::uint32_t> picture,
                       std::span<const std::uint32_t> codes) {
  const std::size_t n = std::min(picture.size(), codes.size());
  std::uint32_t top = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if ((codes[i] & 0xFF0000u) != 0) continue;
    const std::uint32_t p = picture[i];
    top = std::max({top, (p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
  }
  // A top channel of 153 gives 0.8, and 192 or more gives 1. A picture that is black, empty or
  // wholly host UI gives 0.
  return std::min(static_cast<float>(top) / 191.25f, 1.0f);
}

EnhancedUniforms pack_uniforms(const EnhancedParameters& p, std::span<const PointLight> kept,
                               float brightness, bool world_view) {
  EnhancedUniforms u;
  const int actors = static_cast<int>(std::min<std::size_t>(p.actors.size(), kMaxActors));
  const int lights = static_cast<int>(std::min<std::size_t>(kept.size(), kMaxLights));
  // The wrap is done on the integer, because a float stops holding every whole number past 2^24
  // and a long run would lose frame steps.
  const float frame = static_cast<float>(p.frame % kAnimationPeriod);
  bool darkness = false;
  bool scene_light = false;
  bool spell_light = false;
  for (int i = 0; i < lights; ++i) {
    const PointLight& l = kept[static_cast<std::size_t>(i)];
    // Only the first darkness light in kept order sets the colour. Darkness raises neither of the
    // two presence flags below.
    if (l.kind == kind_of(LightKind::kDarkness) && !darkness) {
      darkness = true;
      u.dark_color = {l.r, l.g, l.b, l.intensity};
    }
    scene_light = scene_light || l.kind < kind_of(LightKind::kSpellGlow);
    spell_light = spell_light || l.kind == kind_of(LightKind::kSpellGlow);
  }
  u.control = {0, p.snap_to_grid ? 1.0f : 0.0f, p.warm_grade, p.bloom};
  u.scene = {p.contact_shadows ? 1.0f : 0.0f, p.gb_weight, static_cast<float>(actors), brightness};
  for (int i = 0; i < actors; ++i)
    u.actors[static_cast<std::size_t>(i)] = p.actors[static_cast<std::size_t>(i)];
  u.lighting = {static_cast<float>(lights), p.light_strength, static_cast<float>(p.beam_style),
                frame};
  u.water = {p.water_strength, frame, p.enhanced_weight, darkness ? 1.0f : 0.0f};
  u.metadata = {world_view ? 1.0f : 0.0f, scene_light ? 1.0f : 0.0f, spell_light ? 1.0f : 0.0f, 0};
  u.effect_grid = p.effect_grid;
  u.battle = {world_view ? 0.0f : p.battle_lighting, p.target_weight[0], p.target_weight[1],
              p.target_weight[2]};
  u.battle_groups = p.battle_groups;
  u.palette_fade = {p.palette_fade[0], p.palette_fade[1], 0, 0};
  return u;
}

LightArrays pack_light_arrays(std::span<const PointLight> kept) {
  LightArrays a;
  const std::size_t n = std::min<std::size_t>(kept.size(), kMaxLights);
  for (std::size_t i = 0; i < n; ++i) {
    const PointLight& l = kept[i];
    a.position[i] = {l.x, l.y, l.radius, static_cast<float>(l.kind)};
    a.colour[i] = {l.r, l.g, l.b, l.intensity};
    // A beam's direction takes the place of its half extent, which therefore widens the box in
    // select_lights but never reaches the shader.
    if (l.kind == kind_of(LightKind::kBeam)) {
      a.shape[i] = {l.dir_x, l.dir_y, l.beam_a, l.beam_b};
    } else {
      a.shape[i] = {l.half_x, l.half_y, l.beam_a, l.beam_b};
    }
  }
  return a;
}

void build_ownership_mask(std::span<const std::uint32_t> codes, std::vector<std::uint32_t>& out) {
  out.resize(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint32_t c = codes[i];
    const std::uint32_t cls = (c >> 8) & 0xFFu;
    // Class 254 turns 0x00FE12 into 0x00FEFF, while 0x000312 passes unchanged; the upper bytes
    // survive either way.
    const bool restored = (c & 0xFF0000u) != 0 || cls == 254 || cls == 255;
    out[i] = restored ? (c | 0xFFu) : c;
  }
}

}  // namespace tamrok
