// Merging a frame's close lights and joining strips that meet end to end.

#include "game/scene/light_merge.h"

#include <algorithm>
#include <cmath>

namespace tamrok::game::light_merge {
namespace {

bool near(float a, float b, float limit) {
  return std::fabs(a - b) < limit;
}

}  // namespace

std::vector<PointLight> merge_close(const std::vector<PointLight>& lights) {
  // Links are transitive, so lights at x = 0, 5 and 10 form one group though the outer two are 10
  // apart.
  Groups groups(lights.size());
  groups.link_all([&](std::size_t i, std::size_t j) {
    const float dx = lights[i].x - lights[j].x;
    const float dy = lights[i].y - lights[j].y;
    return lights[i].kind == lights[j].kind && dx * dx + dy * dy <= 36;
  });
  std::vector<PointLight> merged;
  for (const auto& group : groups.members()) {
    // Fields not rewritten below keep the values of the group's lowest index.
    PointLight out = lights[group.front()];
    float tiles = 0, sx = 0, sy = 0, sr = 0, sg = 0, sb = 0, si = 0, top = out.intensity;
    out.radius = out.half_x = out.half_y = out.intensity = 0;
    for (std::size_t i : group) {
      const PointLight& l = lights[i];
      tiles += l.beam_b;
      sx += l.x * l.beam_b;
      sy += l.y * l.beam_b;
      sr += l.r * l.intensity;
      sg += l.g * l.intensity;
      sb += l.b * l.intensity;
      si += l.intensity;
      out.radius = std::max(out.radius, l.radius);
      out.half_x = std::max(out.half_x, l.half_x);
      out.half_y = std::max(out.half_y, l.half_y);
      out.intensity = std::max(out.intensity, l.intensity);
      out.harsh = l.harsh;
      out.kind = l.kind;
      // The direction follows the brightest light; the strict test lets the earlier one win a tie.
      if (l.intensity > top) {
        top = l.intensity;
        out.dir_x = l.dir_x;
        out.dir_y = l.dir_y;
      }
    }
    // Centres are weighted by beam_b: x = 0 with 1 and x = 4 with 3 give 12 / 4 = 3.
    out.x = sx / tiles;
    out.y = sy / tiles;
    // Colours are weighted by intensity; a group of zero intensity turns black instead of dividing
    // by zero.
    out.r = si > 0 ? sr / si : 0;
    out.g = si > 0 ? sg / si : 0;
    out.b = si > 0 ? sb / si : 0;
    out.beam_a = out.kind == 4 ? 1.0f : 0.0f;
    out.beam_b = tiles;
    merged.push_back(out);
  }
  return merged;
}

bool join_if_touching(PointLight& a, const PointLight& b) {
  if (a.kind == 3 || a.kind == 4 || b.kind != a.kind || !near(a.r, b.r, 1e-5f) ||
      !near(a.g, b.g, 1e-5f) || !near(a.b, b.b, 1e-5f) || !near(a.intensity, b.intensity, 1e-5f)) {
    return false;
  }
  float* p = nullptr;
  float* e = nullptr;
  float pb = 0, eb = 0;
  // The gap between the two extents must be 16: points at x = 8 and 24 join into centre 16,
  // half-length 8, and a point at 40 then still fits, as 24 - 8 - 0 = 16.
  if (near(a.y, b.y, 0.01f) && a.half_y == b.half_y &&
      near(std::fabs(a.x - b.x) - a.half_x - b.half_x, 16, 0.01f)) {
    p = &a.x, e = &a.half_x, pb = b.x, eb = b.half_x;
  } else if (near(a.x, b.x, 0.01f) && a.half_x == b.half_x &&
             near(std::fabs(a.y - b.y) - a.half_y - b.half_y, 16, 0.01f)) {
    p = &a.y, e = &a.half_y, pb = b.y, eb = b.half_y;
  } else {
    return false;
  }
  const float lo = std::min(*p - *e, pb - eb);
  const float hi = std::max(*p + *e, pb + eb);
  *p = (lo + hi) / 2;
  *e = (hi - lo) / 2;
  // The sum keeps beam_b usable as a weight after joining.
  a.beam_b += b.beam_b;
  return true;
}

}  // namespace tamrok::game::light_merge
