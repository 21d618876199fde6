// The point lights of a captured frame: every tagged metatile on the first background layer
// becomes a source that samples the colours the player sees over it; neighbouring cells of one
// kind share a colour, rows and columns of cells become strip lights, close lights of a kind
// merge, and strips that meet end to end join.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <span>
#include <utility>

#include "emu/display/frame_layers.h"
#include "game/scene/light_merge.h"
#include "game/scene/light_tags.h"
#include "game/scene/tag_lookup.h"

namespace tamrok::game {
namespace {

using emu::FrameLayers;
using emu::LayerPixel;
using light_merge::Groups;
using light_merge::join_if_touching;
using light_merge::merge_close;

int type_code(const std::string& word) {
  if (word == "flame") return 0;
  if (word == "soft_glow") return 1;
  if (word == "harsh_electric") return 2;
  if (word == "pulse") return 3;
  if (word == "beam") return 4;
  return 5;  // "beacon", and any word the reader would not have let through
}

float noise(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  return static_cast<float>(v & 0xFFFF) / 65535.0f;
}

struct Sample {
  float weight;
  std::uint16_t color;
};

// One tagged cell on screen. Its samples are the runs `Cells::ordered_runs` holds from
// `first_run` on, in the order the scan met them.
struct Source {
  PointLight light;
  const LightTag* tag = nullptr;
  std::uint64_t key = 0;  // (metatile, mirror, cell_x, cell_y), ordered as that tuple
  int cell_x = 0;
  int cell_y = 0;
  int next_at_corner = -1;  // another source whose cell has the same corner, or -1
  std::uint32_t runs = 0;
  std::uint32_t first_run = 0;
  float max_weight = 0;
};

// A cell's corner lies within 15 pixels left of and above a picture pixel.
constexpr int kCornerOffset = 16;
constexpr int kCornerStride = 256;
constexpr int kCornerSlots = (emu::kScreenHeight + kCornerOffset) * kCornerStride;

int corner_slot(int cell_x, int cell_y) {
  return (cell_y + kCornerOffset) * kCornerStride + cell_x + kCornerOffset;
}

// The key packs the tuple so that unsigned order is the tuple's order: the corners are biased
// to stay positive within 16 bits.
std::uint64_t cell_key(int m, int r, int cell_x, int cell_y) {
  return static_cast<std::uint64_t>(m) << 34 | static_cast<std::uint64_t>(r) << 32 |
         static_cast<std::uint64_t>(cell_x + 0x8000) << 16 |
         static_cast<std::uint64_t>(cell_y + 0x8000);
}

// A stretch of one line's samples that belong to one source.
struct Run {
  std::uint32_t source;
  std::uint32_t begin;
  std::uint32_t end;
};

// The cells of one frame, kept between calls so that a frame allocates nothing once the
// buffers have grown: a table from cell corner to the sources there, the sources in the order
// met, the samples in scan order (at most one a pixel) and the runs that say whose they are,
// later regrouped source by source.
struct Cells {
  std::vector<int> by_corner = std::vector<int>(kCornerSlots, -1);
  std::vector<Source> sources;
  std::vector<Sample> samples = std::vector<Sample>(emu::kScreenPixels);
  std::vector<Run> runs;
  std::vector<Run> ordered_runs;

  // Empties the corner table through the sources it names, so a call costs nothing for the
  // corners it never touched; runs on every way out of `visible`.
  void clear() {
    for (const Source& s : sources) by_corner[corner_slot(s.cell_x, s.cell_y)] = -1;
    sources.clear();
    runs.clear();
  }

