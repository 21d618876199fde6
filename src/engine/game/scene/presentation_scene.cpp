/*
 * Moves a scene by swapping its vectors' buffers and copying the other fields; construction goes
 * through assignment.
 */
#include "game/scene/presentation_scene.h"

#include <utility>

namespace tamrok::game {

PresentationScene::PresentationScene(PresentationScene&& other) noexcept {
  *this = std::move(other);
}

PresentationScene& PresentationScene::operator=(PresentationScene&& other) noexcept {
  // A self-move would otherwise clear the vectors and lose their contents.
  if (this == &other) return *this;
  // A field added to the struct needs a line here too, or moves silently drop it.
  kind = other.kind;
  previous_scene = other.previous_scene;
  transition = other.transition;
  // Held inline, so even a move copies 224 x 144 x 4 = 129,024 bytes.
  ownership = other.ownership;
  battle_groups = other.battle_groups;
  palette_fade = other.palette_fade;
  field_cleared = other.field_cleared;
  perspective = other.perspective;
  map = other.map;
  // Swapping with emptied vectors leaves the source's empty whatever the library's moves do.
  background.clear();
  actors.clear();
  lights.clear();
  water.clear();
  background.swap(other.background);
  actors.swap(other.actors);
  lights.swap(other.lights);
  water.swap(other.water);
  return *this;
}

}  // namespace tamrok::game
