/*
 * Prepares the geometry and soft shadow of gauge bars drawn at output resolution. bar_layout turns
 * a bar's source rectangle into whole output pixels plus a margin, and bar_shadow_texels builds a
 * blurred shadow texture of that size, margin included. bar_pieces then walks the picture around
 * the bar and emits quads only where the bar's recorded pixels are still visible: some erase the
 * old hard outline, others show the matching part of the shadow texture. The same BarLayout has to
 * serve the texture and the pieces, or their coordinates will not line up.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "present/hd_menus/corners_bars.h"

namespace tamrok::hd_menus {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShadowStrength = 0.85;
constexpr std::uint32_t kShadowRgb = 0x111111;

// The integral of the normal distribution function with deviation `sigma`: the blurred box's
// coverage at t is F(t − lo) − F(t − hi), and a pixel's mean coverage a difference of that.
double ramp_integral(double t, double sigma) {
  return 0.5 * t * (1 + std::erf(t / (sigma * std::sqrt(2.0)))) +
         sigma / std::sqrt(2 * kPi) * std::exp(-t * t / (2 * sigma * sigma));
}

// Floors before converting, since a plain cast would round negative positions towards zero.
int floor_int(float v) {
  return static_cast<int>(std::floor(v));
}

// Texture coordinates follow the piece's place in the bar's texture.
void map_texture(SDL_Vertex* v, const BarLayout& layout) {
  const auto ox = static_cast<float>(layout.x0 - layout.mx);
  const auto oy = static_cast<float>(layout.y0 - layout.my);
  for (int k = 0; k < 6; ++k) {
    v[k].tex_coord = {(v[k].position.x - ox) / static_cast<float>(layout.width()),
                      (v[k].position.y - oy) / static_cast<float>(layout.height())};
  }
}

}  // namespace

// Both edges are floored from their own source positions, so a bar's size can vary by a pixel with
// where it lies. The margin is three source pixels rounded up: 8 output pixels at a scale of 2.5.
// The answer is false when the bar collapses to nothing in either direction.
bool bar_layout(const Placement& at, const emu::UiBars::Rect& rect, BarLayout& out) {
  out.x0 = floor_int(at.x + at.sx * static_cast<float>(rect.x));
  out.y0 = floor_int(at.y + at.sy * static_cast<float>(rect.y));
  out.x1 = floor_int(at.x + at.sx * static_cast<float>(rect.x + rect.w));
  out.y1 = floor_int(at.y + at.sy * static_cast<float>(rect.y + rect.h));
  out.mx = static_cast<int>(std::ceil(3 * at.sx));
  out.my = static_cast<int>(std::ceil(3 * at.sy));
  return out.x0 < out.x1 && out.y0 < out.y1;
}

// Mean coverage of each of `count` pixels by the box from lo to hi after blurring. The max removes
// tiny negative values left by rounding.
std::vector<double> blurred_box(int count, double lo, double hi, double sigma) {
  std::vector<double> profile(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const double next = ramp_integral(i + 1 - lo, sigma) - ramp_integral(i + 1 - hi, sigma);
    const double here = ramp_integral(i - lo, sigma) - ramp_integral(i - hi, sigma);
    profile[static_cast<std::size_t>(i)] = std::max(0.0, next - here);
  }
  return profile;
}

std::vector<std::uint32_t> bar_shadow_texels(int w, int h, int mx, int my, float sx, float sy) {
  const int width = w + 2 * mx;
  const int height = h + 2 * my;
  // Offset half a source pixel right and down from the bar, as the picture's hard shadow is.
  const double lx = mx + 0.5 * sx;
  const double ly = my + 0.5 * sy;
  // The blur is separable, so two one-dimensional profiles multiplied together give the coverage
  // of each texel.
  const std::vector<double> px = blurred_box(width, lx, lx + w, 0.35 * sx);
  const std::vector<double> py = blurred_box(height, ly, ly + h, 0.35 * sy);
  // Every texel starts as the shadow colour with zero alpha, so only alpha varies over the
  // texture.
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height, kShadowRgb);
  for (int j = 0; j < height; ++j) {
    const bool hole_row = j >= my && j <= height - my - 1;
    for (int i = 0; i < width; ++i) {
      // The bar's own area stays empty. With w 10 and mx 8 the texture is 26 wide and the hole
      // spans columns 8 to 17.
      if (hole_row && i >= mx && i <= width - mx - 1) continue;
      const double cover =
          std::clamp(px[static_cast<std::size_t>(i)] * py[static_cast<std::size_t>(j)], 0.0, 1.0);
      if (cover * kShadowStrength <= 0.0001) continue;
      const auto alpha = static_cast<std::uint32_t>(std::lround(cover * kShadowStrength * 255));
      // Alpha goes in the top byte; full coverage gives 0.85 x 255, rounded to 217.
      texels[static_cast<std::size_t>(j) * width + i] = kShadowRgb | alpha << 24;
    }
  }
  return texels;
}

void bar_pieces(const Placement& at, const emu::UiText& text, const emu::UiFill* fill,
                std::span<const std::uint32_t> picture, std::uint32_t number,
                const BarLayout& layout, Vertices& erase, Vertices& shadow) {
  // `number` counts from 1, so 0 is not a valid argument.
  const emu::UiBars::Rect& rect = text.bars.rects[number - 1];
  const auto& bars = text.bars.pixels;
  const int row_end = std::min(rect.y + rect.h + 4, kHeight);
  const int column_first = std::max(rect.x - 4, 0);
  const int column_end = std::min(rect.x + rect.w + 4, kWidth);
  const SDL_FColor white{1, 1, 1, rect.shadow};
  const bool fill_ok =
      fill != nullptr && fill->owner.size() == kPixels && fill->colour.size() == kPixels;
  // A pixel counts only while the picture still shows the colour recorded for the bar, so anything
  // since drawn over it is neither erased nor shadowed.
  const auto belongs = [&](std::size_t p) {
    return bars[p].bar == number && bars[p].colour == picture[p];
  };
  // An outline pixel is erased here unless an intact window fill lies under it (the menu-fill
  // pass paints those).
  const auto erased = [&](std::size_t p) {
    if (!bars[p].shadow) return false;
    return !(fill_ok && fill->owner[p] != 0 && fill->colour[p] == bars[p].under);
  };
  std::map<std::pair<int, int>, std::size_t> previous;  // (X0, X1) → first vertex of its piece
  std::map<std::pair<int, int>, std::size_t> current;
  for (int row = std::max(rect.y - 4, 0); row < row_end; ++row) {
    current.clear();
    const std::size_t base = static_cast<std::size_t>(row) * kWidth;
    int c = column_first;
    while (c < column_end) {
      const std::size_t p = base + c;
      if (!belongs(p)) {
        ++c;
        continue;
      }
      const bool status = erased(p);
      const std::uint32_t under = bars[p].under;
      int end = c + 1;
      // A run ends where the colour beneath or the erase decision changes, because one erase quad
      // has a single colour.
      while (end < column_end && belongs(base + end) && bars[base + end].under == under &&
             erased(base + end) == status) {
        ++end;
      }
      const PixelRect left = output_rect(at.x, at.y, at.sx, at.sy, c, row);
      const float right = std::floor(at.x + static_cast<float>(end) * at.sx);
      if (status) quad(erase, left.left, left.top, right, left.bottom, rgb(under, at.alpha), false);
      // Clipped to the area the shadow texture covers, as the search window of 4 source pixels
      // reaches beyond the 3-pixel margin.
      const int x0 = std::max(static_cast<int>(left.left), layout.x0 - layout.mx);
      const int y0 = std::max(static_cast<int>(left.top), layout.y0 - layout.my);
      const int x1 = std::min(static_cast<int>(right), layout.x1 + layout.mx);
      const int y1 = std::min(static_cast<int>(left.bottom), layout.y1 + layout.my);
      if (x0 < x1 && y0 < y1) {
        const auto above = previous.find({x0, x1});
        std::size_t first = 0;
        // A piece with the same sides that ends exactly where this one begins is stretched down
        // instead of adding a quad. Vertices 2, 4 and 5 form its bottom edge. Three rows at y 40,
        // 44 and 48, each 4 high, become one quad from 40 to 52.
        if (above != previous.end() &&
            shadow[above->second + 4].position.y == static_cast<float>(y0)) {
          first = above->second;
          for (const int k : {2, 4, 5}) shadow[first + k].position.y = static_cast<float>(y1);
        } else {
          first = shadow.size();
          quad(shadow, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
               static_cast<float>(y1), white, false);
        }
        // Needed after stretching too, since the coordinates derive from the moved positions.
        map_texture(&shadow[first], layout);
        // Stored as an index because `shadow` may reallocate as it grows.
        current[{x0, x1}] = first;
      }
      c = end;
    }
    // Only the row directly above can be continued, so a gap of one row starts a new quad.
    std::swap(previous, current);
  }
}

}  // namespace tamrok::hd_menus
