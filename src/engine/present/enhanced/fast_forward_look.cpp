#include "present/enhanced/fast_forward_look.h"

#include <algorithm>
#include <cmath>
#include <thread>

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

namespace {

// std::round then the clamp to a byte, for the values the look makes: a value at or below 0
// is 0, at or above 255 is 255, and between them the fraction is exact (v - trunc(v) loses no
// bits below 2^52), so half-way values round away from zero as std::round does, without the
// library call.
std::uint32_t pack_byte(double v, int shift) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 0xFFu << shift;
  const int whole = static_cast<int>(v);
  const int rounded = v - whole >= 0.5 ? whole + 1 : whole;
  return static_cast<std::uint32_t>(rounded) << shift;
}

// What every row of one call shares.
struct LookFrame {
  std::span<std::uint32_t> pixels;
  std::span<const std::uint32_t> previous;
  std::span<const std::uint32_t> codes;
  int width;
  SDL_FRect game;
  double amount;
  double persistence;
  double t;
  double sy;
  double swing;
  int fringe;
  double clamp_lo;
  double clamp_hi;
  std::int64_t tick;
  // Per output column: the game picture's column under it (-1 outside the picture); the
  // picture's columns are the one run [column_begin, column_end).
  std::vector<int> game_column;
  int column_begin = 0;
  int column_end = 0;
  // The sheared source column is clamped to [clamp_lo, clamp_hi] and truncated; for a whole
  // column k that is first_in > k ? (int)clamp_lo : k > clamp_hi ? (int)clamp_hi : k.
  int first_in = 0;
};

void wear_row(const LookFrame& f, int py, std::vector<std::uint32_t>& row) {
  const int width = f.width;
  const double gy = (py + 0.5 - f.game.y) * f.sy;
  if (gy < 0 || gy >= kGameHeight) return;
  std::uint32_t* line = f.pixels.data() + static_cast<std::size_t>(py) * width;
  std::copy(line, line + width, row.begin());
  const double amount = f.amount;
  const double t = f.t;
  const double yt = gy + 24 * t;
  double band = 0;
  for (int k : {0, 47, 99}) band += std::max(0.0, 1 - wrap(yt + k, 144) * 0.5);
  const int dx = static_cast<int>(std::lround(band * f.swing));
  const double darken = 1 - 0.05 * amount * std::max(0.0, 1 - wrap(gy + 28 * t, 144) / 7);
  const auto seed =
      static_cast<std::int64_t>(wrap(static_cast<double>(f.tick * 26545 - 3233LL * py), 65536));
  const std::uint32_t* code_row =
      f.codes.empty() ? nullptr : f.codes.data() + static_cast<std::size_t>(gy) * kGameWidth;
  const std::uint32_t* prev_row =
      f.previous.empty() ? nullptr : f.previous.data() + static_cast<std::size_t>(py) * width;
  const double fringe_weight = 0.16 * amount;
  const double ghost = 0.19 * amount;
  const double persistence = f.persistence;
  const int low_column = static_cast<int>(f.clamp_lo);
  const int high_column = static_cast<int>(f.clamp_hi);
  for (int px = f.column_begin; px < f.column_end; ++px) {
    const int gx = f.game_column[static_cast<std::size_t>(px)];
    if (code_row != nullptr && (code_row[gx] & 0xFF0000u) != 0) continue;
    const int k = px + dx;
    const int xs = k < f.first_in ? low_column : k > high_column ? high_column : k;
    const std::uint32_t s = row[static_cast<std::size_t>(xs)];
    const std::uint32_t left = row[static_cast<std::size_t>(std::clamp(xs - f.fringe, 0, width - 1))];
    const std::uint32_t right =
        row[static_cast<std::size_t>(std::clamp(xs + f.fringe, 0, width - 1))];
    double r = channel(s, 16) + (channel(left, 16) - channel(s, 16)) * fringe_weight;
    double g = channel(s, 8);
    double b = channel(s, 0) + (channel(right, 0) - channel(s, 0)) * fringe_weight;
    const double n = static_cast<double>((seed + 26125LL * px) % 65536) / 65535.0 - 0.5;
    const double grain = band * (25 * n + 5) * amount;
    r += grain;
    g += grain;
    b += grain;
    const std::uint32_t cur = row[static_cast<std::size_t>(px)];
    const std::uint32_t prev = prev_row != nullptr ? prev_row[px] : cur;
    const auto ghosted = [&](int shift) {
      return (channel(cur, shift) + (channel(prev, shift) - channel(cur, shift)) * ghost) * darken;
    };
    r += (ghosted(16) - r) * persistence;
    g += (ghosted(8) - g) * persistence;
    b += (ghosted(0) - b) * persistence;
    line[px] = (cur & 0xFF000000u) | pack_byte(r, 16) | pack_byte(g, 8) | pack_byte(b, 0);
  }
}

// Rows a thread takes at least: below this a thread costs more than it saves.
constexpr int kRowsPerThread = 64;

}  // namespace

// Each row reads only its own input row (and the previous frame's), so rows are worn on several
// threads at once with the very same arithmetic; the picture does not depend on the split.
void fast_forward_pixels(std::span<std::uint32_t> pixels, std::span<const std::uint32_t> previous,
                         int width, int height, const SDL_FRect& game,
                         std::span<const std::uint32_t> codes, float amount, float persistence,
                         float time_s) {
  if (amount <= 0 || game.w <= 0 || game.h <= 0 || width <= 0 || height <= 0) return;
  if (pixels.size() != static_cast<std::size_t>(width) * height) return;
  LookFrame f;
  f.pixels = pixels;
  f.previous = previous.size() == pixels.size() ? previous : std::span<const std::uint32_t>();
  f.codes = codes.size() == static_cast<std::size_t>(kGameWidth) * kGameHeight
                ? codes
                : std::span<const std::uint32_t>();
  f.width = width;
  f.game = game;
  f.amount = amount;
  f.persistence = persistence;
  f.t = time_s;
  const double sx = kGameWidth / static_cast<double>(game.w);
  f.sy = kGameHeight / static_cast<double>(game.h);
  f.swing = std::sin(21 * f.t) * amount * game.w / kGameWidth;
  f.fringe = static_cast<int>(std::lround(game.w / 112.0));
  f.clamp_lo = std::max(0.0, static_cast<double>(game.x));
  f.clamp_hi =
      std::min(static_cast<double>(width - 1), std::ceil(static_cast<double>(game.x) + game.w) - 1);
  f.tick = static_cast<std::int64_t>(std::floor(f.t * 30));
  f.game_column.resize(static_cast<std::size_t>(width));
  f.column_begin = width;
  for (int px = 0; px < width; ++px) {
    const double gx = (px + 0.5 - game.x) * sx;
    const bool inside = gx >= 0 && gx < kGameWidth;
    f.game_column[static_cast<std::size_t>(px)] = inside ? static_cast<int>(gx) : -1;
    if (inside) {
      f.column_begin = std::min(f.column_begin, px);
      f.column_end = px + 1;
    }
  }
  f.first_in = static_cast<int>(std::ceil(f.clamp_lo));

  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = std::clamp(height / kRowsPerThread, 1, std::min(hardware, 8));
  const auto band_of_rows = [&f, width, height, threads](int part) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int py = part * height / threads; py < (part + 1) * height / threads; ++py) {
      wear_row(f, py, row);
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (int part = 1; part < threads; ++part) helpers.emplace_back(band_of_rows, part);
  band_of_rows(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace tamrok
