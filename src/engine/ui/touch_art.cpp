#include "ui/touch_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>

namespace tamrok::ui {
namespace {

using namespace touch_art;

// Shapes are described by signed distance (negative inside) in cell units, 0 … 1 across the
// cell; one pixel is 1 / kCell. Cells drawn over a 2:1 box use a design space twice as wide
// (x in 0 … 2), so that their corners and letters come out round once stretched.
struct Point {
  float x;
  float y;
};
using Shape = std::function<float(Point)>;  // coverage 0 … 1 at a point in design space

constexpr float kPixel = 1.0f / kCell;

// std::hypot guards against overflow that distances within a cell never reach, at several
// times the cost; the art is drawn pixel by pixel, so the plain form matters.
float length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

float coverage(float distance, float pixel) {
  return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f);
}

float segment_distance(Point p, Point a, Point b) {
  const float bx = b.x - a.x;
  const float by = b.y - a.y;
  const float len2 = bx * bx + by * by;
  const float t =
      len2 > 0 ? std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / len2, 0.0f, 1.0f) : 0.0f;
  return length(p.x - a.x - t * bx, p.y - a.y - t * by);
}

float box_distance(Point p, Point centre, float half_w, float half_h, float corner) {
  const float qx = std::fabs(p.x - centre.x) - half_w + corner;
  const float qy = std::fabs(p.y - centre.y) - half_h + corner;
  return length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - corner;
}

// A stroked glyph: polylines in a box, each point given in 0 … 1 of the glyph's width and
// height.
struct Glyph {
  std::vector<std::vector<Point>> strokes;
};

