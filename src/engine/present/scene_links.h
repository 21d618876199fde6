#pragma once

// What the per-frame presentation update asks of its neighbours: the scene observer, the host
// picture and the perspective world. Each is an interface with a null object that draws and
// describes nothing, so that the update's order and fallbacks hold (and are tested) before the
// real ones land; the program plugs the real objects in as they arrive.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "present/motion_history.h"

namespace tamrok {

// Scene kinds of PresentationScene::kind.
inline constexpr int kSceneNone = 0;
inline constexpr int kSceneField = 1;
inline constexpr int kSceneBattle = 2;
inline constexpr int kSceneTransition = 3;

// The part of the scene observer's description that the presentation update reads.
struct PresentationScene {
  int kind = kSceneNone;
  int previous_kind = kSceneNone;
  int map = -1;
  int transition = 0;        // 1, 2: a transition that snaps the world view
  bool ui_owned = false;     // a UI layer owns the picture
  bool perspective = false;  // the field may be drawn as the perspective world

  bool operator==(const PresentationScene&) const = default;
};

// The handheld as the presentation update sees it, filled by the program before each call.
struct HandheldView {
  std::uint64_t session_generation = 0;
  std::uint64_t frame_counter = 0;
  std::uint64_t line_key = 0;  // changes whenever the field's raster scroll changes
  bool has_second_picture = false;
  bool on_recognised_field = false;  // the map in the game's RAM shows as a field
  std::span<const std::uint8_t> ram;  // the game's 64 KiB of RAM; empty: not readable
};

// The scene observer: turns the handheld's state into a presentation scene.
class SceneObserver {
 public:
  virtual ~SceneObserver() = default;
  virtual std::optional<PresentationScene> describe(const HandheldView& handheld,
                                                    bool battle_screen_up, bool host_owns,
                                                    bool upper_ui_owned) = 0;
  // Shows again, half transparent, the lower halves of the characters that the field's terrain
  // hides; called with the game's picture for field scenes while the battle screen is down.
  virtual void veil(std::vector<std::uint32_t>& /*picture*/) {}
};

// The host picture: the composed picture of one layer (0 the game's, 1 the second), and whether
// it holds its previous frame.
class HostPicture {
 public:
  virtual ~HostPicture() = default;
  virtual void picture(int layer, std::vector<std::uint32_t>& out) = 0;
  virtual bool held() const { return false; }
  virtual int owner_code() const { return 0; }
  virtual int event_nesting() const { return 0; }
  virtual bool battle_screen_up() const { return false; }
  virtual bool host_owns() const { return false; }
  virtual bool upper_ui_owned() const { return false; }
  virtual bool dialogue_open() const { return false; }
  // The service screen is up and owned the last composed picture.
  virtual bool service_owns() const { return false; }
  // The service screen is up, whether or not it has owned a composed picture yet.
  virtual bool service_up() const { return false; }
  // A fresh presentation (a fixture's batch row): nothing composed for an earlier picture of the
  // same machine frame is reused.
  virtual void forget() {}
};

// What the world view's frame step reads besides the handheld and the scene.
struct WorldInputs {
  int level = 1;  // graphics level: 0 GB, 1 WSC, 2 Enhanced
  bool host_owns = false;
  bool battle_screen_up = false;
  // The service screen is up over the map the world holds: the world keeps the field as it was
  // when the screen opened (the game redraws its own screen beneath the host's).
  bool service_over_world = false;
  std::uint64_t now = 0;  // monotonic nanoseconds (the fixture clock when set)
};

// The perspective world view: its gating and fades, the world model, the frame's camera and
// projection. The null world never appears.
class WorldModel {
 public:
  virtual ~WorldModel() = default;
  virtual int map() const { return -1; }
  // After a game step whose picture is not held: steps the gating and the fade, updates the
  // world for `scene` and builds the camera; returns the world view's amount (0..1).
  virtual float update(const HandheldView&, const PresentationScene&, const WorldInputs&) {
    return 0.0f;
  }
  // After a held game step: only the fade follows, while the world shows the scene's map.
  virtual float hold(const PresentationScene&, const WorldInputs&) { return 0.0f; }
  // The scene-effect strength (0..1) of this frame's scene: it dips when the field changes.
  virtual float effect_strength(const PresentationScene&, std::uint64_t /*now*/) { return 1.0f; }
  virtual void reset() {}
  // The camera offset and the sprite positions (sprite id -> position, ids not 0) that the
  // last update placed.
  virtual app::Point2 offset() const { return {}; }
  virtual void sprites(std::map<std::uint32_t, app::Point2>& out) const { out.clear(); }
  // Which of the handheld's 224 x 144 pixels stay flat over the world (0x00FF0000) and which the
  // world redraws (0): `menu` while the battle screen is up, `slot` reads the underlay capture
  // (the upper UI is a host screen's), `marks_only` counts only the host's drawing. Every sprite
  // counts as an actor's while the world updated this step. Empty: no world view.
  virtual std::span<const std::uint32_t> ui_mask(bool /*menu*/, bool /*slot*/,
                                                 bool /*marks_only*/) {
    return {};
  }
  // Places the camera and the sprites for the moment that is drawn.
  virtual void set_motion(const std::map<std::uint32_t, app::Point2>& /*sprites*/,
                          app::Point2 /*offset*/) {}
  // Rebuilds the camera at the motion last set and projects again; the field zoom keeps the
  // sub-pixel part of the motion unless the sample snapped.
  virtual void resample(bool /*snapped*/) {}
  // The flat camera the drawing zooms the picture by: zoom (0: none) and the picture point at
  // the game rectangle's top-left corner.
  virtual std::array<float, 3> flat_camera() const { return {0, 0, 0}; }
  // The game shows the crystal door's vignette.
  virtual bool crystal_door() const { return false; }
};

// The null neighbours: no scene, a black picture, no world.
class NullSceneObserver final : public SceneObserver {
 public:
  std::optional<PresentationScene> describe(const HandheldView&, bool, bool, bool) override {
    return PresentationScene{};
  }
};

class NullHostPicture final : public HostPicture {
 public:
  void picture(int, std::vector<std::uint32_t>& out) override;
};

class NullWorldModel final : public WorldModel {};

}  // namespace tamrok
