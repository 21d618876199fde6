#pragma once

// The GPU passes that the frame drawing and the render-device recovery call but that are built
// elsewhere: the enhanced compositor's scene and world instances with the world renderer and
// the focus pass, the world card and title logo overlays, the high-resolution menus, the
// fast-forward look, the minimap and the notices. The null object stands for passes that are
// not part of the program yet: it makes nothing and draws nothing, so the drawing takes its
// ordinary-picture paths.

#include <SDL3/SDL_rect.h>

#include <string>

#include "present/game_rect.h"

struct SDL_Renderer;

namespace tamrok {

class FramePasses {
 public:
  virtual ~FramePasses() = default;

  // --- lifecycle: each answers false with SDL's error set when its objects cannot be made.
  // Whether the enhanced passes (compositors, world renderer, focus) are part of the program;
  // when not, nothing is made and nothing is reported missing.
  virtual bool enhanced_built() const { return false; }
  virtual bool init_focus(SDL_Renderer*) { return true; }
  // The world renderer at `target` and the world compositor instance on its textures.
  virtual bool init_world(SDL_Renderer*, app::TargetSize /*target*/) { return true; }
  virtual bool init_scene(SDL_Renderer*) { return true; }
  // Runs each enhanced compositor once over a uniform grey picture into `rect` of the current
  // target, so that the first real frame does not wait for their pipelines; the world view's
  // goes through the focus pass.
  virtual bool warm_up(SDL_Renderer*, const SDL_FRect& /*rect*/) { return true; }
  // World card, title logo, options overlay textures and skin, high-resolution menus.
  virtual bool overlays_built() const { return false; }
  virtual bool prepare_overlays(SDL_Renderer*) { return true; }
  // Releases every GPU object of the passes; the options overlay keeps its state when the
  // release is for a recovery.
  virtual void release(bool /*for_recovery*/) {}

  // --- drawing; a false answer is a failure with SDL's error set.
  // The scene compositor's final picture at `output` size over `rect`.
  virtual bool render_scene(SDL_Renderer*, const SDL_FRect& /*rect*/, app::TargetSize /*output*/) {
    return false;
  }
  // The world camera pass over `rect` at `alpha`, through the focus pass.
  virtual bool render_world(SDL_Renderer*, const SDL_FRect& /*rect*/, float /*alpha*/) {
    return false;
  }
  // Game UI the world covered, put back over the world.
  virtual bool restore_world_ui(SDL_Renderer*) { return true; }
  virtual bool world_restores_ui() const { return false; }
  virtual void draw_field_grid(SDL_Renderer*, const SDL_FRect&) {}
  virtual void draw_ui_grid(SDL_Renderer*, const SDL_FRect&) {}
  // World card and title logo.
  virtual void draw_overlays(SDL_Renderer*, const SDL_FRect& /*rect*/, float /*enhanced*/) {}
  // Menu fills and high-resolution menu text.
  virtual bool draw_hd_menus(SDL_Renderer*, const SDL_FRect& /*rect*/, float /*weight*/) {
    return true;
  }
  // The fast-forward look; begin answers whether it took the frame.
  virtual bool begin_fast_forward(SDL_Renderer*, int /*width*/, int /*height*/) { return false; }
  virtual void end_fast_forward(SDL_Renderer*, const SDL_FRect&) {}
  virtual void draw_minimap(SDL_Renderer*, const SDL_FRect&) {}
  virtual void draw_notices(SDL_Renderer*, const SDL_FRect&, float /*scale*/) {}
  // The notices can be drawn (their lettering exists); until then nothing is put back under
  // where they would be.
  virtual bool notices_ready() const { return false; }
  // The options canvas at `rect`, while the options menu drew one this frame.
  virtual void draw_options_canvas(SDL_Renderer*, const SDL_FRect&) {}
};

class NullFramePasses final : public FramePasses {};

}  // namespace tamrok