void add_arc(std::vector<Point>& line, Point centre, float rx, float ry, float from_deg,
             float to_deg) {
  constexpr int kSteps = 24;
  for (int i = 0; i <= kSteps; ++i) {
    const float a = (from_deg + (to_deg - from_deg) * static_cast<float>(i) / kSteps) *
                    std::numbers::pi_v<float> / 180.0f;
    line.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
}

// Capital letters, y downwards. Bowls are elliptical arcs; angles run clockwise on screen.
Glyph glyph(char letter) {
  Glyph g;
  switch (letter) {
    case 'A':
      g.strokes = {{{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}}, {{0.22f, 0.62f}, {0.78f, 0.62f}}};
      break;
    case 'X':
      g.strokes = {{{0.0f, 0.0f}, {1.0f, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}};
      break;
    case 'Y':
      g.strokes = {{{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}}, {{0.5f, 0.5f}, {0.5f, 1.0f}}};
      break;
    case 'T':
      g.strokes = {{{0.0f, 0.0f}, {1.0f, 0.0f}}, {{0.5f, 0.0f}, {0.5f, 1.0f}}};
      break;
    case 'B':
    case 'R': {
      std::vector<Point> bowl = {{0.0f, 0.0f}, {0.0f, 1.0f}};
      std::vector<Point> top = {{0.0f, 0.0f}, {0.6f, 0.0f}};
      add_arc(top, {0.6f, 0.25f}, 0.3f, 0.25f, -90, 90);
      top.push_back({0.0f, 0.5f});
      g.strokes = {bowl, top};
      if (letter == 'B') {
        std::vector<Point> bottom = {{0.0f, 0.5f}, {0.65f, 0.5f}};
        add_arc(bottom, {0.65f, 0.75f}, 0.35f, 0.25f, -90, 90);
        bottom.push_back({0.0f, 1.0f});
        g.strokes.push_back(bottom);
      } else {
        g.strokes.push_back({{0.5f, 0.5f}, {1.0f, 1.0f}});
      }
      break;
    }
    case 'S': {
      std::vector<Point> s;
      add_arc(s, {0.5f, 0.25f}, 0.48f, 0.25f, -20, -270);
      add_arc(s, {0.5f, 0.75f}, 0.5f, 0.25f, -90, 160);
      g.strokes = {s};
      break;
    }
    default:
      break;
  }
  return g;
}

// Coverage of a stroked glyph whose box has its top-left corner at `origin`.
Shape letter(char c, Point origin, float width, float height, float stroke) {
  struct Segment {
    Point a;
    Point b;
    float min_x, max_x, min_y, max_y;
  };
  std::vector<Segment> segments;
  for (const auto& line : glyph(c).strokes) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      const Point a{origin.x + line[i - 1].x * width, origin.y + line[i - 1].y * height};
      const Point b{origin.x + line[i].x * width, origin.y + line[i].y * height};
      segments.push_back(
          {a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  }
  const float pad = stroke / 2 + 2 * kPixel;
  const float left = origin.x - pad;
  const float right = origin.x + width + pad;
  const float top = origin.y - pad;
  const float bottom = origin.y + height + pad;
  return [segments, stroke, left, right, top, bottom](Point p) {
    if (p.x < left || p.x > right || p.y < top || p.y > bottom) return 0.0f;
    // Beyond this distance from every stroke nothing is covered, so a segment whose box lies
    // farther away is skipped: most pixels test only the one or two strokes near them.
    float d = stroke / 2 + 2 * kPixel;
    for (const Segment& s : segments) {
      const float ox = std::max({s.min_x - p.x, p.x - s.max_x, 0.0f});
      const float oy = std::max({s.min_y - p.y, p.y - s.max_y, 0.0f});
      if (ox >= d || oy >= d) continue;
      d = std::min(d, segment_distance(p, s.a, s.b));
    }
    return coverage(d - stroke / 2, kPixel);
  };
}

// An outline with a faint fill: the base of a button, under its white label.
constexpr float kBaseFill = 0.3f;
constexpr float kOutline = 0.045f;
float base(float distance) {
  const float inside = coverage(distance, kPixel);
  const float rim = coverage(std::fabs(distance + kOutline / 2) - kOutline / 2, kPixel);
  return std::max(kBaseFill * inside, rim);
}

// A filled triangle pointing from `tip` back to a base of half-width `half` at distance `len`.
float arrow(Point p, Point tip, Point dir, float len, float half) {
  // In the arrow's frame: u along dir from the tip backwards, v across.
  const float u = (tip.x - p.x) * dir.x + (tip.y - p.y) * dir.y;
  const float v = std::fabs((p.x - tip.x) * -dir.y + (p.y - tip.y) * dir.x);
  const float edge = (v * len - u * half) / std::hypot(len, half);  // the slanted sides
  return std::max({edge, -u, u - len});
}

float cross_pad(Point p) {
  constexpr float kHalfArm = 0.17f;
  constexpr float kReach = 0.47f;
  constexpr float kCorner = 0.05f;
  const Point c{0.5f, 0.5f};
  const float d = std::min(box_distance(p, c, kReach, kHalfArm, kCorner),
                           box_distance(p, c, kHalfArm, kReach, kCorner));
  float alpha = base(d);
  // An arrowhead near the end of each arm.
  const Point dirs[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (const Point& dir : dirs) {
    const Point tip{c.x + dir.x * 0.40f, c.y + dir.y * 0.40f};
    alpha = std::max(alpha, coverage(arrow(p, tip, dir, 0.1f, 0.08f), kPixel));
  }
  return alpha;
}

float circle(Point p) {
  return base(length(p.x - 0.5f, p.y - 0.5f) - 0.47f);
}

// Design space 2 × 1.
float rounded_rect(Point p) {
  return base(box_distance(p, {1.0f, 0.5f}, 0.94f, 0.44f, 0.3f));
}

float three_bars(Point p) {
  float d = 1e9f;
  for (const float y : {0.25f, 0.5f, 0.75f}) {
    d = std::min(d, box_distance(p, {0.5f, y}, 0.42f, 0.07f, 0.07f));
  }
  return coverage(d, kPixel);
}

float double_chevron(Point p) {
  constexpr float kStroke = 0.11f;
  float d = 1e9f;
  for (const float x : {0.2f, 0.5f}) {
    d = std::min({d, segment_distance(p, {x, 0.15f}, {x + 0.3f, 0.5f}),
                  segment_distance(p, {x + 0.3f, 0.5f}, {x, 0.85f})});
  }
  return coverage(d - kStroke / 2, kPixel);
}

// Draws one cell from a shape in a design space `design_w` wide and 1 high.
void draw_cell(std::span<std::uint32_t> pixels, TouchArtCell cell, float design_w,
               const Shape& shape) {
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      const Point p{(static_cast<float>(x) + 0.5f) * kPixel * design_w,
                    (static_cast<float>(y) + 0.5f) * kPixel};
      const float alpha = std::clamp(shape(p), 0.0f, 1.0f);
      const auto a = static_cast<std::uint32_t>(alpha * 255.0f + 0.5f);
      const std::size_t at = static_cast<std::size_t>(cell.row * kCell + y) * kWidth +
                             static_cast<std::size_t>(cell.column * kCell + x);
      pixels[at] = (a << 24) | 0x00FFFFFFu;
    }
  }
}

Shape single_letter(char c) {
  constexpr float kSize = 0.56f;
  return letter(c, {0.5f - kSize * 0.4f, 0.5f - kSize / 2}, kSize * 0.8f, kSize, 0.1f);
}

}  // namespace

std::vector<std::uint32_t> draw_touch_art() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0x00FFFFFFu);
  draw_cell(pixels, kCrossPad, 1, cross_pad);
  draw_cell(pixels, kCircle, 1, circle);
  draw_cell(pixels, kRoundedRect, 2, rounded_rect);
  draw_cell(pixels, kThreeBars, 1, three_bars);
  draw_cell(pixels, kLetterA, 1, single_letter('A'));
  draw_cell(pixels, kLetterB, 1, single_letter('B'));
  draw_cell(pixels, kDoubleChevron, 1, double_chevron);
  draw_cell(pixels, kLetterY, 1, single_letter('Y'));
  draw_cell(pixels, kLetterX, 1, single_letter('X'));

  // "START" across the 2:1 box.
  constexpr float kHeightOfLetters = 0.36f;
  constexpr float kLetterWidth = 0.24f;
  constexpr float kLetterGap = 0.08f;
  constexpr const char* kWord = "START";
  const float total = 5 * kLetterWidth + 4 * kLetterGap;
  std::vector<Shape> letters;
  for (int i = 0; i < 5; ++i) {
    const Point origin{1.0f - total / 2 + static_cast<float>(i) * (kLetterWidth + kLetterGap),
                       0.5f - kHeightOfLetters / 2};
    letters.push_back(letter(kWord[i], origin, kLetterWidth, kHeightOfLetters, 0.065f));
  }
  draw_cell(pixels, kStartLettering, 2, [&letters](Point p) {
    float alpha = 0;
    for (const Shape& shape : letters) alpha = std::max(alpha, shape(p));
    return alpha;
  });
  return pixels;
}

}  // namespace tamrok::ui
