#pragma once

// What the Enhanced level needs of a frame's scene beyond the presentation scene itself: the
// per-pixel ownership codes, the background and water maps, the shadow casters, the point
// lights, the enemy groups and the palette fade. The scene observer will describe these from
// the game; until it does, a scripted source supplies them, and without a scene the Enhanced
// level shows the WSC picture.

#include <array>
#include <cstdint>
#include <vector>

#include "game/scene/point_light.h"
#include "present/scene_links.h"

namespace tamrok {

struct EnhancedScene {
  std::vector<std::uint32_t> codes;       // 224x144 ownership codes
  std::vector<std::uint32_t> background;  // empty, or 224x144 XRGB without sprites
  std::vector<std::uint32_t> water;       // empty, or 224x144 water codes
  std::vector<std::array<float, 4>> actors;
  std::vector<PointLight> lights;
  std::array<std::array<float, 4>, 3> battle_groups{};
  std::array<float, 2> palette_fade = {0, 1};
};

class EnhancedSceneSource {
 public:
  virtual ~EnhancedSceneSource() = default;
  // This frame's scene; null when there is none.
  virtual const EnhancedScene* scene() const = 0;
};

// A source that shows what it was given: fixtures, tests and the time before the scene
// observer. As a scene observer it describes a field scene while it holds a scene.
class ScriptedSceneSource final : public EnhancedSceneSource, public SceneObserver {
 public:
  void set(EnhancedScene scene, int map = 1);
  void clear();
  const EnhancedScene* scene() const override { return held_ ? &scene_ : nullptr; }
  std::optional<PresentationScene> describe(const HandheldView&, bool, bool, bool) override;

 private:
  EnhancedScene scene_;
  int map_ = 1;
  bool held_ = false;
};

// Describes the frames through an observer owned elsewhere: the game frame owns its scene
// observer, and a scripted source plugged into a running program stays the caller's.
class SceneObserverLink final : public SceneObserver {
 public:
  explicit SceneObserverLink(SceneObserver& observer) : observer_(observer) {}
  std::optional<PresentationScene> describe(const HandheldView& handheld, bool battle_screen_up,
                                            bool host_owns, bool upper_ui_owned) override {
    return observer_.describe(handheld, battle_screen_up, host_owns, upper_ui_owned);
  }
  void veil(std::vector<std::uint32_t>& picture) override { observer_.veil(picture); }

 private:
  SceneObserver& observer_;
};

}  // namespace tamrok
