// The lights of the game's battle animations: while a listed animation runs, the effect sprites
// it draws over the upper battle picture are sampled, grouped into regions and each region
// becomes a point light that follows the amount of effect on screen.

#include "game/scene/battle_lights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "emu/display/frame_layers.h"
#include "game/scene/scene_observer.h"

namespace tamrok {

namespace {

// The first cell sets the bounding box itself, because the zero defaults would otherwise hold
// min_x and min_y at 0. Cell centres lie at +0.5, so a single cell at x 10 with value 4 adds 42 to
// sum_x and gives a centre of 42 / 4 = 10.5. The value must not be 0, or a group could end up with
// no weight to divide by.
void add_cell(LightGroup& g, int x, int y, std::uint16_t v) {
  if (g.count == 0) {
    g.min_x = g.max_x = x;
    g.min_y = g.max_y = y;
  }
  g.weight += v;
  g.sum_x += (x + 0.5) * v;
  g.sum_y += (y + 0.5) * v;
  g.count += 1;
  g.min_x = std::min(g.min_x, x);
  g.max_x = std::max(g.max_x, x);
  g.min_y = std::min(g.min_y, y);
  g.max_y = std::max(g.max_y, y);
}

// Merges the pair with the closest centres (the first such pair in list order) into the older.
void merge_closest(std::vector<LightGroup>& groups) {
  // Needs at least two groups, since bi and bj start at 0 and 1 and are used even if no distance
  // beats infinity. Squared distances are enough to find the closest pair.
  float best = std::numeric_limits<float>::infinity();
  std::size_t bi = 0;
  std::size_t bj = 1;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const float xi = static_cast<float>(groups[i].sum_x / groups[i].weight);
    const float yi = static_cast<float>(groups[i].sum_y / groups[i].weight);
    for (std::size_t j = i + 1; j < groups.size(); ++j) {
      const float dx = static_cast<float>(groups[j].sum_x / groups[j].weight) - xi;
      const float dy = static_cast<float>(groups[j].sum_y / groups[j].weight) - yi;
      const float d = dx * dx + dy * dy;
      // The strict comparison keeps the first of several equally close pairs.
      if (d < best) {
        best = d;
        bi = i;
        bj = j;
      }
    }
  }
  LightGroup& a = groups[bi];
  const LightGroup& b = groups[bj];
  a.weight += b.weight;
  a.sum_x += b.sum_x;
  a.sum_y += b.sum_y;
  a.count += b.count;
  a.min_x = std::min(a.min_x, b.min_x);
  a.min_y = std::min(a.min_y, b.min_y);
  a.max_x = std::max(a.max_x, b.max_x);
  a.max_y = std::max(a.max_y, b.max_y);
  // The younger entry goes only after its sums are copied, as erasing shifts the entries that the
  // reference b points into. Because bj > bi, the older group keeps its index.
  groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bj));
}

}  // namespace

// The grid is taken by value because the fill uses it as its visited mark: a cell is zeroed as
// soon as it joins a group.
std::vector<LightGroup> connected_light_groups(LightGrid grid) {
  constexpr int W = kLightGridWidth;
  constexpr int H = kLightGridHeight;
  std::vector<LightGroup> groups;
  std::vector<std::int32_t> queue;
  // Each cell enters the queue at most once per region, so this capacity is enough and the queue
  // does not reallocate while it grows.
  queue.reserve(grid.size());
  for (int start = 0; start < W * H; ++start) {
    if (grid[start] == 0) continue;
    LightGroup g;
    queue.clear();
    add_cell(g, start % W, start / W, grid[start]);
    grid[start] = 0;
    queue.push_back(start);
    // Breadth-first fill by index, because visit appends to the queue during the loop.
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int at = queue[head];
      const int x = at % W;
      const int y = at / W;
      const auto visit = [&](int nx, int ny) {
        const int n = ny * W + nx;
        if (grid[n] == 0) return;
        add_cell(g, nx, ny, grid[n]);
        grid[n] = 0;
        queue.push_back(n);
      };
      // Without the column checks a step left from x 0 would land on the last cell of the previous
      // row and join regions across the picture's edges.
      if (x > 0) visit(x - 1, y);
      if (x < W - 1) visit(x + 1, y);
      if (y > 0) visit(x, y - 1);
      if (y < H - 1) visit(x, y + 1);
    }
    groups.push_back(g);
    // Merging as soon as the ninth group appears keeps the list at eight or fewer. A merged group
    // may then cover regions that do not touch, and the result depends on the scan order.
    if (groups.size() > 8) merge_closest(groups);
  }
  return groups;
}

