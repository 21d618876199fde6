#pragma once

// The title screen's logo at eight times its resolution, for the high-resolution title overlay.
// The handheld draws the logo at 224×144; the build cleans it (light grey lettering and the
// lower right corner's light pixels are removed and their holes filled), spreads its colours,
// rebuilds a smooth edge with a dark glow around it, and letters the removed strokes again in
// crisp white over a shadow. Pure: it reads only its argument, so it runs on a worker thread.

#include <cstdint>
#include <vector>

#include "core/png.h"

namespace tamrok::game {

class TitleLogo {
 public:
  // The logo area of the 224×144 title picture: columns 24-199, rows 0-95.
  static constexpr int kAreaX = 24;
  static constexpr int kAreaWidth = 176;
  static constexpr int kAreaHeight = 96;
  static constexpr int kScale = 8;
  static constexpr int kWidth = kAreaWidth * kScale;    // 1408
  static constexpr int kHeight = kAreaHeight * kScale;  // 768

  // `picture`: 224×144 pixels 0x00RRGGBB. Returns 1408×768 pixels 0xAARRGGBB; an empty image
  // when the picture has another size.
  static RgbaImage build(const std::vector<std::uint32_t>& picture);

  // The white lettering drawn over the logo, as an alpha plane of kWidth × kHeight bytes: the
  // strokes the cleaning removes, enlarged and smoothed. Part of `build`, open for tests.
  static std::vector<std::uint8_t> lettering(const std::vector<std::uint32_t>& picture);
};

// A separable Gaussian blur of a width × height plane: radius ⌈3σ⌉, horizontal then vertical,
// the weights renormalised over the taps that fall inside the plane.
std::vector<float> blur_sized(std::vector<float> plane, float sigma, int width, int height);

}  // namespace tamrok::game
