/*
 * Copies what the renderer holds into a tightly packed RGB buffer and writes it as a picture file,
 * followed by the game's own picture if one of the right size was passed. Both go through
 * write_ppm(), and failures go through fail(), which logs the reason and returns false. The window
 * picture comes first, so a failure there leaves the game picture unwritten.
 */
#include "app/shell/present_readback.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "present/game_rect.h"

namespace tamrok::app {
namespace {

// Writes width x height RGB triples as a binary PPM through a temporary file, so that a reader
// never sees half a picture.
bool write_ppm(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb) {
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
  // Buffered bytes may reach the disk only at the close, so its result counts as much as that of
  // the write.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool fail(const char* what) {
  SDL_Log("present read-back: %s", what);
  return false;
}

}  // namespace

std::string present_readback_path() {
  const char* path = std::getenv("TAMROK_PRESENT_READBACK");
  return path != nullptr ? path : "";
}

bool write_present_readback(SDL_Renderer* renderer, std::span<const std::uint32_t> game,
                            const std::string& path) {
  SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
  if (read == nullptr) return fail(SDL_GetError());
  SDL_Surface* rgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGB24);
  // The converted surface is a separate one, so the source can go before the result is tested, on
  // both paths.
  SDL_DestroySurface(read);
  if (rgb == nullptr) return fail(SDL_GetError());
  std::vector<std::uint8_t> window(static_cast<std::size_t>(rgb->w) * rgb->h * 3);
  for (int y = 0; y < rgb->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
    // Rows are copied one by one because pitch may exceed w * 3: a row 5 pixels wide has 15 bytes
    // of colour, and padding may follow.
    std::copy(row, row + rgb->w * 3, window.begin() + static_cast<std::ptrdiff_t>(y) * rgb->w * 3);
  }
  const int width = rgb->w;
  const int height = rgb->h;
  SDL_DestroySurface(rgb);
  if (!write_ppm(path, width, height, window)) return fail("cannot write the window picture");

  if (game.size() != static_cast<std::size_t>(kPicturePixels)) return true;
  std::vector<std::uint8_t> picture;
  picture.reserve(game.size() * 3);
  for (const std::uint32_t word : game) {
    // Drops the top byte and stores red, green, blue: 0x00123456 becomes 0x12, 0x34, 0x56.
    picture.insert(picture.end(),
                   {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                    static_cast<std::uint8_t>(word)});
  }
  if (!write_ppm(path + ".game.ppm", kPictureWidth, kPictureHeight, picture)) {
    return fail("cannot write the game picture");
  }
  return true;
}

}  // namespace tamrok::app