namespace game {

namespace {

struct LitAnimation {
  std::uint32_t rom;
  // The number of sprite pixels at which the target strength reaches 1: with 4400, a frame of 2200
  // pixels aims for 0.5.
  std::int32_t full_count;
  bool delayed;
  // 0xRRGGBB, or 0 to take the colour from the sampled sprites.
  std::uint32_t color;
  float intensity;
  // Pixels added to a region's own reach before the light's radius is rounded.
  float radius;
  std::int32_t palette;
  bool shade;
  // Averages the sprite colour by pixel brightness instead of counting bright pixels equally.
  bool weighted;
};

// lit_row picks these rows by index, so inserting or reordering one means changing the indices
// there too.
constexpr LitAnimation kLitAnimations[11] = {
    {0x379090, 4000, false, 0, 1.0f, 8, -1, false, false},        // fire spell flash
    {0x373370, 4400, true, 0, 1.0f, 4, -1, false, false},         // blizzard
    {0x378AA0, 850, true, 0xFFF080, 1.25f, 4, -1, false, false},  // thunder spell flash
    {0x3786A0, 350, true, 0, 1.0f, 4, -1, false, false},          // cloud spell flash
    {0x375F40, 2300, true, 0, 1.0f, 4, 1, false, false},          // battle effect 7: sleep
    {0x375F40, 2300, true, 0x201828, 1.0f, 4, 4, true, false},    // battle effect 7: death
    {0x376A80, 1250, true, 0x201828, 1.0f, 4, 4, true, false},    // death
    {0x378130, 650, true, 0xFFFFFF, 1.0f, 8, -1, false, false},   // spell casting
    {0x378EA0, 650, true, 0, 1.0f, 8, -1, false, true},           // fire spell opening
    {0x3788B0, 650, true, 0, 1.0f, 8, -1, false, true},           // thunder spell opening
    {0x3784B0, 650, true, 0, 1.0f, 8, -1, false, true},           // cloud spell opening
};

// Returns null when the animation is not listed or its option is off. Row 0 depends on no option,
// and 0x375F40 needs the palette to tell its two rows apart.
const LitAnimation* lit_row(const BattleAnimationOptions& o, std::uint32_t rom,
                            std::int32_t palette) {
  const auto row = [](int i) { return &kLitAnimations[i]; };
  switch (rom) {
    case 0x373370:
      return o.ice ? row(1) : nullptr;
    case 0x375F40:
      if (palette == 1) return o.sleep ? row(4) : nullptr;
      if (palette == 4) return o.death ? row(5) : nullptr;
      return nullptr;
    case 0x376A80:
      return palette == 4 && o.death ? row(6) : nullptr;
    case 0x378130:
      return o.cast_glow ? row(7) : nullptr;
    case 0x378EA0:
      return o.cast_glow ? row(8) : nullptr;
    case 0x3788B0:
      return o.cast_glow ? row(9) : nullptr;
    case 0x3784B0:
      return o.cast_glow ? row(10) : nullptr;
    case 0x3786A0:
      return o.poison ? row(3) : nullptr;
    case 0x378AA0:
      return o.thunder ? row(2) : nullptr;
    case 0x379090:
      return row(0);
    default:
      return nullptr;
  }
}

}  // namespace

bool SceneObserver::animation_enabled(std::int32_t rom, std::int32_t palette) const {
  return lit_row(options, static_cast<std::uint32_t>(rom), palette) != nullptr;
}

// Although const, this advances glow_strength and glow_frame, so the lights of one frame depend on
// the frames before it. Asking again for the same frame samples afresh but leaves the strength
// alone.
std::vector<PointLight> SceneObserver::animation_lights(const emu::FrameLayers& layers,
                                                        std::uint64_t frame) const {
  const LitAnimation* row = lit_row(options, animation_rom, animation_palette);
  if (row == nullptr || (row->delayed && frame <= animation_start_frame + 1)) {
    // Resetting here makes the next listed animation rise from 0 rather than from what the last
    // one left.
    glow_strength = 0;
    return {};
  }

  // Sample the effect sprites of the upper lines.
  LightGrid grid{};
  std::int32_t n = 0;
  double sum_r = 0;
  double sum_g = 0;
  double sum_b = 0;
  double total = 0;
  for (int y = 0; y < kLightGridHeight; ++y) {
    if (layers.line_flags[y] == 0) continue;
    const emu::LayerPixel* above = layers.row(emu::kPlaneSpritesAbove, y);
    const emu::LayerPixel* below = layers.row(emu::kPlaneSpritesBelow, y);
    for (int x = 0; x < kLightGridWidth; ++x) {
      // A sprite pixel in the plane above hides one below, so each position counts once.
      const emu::LayerPixel* p = (above[x].flags & emu::LayerPixel::kPresent) != 0   ? &above[x]
                                 : (below[x].flags & emu::LayerPixel::kPresent) != 0 ? &below[x]
                                                                                     : nullptr;
      if (p == nullptr) continue;
      const int r = p->colour >> 8 & 0xF;
      const int g = p->colour >> 4 & 0xF;
      const int b = p->colour & 0xF;
      // Brightness from 0 to 150, with green weighing the most: white is 15 * (3 + 6 + 1) = 150.
      const int e = 3 * r + 6 * g + b;
      grid[y * kLightGridWidth + x] =
          static_cast<std::uint16_t>(row->color != 0 ? std::max(e, 1) : e);
      ++n;
      if (row->weighted) {
        sum_r += r * e;
        sum_g += g * e;
        sum_b += b * e;
        total += e;
      } else if (e >= 70) {
        sum_r += r;
        sum_g += g;
        sum_b += b;
        total += 1;
      }
    }
  }

  // The strength rises by 60% of the gap and falls by 25%, once per frame.
  bool moved = false;
  if (glow_frame != frame) {
    // From 0 with a full target the strength goes 0.6, then 0.84; with no pixels in the next frame
    // it falls to 0.63.
    const float t = std::min(static_cast<float>(n) / static_cast<float>(row->full_count), 1.0f);
    const float s = glow_strength;
    glow_strength = t > s ? s + (t - s) * 0.6f : s + (t - s) * 0.25f;
    glow_frame = frame;
    moved = true;
  }

  float red = 0;
  float green = 0;
  float blue = 0;
  if (row->color != 0) {
    if (glow_strength < 0.01f) return {};
    red = static_cast<float>(row->color >> 16 & 0xFF) / 255.0f;
    green = static_cast<float>(row->color >> 8 & 0xFF) / 255.0f;
    blue = static_cast<float>(row->color & 0xFF) / 255.0f;
  } else {
    // Too few coloured pixels give no light. The test also guarantees that m below is above 0,
    // since a pixel that was counted has at least one non-zero channel.
    if (total < (row->weighted ? 1.0 : 4.0) || glow_strength < 0.01f) return {};
    // Scaling by the largest sum makes the strongest channel 1, so sums of 300, 150 and 0 become
    // 1, 0.5 and 0. Brightness is left to the intensity.
    const double m = std::max({sum_r, sum_g, sum_b});
    red = static_cast<float>(sum_r / m);
    green = static_cast<float>(sum_g / m);
    blue = static_cast<float>(sum_b / m);
  }

  if (moved && row->weighted) {
    const char* trace = std::getenv("TAMROK_BATTLE_TRACE");
    if (trace != nullptr && std::strcmp(trace, "1") == 0) {
      const auto byte = [](float c) { return static_cast<int>(std::lround(c * 255.0f)); };
      std::fprintf(stderr, "Battle delivery glow: frame=%llu rom=%06X rgb=#%02X%02X%02X\n",
                   static_cast<unsigned long long>(frame), animation_rom, byte(red), byte(green),
                   byte(blue));
    }
  }

  std::vector<PointLight> lights;
  for (const LightGroup& g : connected_light_groups(grid)) {
    const double cx = g.sum_x / g.weight;
    const double cy = g.sum_y / g.weight;
    // Distance from the weighted centre to the farthest outer cell centre: equal cells at x 10 to
    // 13 have their centre at 12 and a reach of 1.5.
    const double reach_x = std::max(g.max_x + 0.5 - cx, cx - g.min_x - 0.5);
    const double reach_y = std::max(g.max_y + 0.5 - cy, cy - g.min_y - 0.5);
    PointLight light;
    light.x = static_cast<float>(cx);
    light.y = static_cast<float>(cy);
    // Rounded up to an even number: a base of 8 with reaches 3 and 4 gives 8 + 5 = 13, and so 14.
    light.radius =
        static_cast<float>(2.0 * std::ceil((row->radius + std::hypot(reach_x, reach_y)) / 2.0));
    // Regions under 32 cells are dimmed in proportion, so 8 cells give a quarter.
    light.intensity = row->intensity * 0.36f * glow_strength *
                      std::min(static_cast<float>(g.count) / 32.0f, 1.0f);
    light.r = red;
    light.g = green;
    light.b = blue;
    // The pixel count of the whole frame, equal on all its lights, not the region's own count.
    light.beam_b = static_cast<float>(n);
    light.kind =
        static_cast<std::int32_t>(row->shade ? LightKind::kDarkness : LightKind::kSpellGlow);
    lights.push_back(light);
  }
  return lights;
}

}  // namespace game
}  // namespace tamrok
