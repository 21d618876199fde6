// The world's standing landmarks: on the world maps the towers, castles and towns drawn into the
// map are lifted off the ground as upright cards (their own pixels cut out, the ground around
// them transparent) while the ground under them is repainted with the plain ground around them.
// The build runs only when its signature changes: the signature follows every tile and colour
// the landmarks read, so animated tiles and colours no landmark uses never rebuild them.

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <set>

#include "emu/wsc.h"
#include "game/scene/world/mode7_building.h"
#include "game/scene/world/world_sampler.h"

namespace tamrok::game {
namespace {

using world_detail::World;

constexpr int kMapCells = 64;        // cells of the map proper per side
constexpr int kMapCellOffset = 8;    // map cell 0 is world cell 8
// The largest distance two cells of one row or column can have on a 64-cell map, so a longer
// search could find nothing.
constexpr int kFarthestGround = 63;  // cells searched for plain ground
constexpr int kBankOne = 512;
constexpr std::uint16_t kBankBit = 0x2000;
constexpr int kRuinedMapA = 136;
constexpr int kRuinedMapB = 24;  // shows map 136's world

int world_cell(int x, int y) {
  return (y + kMapCellOffset) * kWorldCells + x + kMapCellOffset;
}

// Tests the cell by its top-left pixel. The tile must come from the second bank, and four tiles
// make a metatile, so tile 530 is metatile (530 - 512) / 4 = 4; the mirroring must agree as well.
bool shows(const World& world, const LandmarkCell& cell) {
  const world_detail::Sample s = world.sample(16.0f * static_cast<float>(cell.x),
                                              16.0f * static_cast<float>(cell.y), false, -1);
  return s.tile >= kBankOne && (s.tile - kBankOne) / 4 == cell.metatile && s.flips == cell.mirror;
}

// The 256 colours of map cell (x, y) as the sampler shows them (through the overrides when
// asked, or of `metatile` when it is 0 or more), looked up once for the cell instead of per pixel.
std::array<std::uint32_t, 256> cell_colours(const World& world, int x, int y, bool use_overrides,
                                            int metatile) {
  const int cell = world_cell(x, y);
  // The source is chosen in a fixed order: an explicit metatile, then an override when asked for,
  // then the cell's swapped words, then the map's own byte.
  int m = metatile;
  bool overridden = false;
  if (m < 0 && use_overrides) {
    if (const auto it = world.overrides.find(cell); it != world.overrides.end()) {
      m = it->second;
      overridden = true;
    }
  }
  CellWords words{};
  const auto swapped = world.swap_words.find(cell);
  // Swapped words describe what the cell itself shows, so they must not replace a metatile that
  // was asked for or painted over it.
  if (metatile < 0 && !overridden && swapped != world.swap_words.end()) {
    words = swapped->second;
  } else {
    words = world.definitions(m < 0 ? world.byte(static_cast<std::size_t>(cell)) : m);
  }
  std::array<std::uint32_t, 256> out{};
  for (int q = 0; q < 4; ++q) {
    const std::uint16_t w = words[static_cast<std::size_t>(q)];
    // The bank bit picks tile memory at 0x8000 instead of 0x4000. Tiles take 32 bytes at two
    // pixels a byte, and a palette has 16 entries.
    const std::size_t base = ((w & kBankBit) != 0 ? 0x8000u : 0x4000u) + 32u * (w & 0x1FFu);
    const std::size_t palette = 16u * ((w >> 9) & 15u);
    for (int py = 0; py < 8; ++py) {
      const int row = (w & 0x8000) != 0 ? 7 - py : py;
      for (int px = 0; px < 8; ++px) {
        const int column = (w & 0x4000) != 0 ? 7 - px : px;
        const std::uint8_t pair =
            world.presented.ram[base + static_cast<std::size_t>(4 * row + column / 2)];
        const int index = (column & 1) == 0 ? pair >> 4 : pair & 15;
        // Quarter q sits in column q & 1 and row q >> 1. Pixel (2, 1) of quarter 3 lands at (8 +
        // 1) * 16 + 8 + 2 = 154.
        out[static_cast<std::size_t>((8 * (q >> 1) + py) * 16 + 8 * (q & 1) + px)] =
            world.palettes[palette + static_cast<std::size_t>(index)];
      }
    }
  }
  return out;
}

// A set of picture colours: every colour is a 12-bit colour with each channel times 17.
class ColourSet {
 public:
  void insert(std::uint32_t c) { bits_.set(key(c)); }
  bool contains(std::uint32_t c) const { return bits_.test(key(c)); }

