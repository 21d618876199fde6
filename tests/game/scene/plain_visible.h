/*
 * Gathers the pixels of tagged 16x16 cells and turns them into point lights. `visible` drives the
 * work: it starts one `Source` per cell and fills its samples, links neighbouring cells into
 * groups, gives each group a colour, then tints and animates each cell's light by kind.
 * `make_strips`, `merge_close` and `join_touching` then reduce the list, in that order. Sources,
 * candidates and group members share one index, so the source list must not be reordered once the
 * groups are made.
 */
#pragma once

// The frame's lights in their plain form, kept as the reference that `visible` is compared with:
// every pixel looks its cell up in an ordered map and appends its sample to that cell's own list,
// each group's colour is summed from those lists, and touching strips join by scanning again
// from the front after every join. Slow, but each step reads as the rule it follows. Merging
// close lights and the touch test are the scene's own.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "emu/display/frame_layers.h"
#include "game/scene/light_merge.h"
#include "game/scene/light_tags.h"
#include "game/scene/tag_lookup.h"

namespace tamrok::game::reference {

using emu::FrameLayers;
using emu::LayerPixel;
using light_merge::Groups;
using light_merge::join_if_touching;
using light_merge::merge_close;

// The code becomes `PointLight::kind`, which selects the sample weight, tint and animation, so the
// numbers must agree with those that `LightTags::animation` takes.
inline int type_code(const std::string& word) {
  if (word == "flame") return 0;
  if (word == "soft_glow") return 1;
  if (word == "harsh_electric") return 2;
  if (word == "pulse") return 3;
  if (word == "beam") return 4;
  return 5;  // "beacon", and any word the reader would not have let through
}

// `color` keeps the packed four bits per channel; it is unpacked only when the group's colour is
// summed.
struct Sample {
  float weight;
  std::uint16_t color;
};

// `tag` points into the caller's tag list, which must outlive the source. A null `tag` marks a
// source that the map has just created. The cell corner is in screen pixels and can be negative
// for a cell cut by the left or top edge.
struct Source {
  PointLight light;
  const LightTag* tag = nullptr;
  std::vector<Sample> samples;
  int cell_x = 0;
  int cell_y = 0;
};

// The colour ends up scaled so that its brightest channel is 1, while `peak` keeps the brightness
// that this scaling removes.
struct GroupColor {
  float red = 0, green = 0, blue = 0, peak = 0, max_weight = 0, weight_sum = 0, max_intensity = 0;
};

// 0xF80 gives 15, 8 and 0.
inline void channels(std::uint16_t color, int& r, int& g, int& b) {
  r = color >> 8 & 15;
  g = color >> 4 & 15;
  b = color & 15;
}

// The colour the player sees at a pixel: the highest drawn plane from 5 down to 1, else the
// backdrop.
inline std::uint16_t seen_color(const FrameLayers& layers, int index) {
  for (int plane = emu::kPlaneHostSprites; plane >= emu::kPlaneScreen1; --plane) {
    const LayerPixel& p = layers.planes[plane][index];
    if (p.flags & LayerPixel::kPresent) return p.colour;
  }
  // The backdrop is read without asking for the present flag, so there is always a colour to
  // return.
  return layers.planes[emu::kPlaneBackdrop][index].colour;
}

inline void start_source(Source& s, const LightTag& tag, int mirror, int cell_x, int cell_y) {
  s.tag = &tag;
  s.cell_x = cell_x;
  s.cell_y = cell_y;
  const int code = type_code(tag.type);
  PointLight& l = s.light;
  l.kind = code;
  // A flip measures the offset from the opposite edge: offset 4 in a mirrored cell at 32 puts the
  // light at 32 + 12 = 44.
  l.x = static_cast<float>(cell_x) + ((mirror & 1) ? 16 - tag.offset_x : tag.offset_x);
  l.y = static_cast<float>(cell_y) + ((mirror & 2) ? 16 - tag.offset_y : tag.offset_y);
  l.radius = std::min(tag.radius, 32.0f);
  l.harsh = code == 2 ? 1.0f : 0.0f;
  l.beam_a = code == 4 ? 1.0f : 0.0f;
  // Directions are laid out like a number pad, with screen y growing downwards. For 9, d is 8, so
  // dx = 2 - 1 = 1 and dy = 1 - 2 = -1: right and up. For 5 both are 0.
  const int d = tag.direction - 1;
  int dx = d % 3 - 1;
  int dy = 1 - d / 3;
  if (mirror & 1) dx = -dx;
  if (mirror & 2) dy = -dy;
  // Direction 5 has no length to divide by and keeps the light's default direction.
  if (dx != 0 || dy != 0) {
    const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    l.dir_x = static_cast<float>(dx) / length;
    l.dir_y = static_cast<float>(dy) / length;
  }
  l.beam_b = 1;
}

// A sample's weight by the source's kind; false when a pulse pixel lies outside the cell's
// central 8x8 pixels.
inline bool sample_weight(const Source& s, int x, int y, int px, std::uint16_t color,
                          float& weight) {
  int r, g, b;
  channels(color, r, g, b);
  // Luma runs from 0 to 150, reached by white with 15 in each channel.
  const float luma = static_cast<float>(3 * r + 6 * g + b);
  switch (s.light.kind) {
    case 1:
      weight = luma;
      return true;
    case 3: {
      // Measured from pixel centres, this keeps columns and rows 4 to 11: column 4 is 3.5 from the
      // middle, column 3 is 4.5.
      if (std::fabs(px + 0.5f - 8) > 4 || std::fabs((y - s.cell_y) + 0.5f - 8) > 4) return false;
      const int mx = std::max({r, g, b});
      const int mn = std::min({r, g, b});
      // Saturated pixels far outweigh grey ones: full orange weighs 1150, white 1.5. The weakest
      // saturated weight, 1030, is still above 85% of 1150, so the cutoff in `group_color` drops
      // greys but keeps each saturated pixel.
      weight = mx >= 3 && mx - mn >= 0.25f * mx ? 1000.0f + 10.0f * mx : 0.01f * luma;
      return true;
    }
    default: {
      const float ddx = x + 0.5f - s.light.x;
      const float ddy = y + 0.5f - s.light.y;
      // The weight halves 8 pixels from the light's position, so pixels near the source decide the
      // colour.
      weight = luma / (1 + (ddx * ddx + ddy * ddy) / 64);
      return true;
    }
  }
}

inline GroupColor group_color(const std::vector<Source*>& sources,
                              const std::vector<std::size_t>& group) {
  GroupColor c;
  // The maximum must be known over the whole group before the cutoff below can be applied, hence
  // two passes over the samples.
  for (std::size_t i : group) {
    c.max_intensity = std::max(c.max_intensity, sources[i]->tag->intensity);
    for (const Sample& s : sources[i]->samples) c.max_weight = std::max(c.max_weight, s.weight);
  }
  for (std::size_t i : group) {
    for (const Sample& s : sources[i]->samples) {
      // With a maximum of 150, samples under 127.5 are left out, so dark surroundings do not dull
      // the colour. If the whole group is black, samples of weight 0 pass and the sum stays 0.
      if (s.weight < 0.85f * c.max_weight) continue;
      int r, g, b;
      channels(s.color, r, g, b);
      const float fr = r / 15.0f, fg = g / 15.0f, fb = b / 15.0f;
      c.weight_sum += s.weight;
      c.red += fr * s.weight;
      c.green += fg * s.weight;
      c.blue += fb * s.weight;
      c.peak = std::max({c.peak, fr, fg, fb});
    }
  }
  // The sum is 0 for a black group or one without samples; dividing would give NaN.
  if (c.weight_sum > 0) {
    c.red /= c.weight_sum;
    c.green /= c.weight_sum;
    c.blue /= c.weight_sum;
  }
  const float top = std::max({c.red, c.green, c.blue});
  if (top > 0) {
    c.red /= top;
    c.green /= top;
    c.blue /= top;
  }
  return c;
}

// Rows and columns of two or more cells of one group become strip lights; pulses and beams stay
// separate cells.
inline std::vector<PointLight> make_strips(const std::vector<Source*>& sources,
                                           const std::vector<PointLight>& candidates,
                                           const std::vector<std::vector<std::size_t>>& groups) {
  std::vector<PointLight> lights;
  std::vector<bool> used(candidates.size(), false);
  for (const auto& group : groups) {
    if (group.size() < 2) continue;
    const Source& first = *sources[group.front()];
    // The group's first cell speaks for all of it, since only cells of one kind are linked.
    if (first.light.kind == 3 || first.light.kind == 4) continue;
    bool row = true, column = true;
    int min_cx = first.cell_x, max_cx = first.cell_x, min_cy = first.cell_y, max_cy = first.cell_y;
    float min_x = first.light.x, max_x = first.light.x, min_y = first.light.y,
          max_y = first.light.y;
    for (std::size_t i : group) {
      const Source& s = *sources[i];
      row = row && s.cell_y == first.cell_y;
      column = column && s.cell_x == first.cell_x;
      min_cx = std::min(min_cx, s.cell_x);
      max_cx = std::max(max_cx, s.cell_x);
      min_cy = std::min(min_cy, s.cell_y);
      max_cy = std::max(max_cy, s.cell_y);
      min_x = std::min(min_x, s.light.x);
      max_x = std::max(max_x, s.light.x);
      min_y = std::min(min_y, s.light.y);
      max_y = std::max(max_y, s.light.y);
    }
    PointLight strip = candidates[group.front()];
    // Neighbouring cells are 16 apart, but flips can bring their lights together: offset 14 beside
    // a mirrored 14 gives x 14 and 18. Lights no more than 6 apart make no strip.
    if (row && max_x - min_x > 6) {
      // Cells at 32, 48 and 64 give a centre of (32 + 64 + 16) / 2 = 56 and a half extent of 16,
      // measured between the centres of the end cells.
      strip.x = (min_cx + max_cx + 16) / 2.0f;
      strip.half_x = (max_cx - min_cx) / 2.0f;
    } else if (column && max_y - min_y > 6) {
      strip.y = (min_cy + max_cy + 16) / 2.0f;
      strip.half_y = (max_cy - min_cy) / 2.0f;
    } else {
      // Blocks and bent groups end here with `used` still false, so their cells go on as separate
      // lights.
      continue;
    }
    strip.beam_b = static_cast<float>(group.size());
    for (std::size_t i : group) used[i] = true;
    lights.push_back(strip);
  }
  // Strips come first and the remaining cells follow in source order. The order matters because
  // `join_touching` takes the first pair that fits.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!used[i]) lights.push_back(candidates[i]);
  }
  return lights;
}

