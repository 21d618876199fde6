// The embedded logo pictures and the window-icon hook.
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>

#include <span>
#include <string>

#include "app/shell/splash.h"
#include "app/shell/splash_logo_data.h"
#include "core/png.h"

namespace tamrok::app {
namespace {

// The logos are 1848×706; anything far larger would be a broken build, not a picture.
constexpr std::uint64_t kLogoMaxPixels = 4096ull * 4096ull;
// The icon is 128×128.
constexpr std::uint64_t kIconMaxPixels = 512ull * 512ull;

}  // namespace

std::vector<std::uint32_t> load_logo(Logo logo, int* width, int* height) {
  // SDL 3.2 has no PNG loader (SDL_LoadPNG_IO arrives with 3.4): the program's own decoder
  // reads the embedded files, which gives the same ARGB8888 words.
  const std::span<const std::uint8_t> png =
      logo == Logo::OnBlack ? std::span<const std::uint8_t>(kOnBlackPng, kOnBlackPngSize)
                            : std::span<const std::uint8_t>(kOnWhitePng, kOnWhitePngSize);
  RgbaImage image;
  std::string error;
  if (!decode_rgba_png(png, &image, kLogoMaxPixels, &error) || image.width <= 0 ||
      image.height <= 0) {
    SDL_Log("logo: %s", error.empty() ? "the picture is empty" : error.c_str());
    return {};
  }
  if (width != nullptr) *width = image.width;
  if (height != nullptr) *height = image.height;
  return std::move(image.pixels);
}

bool set_window_icon(SDL_Window* window) {
  if (window == nullptr) return false;
  RgbaImage image;
  std::string error;
  if (!decode_rgba_png(std::span<const std::uint8_t>(kWindowIconPng, kWindowIconPngSize), &image,
                       kIconMaxPixels, &error) ||
      image.width <= 0 || image.height <= 0) {
    SDL_Log("window icon: %s", error.empty() ? "the picture is empty" : error.c_str());
    return false;
  }
  // The decoder's words are ARGB8888; SDL copies the surface's pixels into the window system's
  // own icon, so the surface may be freed right after.
  SDL_Surface* surface = SDL_CreateSurfaceFrom(image.width, image.height, SDL_PIXELFORMAT_ARGB8888,
                                               image.pixels.data(), image.width * 4);
  if (surface == nullptr) {
    SDL_Log("window icon: %s", SDL_GetError());
    return false;
  }
  const bool set = SDL_SetWindowIcon(window, surface);
  if (!set) SDL_Log("window icon: %s", SDL_GetError());
  SDL_DestroySurface(surface);
  return set;
}

}  // namespace tamrok::app
