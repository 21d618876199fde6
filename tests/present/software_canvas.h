#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tamrok::test {

// An XRGB surface with SDL's software renderer on it: the drawing code under test runs exactly
// as on a window, and the result is read back pixel by pixel.
class SoftwareCanvas {
 public:
  SoftwareCanvas(int width, int height)
      : surface_(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_XRGB8888)),
        renderer_(surface_ != nullptr ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
  ~SoftwareCanvas() {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_DestroySurface(surface_);
  }
  SoftwareCanvas(const SoftwareCanvas&) = delete;
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  bool ok() const { return renderer_ != nullptr; }

  void clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
    SDL_RenderClear(renderer_);
  }
  // The pixel at (x, y) as 0x00RRGGBB after flushing the renderer.
  std::uint32_t pixel(int x, int y) {
    SDL_FlushRenderer(renderer_);
    std::uint32_t word = 0;
    std::memcpy(
        &word, static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4, 4);
    return word & 0xFFFFFF;
  }

  // A streaming XRGB texture holding `pixels`, nearest filtered.
  SDL_Texture* texture(const std::vector<std::uint32_t>& pixels, int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
    SDL_UpdateTexture(t, nullptr, pixels.data(), width * 4);
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST);
    return t;
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

}  // namespace tamrok::test
