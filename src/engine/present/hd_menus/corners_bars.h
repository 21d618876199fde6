#pragma once

// Two geometry builders of the HD text pass. Tab corners: the 8×8 corner tiles of tabbed
// windows are recomputed per output pixel (16 samples each) as a curved border with inner and
// outer rings over the window gradient. Bar shadows: a blurred shadow around every bar, cut from
// one texture per bar size, and the erasing of the bar's low-resolution outline where the
// menu-fill pass does not paint it.

#include <array>
#include <cstdint>
#include <vector>

#include "present/hd_menus/ui_record_view.h"

namespace tamrok::hd_menus {

// Where the pass maps the picture: origin, output pixels per source pixel, opacity.
struct Placement {
  float x = 0;
  float y = 0;
  float sx = 1;
  float sy = 1;
  float alpha = 1;
};

// Appends one-output-pixel quads for the corner text pixel at (column, row).
void corner_pixel(Vertices& out, const Placement& at, const emu::UiText& text, int column, int row);

// What a sample of corner `c` at tile coordinates (u, v), after mirroring, shows: one of the
// three ring colours, or the base (the window gradient or the flat colour inside the curve).
enum class CornerPart { kBorder, kInner, kOuter, kBase };
CornerPart corner_part(const emu::UiText::Corner& c, float u, float v);

// A bar's place at output resolution and the texture its shadow is cut from.
struct BarLayout {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the bar body, output pixels
  int mx = 0, my = 0;                  // the shadow's margin around it
  int width() const { return x1 - x0 + 2 * mx; }
  int height() const { return y1 - y0 + 2 * my; }
};
// False when the bar covers no output pixel.
bool bar_layout(const Placement& at, const emu::UiBars::Rect& rect, BarLayout& out);

// The shadow texture's ARGB pixels for a bar body of `w` × `h` output pixels with the margins.
std::vector<std::uint32_t> bar_shadow_texels(int w, int h, int mx, int my, float sx, float sy);

// The coverage profile of one axis: the box [lo, hi) blurred with `sigma`, averaged over each
// of `count` pixels.
std::vector<double> blurred_box(int count, double lo, double hi, double sigma);

// Bar number `number` (1-based): erase quads for its outline pixels that no fill paints, and the
// shadow pieces around it, merged down across rows of equal extent.
void bar_pieces(const Placement& at, const emu::UiText& text, const emu::UiFill* fill,
                std::span<const std::uint32_t> picture, std::uint32_t number,
                const BarLayout& layout, Vertices& erase, Vertices& shadow);

}  // namespace tamrok::hd_menus
