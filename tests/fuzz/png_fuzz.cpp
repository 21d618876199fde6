// The PNG decoder: any bytes decode or fail without a fault, and a decoded picture stays within
// the pixel cap its caller gave, with exactly width x height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t kCap = 256 * 256;
  tamrok::RgbaImage image;
  std::string error;
  if (tamrok::decode_rgba_png(std::span<const std::uint8_t>(data, size), &image, kCap, &error)) {
    const std::uint64_t pixels = std::uint64_t(image.width) * std::uint64_t(image.height);
    if (image.width <= 0 || image.height <= 0 || pixels > kCap || image.pixels.size() != pixels) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
