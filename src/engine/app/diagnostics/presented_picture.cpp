/*
 * Reads the render target back through SDL, converts it to one fixed pixel format and hashes the
 * colours, timing the whole.
 */
#include "app/diagnostics/presented_picture.h"

#include <SDL3/SDL.h>

namespace tamrok::app {

std::uint64_t presented_picture_hash(const std::uint32_t* pixels, int width, int height,
                                     int pitch) {
  std::uint64_t hash = kPictureHashStart;
  const auto* rows = reinterpret_cast<const std::uint8_t*>(pixels);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch));
    for (int x = 0; x < width; ++x) {
      // The mask drops the unused top byte, whose content means nothing: 0xFF102030 and 0x00102030
      // both enter as 0x102030.
      hash ^= row[x] & 0xFFFFFFu;
      hash *= kPictureHashPrime;
    }
  }
  return hash;
}

PresentedPicture read_presented_picture(SDL_Renderer* renderer) {
  PresentedPicture out;
  const std::uint64_t start = SDL_GetTicksNS();
  SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
  SDL_Surface* xrgb =
      read != nullptr ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888) : nullptr;
  if (read != nullptr) SDL_DestroySurface(read);
  if (xrgb != nullptr) {
    out.hash = presented_picture_hash(static_cast<const std::uint32_t*>(xrgb->pixels), xrgb->w,
                                      xrgb->h, xrgb->pitch);
    out.read = true;
    SDL_DestroySurface(xrgb);
  }
  // The clock stops after the hashing, so its time is included, and the cost is set on a failed
  // read-back too.
  out.readback_ns = SDL_GetTicksNS() - start;
  return out;
}

}  // namespace tamrok::app
