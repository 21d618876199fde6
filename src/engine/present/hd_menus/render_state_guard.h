#pragma once

// Puts the renderer back as a pass found it: draw blend mode, draw colour, render target and
// clip rectangle, on every way out of the pass. `saved()` tells whether the state could be read
// (a pass that cannot read it must not change it); `restore()` restores early and reports
// whether every restoring call succeeded. The destructor restores when that has not happened.

#include <SDL3/SDL_render.h>

namespace tamrok::hd_menus {

class RenderStateGuard {
 public:
  explicit RenderStateGuard(SDL_Renderer* renderer);
  ~RenderStateGuard();
  RenderStateGuard(const RenderStateGuard&) = delete;
  RenderStateGuard& operator=(const RenderStateGuard&) = delete;

  bool saved() const { return saved_; }
  bool restore();

 private:
  SDL_Renderer* renderer_;
  bool saved_ = false;
  bool restored_ = false;
  SDL_BlendMode blend_ = SDL_BLENDMODE_NONE;
  SDL_FColor colour_{};
  SDL_Texture* target_ = nullptr;
  bool clipped_ = false;
  SDL_Rect clip_{};
};

}  // namespace tamrok::hd_menus
