/*
 * Builds, warms up, releases and rebuilds the presentation's GPU passes through the objects and
 * callbacks in RecoveryLinks. At start-up setup_gpu_passes is called until it answers false, doing
 * one stage per call. After a render event the order is release, new renderer if the device was
 * lost, targets, passes, then a fresh upload. Missing enhanced passes are logged and the run goes
 * on with world_ready false, while a failed renderer, target or picture upload makes the recovery
 * itself fail.
 */
#include "present/render_recovery.h"

#include <SDL3/SDL.h>

#include "core/debug_log.h"
#include "core/startup_timing.h"
#include "present/game_rect.h"
#include "present/presentation_renderer.h"
#include "present/upload_work.h"

namespace tamrok {

bool RenderRecovery::setup_gpu_passes() {
  FramePasses& passes = *l_.passes;
  SDL_Renderer* renderer = l_.presenter->renderer();
  const int stage = stage_;
  if (stage > 2) return false;
  ++stage_;
  // The stage has already been counted, so without the enhanced passes the calls answer true,
  // true, false for stages 0, 1 and 2 and build nothing.
  if (!passes.enhanced_built()) return stage < 2;
  switch (stage) {
    case 0:
      if (!passes.init_focus(renderer)) {
        debug_log::warnf("gpu", "Mode 7 focus unavailable: %s", SDL_GetError());
      }
      return true;
    case 1:
      world_ok_ = passes.init_world(renderer, current_world_target());
      if (!world_ok_) {
        debug_log::errorf("gpu", "World camera GPU effects unavailable: %s", SDL_GetError());
      }
      return true;
    // Stage 2, since higher numbers returned above. Stage 1 has already set world_ok_, so both
    // results are known and world_ready can be decided.
    default:
      scene_ok_ = passes.init_scene(renderer);
      if (!scene_ok_) {
        debug_log::errorf("gpu", "Enhanced graphics unavailable: %s; using ordinary picture",
                          SDL_GetError());
      }
      world_ready = world_ok_ && scene_ok_;
      startup::mark("Enhanced GPU setup complete");
      return false;
  }
}

void RenderRecovery::warm_up_passes() {
  FramePasses& passes = *l_.passes;
  if (!passes.enhanced_built()) return;
  SDL_Renderer* renderer = l_.presenter->renderer();
  int width = 0;
  int height = 0;
  SDL_GetRenderOutputSize(renderer, &width, &height);
  if (!passes.warm_up(renderer, app::GameRect(width, height).rect())) {
    debug_log::warnf("gpu", "Enhanced graphics warm-up failed: %s", SDL_GetError());
  }
}

void RenderRecovery::release_gpu_objects(bool for_recovery) {
  if (l_.release_touch) l_.release_touch();
  // The passes go before the textures they may draw from.
  l_.passes->release(for_recovery);
  if (l_.release_targets) l_.release_targets();
}

app::TargetSize RenderRecovery::current_world_target() {
  if (l_.world_target) world_target = l_.world_target();
  return world_target;
}

void RenderRecovery::rebuild_passes() {
  FramePasses& passes = *l_.passes;
  SDL_Renderer* renderer = l_.presenter->renderer();
  if (passes.overlays_built() && !passes.prepare_overlays(renderer)) {
    // tamrok: start-up treats missing overlays as optional, so a rebuild does too: the run
    // goes on without them instead of ending.
    debug_log::errorf("gpu", "Overlays unavailable after render reset: %s", SDL_GetError());
  }
  if (!passes.enhanced_built()) {
    // Clears the results from before the reset, which would otherwise still announce passes that
    // were released.
    world_ready = scene_ok_ = world_ok_ = false;
    return;
  }
  if (!passes.init_focus(renderer)) {
    debug_log::warnf("gpu", "Mode 7 focus unavailable: %s", SDL_GetError());
  }
  scene_ok_ = passes.init_scene(renderer);
  // The world is tried only once the scene passes exist, so world_ok_ alone stands for both here.
  // At start-up the two are tried independently, which is why world_ready combines them there.
  world_ok_ = scene_ok_ && passes.init_world(renderer, current_world_target());
  world_ready = world_ok_;
  if (!world_ready) {
    // tamrok: as at start-up, the level setting stays and the drawing shows the ordinary
    // picture while the world view and the enhanced passes are missing.
    debug_log::errorf("gpu", "Enhanced graphics unavailable after render reset: %s",
                      SDL_GetError());
  }
}

bool RenderRecovery::handle_render_event(const SDL_Event& event) {
  if (event.type != SDL_EVENT_RENDER_TARGETS_RESET && event.type != SDL_EVENT_RENDER_DEVICE_RESET &&
      event.type != SDL_EVENT_RENDER_DEVICE_LOST) {
    return true;
  }
  const SDL_WindowID id = event.render.windowID;
  const SDL_WindowID main = l_.window != nullptr ? SDL_GetWindowID(l_.window) : 0;
  // An event with window ID 0 is handled as if it were for this window. With no window linked,
  // main is 0 and an event with a nonzero ID is passed over.
  if (id != 0 && id != main) return true;  // another window's renderer

  // The current target may be one of the textures about to be destroyed, so drawing goes back to
  // the window first.
  if (SDL_Renderer* renderer = l_.presenter->renderer(); renderer != nullptr) {
    SDL_SetRenderTarget(renderer, nullptr);
  }
  release_gpu_objects(true);
  // Only a lost device needs a new renderer; the two reset events keep the present one. Since init
  // may replace it, the renderer pointer is fetched again further down.
  if (event.type == SDL_EVENT_RENDER_DEVICE_LOST) {
    l_.presenter->shutdown();
    if (!l_.presenter->init(l_.window, l_.force_legacy, l_.identity_shader)) return false;
  }
  if (l_.create_targets && !l_.create_targets()) return false;
  rebuild_passes();

  snapshot_replayed = false;
  if (l_.refresh_options_backdrop) l_.refresh_options_backdrop();
  SDL_Renderer* renderer = l_.presenter->renderer();
  // The counters are read on both sides of the upload, so the logged difference covers this upload
  // alone.
  const TamrokRendererUploadWork before = read_upload_work(renderer);
  const std::size_t native = l_.reupload ? l_.reupload() : 0;
  const TamrokRendererUploadWork work = read_upload_work(renderer) - before;
  SDL_Log("Render recovery uploads: native=%u bytes=%llu calls=%llu", static_cast<unsigned>(native),
          static_cast<unsigned long long>(work.bytes), static_cast<unsigned long long>(work.calls));
  const UploadedCaches caches = l_.caches ? l_.caches() : UploadedCaches{};
  SDL_Log("Render recovery caches: flat=%d/%d mode7=%d/%d", caches.flat_ready ? 1 : 0,
          scene_ok_ ? 1 : 0, caches.world_drawn ? 1 : 0, world_ok_ ? 1 : 0);
  // With a machine the upload must report exactly kPicturePixels; a missing reupload callback
  // leaves native at 0 and fails here too. Without a machine the count is not checked.
  if (l_.has_machine && native != static_cast<std::size_t>(app::kPicturePixels)) {
    SDL_SetError("the ordinary picture was not uploaded again (%u pixels)",
                 static_cast<unsigned>(native));
    return false;
  }
  SDL_Log("Presentation resources rebuilt after render event %u",
          static_cast<unsigned>(event.type));
  return true;
}

}  // namespace tamrok
