// Area-averaging resampling of the logo: every target pixel is the coverage-weighted mean of the
// source pixels under its footprint. Colours are weighted by alpha, so transparent pixels lend
// no colour to the edges, and the result comes out premultiplied.
#include <algorithm>
#include <cmath>

#include "app/rom/rom_screen_picture.h"

namespace tamrok::app {
namespace {

struct Span {
  int source;    // source column or row
  double cover;  // how much of it lies under the footprint
};

// For each of `target` footprints of length `factor`: the source pixels it overlaps.
std::vector<std::vector<Span>> footprints(int source, int target, double factor) {
  std::vector<std::vector<Span>> out(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    const double start = i * factor;
    const double end = (i + 1) * factor;
    const int first = static_cast<int>(std::floor(start));
    const int last = std::min(source - 1, static_cast<int>(std::ceil(end)) - 1);
    for (int s = first; s <= last; ++s) {
      const double cover = std::min<double>(s + 1, end) - std::max<double>(s, start);
      if (cover > 0) out[static_cast<std::size_t>(i)].push_back({s, cover});
    }
  }
  return out;
}

std::uint32_t channel(double value) {
  return static_cast<std::uint32_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

}  // namespace

std::vector<std::uint32_t> scale_rom_screen_logo(const std::vector<std::uint32_t>& source, int sw,
                                                 int sh, int tw, int th) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(std::max(tw, 0)) *
                                 static_cast<std::size_t>(std::max(th, 0)));
  if (sw < 1 || sh < 1 || tw < 1 || th < 1 ||
      source.size() < static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh)) {
    return out;
  }
  const double fx = static_cast<double>(sw) / tw;
  const double fy = static_cast<double>(sh) / th;
  const double area = fx * fy;
  const auto columns = footprints(sw, tw, fx);
  const auto rows = footprints(sh, th, fy);
  for (int j = 0; j < th; ++j) {
    for (int i = 0; i < tw; ++i) {
      double sa = 0, sr = 0, sg = 0, sb = 0;
      for (const Span& row : rows[static_cast<std::size_t>(j)]) {
        const std::uint32_t* line = &source[static_cast<std::size_t>(row.source) * sw];
        for (const Span& column : columns[static_cast<std::size_t>(i)]) {
          const std::uint32_t p = line[column.source];
          const double a = (p >> 24) * row.cover * column.cover;
          sa += a;
          sr += a * ((p >> 16) & 0xFF);
          sg += a * ((p >> 8) & 0xFF);
          sb += a * (p & 0xFF);
        }
      }
      out[static_cast<std::size_t>(j) * tw + i] =
          channel(sa / area) << 24 | channel(sr / area / 255) << 16 |
          channel(sg / area / 255) << 8 | channel(sb / area / 255);
    }
  }
  return out;
}

}  // namespace tamrok::app
