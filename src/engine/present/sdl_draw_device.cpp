/*
 * Turns the frame drawing's abstract steps into SDL calls on the presenter's renderer. Plain steps
 * forward to the ordinary picture, the LCD helpers or the presenter, while the wipe and the zoom
 * backdrop run as begin/finish pairs: begin reports whether the effect is available, the caller
 * draws, and finish puts the earlier render target back and copies the result there. Both finish
 * calls use their effect object without a null check, so they rely on a begin that returned true.
 */
#include "present/sdl_draw_device.h"

#include <SDL3/SDL_render.h>

#include <cmath>

#include "present/presentation_renderer.h"

namespace tamrok {
namespace {

constexpr float kBackdropTint = 0.9f;  // the zoom backdrop is darkened behind the menu

// The whole window pixels that `rect` touches.
SDL_Rect covering(const SDL_FRect& rect) {
  // Edges are rounded outwards, not the size: x = 1.5 with w = 2 gives x0 = 1 and x1 = 4, so three
  // pixels, where rounding the width alone would miss the last one.
  const int x0 = static_cast<int>(std::floor(rect.x));
  const int y0 = static_cast<int>(std::floor(rect.y));
  const int x1 = static_cast<int>(std::ceil(rect.x + rect.w));
  const int y1 = static_cast<int>(std::ceil(rect.y + rect.h));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

SDL_Renderer* SdlDrawDevice::renderer() const {
  return presenter_.renderer();
}

void SdlDrawDevice::clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  SDL_SetRenderDrawColor(renderer(), r, g, b, 255);
  SDL_RenderClear(renderer());
}

void SdlDrawDevice::upload_ordinary() {
  if (upload_) upload_();
}

void SdlDrawDevice::ordinary(const SDL_FRect& rect, float scale, bool present) {
  picture_.sharp.draw(renderer(), picture_.native, app::kPictureWidth, app::kPictureHeight, rect,
                      scale, 1, present);
}

void SdlDrawDevice::backdrop(const SDL_FRect& cover) {
  if (backdrop_ != nullptr) SDL_RenderTexture(renderer(), backdrop_, nullptr, &cover);
}

void SdlDrawDevice::lcd_grid(const SDL_FRect& rect, float strength) {
  picture_.grid.draw(renderer(), rect, strength);
}

void SdlDrawDevice::lcd_wash(const SDL_FRect& rect) {
  app::draw_lcd_wash(renderer(), rect, app::kFstnAmount);
}

void SdlDrawDevice::begin_game() {
  presenter_.begin_game();
}

void SdlDrawDevice::end_game() {
  presenter_.end_game();
}

bool SdlDrawDevice::wipe_holds(std::uint64_t generation, int map) const {
  // Both the generation and the map must match, so a snapshot taken for another state is not
  // mistaken for the current one.
  return wipe_ != nullptr && wipe_->texture() != nullptr && wipe_->generation() == generation &&
         wipe_->map() == map;
}

bool SdlDrawDevice::wipe_begin(int width, int height, std::uint64_t generation, int map,
                               const SDL_FRect& rect) {
  return wipe_ != nullptr && wipe_->begin(renderer(), width, height, generation, map, rect);
}

void SdlDrawDevice::wipe_draw(const SDL_FRect& rect, float alpha) {
  if (wipe_ != nullptr) wipe_->draw(renderer(), layers_, rect, alpha);
}

void SdlDrawDevice::wipe_finish() {
  SDL_SetRenderTarget(renderer(), wipe_->previous_target());
  SDL_RenderTexture(renderer(), wipe_->texture(), nullptr, nullptr);
}

bool SdlDrawDevice::zoom_begin(int width, int height, float scale) {
  if (zoom_ == nullptr) return false;
  // Read before begin, which may redirect the renderer; zoom_finish returns to this target.
  zoom_previous_ = SDL_GetRenderTarget(renderer());
  return zoom_->begin(renderer(), width, height, scale);
}

void SdlDrawDevice::zoom_finish(const SDL_FRect& cover) {
  // Each level is drawn into the next, half its size, through linear filtering.
  for (int i = 0; i < zoom_->levels(); ++i) {
    // The loop writes levels 1 to levels(), so the chain holds levels() + 1 textures and the last
    // index is valid below.
    SDL_SetRenderTarget(renderer(), zoom_->level(i + 1));
    SDL_RenderTexture(renderer(), zoom_->level(i), nullptr, nullptr);
  }
  SDL_SetRenderTarget(renderer(), zoom_previous_);
  SDL_Texture* last = zoom_->level(zoom_->levels());
  SDL_SetTextureColorModFloat(last, kBackdropTint, kBackdropTint, kBackdropTint);
  SDL_RenderTexture(renderer(), last, nullptr, &cover);
  // The colour modulation sticks to the texture, so it goes back to neutral for its next use.
  SDL_SetTextureColorModFloat(last, 1, 1, 1);
}

void SdlDrawDevice::vignette(const SDL_FRect& rect, const SDL_FRect& zoomed, float zoom,
                             std::uint32_t border) {
  SDL_SetRenderDrawColor(renderer(), (border >> 16) & 0xFF, (border >> 8) & 0xFF, border & 0xFF,
                         255);
  // The border fill stays visible wherever the zoomed picture leaves part of `rect` uncovered; the
  // clip stops that picture spilling outside it.
  SDL_RenderFillRect(renderer(), &rect);
  set_clip(&rect);
  picture_.sharp.draw(renderer(), picture_.native, app::kPictureWidth, app::kPictureHeight, zoomed,
                      zoom, 1, true);
  set_clip(nullptr);
}

void SdlDrawDevice::set_clip(const SDL_FRect* clip) {
  if (clip == nullptr) {
    SDL_SetRenderClipRect(renderer(), nullptr);
    return;
  }
  const SDL_Rect pixels = covering(*clip);
  SDL_SetRenderClipRect(renderer(), &pixels);
}

void SdlDrawDevice::plain_copy(const SDL_FRect& rect, float scale) {
  // At a whole scale the native texture is stretched directly; other scales use the sharp scaler's
  // texture, and nothing is copied if that is null.
  SDL_Texture* source = app::whole_scale(scale) ? picture_.native : picture_.sharp.texture();
  if (source != nullptr) SDL_RenderTexture(renderer(), source, nullptr, &rect);
}

}  // namespace tamrok
