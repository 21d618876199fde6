#include "present/sdl_draw_device.h"

#include <SDL3/SDL_render.h>

#include "present/presentation_renderer.h"

namespace tamrok {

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

}  // namespace tamrok
