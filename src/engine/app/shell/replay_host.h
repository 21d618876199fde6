#pragma once

// The shell's side of the frame drawing: the callbacks the frame loop hands the drawing each
// frame, and the battle-entry replay's question whether the snapshot's map shows the world view.

#include <functional>

#include "game/scene/world/mode7_gating.h"
#include "present/frame_drawing_replay.h"

namespace tamrok::app {

// Whether the battle-entry replay of a field on `map` shows the world view at the Enhanced
// level, whatever level is showing now: field zoom on a field map (never turned off by a
// setting), or the tilted world on a world-view map while `mode7` (the "Mode 7 World Map"
// setting, 0 or 1) is on.
inline bool replay_world_possible(int map, int mode7) {
  return game::field_zoom_allowed(map, game::kEnhancedLevel, true, false) ||
         game::mode7_allowed(map, game::kEnhancedLevel, true, mode7 == 0);
}

// The frame drawing's host, as callbacks into the loop; a callback left empty does nothing and
// answers no.
class ShellFrameHost final : public FrameHost {
 public:
  std::function<void(int, int)> layout;
  std::function<void()> render;
  std::function<void(bool)> reupload;
  std::function<bool(int)> possible;
  std::function<bool(int)> holds;
  std::function<void(int)> camera;

  void touch_layout(int width, int height) override {
    if (layout) layout(width, height);
  }
  void touch_render() override {
    if (render) render();
  }
  void upload(bool enhanced) override {
    if (reupload) reupload(enhanced);
  }
  bool world_possible(int map) const override { return possible && possible(map); }
  bool world_holds(int map) const override { return holds && holds(map); }
  void replay_camera(int map) override {
    if (camera) camera(map);
  }
};

}  // namespace tamrok::app