 private:
  // Dividing by 17 undoes the widening, so 0xFF8800 gives 0xF80 and the key stays below 4096.
  // Alpha plays no part.
  static std::size_t key(std::uint32_t c) {
    return ((c >> 16 & 0xFF) / 17) << 8 | ((c >> 8 & 0xFF) / 17) << 4 | (c & 0xFF) / 17;
  }
  std::bitset<4096> bits_;
};

// The first metatile definition that draws landmark metatile v in the second tile bank.
int cutout_definition(const World& world, int v) {
  for (int m = 0; m < 256; ++m) {
    // Only the definition's first quarter is looked at, which is enough to name the metatile
    // because its tiles come in fours.
    const std::uint16_t w = world.definition(m, 0);
    if ((w & kBankBit) != 0 && (w & 0x1FF) / 4 == v) return m;
  }
  // Callers skip a cutout that no definition draws.
  return -1;
}

// Highest count; a tie goes to the lowest metatile.
int majority(const std::map<int, int>& counts) {
  // An empty count would give -1, so build_landmarks only passes counts with at least one entry.
  int best = -1;
  int most = 0;
  for (const auto& [metatile, n] : counts) {
    if (n > most) {
      most = n;
      best = metatile;
    }
  }
  return best;
}

// Counts the plain ground around a cell. It holds references, so the sampler, tags and covered set
// have to outlive it.
struct Neighbours {
  const World& world;
  const LandmarkTags& tags;
  const std::set<int>& covered;
  int map;

  // Adds the plain ground at distance d of cell (x, y) in the four directions.
  void count(int x, int y, int d, std::map<int, int>& counts) const {
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kSteps) {
      const int nx = x + d * step[0];
      const int ny = y + d * step[1];
      if (nx < 0 || nx >= kMapCells || ny < 0 || ny >= kMapCells) continue;
      // Cells under any shown landmark are passed over, so one landmark's ground is not repainted
      // with pieces of another.
      if (covered.count(world_cell(nx, ny)) != 0) continue;
      const world_detail::Sample s =
          world.sample(16.0f * static_cast<float>(nx), 16.0f * static_cast<float>(ny), false, -1);
      if (s.tile < kBankOne || !tags.plain(map, world.tileset, (s.tile - kBankOne) / 4)) continue;
      // The test looks at the tile shown, but the count is of the map's byte, because that is the
      // definition number an override stores.
      ++counts[world.byte(static_cast<std::size_t>(world_cell(nx, ny)))];
    }
  }
};

}  // namespace

