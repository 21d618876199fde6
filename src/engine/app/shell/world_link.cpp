/*
 * Carries the presentation's scene and per-call inputs to the game layer's world view and hands
 * its results back. An update refreshes the lasting inputs through `follow`, completes a copy of
 * them with the frame's values and steps the view, while a hold passes on just the map, level and
 * time. The motion last given to set_motion is kept here, because a later resample needs it again.
 */
#include "app/shell/world_link.h"

#include "app/shell/lent_mask.h"
#include "app/shell/machine_glue.h"
#include "emu/wsc.h"
#include "game/scene/world/mode7_gating.h"

namespace tamrok::app {

WorldLink::WorldLink(emu::Wsc& machine) : machine_(machine) {}

// Rewrites one record owned by this object, so the returned reference shows the newest scene after
// the next call. The transition cast needs both enums to number their values alike.
const game::PresentationScene& WorldLink::game_scene(const PresentationScene& scene) {
  scene_->kind = static_cast<std::uint32_t>(scene.kind);
  scene_->previous_scene = static_cast<std::uint32_t>(scene.previous_kind);
  scene_->map = scene.map;
  scene_->transition = static_cast<game::PresentationScene::Transition>(scene.transition);
  scene_->perspective = scene.perspective ? 1 : 0;
  return *scene_;
}

float WorldLink::update(const HandheldView& handheld, const PresentationScene& scene,
                        const WorldInputs& in) {
  // Has to come before the copy below, or this step would run on the previous settings.
  if (follow) follow(*this);
  stepped = true;
  // A copy, so this frame's values do not stay behind in `inputs`, which resample passes on later.
  game::WorldViewInputs step = inputs;
  step.level = in.level;
  step.host_owns = in.host_owns;
  step.battle_screen_up = in.battle_screen_up;
  step.service_over_world = in.service_over_world;
  step.now = in.now;
  step.wipe = presented_battle_entry_wipe(machine_);
  step.scene_ui_owned = scene.ui_owned;
  if (!effect_frame_fixed) step.effect_frame = handheld.frame_counter;
  // A field, or a transition out of one.
  const bool field_like = scene.kind == kSceneField ||
                          (scene.kind == kSceneTransition && scene.previous_kind == kSceneField);
  // Shared tags take precedence; the own ones serve while the pointers are null.
  return view.step(machine_, game_scene(scene), field_like, step,
                   shared_lights != nullptr ? *shared_lights : lights,
                   shared_landmarks != nullptr ? *shared_landmarks : landmarks);
}

float WorldLink::hold(const PresentationScene& scene, const WorldInputs& in) {
  stepped = false;
  return view.hold(scene.map, in.level, in.now);
}

float WorldLink::effect_strength(const PresentationScene& scene, std::uint64_t now) {
  return view.effect_strength(game_scene(scene), now);
}

void WorldLink::sprites(std::map<std::uint32_t, Point2>& out) const {
  Point2 offset{};
  view.placed(offset, out);
}

std::span<const std::uint32_t> WorldLink::ui_mask(bool menu, bool slot, bool marks_only) {
  // Only the world's drawing reads the mask, and it draws only a world some step has built (the
  // live view and the battle entry's replay alike): until then a pass over the picture's layers
  // every step would be wasted, as it is wherever the world renderer does not exist.
  if (view.world->map < 0) return {};
  // Stays in scope until the mask has been fetched.
  const LentMask lent(machine_, host_mask_);
  return ui_masks.get(machine_, menu, slot, marks_only, view.world_updated);
}

void WorldLink::set_motion(const std::map<std::uint32_t, Point2>& sprites, Point2 offset) {
  motion_offset_ = offset;
  motion_sprites_ = sprites;
  view.world->set_motion(offset, sprites);
}

void WorldLink::resample(bool snapped) {
  view.resample(motion_offset_, motion_sprites_, snapped, inputs);
}

std::array<float, 3> WorldLink::flat_camera() const {
  const game::Mode7Camera& c = view.drawn_camera;
  // All zeros mean that no flat camera applies: the world is not showing, or its camera is tilted.
  if (view.world_amount <= 0 || !c.flat()) return {0, 0, 0};
  return {c.flat_zoom, c.origin_x, c.origin_y};
}

float WorldLink::settled_zoom() const {
  const game::Mode7Camera c = game::field_zoom_camera(
      inputs.field_zoom, 1, inputs.rect_width, inputs.rect_height, view.world->motion, false);
  return c.scale_x / c.flat_zoom;
}

bool WorldLink::crystal_door() const {
  return game::crystal_door_vignette(machine_);
}

}  // namespace tamrok::app