  int find_or_add(std::uint64_t key, int cell_x, int cell_y) {
    int& head = by_corner[corner_slot(cell_x, cell_y)];
    for (int i = head; i >= 0; i = sources[i].next_at_corner) {
      if (sources[i].key == key) return i;
    }
    Source& s = sources.emplace_back();
    s.key = key;
    s.cell_x = cell_x;
    s.cell_y = cell_y;
    s.next_at_corner = head;
    head = static_cast<int>(sources.size()) - 1;
    return head;
  }
};

struct GroupColor {
  float red = 0, green = 0, blue = 0, peak = 0, max_weight = 0, weight_sum = 0, max_intensity = 0;
};

void channels(std::uint16_t color, int& r, int& g, int& b) {
  r = color >> 8 & 15;
  g = color >> 4 & 15;
  b = color & 15;
}

// The colour the player sees at a pixel: the highest drawn plane from 5 down to 1, else the
// backdrop.
std::uint16_t seen_color(const FrameLayers& layers, int index) {
  for (int plane = emu::kPlaneHostSprites; plane >= emu::kPlaneScreen1; --plane) {
    const LayerPixel& p = layers.planes[plane][index];
    if (p.flags & LayerPixel::kPresent) return p.colour;
  }
  return layers.planes[emu::kPlaneBackdrop][index].colour;
}

// Two pixels of one background tile entry: a pixel beside one that was tested, in the same 8-pixel
// tile column, lies in the same cell when these agree.
//
// The three fields are compared as one word: the eight bytes from `tile` on, with the bytes of
// `address`, `pixel` and `sprite` masked out.
constexpr std::uint64_t kTileFieldsMask = [] {
  std::uint64_t mask = 0;
  const auto keep = [&mask](std::size_t offset, std::size_t size) {
    for (std::size_t i = offset; i < offset + size; ++i) {
      mask |= std::uint64_t{0xFF} << 8 * (i - offsetof(LayerPixel, tile));
    }
  };
  keep(offsetof(LayerPixel, tile), sizeof(LayerPixel::tile));
  keep(offsetof(LayerPixel, palette), sizeof(LayerPixel::palette));
  keep(offsetof(LayerPixel, flags), sizeof(LayerPixel::flags));
  return mask;
}();
static_assert(offsetof(LayerPixel, flags) + 1 - offsetof(LayerPixel, tile) <= 8);
static_assert(std::endian::native == std::endian::little, "the mask takes memory order");

std::uint64_t tile_fields(const LayerPixel& p) {
  std::uint64_t word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(&p) + offsetof(LayerPixel, tile),
              sizeof word);
  return word & kTileFieldsMask;
}

bool same_tile_pixel(const LayerPixel& a, const LayerPixel& b) {
  return tile_fields(a) == tile_fields(b);
}

void start_source(Source& s, const LightTag& tag, int mirror, int cell_x, int cell_y) {
  s.tag = &tag;
  s.cell_x = cell_x;
  s.cell_y = cell_y;
  const int code = type_code(tag.type);
  PointLight& l = s.light;
  l.kind = code;
  l.x = static_cast<float>(cell_x) + ((mirror & 1) ? 16 - tag.offset_x : tag.offset_x);
  l.y = static_cast<float>(cell_y) + ((mirror & 2) ? 16 - tag.offset_y : tag.offset_y);
  l.radius = std::min(tag.radius, 32.0f);
  l.harsh = code == 2 ? 1.0f : 0.0f;
  l.beam_a = code == 4 ? 1.0f : 0.0f;
  const int d = tag.direction - 1;
  int dx = d % 3 - 1;
  int dy = 1 - d / 3;
  if (mirror & 1) dx = -dx;
  if (mirror & 2) dy = -dy;
  if (dx != 0 || dy != 0) {
    const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    l.dir_x = static_cast<float>(dx) / length;
    l.dir_y = static_cast<float>(dy) / length;
  }
  l.beam_b = 1;
}

// What a sample's weight reads of its source, held apart from the source so that the scan keeps
// it in registers while it stores samples.
struct Weighing {
  int kind = 0;
  int cell_y = 0;
  float x = 0;  // the light's centre
  float y = 0;
};

Weighing weighing_of(const Source& s) {
  return {s.light.kind, s.cell_y, s.light.x, s.light.y};
}

// The weighted luma of each RGB444 colour, 3r + 6g + b, looked up: splitting the channels and
// converting their sum cost more than the rest of a soft glow's sample.
constexpr auto kLuma = [] {
  std::array<float, 4096> luma{};
  for (int c = 0; c < 4096; ++c) {
    luma[c] = static_cast<float>(3 * (c >> 8) + 6 * (c >> 4 & 15) + (c & 15));
  }
  return luma;
}();

// A sample's weight by the source's kind; false when a pulse pixel lies outside the cell's
// central 8x8 pixels.
bool sample_weight(const Weighing& s, int x, int y, int px, std::uint16_t color, float& weight) {
  const float luma = kLuma[color & 0xFFF];
  switch (s.kind) {
    case 1:
      weight = luma;
      return true;
    case 3: {
      int r, g, b;
      channels(color, r, g, b);
      if (std::fabs(px + 0.5f - 8) > 4 || std::fabs((y - s.cell_y) + 0.5f - 8) > 4) return false;
      const int mx = std::max({r, g, b});
      const int mn = std::min({r, g, b});
      weight = mx >= 3 && mx - mn >= 0.25f * mx ? 1000.0f + 10.0f * mx : 0.01f * luma;
      return true;
    }
    default: {
      const float ddx = x + 0.5f - s.x;
      const float ddy = y + 0.5f - s.y;
      weight = luma / (1 + (ddx * ddx + ddy * ddy) / 64);
      return true;
    }
  }
}

// A 4-bit channel as a fraction, c / 15, looked up: three divisions a sample would cost more than
// the sums they feed.
constexpr auto kChannel = [] {
  std::array<float, 16> fractions{};
  for (int c = 0; c < 16; ++c) fractions[c] = static_cast<float>(c) / 15.0f;
  return fractions;
}();

GroupColor group_color(const std::vector<Source*>& sources, const std::vector<std::size_t>& group,
                       const Cells& cells) {
  GroupColor c;
  for (std::size_t i : group) {
    c.max_intensity = std::max(c.max_intensity, sources[i]->tag->intensity);
    c.max_weight = std::max(c.max_weight, sources[i]->max_weight);
  }
  // The sums run in locals: kept in the record, each would be stored back on every sample, as
  // the compiler cannot tell the record from the samples it reads.
  const float threshold = 0.85f * c.max_weight;
  const Sample* const samples = cells.samples.data();
  float weight_sum = 0, red = 0, green = 0, blue = 0, peak = 0;
  for (std::size_t i : group) {
    const Source& source = *sources[i];
    for (const Run& run : std::span(cells.ordered_runs).subspan(source.first_run, source.runs)) {
      for (std::uint32_t k = run.begin; k < run.end; ++k) {
        const Sample s = samples[k];
        if (s.weight < threshold) continue;
        const float fr = kChannel[s.color >> 8 & 15];
        const float fg = kChannel[s.color >> 4 & 15];
        const float fb = kChannel[s.color & 15];
        weight_sum += s.weight;
        red += fr * s.weight;
        green += fg * s.weight;
        blue += fb * s.weight;
        // The brightest channel first, so the running peak waits on one comparison a sample.
        peak = std::max(peak, std::max({fr, fg, fb}));
      }
    }
  }
  c.weight_sum = weight_sum;
  c.red = red;
  c.green = green;
  c.blue = blue;
  c.peak = peak;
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
std::vector<PointLight> make_strips(const std::vector<Source*>& sources,
                                    const std::vector<PointLight>& candidates,
                                    const std::vector<std::vector<std::size_t>>& groups) {
  std::vector<PointLight> lights;
  std::vector<bool> used(candidates.size(), false);
  for (const auto& group : groups) {
    if (group.size() < 2) continue;
    const Source& first = *sources[group.front()];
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
    if (row && max_x - min_x > 6) {
      strip.x = (min_cx + max_cx + 16) / 2.0f;
      strip.half_x = (max_cx - min_cx) / 2.0f;
    } else if (column && max_y - min_y > 6) {
      strip.y = (min_cy + max_cy + 16) / 2.0f;
      strip.half_y = (max_cy - min_cy) / 2.0f;
    } else {
      continue;
    }
    strip.beam_b = static_cast<float>(group.size());
    for (std::size_t i : group) used[i] = true;
    lights.push_back(strip);
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!used[i]) lights.push_back(candidates[i]);
  }
  return lights;
}

// Strips (and cells) of one kind and colour that meet end to end join, always the first pair in
// list order (earliest light, then earliest partner), until no pair is left; then every extent
// reaches the outer edges of its end cells.
//
// Scanning again from the front after every join would cost a full quadratic pass per join. It
// need not: before a join of (a, b), no light ahead of a had a partner at all, and the join only
// changes a and removes b. So the lights ahead of a can only pair with a (the first of them that
// does joins it, and the same holds again for that one), and the scan goes on from a itself.
void join_touching(std::vector<PointLight>& lights) {
  std::size_t row = 0;
  while (row < lights.size()) {
    bool joined = false;
    for (std::size_t j = row + 1; j < lights.size(); ++j) {
      if (!join_if_touching(lights[row], lights[j])) continue;
      lights.erase(lights.begin() + static_cast<std::ptrdiff_t>(j));
      joined = true;
      break;
    }
    if (!joined) {
      ++row;
      continue;
    }
    for (std::size_t k = 0; k < row;) {
      if (join_if_touching(lights[k], lights[row])) {
        lights.erase(lights.begin() + static_cast<std::ptrdiff_t>(row));
        row = k;
        k = 0;
      } else {
        ++k;
      }
    }
  }
  for (PointLight& l : lights) {
    if (l.half_x > 0) l.half_x += 8;
    if (l.half_y > 0) l.half_y += 8;
  }
}

}  // namespace

