/*
 * Keeps one given scene until it is cleared or replaced, describing every frame as a field scene
 * on its map meanwhile and as a default-constructed scene otherwise.
 */
#include "present/enhanced/enhanced_scene.h"

#include <utility>

namespace tamrok {

void ScriptedSceneSource::set(EnhancedScene scene, int map) {
  scene_ = std::move(scene);
  map_ = map;
  held_ = true;
}

void ScriptedSceneSource::clear() {
  scene_ = {};
  held_ = false;
}

std::optional<PresentationScene> ScriptedSceneSource::describe(const HandheldView&, bool, bool,
                                                               bool) {
  PresentationScene s;
  if (held_) {
    s.kind = kSceneField;
    s.map = map_;
  }
  return s;
}

}  // namespace tamrok