// Strips (and cells) of one kind and colour that meet end to end join: the first pair in list
// order joins, and the scan starts again from the front, until no pair is left; then every
// extent reaches the outer edges of its end cells.
inline void join_touching(std::vector<PointLight>& lights) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < lights.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < lights.size(); ++j) {
        // When this returns true the second light is erased, so the first must by then stand for
        // both.
        if (!join_if_touching(lights[i], lights[j])) continue;
        lights.erase(lights.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        // The erase has shifted the list, so both loops end and the scan restarts. Each join
        // removes one light, so the scanning ends.
        break;
      }
    }
  }
  for (PointLight& l : lights) {
    // Half a cell is added once, after the last join: the three-cell strip goes from 16 to 24. An
    // extent of 0 stays 0, so a single cell remains a point.
    if (l.half_x > 0) l.half_x += 8;
    if (l.half_y > 0) l.half_y += 8;
  }
}

inline std::vector<PointLight> visible(const LightTags& all, const FrameLayers& layers,
                                       const std::uint32_t* ownership, int tileset,
                                       std::uint64_t frame) {
  const auto list = all.lights.find(tileset);
  if (list == all.lights.end()) return {};
  const std::vector<LightTag>& tags = list->second;
  const LightTags::LookupTable table = slot_table(tags);

  using Key = std::tuple<int, int, int, int>;
  // Keyed by metatile, mirror and cell corner, which also fixes the order of the sources. Map
  // nodes do not move on insertion, so `last` and the pointers in `ordered` stay valid.
  std::map<Key, Source> sources;
  Source* last = nullptr;
  Key last_key{-1, -1, 0, 0};
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    if (!layers.line_flags[y]) continue;
    const int sx = layers.line_ports[y][0x10];
    const int sy = layers.line_ports[y][0x11];
    const LayerPixel* row = layers.row(emu::kPlaneScreen1, y);
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      const int index = y * emu::kScreenWidth + x;
      // Bits 8 to 23 hide the background pixel; codes that use only the low byte or the bits from
      // 24 up still let it be sampled.
      if (ownership[index] & 0xFFFF00) continue;
      const LayerPixel& p = row[x];
      const int slot = metatile_slot(p);
      if (slot < 0) continue;
      const int m = slot >> 2;
      const int r = slot & 3;
      const std::int32_t chosen = table[slot];
      // A negative entry means that no tag fits this metatile and mirror.
      if (chosen < 0 || !tags[chosen].enabled) continue;
      // The tile's low bits name the quarter in the unmirrored metatile; the mirror code turns
      // that into the quarter on screen, bit 0 for right and bit 1 for lower.
      const int q = (p.tile & 3) ^ r;
      // At x 40 under scroll 5 in a right quarter, px = 8 + (45 & 7) = 13, so the cell starts at
      // 27. Each pixel of a cell arrives at the same corner.
      const int px = 8 * (q & 1) + ((x + sx) & 7);
      const int cell_x = x - px;
      const int cell_y = y - ((y + sy) & 7) - (q >= 2 ? 8 : 0);
      const Key key{m, r, cell_x, cell_y};
      // Neighbouring pixels mostly share a cell, so the map is searched only when the key changes.
      if (last == nullptr || key != last_key) {
        last = &sources[key];
        last_key = key;
        if (last->tag == nullptr) {
          start_source(*last, tags[chosen], r, cell_x, cell_y);
          last->samples.reserve(256);  // a cell's pixels
        }
      }
      const std::uint16_t color = seen_color(layers, index);
      float weight = 0;
      // The source must be started first, as the weight needs its kind and position. A rejected
      // pulse pixel has still created its source, so such a cell gives a light of intensity 0.
      if (sample_weight(*last, x, y, px, color, weight)) last->samples.push_back({weight, color});
    }
  }
  if (sources.empty()) return {};

  std::vector<Source*> ordered;
  ordered.reserve(sources.size());
  for (auto& entry : sources) ordered.push_back(&entry.second);

  // Neighbouring cells of one kind share a colour; pulses keep their own.
  Groups cells(ordered.size());
  cells.link_all([&](std::size_t i, std::size_t j) {
    const Source& a = *ordered[i];
    const Source& b = *ordered[j];
    if (a.light.kind != b.light.kind || a.light.kind == 3) return false;
    // Cells must share an edge; diagonal neighbours link only through a third cell. The metatiles
    // may differ.
    return (a.cell_y == b.cell_y && std::abs(a.cell_x - b.cell_x) == 16) ||
           (a.cell_x == b.cell_x && std::abs(a.cell_y - b.cell_y) == 16);
  });
  const auto groups = cells.members();

  const float flicker = LightTags::animation(0, frame);
  const float pulse = LightTags::animation(3, frame);
  const float blink = LightTags::animation(5, frame);
  std::vector<PointLight> candidates(ordered.size());
  for (const auto& group : groups) {
    const GroupColor c = group_color(ordered, group);
    for (std::size_t i : group) {
      PointLight l = ordered[i]->light;
      l.r = c.red;
      l.g = c.green;
      l.b = c.blue;
      // Orange 0xF80 has a peak of 1, so the group's strongest tag intensity passes unchanged; a
      // brightest channel of 7 would scale it by 7/15.
      l.intensity = c.peak * c.max_intensity;
      switch (l.kind) {
        case 0:
          // The tint holds flames in a warm range whatever was sampled: orange (1, 8/15, 0)
          // becomes (1, 0.664, 0).
          l.r = 0.8f + 0.2f * l.r;
          l.g = 0.6f + 0.12f * l.g;
          l.b = 0.25f * l.b;
          l.intensity *= flicker;
          break;
        case 2:
          l.r = 0.75f + 0.2f * l.r;
          l.g = 0.82f + 0.15f * l.g;
          l.b = 0.9f + 0.1f * l.b;
          break;
        case 3:
          l.intensity *= pulse;
          break;
        // A beacon discards the group's colour and intensity and uses its own tag, so linked
        // beacons can differ.
        case 5: {
          const std::uint32_t color = ordered[i]->tag->color;
          l.r = static_cast<float>(color >> 16 & 0xFF) / 255.0f;
          l.g = static_cast<float>(color >> 8 & 0xFF) / 255.0f;
          l.b = static_cast<float>(color & 0xFF) / 255.0f;
          l.intensity = ordered[i]->tag->intensity * blink;
          break;
        }
        default:
          break;
      }
      candidates[i] = l;
    }
  }

  // Strips are made first because they need the cell groups, which the merged list no longer
  // carries.
  std::vector<PointLight> result = merge_close(make_strips(ordered, candidates, groups));
  join_touching(result);
  return result;
}

}  // namespace tamrok::game::reference