const LightTag* LightTags::find(int tileset, int metatile, int mirror) const {
  const auto it = lights.find(tileset);
  return it == lights.end() ? nullptr : choose_tag(it->second, metatile, mirror);
}

float LightTags::animation(int type, std::uint64_t frame) {
  switch (type) {
    case 0: {
      const auto n = static_cast<std::uint32_t>(frame / 8);
      const float t = static_cast<float>(frame % 8) / 8.0f;
      return 0.94f + 0.12f * (noise(n) * (1 - t) + noise(n + 1) * t);
    }
    case 3:
      return static_cast<float>(
          0.875 + 0.125 * std::cos(2 * std::numbers::pi * static_cast<double>(frame % 180) / 180));
    case 5: {
      const int m = static_cast<int>(frame % 90);
      const float rise = std::min((m + 1) / 6.0f, 1.0f);
      const float c = (m - 30) / 6.0f;
      const float fall = c < 0 ? 1.0f : 1.0f - std::min(c, 1.0f);
      return rise * fall;
    }
    default:
      return 1.0f;
  }
}

std::vector<PointLight> LightTags::visible(const FrameLayers& layers,
                                           const std::uint32_t* ownership, int tileset,
                                           std::uint64_t frame) const {
  const auto list = lights.find(tileset);
  if (list == lights.end()) return {};
  auto slot = lookup.find(tileset);
  if (slot == lookup.end()) slot = lookup.emplace(tileset, slot_table(list->second)).first;
  const std::vector<LightTag>& tags = list->second;
  const LookupTable& table = slot->second;

  // The slot table with disabled tags taken out, so a pixel needs one read to know its tag.
  LookupTable lit = table;
  for (std::int32_t& chosen : lit) {
    if (chosen >= 0 && !tags[chosen].enabled) chosen = -1;
  }

  // One set of buffers a thread: a worker thread may query a tag set of its own. Emptied on the
  // way out, even when an allocation throws, so the next frame finds the corner table clear.
  thread_local Cells cells;
  struct Cleared {
    Cells& cells;
    ~Cleared() { cells.clear(); }
  } cleared{cells};

  // Samples go straight into the frame's buffer; the open run's count and largest weight stay
  // in locals until the key changes.
  Sample* const samples = cells.samples.data();
  std::uint32_t n = 0;
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    if (!layers.line_flags[y]) continue;
    const int sx = layers.line_ports[y][0x10];
    const int sy = layers.line_ports[y][0x11];
    const LayerPixel* row = layers.row(emu::kPlaneScreen1, y);
    const std::uint32_t* owners = ownership + y * emu::kScreenWidth;
    std::uint64_t last_key = 0;
    int last = -1;
    Source* source = nullptr;
    Weighing weighing;
    std::uint32_t run_begin = n;
    float run_max = 0;
    const auto close_run = [&] {
      if (last < 0 || n == run_begin) return;
      source->max_weight = std::max(source->max_weight, run_max);
      ++source->runs;
      cells.runs.push_back({static_cast<std::uint32_t>(last), run_begin, n});
    };
    int last_x = -2;  // the last pixel that was sampled or tested, and its column in the cell
    int last_px = 0;
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      if (owners[x] & 0xFFFF00) continue;
      const LayerPixel& p = row[x];
      int px = 0;
      if (x == last_x + 1 && ((x + sx) & 7) != 0 && same_tile_pixel(p, row[x - 1])) {
        px = last_px + 1;  // the last pixel's tile goes on: same cell, next column
      } else {
        const int slot = metatile_slot(p);
        if (slot < 0) continue;
        const std::int32_t chosen = lit[slot];
        if (chosen < 0) continue;
        const int m = slot >> 2;
        const int r = slot & 3;
        const int q = (p.tile & 3) ^ r;
        px = 8 * (q & 1) + ((x + sx) & 7);
        const int cell_x = x - px;
        const int cell_y = y - ((y + sy) & 7) - (q >= 2 ? 8 : 0);
        const std::uint64_t key = cell_key(m, r, cell_x, cell_y);
        if (last < 0 || key != last_key) {
          close_run();
          last = cells.find_or_add(key, cell_x, cell_y);
          last_key = key;
          source = &cells.sources[last];
          if (source->tag == nullptr) start_source(*source, tags[chosen], r, cell_x, cell_y);
          weighing = weighing_of(*source);
          run_begin = n;
          run_max = 0;
        }
      }
      last_x = x;
      last_px = px;
      const std::uint16_t color = seen_color(layers, y * emu::kScreenWidth + x);
      float weight = 0;
      if (!sample_weight(weighing, x, y, px, color, weight)) continue;
      run_max = std::max(run_max, weight);
      samples[n++] = {weight, color};
    }
    close_run();
  }
  if (cells.sources.empty()) return {};

  // The sources in key order, each one's runs together in the order they were met.
  std::vector<Source*> ordered;
  ordered.reserve(cells.sources.size());
  for (Source& s : cells.sources) ordered.push_back(&s);
  std::sort(ordered.begin(), ordered.end(),
            [](const Source* a, const Source* b) { return a->key < b->key; });
  std::uint32_t next = 0;
  for (Source* s : ordered) {
    s->first_run = next;
    next += s->runs;
    s->runs = 0;
  }
  cells.ordered_runs.resize(next);
  for (const Run& run : cells.runs) {
    Source& s = cells.sources[run.source];
    cells.ordered_runs[s.first_run + s.runs++] = run;
  }

  // Neighbouring cells of one kind share a colour; pulses keep their own. The pairs join in the
  // order a scan of every pair would meet them (later cell, then its partners in ascending
  // order), as that order decides each group's root and so the order of the lights; a cell's
  // partners are found through the corner table, among the cells whose corner lies 16 pixels
  // beside its own, rather than by testing every other cell.
  std::vector<std::uint32_t> rank(cells.sources.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    rank[static_cast<std::size_t>(ordered[i] - cells.sources.data())] =
        static_cast<std::uint32_t>(i);
  }
  Groups neighbours(ordered.size());
  std::vector<std::size_t> partners;
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    const Source& a = *ordered[i];
    if (a.light.kind == 3) continue;
    partners.clear();
    for (const auto& [dx, dy] :
         {std::pair{-16, 0}, std::pair{16, 0}, std::pair{0, -16}, std::pair{0, 16}}) {
      const int cell_x = a.cell_x + dx;
      const int cell_y = a.cell_y + dy;
      if (cell_x < -kCornerOffset || cell_x >= kCornerStride - kCornerOffset ||
          cell_y < -kCornerOffset || cell_y >= emu::kScreenHeight) {
        continue;  // no cell of the picture has its corner there
      }
      for (int k = cells.by_corner[corner_slot(cell_x, cell_y)]; k >= 0;
           k = cells.sources[k].next_at_corner) {
        const std::uint32_t j = rank[static_cast<std::size_t>(k)];
        if (j < i && cells.sources[k].light.kind == a.light.kind) partners.push_back(j);
      }
    }
    std::sort(partners.begin(), partners.end());
    for (std::size_t j : partners) neighbours.link(i, j);
  }
  const auto groups = neighbours.members();

  const float flicker = animation(0, frame);
  const float pulse = animation(3, frame);
  const float blink = animation(5, frame);
  std::vector<PointLight> candidates(ordered.size());
  for (const auto& group : groups) {
    const GroupColor c = group_color(ordered, group, cells);
    for (std::size_t i : group) {
      PointLight l = ordered[i]->light;
      l.r = c.red;
      l.g = c.green;
      l.b = c.blue;
      l.intensity = c.peak * c.max_intensity;
      switch (l.kind) {
        case 0:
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

  std::vector<PointLight> result = merge_close(make_strips(ordered, candidates, groups));
  join_touching(result);
  return result;
}

}  // namespace tamrok::game
