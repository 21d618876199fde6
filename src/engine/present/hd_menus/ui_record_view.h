#pragma once

// What the high-resolution menu passes share: the picture's size, the text record kinds, and the
// liveness of text and bar records (a record is trusted only while the picture still shows what
// it says was drawn there). The records' fields carry their meanings under their own names
// (emu/display/ui_records.h).

#include <SDL3/SDL_render.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "emu/display/ui_records.h"

namespace tamrok::hd_menus {

inline constexpr int kWidth = 224;
inline constexpr int kHeight = 144;
inline constexpr std::size_t kPixels = 224 * 144;

inline constexpr std::uint8_t kInk = 1;
inline constexpr std::uint8_t kShadow = 2;
inline constexpr std::uint8_t kCorner = 3;

using Picture = std::span<const std::uint32_t>;
using Vertices = std::vector<SDL_Vertex>;

// Ink at q is live while the picture still shows what the text drew there.
inline bool live_ink(const emu::UiText& text, Picture picture, std::size_t q) {
  const auto& t = text.pixels[q];
  return t.kind == kInk && t.colour == picture[q];
}

// A drop-shadow pixel counts only while the ink that cast it (left, above or above-left) is
// still on screen; overdrawn ink leaves its shadow as ordinary picture.
inline bool live_shadow(const emu::UiText& text, Picture picture, int column, int row) {
  const std::size_t p = static_cast<std::size_t>(row) * kWidth + column;
  const auto& t = text.pixels[p];
  if (t.kind != kShadow || t.colour != picture[p]) return false;
  if (column > 0 && live_ink(text, picture, p - 1)) return true;
  if (row > 0 && live_ink(text, picture, p - kWidth)) return true;
  return row > 0 && column > 0 && live_ink(text, picture, p - kWidth - 1);
}

inline bool live_bar_outline(const emu::UiBars& bars, Picture picture, std::size_t p) {
  const auto& b = bars.pixels[p];
  return b.bar != 0 && b.colour == picture[p] && b.shadow;
}

inline SDL_FColor rgb(std::uint32_t colour, float alpha) {
  return {static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
          static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
          static_cast<float>(colour & 0xFF) / 255.0f, alpha};
}

// The rectangle (x0, y0)-(x1, y1) as two triangles: top-left, top-right, bottom-left, top-right,
// bottom-right, bottom-left. `textured` spans texture coordinates 0-1 across it.
void quad(Vertices& out, float x0, float y0, float x1, float y1, SDL_FColor colour, bool textured);

// The output rectangle of source pixel (column, row) under the pass's scale: edges on whole
// output pixels.
struct PixelRect {
  float left, top, right, bottom;
};
inline PixelRect output_rect(float x, float y, float sx, float sy, int column, int row) {
  return {std::floor(x + static_cast<float>(column) * sx),
          std::floor(y + static_cast<float>(row) * sy),
          std::floor(x + static_cast<float>(column + 1) * sx),
          std::floor(y + static_cast<float>(row + 1) * sy)};
}

}  // namespace tamrok::hd_menus
