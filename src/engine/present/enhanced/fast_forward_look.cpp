#include "present/enhanced/fast_forward_look.h"

#include <algorithm>
#include <cmath>

namespace tamrok {
namespace {

constexpr int kGameWidth = 224;
constexpr int kGameHeight = 144;

// GLSL's mod: the result takes the sign of the divisor.
double wrap(double a, double m) {
  return a - m * std::floor(a / m);
}

double channel(std::uint32_t p, int shift) {
  return static_cast<double>((p >> shift) & 0xFFu);
}

std::uint32_t pack(double v, int shift) {
  const double c = std::clamp(std::round(v), 0.0, 255.0);
  return static_cast<std::uint32_t>(c) << shift;
}

}  // namespace

float FastForwardEnvelope::level(std::uint64_t now) const {
  const double e = now > start_ ? static_cast<double>(now - start_) : 0.0;
  if (active_) return static_cast<float>(std::min(base_ + e / kRiseNs, 1.0));
  return static_cast<float>(std::max(base_ * (1 - e / kFallNs), 0.0));
}

float FastForwardEnvelope::update(bool enabled, bool active, std::uint64_t now) {
  if (!enabled || now < last_) {
    active_ = false;
    base_ = 0;
    start_ = now;
  }
  last_ = now;
  const bool target = enabled && active;
  if (target != active_) {
    base_ = level(now);
    start_ = now;
    active_ = target;
  }
  return level(now);
}

void fast_forward_pixels(std::span<std::uint32_t> pixels, std::span<const std::uint32_t> previous,
                         int width, int height, const SDL_FRect& game,
                         std::span<const std::uint32_t> codes, float amount, float persistence,
                         float time_s) {
  if (amount <= 0 || game.w <= 0 || game.h <= 0 || width <= 0 || height <= 0) return;
  if (pixels.size() != static_cast<std::size_t>(width) * height) return;
  const bool have_previous = previous.size() == pixels.size();
  const bool have_codes = codes.size() == static_cast<std::size_t>(kGameWidth) * kGameHeight;
  const double t = time_s;
  const double sx = kGameWidth / static_cast<double>(game.w);
  const double sy = kGameHeight / static_cast<double>(game.h);
  const double swing = std::sin(21 * t) * amount * game.w / kGameWidth;
  const int fringe = static_cast<int>(std::lround(game.w / 112.0));
  const double clamp_lo = std::max(0.0, static_cast<double>(game.x));
  const double clamp_hi =
      std::min(static_cast<double>(width - 1), std::ceil(static_cast<double>(game.x) + game.w) - 1);
  const std::int64_t tick = static_cast<std::int64_t>(std::floor(t * 30));
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));

  for (int py = 0; py < height; ++py) {
    const double gy = (py + 0.5 - game.y) * sy;
    if (gy < 0 || gy >= kGameHeight) continue;
    std::uint32_t* line = pixels.data() + static_cast<std::size_t>(py) * width;
    std::copy(line, line + width, row.begin());
    const double yt = gy + 24 * t;
    double band = 0;
    for (int k : {0, 47, 99}) band += std::max(0.0, 1 - wrap(yt + k, 144) * 0.5);
    const int dx = static_cast<int>(std::lround(band * swing));
    const double darken = 1 - 0.05 * amount * std::max(0.0, 1 - wrap(gy + 28 * t, 144) / 7);
    const auto seed =
        static_cast<std::int64_t>(wrap(static_cast<double>(tick * 26545 - 3233LL * py), 65536));
    const std::uint32_t* code_row =
        have_codes ? codes.data() + static_cast<std::size_t>(gy) * kGameWidth : nullptr;
    const std::uint32_t* prev_row =
        have_previous ? previous.data() + static_cast<std::size_t>(py) * width : nullptr;
    for (int px = 0; px < width; ++px) {
      const double gx = (px + 0.5 - game.x) * sx;
      if (gx < 0 || gx >= kGameWidth) continue;
      if (code_row != nullptr && (code_row[static_cast<int>(gx)] & 0xFF0000u) != 0) continue;
      const int xs = static_cast<int>(std::clamp(static_cast<double>(px + dx), clamp_lo, clamp_hi));
      const std::uint32_t s = row[static_cast<std::size_t>(xs)];
      const std::uint32_t left =
          row[static_cast<std::size_t>(std::clamp(xs - fringe, 0, width - 1))];
      const std::uint32_t right =
          row[static_cast<std::size_t>(std::clamp(xs + fringe, 0, width - 1))];
      const double f = 0.16 * amount;
      double r = channel(s, 16) + (channel(left, 16) - channel(s, 16)) * f;
      double g = channel(s, 8);
      double b = channel(s, 0) + (channel(right, 0) - channel(s, 0)) * f;
      const double n = static_cast<double>((seed + 26125LL * px) % 65536) / 65535.0 - 0.5;
      const double grain = band * (25 * n + 5) * amount;
      r += grain;
      g += grain;
      b += grain;
      const std::uint32_t cur = row[static_cast<std::size_t>(px)];
      const std::uint32_t prev = prev_row != nullptr ? prev_row[px] : cur;
      const double ghost = 0.19 * amount;
      auto ghosted = [&](int shift) {
        return (channel(cur, shift) + (channel(prev, shift) - channel(cur, shift)) * ghost) *
               darken;
      };
      r += (ghosted(16) - r) * persistence;
      g += (ghosted(8) - g) * persistence;
      b += (ghosted(0) - b) * persistence;
      line[px] = (cur & 0xFF000000u) | pack(r, 16) | pack(g, 8) | pack(b, 0);
    }
  }
}

}  // namespace tamrok
