#include "present/enhanced/fast_forward_look.h"

#include <algorithm>
#include <cmath>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tamrok {
namespace {

constexpr int kGameWidth = 224;
constexpr int kGameHeight = 144;

// GLSL's mod: the result takes the sign of the divisor.
double wrap(double a, double m) {
  return a - m * std::floor(a / m);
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
// (or not a number) is 0, at or above 255 is 255. Between them, from 0.5 up, c + 0.5 truncated
// is c rounded half away from zero as std::round does: the sum is exact within c's binade, and
// where it crosses into the next one c is within 0.5 below a power of two, which both forms
// give. Below 0.5 the sum can round up to 1, so those values are 0 by a select. No branch, so a
// loop of them vectorises.
inline std::uint32_t pack_byte(double v) {
  const double low = v > 0.0 ? v : 0.0;
  const double c = low < 255.0 ? low : 255.0;
  const int up = static_cast<int>(c + 0.5);
  return static_cast<std::uint32_t>(c >= 0.5 ? up : 0);
}

inline double channel_of(std::uint32_t p, int shift) {
  return static_cast<double>(static_cast<int>((p >> shift) & 0xFFu));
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
  // column k that is k clamped to [(int)clamp_lo, (int)clamp_hi] (a fractional clamp_lo only
  // moves the one column (int)clamp_lo, to itself).
  int low_column = 0;
  int high_column = 0;
};

// One thread's rows of scratch: the row as it was before the look, and per picture column the
// sheared source pixel and its two fringe neighbours, gathered so the arithmetic reads them in
// order.
struct RowScratch {
  explicit RowScratch(int width, int columns)
      : row(static_cast<std::size_t>(width)),
        source(static_cast<std::size_t>(columns)),
        left(static_cast<std::size_t>(columns)),
        right(static_cast<std::size_t>(columns)),
        owned(static_cast<std::size_t>(columns)) {}
  std::vector<std::uint32_t> row;
  std::vector<std::uint32_t> source;
  std::vector<std::uint32_t> left;
  std::vector<std::uint32_t> right;
  // Per picture column all ones where a host UI code owns the pixel, for the game row
  // owned_row.
  std::vector<std::uint32_t> owned;
  int owned_row = -1;
};

// The run row[clamp(first + i, low, high)] for i < n, with low <= high: the row itself where no
// clamp holds, else copied into `out` with its ends held.
const std::uint32_t* clamped_run(const std::uint32_t* row, int first, int low, int high, int n,
                                 std::uint32_t* out) {
  const int end = first + n;
  if (first >= low && end - 1 <= high) return row + first;
  const int before = std::clamp(low - first, 0, n);
  const int after = std::clamp(end - 1 - high, 0, n - before);
  std::fill(out, out + before, row[low]);
  std::copy(row + first + before, row + end - after, out + before);
  std::fill(out + n - after, out + n, row[high]);
  return out;
}

// What the arithmetic of one row needs beyond its pixels.
struct RowTerms {
  double fringe_weight;
  double ghost;
  double persistence;
  double darken;
  double band;
  double amount;
  std::uint32_t seed;
  int first_column;
};

// The look's arithmetic over n pixels in order, with no branch and no call, so the compiler
// vectorises it; each value is made by the very same operations in the same order as a pixel
// at a time. Clang also builds it for wider vector units, chosen when the processor is loaded;
// a fused multiply-add rounds once where the picture rounds twice, so none is formed.
#if defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void wear_pixels(const RowTerms& k, int n, const std::uint32_t* __restrict source,
                 const std::uint32_t* __restrict left, const std::uint32_t* __restrict right,
                 const std::uint32_t* __restrict current, const std::uint32_t* __restrict previous,
                 std::uint32_t* __restrict out) {
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
  const double fringe_weight = k.fringe_weight;
  const double ghost = k.ghost;
  const double persistence = k.persistence;
  const double darken = k.darken;
  const double band = k.band;
  const double amount = k.amount;
  // The noise step: (seed + 26125 px) mod 65536 with both terms non-negative is the low 16
  // bits, and unsigned arithmetic wraps at 2^32, a multiple of 65536.
  const std::uint32_t noise0 = k.seed + 26125u * static_cast<std::uint32_t>(k.first_column);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = source[i];
    const double sr = channel_of(s, 16);
    const double sb = channel_of(s, 0);
    double r = sr + (channel_of(left[i], 16) - sr) * fringe_weight;
    double g = channel_of(s, 8);
    double b = sb + (channel_of(right[i], 0) - sb) * fringe_weight;
    const std::uint32_t noise = (noise0 + 26125u * static_cast<std::uint32_t>(i)) & 0xFFFFu;
    const double grain =
        band * (25 * (static_cast<double>(static_cast<int>(noise)) / 65535.0 - 0.5) + 5) * amount;
    r += grain;
    g += grain;
    b += grain;
    const std::uint32_t cur = current[i];
    const std::uint32_t prev = previous[i];
    const double cr = channel_of(cur, 16);
    const double cg = channel_of(cur, 8);
    const double cb = channel_of(cur, 0);
    r += ((cr + (channel_of(prev, 16) - cr) * ghost) * darken - r) * persistence;
    g += ((cg + (channel_of(prev, 8) - cg) * ghost) * darken - g) * persistence;
    b += ((cb + (channel_of(prev, 0) - cb) * ghost) * darken - b) * persistence;
    out[i] = (cur & 0xFF000000u) | pack_byte(r) << 16 | pack_byte(g) << 8 | pack_byte(b);
  }
}

