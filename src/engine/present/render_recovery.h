#pragma once

// The life of the presentation's GPU objects: the GPU passes come into being in stages while
// the splash shows, everything is released at shutdown and before a rebuild, and a render
// event (targets reset, device reset, device lost) rebuilds every object so that the next
// frame draws with freshly uploaded textures.

#include <functional>

#include "present/frame_passes.h"

union SDL_Event;
struct SDL_Window;

namespace tamrok {

class PresentationRenderer;

struct UploadedCaches {
  bool flat_ready = false;
  bool world_drawn = false;
};

// The objects and steps of the shell that the lifecycle drives.
struct RecoveryLinks {
  SDL_Window* window = nullptr;
  PresentationRenderer* presenter = nullptr;
  FramePasses* passes = nullptr;
  bool has_machine = false;
  bool force_legacy = false;     // `video.renderer` is 1
  bool identity_shader = false;  // `video.identity_shader` is on
  // The touch controls release their renderer resources.
  std::function<void()> release_touch;
  // Destroys the native and backdrop textures, the scalers', the zoom backdrop's and the battle
  // wipe's, and forgets the upload's previous picture and flags.
  std::function<void()> release_targets;
  // Creates the native and backdrop textures (vertical sync set as the diagnostics allow);
  // false with SDL's error set when one cannot be made.
  std::function<bool()> create_targets;
  // The options menu's backdrop is refreshed when it is open.
  std::function<void()> refresh_options_backdrop;
  // upload_frame and upload_native_picture; answers the pixels of the previous copy of the
  // ordinary picture afterwards.
  std::function<std::size_t()> reupload;
  // What the drawing holds after that upload: the scene compositor's picture and the world
  // view's frame are ready to draw.
  std::function<UploadedCaches()> caches;
  // The world view's render target as the drawing holds it now (at start-up, the size the
  // output asks for); empty: `RenderRecovery::world_target` stays as it is.
  std::function<app::TargetSize()> world_target;
};

class RenderRecovery {
 public:
  explicit RenderRecovery(RecoveryLinks links) : l_(std::move(links)) {}

  // Runs the next stage of the GPU pass set-up; true while stages remain.
  bool setup_gpu_passes();
  // Once the passes are set up, before the first frame: each enhanced compositor drawn once
  // over a grey picture into the game rectangle of the window (the frame covers it). A failure
  // is a WARNING "gpu" and the run goes on: the pipelines are then made by the first frame.
  void warm_up_passes();
  // Releases every presentation GPU object; `for_recovery` keeps the options menu's state.
  void release_gpu_objects(bool for_recovery);
  // Rebuilds after a render event; false when the presentation could not be rebuilt (SDL's
  // error says why). Other events, and events of another window, answer true untouched.
  bool handle_render_event(const SDL_Event& event);

  // The world renderer and both compositor instances are ready.
  bool world_ready = false;
  app::TargetSize world_target;
  bool snapshot_replayed = false;
  int stage() const { return stage_; }

 private:
  // Step 7 of a rebuild: the passes again, without ending the run when they cannot be made.
  void rebuild_passes();
  // The world target to make the world renderer at, brought up to date from the drawing.
  app::TargetSize current_world_target();

  RecoveryLinks l_;
  int stage_ = 0;
  bool scene_ok_ = false;
  bool world_ok_ = false;
};

}  // namespace tamrok
