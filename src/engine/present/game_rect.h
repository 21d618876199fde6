#pragma once

// Where the handheld's 224x144 picture and the 384x224 options canvas lie in a window, and the
// size of the enhanced passes' render targets.

#include <SDL3/SDL_rect.h>

namespace tamrok::app {

inline constexpr int kPictureWidth = 224;
inline constexpr int kPictureHeight = 144;
inline constexpr int kPicturePixels = kPictureWidth * kPictureHeight;

// The picture at the largest scale that fits (at least 0.25), centred; x and y are floored so
// that the picture starts on a whole window pixel.
struct GameRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float scale = 0;  // window pixels per picture pixel

  GameRect(int window_width, int window_height);
  SDL_FRect rect() const { return {x, y, width, height}; }
  operator SDL_FRect() const { return rect(); }
};

// The options canvas at half the picture's scale, 16 picture pixels inside the picture's
// top-left corner, so that it leaves a 16-pixel border of the picture on every side.
struct MenuRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float scale = 0;  // window pixels per canvas pixel

  MenuRect(int window_width, int window_height);
  SDL_FRect rect() const { return {x, y, width, height}; }
};

// Size of an enhanced render target for a game rectangle of rect_width x rect_height: the
// rectangle's own size (rounded to whole pixels) while it fits within `limit` times the picture
// (3 at the pacing "lospec", else 5), else the largest whole multiple of 224x144 that fits the
// rectangle, clamped to 1 ... limit.
struct TargetSize {
  int width = 0;
  int height = 0;
  bool operator==(const TargetSize&) const = default;
};
inline constexpr int kEnhancedLimit = 5;
inline constexpr int kEnhancedLimitLowSpec = 3;
TargetSize enhanced_target_size(float rect_width, float rect_height, bool low_spec);

}  // namespace tamrok::app
