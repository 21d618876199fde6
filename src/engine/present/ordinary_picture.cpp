/*
 * Makes and frees the texture that holds the handheld's picture, and tints a rectangle for the lcd
 * look. Both create and the destructor go through release, so create may be called again, and the
 * upload's record of the last frame is dropped together with the texture it describes.
 */
#include "present/ordinary_picture.h"

#include <SDL3/SDL_render.h>

#include "present/game_rect.h"

namespace tamrok::app {

OrdinaryPicture::~OrdinaryPicture() {
  release();
}

void OrdinaryPicture::release() {
  if (native != nullptr) SDL_DestroyTexture(native);
  native = nullptr;
  // A new texture starts with nothing in it, so the next upload must be whole; nothing of
  // this frame's upload is left to draw from.
  upload.previous.clear();
  upload.pending = false;
  upload.flat_ready = false;
  upload.world_drawn = false;
  sharp.release();
  grid.release();
}

bool OrdinaryPicture::create(SDL_Renderer* renderer) {
  release();
  native = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                             kPictureWidth, kPictureHeight);
  if (native == nullptr) return false;
  SDL_SetTextureScaleMode(native, SDL_SCALEMODE_NEAREST);
  return true;
}

void draw_lcd_wash(SDL_Renderer* renderer, const SDL_FRect& rect, float amount) {
  const std::array<float, 6> wash = fstn_wash(amount);
  SDL_BlendMode previous = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(renderer, &previous);
  // The multiply pass must come before the additive one: each pixel becomes colour x multiplier +
  // offset, while the other order would scale the offsets too.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_MOD);
  SDL_SetRenderDrawColorFloat(renderer, wash[0], wash[1], wash[2], 1);
  SDL_RenderFillRect(renderer, &rect);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
  SDL_SetRenderDrawColorFloat(renderer, wash[3], wash[4], wash[5], 1);
  SDL_RenderFillRect(renderer, &rect);
  SDL_SetRenderDrawBlendMode(renderer, previous);
}

}  // namespace tamrok::app
