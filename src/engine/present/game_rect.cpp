/*
 * Fits the picture into a window by one shared scale, from which both the picture's and the
 * options canvas's rectangles are derived, and picks render target sizes. Example: a 1920x1080
 * window gives scale 7.5 and a 1680x1080 picture at x 120, y 0.
 */
#include "present/game_rect.h"

#include <algorithm>
#include <cmath>

namespace tamrok::app {
namespace {

float picture_scale(int width, int height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  return std::max(std::min(h / kPictureHeight, w / kPictureWidth), 0.25f);
}

}  // namespace

GameRect::GameRect(int window_width, int window_height)
    : scale(picture_scale(window_width, window_height)) {
  width = std::round(kPictureWidth * scale);
  height = std::round(kPictureHeight * scale);
  x = std::floor((static_cast<float>(window_width) - width) / 2);
  y = std::floor((static_cast<float>(window_height) - height) / 2);
}

MenuRect::MenuRect(int window_width, int window_height) {
  const float s = picture_scale(window_width, window_height);
  const float w = static_cast<float>(window_width);
  const float h = static_cast<float>(window_height);
  // Repeats GameRect's origin before adding the border, so both rectangles agree. At scale 7.5 the
  // canvas is 1440x840 at (240, 120).
  x = std::round(std::floor((w - std::round(kPictureWidth * s)) / 2) + 16 * s);
  y = std::round(std::floor((h - std::round(kPictureHeight * s)) / 2) + 16 * s);
  width = std::round(384 * s / 2);
  height = std::round(224 * s / 2);
  scale = s / 2;
}

TargetSize enhanced_target_size(float rect_width, float rect_height, bool low_spec) {
  const int limit = low_spec ? kEnhancedLimitLowSpec : kEnhancedLimit;
  const int w = static_cast<int>(std::lround(rect_width));
  const int h = static_cast<int>(std::lround(rect_height));
  if (w <= kPictureWidth * limit && h <= kPictureHeight * limit) return {w, h};
  // Integer division gives whole multiples: 1680x1080 yields 7, clamped to 5, so 1120x720, or
  // 672x432 at the low limit.
  const int k = std::clamp(std::min(w / kPictureWidth, h / kPictureHeight), 1, limit);
  return {kPictureWidth * k, kPictureHeight * k};
}

}  // namespace tamrok::app
