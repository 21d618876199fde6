/*
 * Reads the renderer's state on construction and writes it back once, from restore() or the
 * destructor. After a failed read nothing is written back.
 */
#include "present/hd_menus/render_state_guard.h"

namespace tamrok::hd_menus {

RenderStateGuard::RenderStateGuard(SDL_Renderer* renderer) : renderer_(renderer) {
  target_ = SDL_GetRenderTarget(renderer_);
  clipped_ = SDL_RenderClipEnabled(renderer_);
  saved_ = SDL_GetRenderDrawBlendMode(renderer_, &blend_) &&
           SDL_GetRenderDrawColorFloat(renderer_, &colour_.r, &colour_.g, &colour_.b, &colour_.a) &&
           (!clipped_ || SDL_GetRenderClipRect(renderer_, &clip_));
}

RenderStateGuard::~RenderStateGuard() {
  restore();
}

bool RenderStateGuard::restore() {
  if (!saved_ || restored_) return true;
  // Set before the calls, so the destructor does not repeat a failed restore.
  restored_ = true;
  // The target first: the clip rectangle belongs to the target it was set on.
  bool ok = SDL_GetRenderTarget(renderer_) == target_ || SDL_SetRenderTarget(renderer_, target_);
  // `&& ok` stands last so that each call still runs after a failure.
  ok = SDL_SetRenderClipRect(renderer_, clipped_ ? &clip_ : nullptr) && ok;
  ok = SDL_SetRenderDrawBlendMode(renderer_, blend_) && ok;
  ok = SDL_SetRenderDrawColorFloat(renderer_, colour_.r, colour_.g, colour_.b, colour_.a) && ok;
  return ok;
}

}  // namespace tamrok::hd_menus
