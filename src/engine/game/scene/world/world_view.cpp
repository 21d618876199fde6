#include "game/scene/world/world_view.h"

#include <chrono>

#include "emu/wsc.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kRamFieldFade = 0xD519;  // non-zero while the game fades the field
// A still shot shows the fade as finished: it is updated this far ahead.
constexpr std::uint64_t kStillShotAhead = kWorldFadeNs;

std::uint64_t clock_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

WorldView::WorldView() {
  reset();
}

void WorldView::reset() {
  world_fade = Mode7Fade{kWorldFadeNs, false, 0, 0};
  effect_fade = SceneEffectFade{};
  effect_fade.first = true;
  zoom_entry = FieldZoomEntry{};
  tilt_entry = WorldTiltEntry{};
  entry_snap = true;
  world_amount = 0;
  world = std::make_unique<Mode7World>();
  projected = std::make_unique<PresentationScene>();
}

Mode7Camera WorldView::camera_for(float amount, const WorldViewInputs& in,
                                  std::array<float, 2> scroll, bool keep_fraction) const {
  if (world->map >= 0 && !world_view_map(world->map)) {
    return field_zoom_camera(in.field_zoom, amount, in.rect_width, in.rect_height, scroll,
                             keep_fraction);
  }
  Mode7Camera c;
  c.pitch = amount * in.shot_camera[0];
  c.fov = in.shot_camera[1];
  c.blend = amount;
  c.distance = 1 + (in.shot_camera[2] - 1) * amount;
  return c;
}

float WorldView::step(emu::Wsc& wsc, const PresentationScene& scene, bool field_like,
                      const WorldViewInputs& in, const LightTags& lights,
                      const LandmarkTags& landmarks) {
  const int map = scene.map;
  const bool enhanced = in.level == kEnhancedLevel;
  // Anything over the picture, or a renderer not ready, suppresses both presentations.
  const bool covered =
      in.host_owns || in.battle_screen_up || in.wipe || in.flat_shot || !in.world_ready;
  const bool zoom_ok = field_zoom_allowed(map, kEnhancedLevel, field_like, covered);
  const bool world_suppressed = covered || !in.mode7_on;
  const bool world_ok = mode7_allowed(map, in.level, field_like, world_suppressed);
  const bool world_ok_enhanced = mode7_allowed(map, kEnhancedLevel, field_like, world_suppressed);
  world_possible = zoom_ok || world_ok_enhanced;

  // A change nobody sees jumps instead of fading.
  bool snap = true;
  if (in.host_owns || in.wipe || scene.transition == PresentationScene::Transition::uncaptured ||
      scene.transition == PresentationScene::Transition::uniform) {
    entry_snap = true;
  } else {
    snap = entry_snap || wsc.ram[kRamFieldFade] != 0 || world->map < 0;
    entry_snap = false;
  }

  const float amount_now = world_fade.amount(in.now);
  zoom_phase = zoom_entry.step(map, zoom_ok, enhanced, in.host_owns, world->map,
                               world->map >= 0 && !world_view_map(world->map), amount_now, snap);
  tilt_phase = tilt_entry.step(map, world_ok_enhanced, enhanced, snap);
  const EntryAction phase = world_view_map(map) ? tilt_phase : zoom_phase;
  bool target = world_ok || (zoom_ok && enhanced);
  bool fading_out = false;
  if (phase == EntryAction::kSettle) {
    world_fade.settle(true);
  } else if (phase == EntryAction::kDrop) {
    world_fade.settle(false);
  } else if (world->map != map && amount_now > 0) {
    // The old world fades out before the model moves to the new map.
    target = false;
    fading_out = true;
  }
  world_amount = world_fade.update(target, in.now);
  if (in.still_shot && target) world_amount = world_fade.update(target, in.now + kStillShotAhead);

  world->light_budget = in.light_budget;
  world_updated = false;
  last_update_ns = 0;
  last_project_ns = 0;
  const std::uint64_t update_start = clock_ns();
  // tamrok: the model keeps the old map until its fade-out ends; building the new map at once
  // would show the new place in the old world's fading camera.
  if ((zoom_ok || world_ok_enhanced) && !in.scene_ui_owned && !(fading_out && world_amount > 0)) {
    if (in.service_over_world) {
      world->refresh_palettes(wsc);
    } else {
      world_updated = world->update(wsc, scene, lights, landmarks, in.npc_sprites);
    }
  }
  last_update_ns = clock_ns() - update_start;
  update_ns += last_update_ns;

  // tamrok: a world that no update has built yet (no field passed the gate) shows nothing: its
  // camera would look at an empty ground with no map, no sprites and no palettes.
  if (world->map < 0) world_amount = 0;
  if (world_amount > 0) {
    camera = camera_for(world_amount, in, world->motion, false);
    project_timed(in.effect_frame);
  }
  drawn_camera = camera;
  return world_amount;
}

float WorldView::hold(int scene_map, int level, std::uint64_t now) {
  if (world->map == scene_map) {
    world_amount = world_fade.update(world_possible && level == kEnhancedLevel, now);
  }
  return world_amount;
}

float WorldView::effect_strength(const PresentationScene& scene, std::uint64_t now) {
  return effect_fade.update(scene, now);
}

void WorldView::resample(const std::array<float, 2>& offset,
                         const std::map<std::uint32_t, std::array<float, 2>>& positions,
                         bool snapped, const WorldViewInputs& in) {
  world->set_motion(offset, positions);
  camera = drawn_camera;
  if (world_amount > 0) {
    camera = camera_for(world_amount, in, offset, !snapped);
    project_timed(in.effect_frame);
  }
}

void WorldView::project_timed(std::uint64_t effect_frame) {
  const std::uint64_t start = clock_ns();
  *projected = world->project(camera, false, effect_frame);
  last_project_ns = clock_ns() - start;
  project_ns += last_project_ns;
}

void WorldView::placed(std::array<float, 2>& offset,
                       std::map<std::uint32_t, std::array<float, 2>>& positions) const {
  offset = world->motion;
  positions.clear();
  for (const Mode7Sprite& s : world->sprites) {
    if (s.id != 0) positions[s.id] = {s.x, s.y};
  }
}

void WorldReplayCamera::point(WorldView& view, const Mode7Camera& camera,
                              std::uint64_t effect_frame) {
  if (kept_ == nullptr) {
    camera_ = view.camera;
    kept_ = std::make_unique<PresentationScene>(*view.projected);
  }
  view.camera = camera;
  *view.projected = view.world->project(camera, false, effect_frame);
}

void WorldReplayCamera::restore(WorldView& view) {
  if (kept_ == nullptr) return;
  view.camera = camera_;
  *view.projected = std::move(*kept_);
  kept_.reset();
}

}  // namespace tamrok::game
