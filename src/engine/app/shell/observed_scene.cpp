#include "app/shell/observed_scene.h"

#include <utility>

#include "app/shell/lent_mask.h"
#include "emu/wsc/wsc.h"
#include "game/scene/terrain_veil.h"

namespace tamrok::app {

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
  last_ = observer_.describe(machine_, battle_screen_up, host_owns, upper_ui_owned);
  filled_ = last_.kind != game::PresentationScene::kNone && last_.field_cleared == 0;
  if (filled_) {
    enhanced_.codes.assign(last_.ownership.begin(), last_.ownership.end());
    enhanced_.background = last_.background;
    enhanced_.water = last_.water;
    enhanced_.actors = last_.actors;
    enhanced_.lights = last_.lights;
    enhanced_.battle_groups = last_.battle_groups;
    enhanced_.palette_fade = last_.palette_fade;
  }
  return link_scene(last_);
}

void ObservedScene::veil(std::vector<std::uint32_t>& picture) {
  const LentMask lent(machine_, host_mask_);
  game::blend_terrain_veil(machine_, picture, machine_.host_mask);
}

}  // namespace tamrok::app