void wear_row(const LookFrame& f, int py, RowScratch& scratch) {
  const int width = f.width;
  const double gy = (py + 0.5 - f.game.y) * f.sy;
  if (gy < 0 || gy >= kGameHeight) return;
  std::uint32_t* line = f.pixels.data() + static_cast<std::size_t>(py) * width;
  std::uint32_t* row = scratch.row.data();
  std::copy(line, line + width, row);
  const double amount = f.amount;
  const double t = f.t;
  const double yt = gy + 24 * t;
  double band = 0;
  for (int k : {0, 47, 99}) band += std::max(0.0, 1 - wrap(yt + k, 144) * 0.5);
  const int dx = static_cast<int>(std::lround(band * f.swing));
  const RowTerms terms{
      0.16 * amount,
      0.19 * amount,
      f.persistence,
      1 - 0.05 * amount * std::max(0.0, 1 - wrap(gy + 28 * t, 144) / 7),
      band,
      amount,
      static_cast<std::uint32_t>(wrap(static_cast<double>(f.tick * 26545 - 3233LL * py), 65536)),
      f.column_begin,
  };
  const std::uint32_t* code_row =
      f.codes.empty() ? nullptr : f.codes.data() + static_cast<std::size_t>(gy) * kGameWidth;
  const std::uint32_t* prev_row =
      f.previous.empty() ? row : f.previous.data() + static_cast<std::size_t>(py) * width;
  const int begin = f.column_begin;
  const int n = f.column_end - begin;
  // The sheared source column of picture column k is k clamped to the picture's whole columns
  // (f.low_column <= f.high_column whenever the picture has a column), and its fringe
  // neighbours that column moved by the fringe and clamped to the row; both clamps together are
  // one clamp, so each run is a copy with its ends held.
  const int last = width - 1;
  const int shifted = begin + dx;
  const int fringe = f.fringe;
  const std::uint32_t* source =
      clamped_run(row, shifted, f.low_column, f.high_column, n, scratch.source.data());
  const std::uint32_t* left =
      clamped_run(row, shifted - fringe, std::clamp(f.low_column - fringe, 0, last),
                  std::clamp(f.high_column - fringe, 0, last), n, scratch.left.data());
  const std::uint32_t* right =
      clamped_run(row, shifted + fringe, std::clamp(f.low_column + fringe, 0, last),
                  std::clamp(f.high_column + fringe, 0, last), n, scratch.right.data());
  wear_pixels(terms, n, source, left, right, row + begin, prev_row + begin, line + begin);
  if (code_row == nullptr) return;
  // Pixels a host UI code owns keep their colour: the look is laid over them and taken back.
  // Output rows over one game row share its mask.
  const int game_row = static_cast<int>(gy);
  if (scratch.owned_row != game_row) {
    scratch.owned_row = game_row;
    const int* game_column = f.game_column.data() + begin;
    for (int i = 0; i < n; ++i) {
      const bool owned = (code_row[game_column[i]] & 0xFF0000u) != 0;
      scratch.owned[static_cast<std::size_t>(i)] = owned ? 0xFFFFFFFFu : 0u;
    }
  }
  const std::uint32_t* owned = scratch.owned.data();
  const std::uint32_t* kept = row + begin;
  std::uint32_t* worn = line + begin;
  for (int i = 0; i < n; ++i) worn[i] = (kept[i] & owned[i]) | (worn[i] & ~owned[i]);
}

// The processors this process may run on: on Linux the affinity mask, which a container or
// taskset narrows while hardware_concurrency still counts every processor of the machine, and
// more threads than processors only wait for each other.
int usable_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Rows a thread takes at least: below this a thread costs more than it saves.
constexpr int kRowsPerThread = 64;

}  // namespace

// Each row reads only its own input row (and the previous frame's), so rows are worn on several
// threads at once with the very same arithmetic; the picture does not depend on the split.
void fast_forward_pixels(std::span<std::uint32_t> pixels, std::span<const std::uint32_t> previous,
                         int width, int height, const SDL_FRect& game,
                         std::span<const std::uint32_t> codes, float amount, float persistence,
                         float time_s, int max_threads) {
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
  if (f.column_end <= f.column_begin) return;
  f.low_column = static_cast<int>(f.clamp_lo);
  f.high_column = static_cast<int>(f.clamp_hi);

  const int limit = max_threads > 0 ? max_threads : usable_processors();
  const int threads = std::clamp(height / kRowsPerThread, 1, std::min(limit, 8));
  const auto band_of_rows = [&f, width, height, threads](int part) {
    RowScratch scratch(width, f.column_end - f.column_begin);
    for (int py = part * height / threads; py < (part + 1) * height / threads; ++py) {
      wear_row(f, py, scratch);
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (int part = 1; part < threads; ++part) helpers.emplace_back(band_of_rows, part);
  band_of_rows(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace tamrok
