// The embedded logo pictures and the window-icon hook.
#include <SDL3/SDL_log.h>

#include <span>
#include <string>

#include "app/shell/splash.h"
#include "app/shell/splash_logo_data.h"
#include "core/png.h"

namespace tamrok::app {
namespace {

// The logos are 1848×706; anything far larger would be a broken build, not a picture.
constexpr std::uint64_t kLogoMaxPixels = 4096ull * 4096ull;

}  // namespace

std::vector<std::uint32_t> load_logo(Logo logo, int* width, int* height) {
  // SDL 3.2 has no PNG loader (SDL_LoadPNG_IO arrives with 3.4): the program's own decoder
  // reads the embedded files, which gives the same ARGB8888 words.
  const std::span<const std::uint8_t> png =
      logo == Logo::OnBlack ? std::span<const std::uint8_t>(kOnBlackPng, kOnBlackPngSize)
                            : std::span<const std::uint8_t>(kOnWhitePng, kOnWhitePngSize);
  RgbaImage image;
  std::string error;
  if (!decode_rgba_png(png, &image, &error, kLogoMaxPixels) || image.width <= 0 ||
      image.height <= 0) {
    SDL_Log("logo: %s", error.empty() ? "the picture is empty" : error.c_str());
    return {};
  }
  if (width != nullptr) *width = image.width;
  if (height != nullptr) *height = image.height;
  return std::move(image.pixels);
}

void set_window_icon(SDL_Window* /*window*/) {}

}  // namespace tamrok::app
