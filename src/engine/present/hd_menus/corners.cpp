/*
 * Turns each recorded corner tile pixel into anti-aliased quads, one per output pixel.
 * corner_pixel finds the corner record, maps the source pixel to its output rectangle and takes 16
 * samples in every output pixel there; corner_part classifies each sample by its distance from the
 * curve. The averaged colours go into the caller's vertex list, so nothing is kept between calls.
 */
#include <algorithm>
#include <cmath>

#include "present/hd_menus/corners_bars.h"

namespace tamrok::hd_menus {
namespace {

float channel(std::uint32_t colour, int shift) {
  return static_cast<float>((colour >> shift) & 0xFF);
}

}  // namespace

// The bands are half-open and do not overlap, so a sample gets exactly one part. At u = 0.5, v = 2
// the distance is 2.0, which is the border. The inner ring is limited to the vertical edge and the
// arc of unmirrored corners.
CornerPart corner_part(const emu::UiText::Corner& c, float u, float v) {
  // The corner's edge: vertical at u = 2.5 above v = 4.5, horizontal at v = 4.5 to its right,
  // joined by a quarter circle; rings lie outside it at whole-pixel distances.
  float d = 0;
  if (v < 4.5f) {
    d = 2.5f - u;
  } else if (u > 2.5f) {
    d = v - 4.5f;
  } else {
    d = std::hypot(u - 2.5f, v - 4.5f);
  }
  if (d >= 1.5f && d < 2.5f) return CornerPart::kBorder;
  if (d >= 0.5f && d < 1.5f && u < 2.5f && c.mirrored == 0) return CornerPart::kInner;
  if (d >= 2.5f && d < 3.5f) return CornerPart::kOuter;
  return CornerPart::kBase;
}

void corner_pixel(Vertices& out, const Placement& at, const emu::UiText& text, int column,
                  int row) {
  const emu::UiText::Pixel& t = text.pixels[static_cast<std::size_t>(row) * kWidth + column];
  const std::uint32_t number = t.corner;
  // Corner numbers are 1-based and 0 means none; both ends are checked before number - 1 is used
  // as an index.
  if (number == 0 || number > text.corners.size()) return;
  const emu::UiText::Corner& c = text.corners[number - 1];
  const PixelRect r = output_rect(at.x, at.y, at.sx, at.sy, column, row);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const float g0 = std::floor(at.y + at.sy * static_cast<float>(c.band_top));
  const float g1 = std::floor(at.y + at.sy * static_cast<float>(c.band_bottom));
  // At least 1, so a band that collapses to a single output row does not divide by zero.
  const float span = std::max(g1 - g0, 1.0f);
  const float w = r.right - r.left;
  const float h = r.bottom - r.top;
  const auto ox_end = static_cast<int>(r.right);
  const auto oy_end = static_cast<int>(r.bottom);
  for (auto oy = static_cast<int>(r.top); oy < oy_end; ++oy) {
    for (auto ox = static_cast<int>(r.left); ox < ox_end; ++ox) {
      float sum[3] = {0, 0, 0};
      for (int j = 0; j < 4; ++j) {
        const float oj = static_cast<float>(2 * j + 1) / 8;
        // Output position back to tile coordinates: with r.top = 30, h = 3, oy = 31 and j = 0 this
        // gives 0.375 plus the pixel's row within the tile.
        const float v = (static_cast<float>(oy) + oj - r.top) / h + static_cast<float>(row - c.y);
        // The base stays fractional: the window gradient between two colours.
        float base[3];
        const float ts = std::clamp((static_cast<float>(oy) + oj - g0) / span, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) {
          const int shift = 16 - 8 * k;
          const float light = channel(c.top_colour, shift);
          base[k] = t.corner_under ? channel(t.under, shift)
                                   : light + ts * (channel(c.bottom_colour, shift) - light);
        }
        for (int i = 0; i < 4; ++i) {
          const float oi = static_cast<float>(2 * i + 1) / 8;
          float u = (static_cast<float>(ox) + oi - r.left) / w + static_cast<float>(column - c.x);
          if (c.mirrored != 0) u = 7 - u;
          const CornerPart part = corner_part(c, u, v);
          for (int k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * k;
            float value = base[k];
            if (part == CornerPart::kBorder) value = channel(c.outline_colour, shift);
            if (part == CornerPart::kInner) value = channel(c.bevel_colour, shift);
            if (part == CornerPart::kOuter) value = channel(c.inner_bevel_colour, shift);
            // Each sample weighs 1/16, and 255 brings the channel to 0..1: sixteen samples of 255
            // add up to 1.
            sum[k] += value / 16 / 255;
          }
        }
      }
      quad(out, static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(ox + 1),
           static_cast<float>(oy + 1), {sum[0], sum[1], sum[2], at.alpha}, false);
    }
  }
}

}  // namespace tamrok::hd_menus
