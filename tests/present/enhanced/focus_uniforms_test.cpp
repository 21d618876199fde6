// The focus pass's band and blur as the settings set them.

#include <gtest/gtest.h>

#include "present/enhanced/focus_pass.h"

namespace tamrok {
namespace {

TEST(FocusUniforms, BandAndBlurFollowSizeAndStrength) {
  struct Case {
    float strength;
    float size;
    float band_pixels;  // game pixels
    float blur;         // fraction of the height
  };
  const Case cases[] = {
      {1, 0.5f, 32, 3.0f / 144},           // the default band: 32 game pixels
      {1, 1, 2 * 32.0f / 47, 3.0f / 144},  // the narrowest: 1.36 game pixels
      {0.3f, 0.4f, 56 * 32.0f / 47, 0.9f / 144},
      {2, 1.2f, 0.5f, 6.0f / 144},  // never below half a pixel
  };
  for (const Case& c : cases) {
    const FocusPass::Uniforms u = focus_uniforms(c.strength, c.size, 1280, 720);
    EXPECT_NEAR(u.band[0] * 224, c.band_pixels, 1e-4f) << "size " << c.size;
    EXPECT_NEAR(u.band[1] * 144, c.band_pixels, 1e-4f) << "size " << c.size;
    EXPECT_NEAR(u.control[0], c.blur, 1e-6f) << "strength " << c.strength;
    EXPECT_NEAR(u.control[1], 1280.0f / 720, 1e-6f) << "the aspect ratio";
  }
}

}  // namespace
}  // namespace tamrok
