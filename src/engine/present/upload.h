#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct SDL_Texture;

namespace tamrok {

// Uploads a width x height picture of 0x00RRGGBB words into a streaming texture of that size,
// only the bounding box of what changed since `previous` (the caller's copy of the last upload,
// empty at first). A picture equal to `previous` is not uploaded at all. Returns false when SDL
// refused the update; `previous` then keeps the last picture that reached the texture.
bool upload_pixels(SDL_Texture* texture, std::span<const std::uint32_t> pixels, int width,
                   int height, std::vector<std::uint32_t>& previous);

// The rectangle upload_pixels sends for `pixels` against `previous`; empty (w = 0) when nothing
// changed. Exposed for tests and benchmarks.
struct UploadRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const UploadRect&) const = default;
};
UploadRect changed_rect(std::span<const std::uint32_t> pixels, int width, int height,
                        std::span<const std::uint32_t> previous, bool fresh);

}  // namespace tamrok
