#pragma once

// The game's scene observer as the presentation sees it: each game step's description becomes
// the presentation update's scene and, while it is a filled field or battle scene, what the
// Enhanced level draws from. The resource load fills the observer's tags through the material
// target.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/game_resources.h"
#include "game/scene/scene_observer.h"
#include "present/enhanced/enhanced_scene.h"
#include "present/scene_links.h"

namespace tamrok::app {

class ObservedScene final : public SceneObserver, public EnhancedSceneSource {
 public:
  ObservedScene(emu::Wsc& machine, game::SceneObserver& observer)
      : machine_(machine), observer_(observer) {}

  std::optional<PresentationScene> describe(const HandheldView& handheld, bool battle_screen_up,
                                            bool host_owns, bool upper_ui_owned) override;
  void veil(std::vector<std::uint32_t>& picture) override;
  // Null unless the last description is a field or battle scene with its content filled in.
  // A content the description left to its first reader is made here.
  const EnhancedScene* scene() const override;

  // The observer's held scene, its content made.
  const game::PresentationScene& last() const;
  game::SceneObserver& observer() { return observer_; }
  // The host UI mask of the composed picture (one byte per picture pixel, non-zero where a host
  // screen draws). The machine's own sink is attached only while a picture is composed, so the
  // description and the veil, which follow the composition, read the mask it left behind.
  void use_host_mask(const std::vector<std::uint8_t>* mask) { host_mask_ = mask; }

  // The presentation's view of a description.
  static PresentationScene link_scene(const game::PresentationScene& scene);

  // Whether anything can draw the field's lights and water (the Enhanced scene's compositor, a
  // fixture's masks); once it answers yes the descriptions gather them from then on, so that a
  // renderer rebuilt after a device loss finds them as before. Empty: always.
  std::function<bool()> lights_read;
  // Whether a reader of the content (the Enhanced compositor or its blend, the world view, the
  // fast-forward look, a fixture's masks) may draw this step: the description then makes the
  // content at once, as it always did; otherwise `scene()` makes it when first asked. Empty:
  // always.
  std::function<bool()> content_read;

 private:
  emu::Wsc& machine_;
  game::SceneObserver& observer_;
  // The observer's held scene once described; an empty one before.
  const game::PresentationScene* last_ = &kNoScene;
  // Makes the observer's pending content and copies a new one into `enhanced_`.
  void take_content() const;
  mutable EnhancedScene enhanced_;
  // The observer's content revision `enhanced_` was copied at.
  mutable std::uint64_t enhanced_revision_ = ~std::uint64_t{0};
  bool filled_ = false;

  static const game::PresentationScene kNoScene;
  bool lights_wanted_ = false;
  const std::vector<std::uint8_t>* host_mask_ = nullptr;
};

// The resource load's hand-over of light, water and landmark tags to the observer.
class ObserverMaterials final : public MaterialTarget {
 public:
  explicit ObserverMaterials(game::SceneObserver& observer) : observer_(observer) {}

  void seed_lights(const emu::Wsc& wsc, const game::DataTables& tables) override {
    observer_.light_tags.seed(wsc, &tables);
  }
  std::vector<int> light_tilesets() const override { return observer_.light_tags.tilesets(); }
  std::string light_json(int tileset) const override { return observer_.light_tags.json(tileset); }
  bool load_lights(int tileset, const std::string& text, std::string* error) override {
    return observer_.light_tags.load(tileset, text, error);
  }
  std::string landmarks_csv() const override { return observer_.landmark_tags.csv(); }
  std::string refresh_landmarks(const std::string& text) const override {
    bool kept = false;
    return observer_.landmark_tags.refresh(text, &kept);
  }
  bool load_landmarks(const std::string& text, std::string* error) override {
    return observer_.landmark_tags.load(text, error);
  }

 private:
  game::SceneObserver& observer_;
};

}  // namespace tamrok::app
