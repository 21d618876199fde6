#include "ui/touch_layout.h"

#include <algorithm>
#include <cmath>

namespace tamrok::ui {
namespace {

// Layout sizes are given for a 1080-pixel-high output and scale with its height.
constexpr float kDesignHeight = 1080.0f;
// A finger's width in output pixels when the window gives no size hint.
constexpr float kDefaultFinger = 57.0f;
// Halvings of the pad-size search: far below a pixel.
constexpr int kPadSearchSteps = 32;
// Slack of the overlap test, so that pads exactly touching a button still fit.
constexpr float kTouchSlack = 0.001f;

// Unlike std::clamp, defined when the bounds cross: the lower bound wins.
float clamp(float v, float lo, float hi) {
  if (hi < lo) return lo;
  return std::min(std::max(v, lo), hi);
}

// One try of placing both pads at size `size`.
struct PadPlacement {
  bool fits = false;
  float x = 0;
  float top = 0;     // the Y pad's centre
  float bottom = 0;  // the X pad's centre
};

PadPlacement place_pads(const TouchLayout& layout, float size, bool clamped, float margin,
                        const SDL_FRect& safe) {
  const float k = layout.scale;
  const float r = 0.6f * size;
  PadPlacement p;
  p.x = clamp(margin - 16 * k - r, safe.x + r, margin / 2);

  // Below the two small buttons wherever a pad's circle would reach them.
  float top_min = safe.y + r;
  for (const TouchControl small : {TouchControl::options, TouchControl::mode}) {
    const TouchArea& a = layout[small];
    const float reach = r + a.hit_radius();
    const float dx = p.x - a.x;
    if (std::fabs(dx) < reach)
      top_min = std::max(top_min, a.y + std::sqrt(reach * reach - dx * dx));
  }
  p.top = std::max(top_min, safe.y + 415 * k);
  p.bottom = std::max(p.top + 2 * r, safe.y + 800 * k);
  const float limit = safe.y + safe.h - r;
  if (clamped) {
    p.top = std::max(std::min(p.top, limit - 2 * r), top_min);
    p.bottom = std::min(std::max(p.top + 2 * r, safe.y + 800 * k), limit);
  }

  p.fits = p.top + 2 * r <= p.bottom && p.bottom <= limit && p.x + r <= safe.x + safe.w;
  for (const TouchControl other : {TouchControl::options, TouchControl::mode, TouchControl::start,
                                   TouchControl::a, TouchControl::b}) {
    const TouchArea& a = layout[other];
    const float clearance = r + a.hit_radius() - kTouchSlack;
    if (a.distance(p.x, p.top) < clearance || a.distance(p.x, p.bottom) < clearance) {
      p.fits = false;
    }
  }
  return p;
}

}  // namespace

float TouchArea::distance(float px, float py) const {
  const float dx = std::max(std::fabs(px - x) - (w - h) / 2, 0.0f);
  return std::hypot(dx, py - y);
}

bool TouchArea::contains(float px, float py) const {
  const float dx = std::max(std::fabs(px - x) - (w - h) / 2, 0.0f);
  const float dy = py - y;
  const float r = hit_radius();
  return dx * dx + dy * dy <= r * r;
}

TouchLayout TouchLayout::make(float output_w, float output_h, float game_w, SDL_FRect safe,
                              float hint) {
  TouchLayout layout;
  const float k = output_h / kDesignHeight;
  layout.scale = k;
  const float margin = std::max((output_w - game_w) / 2, 0.0f);  // each side of the picture
  const float right = safe.x + safe.w;
  const float sy = safe.y;
  const float sh = safe.h;

  // Sizes: never smaller than a finger, else in proportion to the output height.
  const float finger = hint > 0 ? 120 * hint : kDefaultFinger;
  const float pad = std::max(finger, 320 * k);
  const float face = std::max(finger, 172 * k);
  const float small = std::max(48 * finger / 57, 120 * k);
  const float small_step = std::max(1.2f * small, 160 * k);
  const float spacing = 1.2f * face;  // between the centres of A and B
  const float ab_dx = std::max(spacing * 172 / std::hypot(172.0f, 170.0f), 172 * k);
  const float ab_dy = std::max(ab_dx * 170 / 172, 170 * k);

  // The two small buttons at the top left, Start level with them at the top right.
  const float x0 = clamp(
      std::min(margin - 16 * k - small_step - 0.6f * small, right - small_step - 0.6f * small),
      safe.x + 0.6f * small, safe.x + 110 * k);
  const float y0 = clamp(sy + sh - 0.6f * small, sy + 0.6f * small, sy + 130 * k);
  layout[TouchControl::options] = {x0, y0, small, small, 0.6f * small};
  layout[TouchControl::mode] = {x0 + small_step, y0, small, small, 0.6f * small};
  const float start_x = std::min(
      right - 1.1f * small, std::max(output_w - margin + 16 * k + 1.1f * small, right - 180 * k));
  layout[TouchControl::start] = {start_x, y0, 2 * small, small, 0};

  // A above and right of B, as on the handheld.
  float x5 = std::min(
      std::max(output_w - margin + 16 * k + ab_dx + 0.6f * face, output_w - margin / 2 + 92 * k),
      right - 0.6f * face);
  const float face_lo = sy + 0.6f * face;
  const float face_hi = std::max(sy + sh - 0.6f * face, face_lo);
  float y5 = clamp(sy + 700 * k, face_lo, face_hi);
  float x6 = x5 - ab_dx;
  const float y6 = clamp(sy + 700 * k + ab_dy, face_lo, face_hi);

  // Clamping may have pushed A and B closer than their spacing: lift A if it clears Start,
  // else move A left of Start and B further left.
  const float gap = y6 - y5;
  if (ab_dx < spacing) {
    const float need = std::sqrt(spacing * spacing - ab_dx * ab_dx);
    if (gap < need) {
      const float e = std::max(std::fabs(x5 - start_x) - small / 2, 0.0f);
      const float c = 0.6f * (face + small);
      if (y6 - need >= face_lo && std::hypot(e, y6 - need - y0) >= c) {
        y5 = y6 - need;
      } else {
        if (std::hypot(e, y5 - y0) < c) {
          const float dy = y5 - y0;
          x5 = start_x - small / 2 - std::sqrt(std::max(c * c - dy * dy, 0.0f));
        }
        x6 = std::min(x5 - std::sqrt(std::max(spacing * spacing - gap * gap, 0.0f)), x6);
      }
    }
  }
  layout[TouchControl::a] = {x5, y5, face, face, 0};
  layout[TouchControl::b] = {x6, y6, face, face, 0};

  // The pads at full size if they fit; else the largest size that fits with the pads pulled
  // up into the safe area (0 when none does).
  float size = pad;
  PadPlacement placed = place_pads(layout, pad, false, margin, safe);
  if (placed.bottom > sy + sh - 0.6f * pad) {
    const PadPlacement clamped = place_pads(layout, pad, true, margin, safe);
    placed = clamped;
    if (!clamped.fits) {
      float lo = 0;
      float hi = pad;
      for (int i = 0; i < kPadSearchSteps; ++i) {
        const float mid = (lo + hi) / 2;
        if (place_pads(layout, mid, true, margin, safe).fits) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      size = lo;
      placed = place_pads(layout, size, true, margin, safe);
    }
  }
  const float pad_lo = sy + 0.6f * size;
  const float pad_hi = std::max(sy + sh - 0.6f * size, pad_lo);
  layout[TouchControl::y_pad] = {placed.x, clamp(placed.top, pad_lo, pad_hi), size, size, 0};
  layout[TouchControl::x_pad] = {placed.x, clamp(placed.bottom, pad_lo, pad_hi), size, size, 0};
  return layout;
}

}  // namespace tamrok::ui
