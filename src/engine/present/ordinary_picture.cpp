#include "present/ordinary_picture.h"

#include <SDL3/SDL_render.h>

#include "present/game_rect.h"
#include "present/presentation_renderer.h"

namespace tamrok::app {

OrdinaryPicture::~OrdinaryPicture() {
  release();
}

void OrdinaryPicture::release() {
  if (native != nullptr) SDL_DestroyTexture(native);
  native = nullptr;
  // A new texture starts with nothing in it, so the next upload must be whole.
  upload.previous.clear();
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
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_MOD);
  SDL_SetRenderDrawColorFloat(renderer, wash[0], wash[1], wash[2], 1);
  SDL_RenderFillRect(renderer, &rect);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
  SDL_SetRenderDrawColorFloat(renderer, wash[3], wash[4], wash[5], 1);
  SDL_RenderFillRect(renderer, &rect);
  SDL_SetRenderDrawBlendMode(renderer, previous);
}

void OrdinaryPicture::draw(PresentationRenderer& presenter, int width, int height, bool has_machine,
                           const PictureLook& look) {
  SDL_Renderer* renderer = presenter.renderer();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (!has_machine) {
    SDL_SetRenderDrawColor(renderer, 24, 24, 32, 255);
    SDL_RenderClear(renderer);
    return;
  }
  const GameRect r(width, height);
  presenter.begin_game();
  sharp.draw(renderer, native, kPictureWidth, kPictureHeight, r.rect(), r.scale, 1, true);
  presenter.end_game();
  if (look.screen_mode == kScreenIps) grid.draw(renderer, r.rect(), look.lcd_strength);
  // Below the Enhanced level the uploaded picture already carries the "lcd" look.
  if (look.screen_mode == kScreenLcd && look.enhanced_level) {
    draw_lcd_wash(renderer, r.rect(), kFstnAmount);
  }
}

}  // namespace tamrok::app