// Finds the landmarks that are really on the map, repaints the ground under them through
// world.overrides, then cuts each one out as a card. The cutting compares the cell as drawn with
// the cell as repainted, so the overrides must be written first.
void build_landmarks(LandmarkBuild& build, World& world, int map, const LandmarkTags& tags,
                     const Mode7Camera& camera, float scroll_x, float scroll_y, bool cull) {
  build.cards.clear();
  build.landmarks.clear();
  for (const Landmark& l : tags.landmarks) {
    if (!l.enabled || l.map != map || l.tileset != world.tileset) continue;
    // A landmark counts only when all its cells show the expected metatile and mirroring. If the
    // map has changed even one of them, it stays part of the ground.
    if (std::all_of(l.cells.begin(), l.cells.end(),
                    [&](const LandmarkCell& c) { return shows(world, c); })) {
      build.landmarks.push_back(&l);
    }
  }
  // Filled from all shown landmarks before any ground is counted, so the result does not depend on
  // their order.
  std::set<int> covered;
  for (const Landmark* l : build.landmarks) {
    for (const LandmarkCell& c : l->cells) covered.insert(world_cell(c.x, c.y));
  }
  const Neighbours neighbours{world, tags, covered, map};

  for (const Landmark* l : build.landmarks) {
    std::map<int, int> counts;
    // The search widens one cell at a time and stops at the first distance that finds plain ground
    // for any cell of the landmark.
    for (int d = 1; d <= kFarthestGround && counts.empty(); ++d) {
      for (const LandmarkCell& c : l->cells) neighbours.count(c.x, c.y, d, counts);
    }
    // Without plain ground to paint with, the landmark stays flat: no override and no card.
    if (counts.empty()) continue;
    for (const LandmarkCell& c : l->cells) {
      std::map<int, int> own;
      neighbours.count(c.x, c.y, 1, own);
      // A cell takes the commonest ground right beside it, or the landmark's overall commonest if
      // it has none. The overrides remain even when the card is skipped further down.
      world.overrides[world_cell(c.x, c.y)] = majority(own.empty() ? counts : own);
    }

    LandmarkCard card;
    card.landmark = l;
    card.ruined = (map == kRuinedMapA || map == kRuinedMapB) &&
                  l->id.find("-ruined-block-") != std::string::npos;
    int min_x = kMapCells, max_x = -1, min_y = kMapCells;
    for (const LandmarkCell& c : l->cells) {
      min_x = std::min(min_x, c.x);
      max_x = std::max(max_x, c.x);
      min_y = std::min(min_y, c.y);
    }
    const float base_y = static_cast<float>(l->base_row * 16) - scroll_y;
    // The middle of the covered columns: columns 10 to 12 span pixels 160 to 208, and (10 + 12) *
    // 8 + 8 gives 184.
    card.x = static_cast<float>((min_x + max_x) * 8 + 8) - scroll_x;
    const PicturePoint p = camera.project(card.x, base_y);
    // The height from the top row down to the base row, exclusive: base row 20 and top row 17 give
    // 48. All cells must lie above the base row, because the buffers below hold just h rows.
    const int h = 16 * (l->base_row - min_y);
    card.width = (max_x - min_x + 1) * 16;
    // An extra shaft of exactly -1 asks for an automatic length; other values are rows of 16
    // pixels, so 1.5 gives 24.
    const bool automatic = l->extra_shaft_rows == -1.0f;
    int shaft = 0;
    if (!automatic) {
      shaft = static_cast<int>(std::lround(l->extra_shaft_rows * 16));
    } else if (cull) {
      // Long enough to reach 160 picture pixels above the top edge, and at least 16. At p.y 80 and
      // scale 2 that is 120. The scale's lower bound keeps the division finite for points far away
      // or behind the eye.
      shaft = std::max(static_cast<int>(std::ceil((p.y + 160) / std::max(p.scale, 0.1f))), 16);
    }
    const int t = shaft + h;
    // Skips a card behind the eye, wholly past the left or right edge, with its foot above the
    // picture, or with its top below it. Ruined blocks are exempt from the foot test.
    if (cull && (p.scale <= 0 || p.x + p.scale * static_cast<float>(card.width) / 2 < 0 ||
                 p.x - p.scale * static_cast<float>(card.width) / 2 > 224 ||
                 (p.y < 0 && !card.ruined) || p.y - static_cast<float>(t) * p.scale > 144)) {
      continue;
    }

    // The colours that count as ground: the cutout metatiles' and, per cell, the repainted
    // ground's.
    ColourSet cutout_colours;
    for (const std::int32_t v : l->cutouts) {
      const int m = cutout_definition(world, v);
      if (m < 0) continue;
      // The cell (0, 0) is only a placeholder here, since a given metatile overrides the cell's
      // own content.
      for (const std::uint32_t c : cell_colours(world, 0, 0, false, m)) cutout_colours.insert(c);
    }
    const auto size = static_cast<std::size_t>(card.width * h);
    std::vector<std::uint32_t> colours(size, 0u);
    std::vector<std::uint8_t> covered_pixel(size, 0);
    // Pixels no cell covers start as ground, so a landmark of irregular shape keeps its gaps
    // empty.
    std::vector<std::uint8_t> ground(size, 1);
    for (const LandmarkCell& c : l->cells) {
      // Each cell gets its own set, so a colour of the ground under one cell is not cut out of
      // another cell that stands on different ground.
      ColourSet cell_ground = cutout_colours;
      for (const std::uint32_t g : cell_colours(world, c.x, c.y, true, -1)) cell_ground.insert(g);
      const std::array<std::uint32_t, 256> shown = cell_colours(world, c.x, c.y, false, -1);
      for (int py = 0; py < 16; ++py) {
        for (int px = 0; px < 16; ++px) {
          const std::uint32_t colour = shown[static_cast<std::size_t>(16 * py + px)];
          const auto at = static_cast<std::size_t>(((c.y - min_y) * 16 + py) * card.width +
                                                   (c.x - min_x) * 16 + px);
          colours[at] = colour;
          covered_pixel[at] = 1;
          ground[at] = cell_ground.contains(colour) ? 1 : 0;
        }
      }
    }

    // Background: ground or uncovered pixels reached from the picture's border.
    std::vector<std::uint8_t> background(size, 0);
    std::deque<int> queue;
    const int w = card.width;
    const auto enter = [&](int x, int y) {
      const auto at = static_cast<std::size_t>(y * w + x);
      // Only pixels connected to the border become background. A ground-coloured patch enclosed by
      // the building is not reached and stays on the card. Marking before queueing puts a pixel in
      // the queue at most once.
      if (background[at] != 0 || (ground[at] == 0 && covered_pixel[at] != 0)) return;
      background[at] = 1;
      queue.push_back(y * w + x);
    };
    for (int x = 0; x < w; ++x) {
      enter(x, 0);
      enter(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
      enter(0, y);
      enter(w - 1, y);
    }
    while (!queue.empty()) {
      const int at = queue.front();
      queue.pop_front();
      const int x = at % w;
      const int y = at / w;
      if (x > 0) enter(x - 1, y);
      if (x + 1 < w) enter(x + 1, y);
      if (y > 0) enter(x, y - 1);
      if (y + 1 < h) enter(x, y + 1);
    }

    // Stretched down over the shaft.
    card.pixels.assign(static_cast<std::size_t>(w * t), 0u);
    card.mask.assign(card.pixels.size(), 0);
    for (int r = 0; r < t; ++r) {
      // Each output row takes the nearest earlier source row. With h 48 and a shaft of 16, t is
      // 64: rows 4 and 5 both read row 3, and row 63 reads row 47.
      const int source = static_cast<int>(static_cast<std::int64_t>(r) * h / t);
      for (int x = 0; x < w; ++x) {
        const auto from = static_cast<std::size_t>(source * w + x);
        const auto to = static_cast<std::size_t>(r * w + x);
        card.pixels[to] = colours[from];
        card.mask[to] = background[from] == 0 && covered_pixel[from] != 0 ? 1 : 0;
      }
    }
    // Counts the empty rows at the bottom. They are cut off and the foot is raised by as many
    // pixels, so the visible part keeps its place.
    int empty_rows = 0;
    while (empty_rows < t &&
           std::all_of(card.mask.begin() + static_cast<std::ptrdiff_t>((t - 1 - empty_rows) * w),
                       card.mask.begin() + static_cast<std::ptrdiff_t>((t - empty_rows) * w),
                       [](std::uint8_t m) { return m == 0; })) {
      ++empty_rows;
    }
    // Everything matched the ground, so there is nothing to stand up.
    if (empty_rows == t) continue;
    card.height = t - empty_rows;
    card.visible_height = card.height;
    card.y = base_y - static_cast<float>(empty_rows);
    card.pixels.resize(static_cast<std::size_t>(card.height * w));
    card.mask.resize(card.pixels.size());
    // An automatic shaft was not worked out without culling, so -1 passes the open question on
    // with the card.
    card.shaft = automatic && !cull ? -1 : shaft;
    card.shaft_row = l->shaft_row * 16;
    build.cards.push_back(std::move(card));
  }
}

namespace world_detail {
namespace {

// What the landmarks read: every tile and colour is marked so that a change of one rebuilds.
struct Signature {
  Mode7World& world;
  const World& sampler;

  std::uint64_t cell_hash(int cell, int metatile) const {
    const int d = metatile >= 0 ? metatile : sampler.byte(static_cast<std::size_t>(cell));
    std::uint64_t h = combine_hash(1, static_cast<std::uint32_t>(d));
    CellWords words = sampler.definitions(d);
    if (metatile < 0) {
      if (const auto it = world.swap_words.find(cell); it != world.swap_words.end())
        words = it->second;
    }
    for (const std::uint16_t w : words) {
      const auto t = static_cast<std::size_t>(tile_id(w));
      world.landmark_tiles[t] = true;
      // One bit for each colour the tile uses. Only those are marked and hashed, so bit 3 in
      // palette 2 brings in entry 35 and the unused ones cannot cause a rebuild.
      const std::uint16_t m = world.tile_colours[t];
      const int g = (w >> 9) & 15;
      world.landmark_colours[static_cast<std::size_t>(g)] |= m;
      h = combine_hash(h, w);
      h = combine_hash(h, world.tile_hashes[t]);
      for (int k = 0; k < 16; ++k) {
        if ((m >> k & 1) != 0)
          h = combine_hash(h, sampler.palettes[static_cast<std::size_t>(16 * g + k)]);
      }
    }
    return h;
  }

  std::uint64_t operator()(const LandmarkTags& tags) const {
    std::uint64_t h = combine_hash(1, tags.generation);
    h = combine_hash(h, world.source_revision);
    for (int m = 0; m < 128; ++m)
      h = combine_hash(h, tags.plain(world.map, world.tileset, m) ? 1 : 0);
    for (const Landmark& l : tags.landmarks) {
      if (l.map != world.map || l.tileset != world.tileset) continue;
      h = combine_hash(h, l.enabled ? 1 : 0);
      // A disabled landmark adds its flag and cells but not its shaft settings, so changing those
      // has no effect until it is enabled.
      if (l.enabled) {
        std::uint32_t shaft_bits = 0;
        // Hashes the float's exact bits, so any change of the value counts, however small.
        std::memcpy(&shaft_bits, &l.extra_shaft_rows, sizeof shaft_bits);
        h = combine_hash(h, static_cast<std::uint32_t>(l.base_row));
        h = combine_hash(h, shaft_bits);
        h = combine_hash(h, static_cast<std::uint32_t>(l.shaft_row));
      }
      for (const LandmarkCell& c : l.cells) {
        // In rows of 80 cells, 648 is 8 rows plus 8 cells, the same index that world_cell gives.
        const int e = c.x + kWorldCells * c.y + 648;
        h = combine_hash(h, static_cast<std::uint32_t>(e));
        h = combine_hash(h, static_cast<std::uint32_t>(4 * c.metatile + c.mirror));
        h = combine_hash(h, cell_hash(e, -1));
      }
      for (const std::int32_t c : l.cutouts) {
        h = combine_hash(h, static_cast<std::uint32_t>(c));
        const int m = cutout_definition(sampler, c);
        if (m >= 0) h = combine_hash(h, cell_hash(0, m));
      }
    }
    for (const auto& [cell, metatile] : world.ground_overrides)
      h = combine_hash(h, cell_hash(cell, metatile));
    return h;
  }
};

}  // namespace

// Works in three stages: the cheap marks say whether anything read could have changed, the
// signature says whether it did, and only then are the cards built anew. The rebuild flag forces
// the last stage.
void landmark_step(Mode7World& world, World& sampler, const LandmarkTags& tags, bool rebuild,
                   bool source_changed, const std::array<bool, kTileIds>& tile_changed,
                   const std::array<std::uint16_t, 16>& palette_changes, bool& rebuilt) {
  rebuilt = false;
  bool stale = rebuild || source_changed || tags.generation != world.landmark_tags_revision ||
               world.landmarks_stale;
  world.landmarks_stale = false;
  for (int t = 0; t < kTileIds && !stale; ++t) {
    stale = tile_changed[static_cast<std::size_t>(t)] &&
            world.landmark_tiles[static_cast<std::size_t>(t)];
  }
  for (int p = 0; p < 16 && !stale; ++p) {
    stale = (palette_changes[static_cast<std::size_t>(p)] &
             world.landmark_colours[static_cast<std::size_t>(p)]) != 0;
  }
  const Signature signature{world, sampler};
  std::uint64_t current = world.landmark_signature;
  if (stale) {
    // Hashing only ever adds marks, so the old ones are cleared first; otherwise tiles no longer
    // used would go on causing checks.
    world.landmark_tiles.fill(false);
    world.landmark_colours.fill(0);
    current = signature(tags);
  }
  world.landmark_tags_revision = tags.generation;
  if (!rebuild && current == world.landmark_signature) {
    // The sampler still needs the repainted ground when nothing is rebuilt, so it gets the
    // overrides of the last build.
    sampler.overrides = world.ground_overrides;
    return;
  }

  // The flat camera the cards are cut with (the view does not cull them).
  const Mode7Camera camera{30, 24, 1, 1, 0, 1, 1, 0, 0};
  LandmarkBuild build;
  // On other maps the build stays empty, which clears the landmarks of the map before.
  if (is_world_map(world.map))
    build_landmarks(build, sampler, world.map, tags, camera, 0, 0, false);
  world.ground_overrides = sampler.overrides;
  world.landmarks.clear();
  ++world.landmark_builds;
  for (const LandmarkCard& card : build.cards) {
    Mode7Sprite s;
    // The build number fills the upper half and the card's place, from 1, the lower: the second
    // card of build 3 is 3 << 32 | 2. Cards of different builds thus differ in key even at the
    // same place.
    s.key = world.landmark_builds << 32 | (world.landmarks.size() + 1);
    s.x = card.x;
    s.y = card.y;
    s.width = card.width;
    s.height = card.height;
    // One past the last row, unlike the figures' height - 1, because card.y is the lower edge of
    // the foot and not its last pixel row.
    s.anchor_row = card.visible_height;
    s.shaft_rows = card.shaft;
    s.rows_above_shaft = card.shaft_row;
    s.over_cover = card.over_cover;
    s.standing = true;
    s.cells = std::make_shared<const std::vector<LandmarkCell>>(card.landmark->cells);
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(card.pixels.size(), 0u);
    for (std::size_t i = 0; i < card.pixels.size(); ++i) {
      // Masked pixels become opaque and the others stay 0, fully transparent.
      if (card.mask[i] != 0) (*pixels)[i] = card.pixels[i] | 0xFF000000u;
    }
    s.pixels = std::move(pixels);
    world.landmarks.push_back(std::move(s));
  }
  // Hashed again because the signature includes the ground overrides, which this build has just
  // replaced. Keeping the earlier value would make the next check see a difference and rebuild for
  // nothing.
  world.landmark_signature = signature(tags);
  rebuilt = true;
}

}  // namespace world_detail
}  // namespace tamrok::game
