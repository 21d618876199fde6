#include "app/shell/observed_scene.h"

#include <utility>

#include "app/shell/lent_mask.h"
#include "emu/wsc/wsc.h"
#include "game/scene/terrain_veil.h"

namespace tamrok::app {

const game::PresentationScene ObservedScene::kNoScene;

PresentationScene ObservedScene::link_scene(const game::PresentationScene& scene) {
  PresentationScene s;
  s.kind = static_cast<int>(scene.kind);
  s.previous_kind = static_cast<int>(scene.previous_scene);
  s.map = scene.map;
  s.transition = static_cast<int>(scene.transition);
  // A passage's content is not filled in: the picture belongs to whatever covers the scene.
  s.ui_owned = scene.field_cleared != 0;
  s.perspective = scene.perspective != 0;
  return s;
}

std::optional<PresentationScene> ObservedScene::describe(const HandheldView&, bool battle_screen_up,
                                                         bool host_owns, bool upper_ui_owned) {
  const LentMask lent(machine_, host_mask_);
  lights_wanted_ = lights_wanted_ || !lights_read || lights_read();
  observer_.field_lights = lights_wanted_;
  // tamrok: while nothing can draw the content, its pixel pass waits for a reader.
  const bool now = !content_read || content_read();
  const game::PresentationScene& last =
      now ? observer_.describe(machine_, battle_screen_up, host_owns, upper_ui_owned)
          : observer_.decide(machine_, battle_screen_up, host_owns, upper_ui_owned);
  last_ = &last;
  filled_ = last.kind != game::PresentationScene::kNone && last.field_cleared == 0;
  if (filled_ && now) take_content();
  return link_scene(last);
}

void ObservedScene::take_content() const {
  // The machine is as the description left it: readers follow the step that described.
  const game::PresentationScene& last = observer_.content(machine_);
  // Content the observer kept from the last description is in `enhanced_` already.
  if (enhanced_revision_ == observer_.content_revision()) return;
  enhanced_revision_ = observer_.content_revision();
  enhanced_.codes.assign(last.ownership.begin(), last.ownership.end());
  enhanced_.background = last.background;
  enhanced_.water = last.water;
  enhanced_.actors = last.actors;
  enhanced_.lights = last.lights;
  enhanced_.battle_groups = last.battle_groups;
  enhanced_.palette_fade = last.palette_fade;
}

const EnhancedScene* ObservedScene::scene() const {
  if (!filled_) return nullptr;
  take_content();
  return &enhanced_;
}

const game::PresentationScene& ObservedScene::last() const {
  if (filled_) take_content();
  return *last_;
}

void ObservedScene::veil(std::vector<std::uint32_t>& picture) {
  const LentMask lent(machine_, host_mask_);
  game::blend_terrain_veil(machine_, picture, machine_.host_mask);
}

}  // namespace tamrok::app
