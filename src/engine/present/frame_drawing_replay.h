#pragma once

// One presented host frame around draw_scene: the touch controls' layout, the battle-entry
// wipe's replay of the last field frame, and the refresh of the snapshot that the replay draws.
// On the first frame of a battle-entry wipe the field frame kept in the snapshot is drawn once
// more at the full Enhanced level, into the wipe's snapshot texture, so that the wipe starts from
// the enhanced picture even when the level was still blending or the field was zoomed.

#include <cstdint>
#include <optional>

#include "present/frame_drawing.h"
#include "present/presentation_snapshot.h"

namespace tamrok {

// What the frame asks of the shell around the drawing.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Shows or hides the touch controls for an output of width x height and lays them out.
  virtual void touch_layout(int /*width*/, int /*height*/) {}
  // Draws the touch controls over everything.
  virtual void touch_render() {}
  // upload_frame of the presentation state as it now stands; `enhanced` forces the Enhanced
  // level with no blend running.
  virtual void upload(bool /*enhanced*/) {}
  // Field zoom or the world view is possible on `map` at the Enhanced level.
  virtual bool world_possible(int /*map*/) const { return false; }
  // The world view still holds `map`.
  virtual bool world_holds(int /*map*/) const { return false; }
  // Points the world camera for the replay of a field on `map` (the shot camera, or field zoom
  // off a world map) and projects the world again.
  virtual void replay_camera(int /*map*/) {}
};

// The drawing's state kept between frames for the battle-entry wipe.
struct ReplayState {
  std::optional<PresentationSnapshot> snapshot;
  std::uint64_t snapshot_count = 0;  // the describe counter at the last refresh of the pictures
  bool snapshot_world = false;       // field zoom or the world view was possible on the map
  int snapshot_map = -1;
  // Outputs of the last frame for the timing log.
  bool refreshed = false;
  std::uint64_t refresh_ns = 0;
  std::uint64_t refresh_cpu_ns = 0;
};

struct FrameLinks {
  FrameDescription& frame;
  FrameUpload& upload;
  DrawDevice& device;
  FramePasses& passes;
  FrameHost& host;
};

// Draws one host frame. `levels` is the live graphics level; `snapshot_replayed` is the
// render-device owner's flag (a rebuild clears it so that the replay may run again). With
// `time_refresh` the snapshot refresh is timed.
void draw_frame(const DrawInputs& in, const LevelMix& levels, const FrameLinks& links,
                ReplayState& state, bool& snapshot_replayed, bool time_refresh = false);

}  // namespace tamrok
