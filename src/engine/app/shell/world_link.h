#pragma once

// The perspective world view as the presentation update sees it: the game layer's world view
// (gating, fades, the world model, camera and projection) behind the presentation's world link.
// The program fills `inputs` with what the settings and the window say (the world renderer sets
// `world_ready`); until the renderer exists the world view stays suppressed and never shows.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "game/scene/world/mode7_ui_mask.h"
#include "game/scene/world/world_view.h"
#include "present/scene_links.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

class WorldLink final : public WorldModel {
 public:
  explicit WorldLink(emu::Wsc& machine);

  int map() const override { return view.world->map; }
  float update(const HandheldView& handheld, const PresentationScene& scene,
               const WorldInputs& in) override;
  float hold(const PresentationScene& scene, const WorldInputs& in) override;
  float effect_strength(const PresentationScene& scene, std::uint64_t now) override;
  void reset() override { view.reset(); }
  Point2 offset() const override { return view.world->motion; }
  void sprites(std::map<std::uint32_t, Point2>& out) const override;
  std::span<const std::uint32_t> ui_mask(bool menu, bool slot, bool marks_only) override;
  void set_motion(const std::map<std::uint32_t, Point2>& sprites, Point2 offset) override;
  void resample(bool snapped) override;
  std::array<float, 3> flat_camera() const override;
  bool crystal_door() const override;

  // The audit log's labels of the last step: the zoom and tilt phases ("Fade", "Settle",
  // "Drop") and the field zoom's settled view size (output pixels over the whole scale).
  bool stepped = false;  // the last describe stepped the world (its picture was not held)
  const char* zoom_step() const { return game::entry_action_name(view.zoom_phase); }
  const char* tilt_step() const { return game::entry_action_name(view.tilt_phase); }
  float settled_zoom() const;

  // What the settings, the window and the renderer say; the frame fields are filled per call.
  game::WorldViewInputs inputs;
  // A fixture's fixed frame for the lights' animation (--shot-effect-frame) instead of the
  // handheld's frame counter.
  bool effect_frame_fixed = false;
  // Brings `inputs` up to date with the settings and the renderer before each step; empty:
  // the inputs stay as they are.
  std::function<void(WorldLink&)> follow;
  game::WorldView view;
  // The light and landmark tags the world reads: the scene observer's, which the resource load
  // fills, once the program shares them; until then these own, empty ones.
  game::LightTags lights;
  game::LandmarkTags landmarks;
  const game::LightTags* shared_lights = nullptr;
  const game::LandmarkTags* shared_landmarks = nullptr;
  game::Mode7UiMask ui_masks;
  // The host UI mask of the composed picture: the host's drawing stays flat over the world.
  void use_host_mask(const std::vector<std::uint8_t>* mask) { host_mask_ = mask; }

 private:
  // The scene record of the game layer for the presentation's scene (kind and map).
  const game::PresentationScene& game_scene(const PresentationScene& scene);

  emu::Wsc& machine_;
  const std::vector<std::uint8_t>* host_mask_ = nullptr;
  std::unique_ptr<game::PresentationScene> scene_ = std::make_unique<game::PresentationScene>();
  Point2 motion_offset_{};
  std::map<std::uint32_t, Point2> motion_sprites_;
};

}  // namespace tamrok::app
