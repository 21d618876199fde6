// Windows drawn from the game's nine window tiles (469-477) so that host windows look exactly
// like the game's own: framed windows of any size, optionally translucent; the Game Boy look's
// ringed outline; tabbed windows with a curved corner where the front tab opens into the body;
// and the dialogue box with its one name tab. Windows record their interiors as fill windows and
// the tab corner as a corner record, from which the high-resolution passes redraw them.

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

namespace {

constexpr int kArtBytes = 9 * 32;
constexpr std::size_t kCacheEntries = 32;
using Art = std::array<std::uint8_t, kArtBytes>;

int mod8(int v) {
  return v & 7;
}

// Which band of the nine-patch a window row takes (0 top, 1 middle, 2 bottom; columns likewise)
// and which row of its tile: the outer 8 rows come from the edge tiles, the middle repeats from
// the window's own origin, and a window lower than 16 is split in two halves.
struct Band {
  int part;
  int line;
};
Band band(int r, int size) {
  if (size - r > 8 || (size < 16 && r < size / 2)) return r < 8 ? Band{0, r} : Band{1, r & 7};
  return {2, r - size + 8};
}

int nine_patch_index(const std::uint8_t* art, int c, int r, int w, int h) {
  const Band column = band(c, w);
  const Band row = band(r, h);
  const std::uint8_t byte =
      art[(3 * row.part + column.part) * 32 + 4 * row.line + column.line / 2];
  return (column.line & 1) == 0 ? byte >> 4 : byte & 15;
}

// Per-thread caches of window layouts, keyed by size and the window art as it stands: the
// screens draw the same few sizes every frame.
struct CachedMap {
  int w;
  int h;
  Art art;
  std::vector<std::uint8_t> cells;
};
thread_local std::deque<CachedMap> window_maps;
thread_local std::deque<CachedMap> window_shapes;

const CachedMap* find_map(const std::deque<CachedMap>& cache, int w, int h, const Art& art) {
  for (const CachedMap& entry : cache) {
    if (entry.w == w && entry.h == h && entry.art == art) return &entry;
  }
  return nullptr;
}

const CachedMap& add_map(std::deque<CachedMap>& cache, CachedMap entry) {
  if (cache.size() == kCacheEntries) cache.pop_front();
  cache.push_back(std::move(entry));
  return cache.back();
}

Art art_of(const std::uint8_t* nine_patch) {
  Art art;
  std::memcpy(art.data(), nine_patch, art.size());
  return art;
}

// The Game Boy look's rings: 0 outside the window's outline, 1 the outline, 2 and 3 the rings
// inside it, 4 the interior. The outline is colour 2 of the window art; everything reached from
// the border without crossing it is outside, so cut corners stay untouched.
std::vector<std::uint8_t> shape_of(int w, int h, const std::vector<std::uint8_t>& values) {
  const int gw = w + 2;
  const int gh = h + 2;
  const auto cell = [gw](int gx, int gy) { return static_cast<std::size_t>(gy) * gw + gx; };
  std::vector<std::uint8_t> grid(static_cast<std::size_t>(gw) * gh, 0);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) grid[cell(c + 1, r + 1)] = values[static_cast<std::size_t>(r) * w + c];
  }
  std::vector<std::uint8_t> outside(grid.size(), 0);
  std::vector<std::int8_t> ring(grid.size(), -1);
  std::vector<std::size_t> queue;
  queue.reserve(grid.size());
  for (int gy = 0; gy < gh; ++gy) {
    for (int gx = 0; gx < gw; ++gx) {
      if (gx == 0 || gy == 0 || gx == gw - 1 || gy == gh - 1) {
        outside[cell(gx, gy)] = 1;
        queue.push_back(cell(gx, gy));
      }
    }
  }
  const auto neighbours = [&](std::size_t at, auto&& visit) {
    const auto gx = static_cast<int>(at % static_cast<std::size_t>(gw));
    const auto gy = static_cast<int>(at / static_cast<std::size_t>(gw));
    if (gx > 0) visit(at - 1);
    if (gx < gw - 1) visit(at + 1);
    if (gy > 0) visit(at - static_cast<std::size_t>(gw));
    if (gy < gh - 1) visit(at + static_cast<std::size_t>(gw));
  };
  for (std::size_t i = 0; i < queue.size(); ++i) {
    neighbours(queue[i], [&](std::size_t n) {
      if (outside[n] == 0 && grid[n] != 2) {
        outside[n] = 1;
        queue.push_back(n);
      }
    });
  }
  queue.clear();
  for (std::size_t at = 0; at < grid.size(); ++at) {
    if (outside[at] != 0 || grid[at] != 2) continue;
    bool edge = false;
    neighbours(at, [&](std::size_t n) { edge = edge || outside[n] != 0; });
    if (edge) {
      ring[at] = 0;
      queue.push_back(at);
    }
  }
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::int8_t here = ring[queue[i]];
    if (here >= 2) continue;
    neighbours(queue[i], [&](std::size_t n) {
      if (outside[n] == 0 && ring[n] < 0) {
        ring[n] = static_cast<std::int8_t>(here + 1);
        queue.push_back(n);
      }
    });
  }
  std::vector<std::uint8_t> shape(static_cast<std::size_t>(w) * h);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const std::size_t at = cell(c + 1, r + 1);
      shape[static_cast<std::size_t>(r) * w + c] =
          outside[at] != 0 ? 0 : ring[at] >= 0 ? static_cast<std::uint8_t>(ring[at] + 1) : 4;
    }
  }
  return shape;
}

}  // namespace

// A rectangle of the picture and its records, kept to be put back pixel by pixel.
struct ChromeRegion {
  Chrome::Area area{0, 0, 0, 0};
  bool layers = false;
  std::vector<std::uint32_t> picture;
  std::vector<std::uint8_t> mask;
  std::vector<emu::UiText::Pixel> text;
  std::vector<std::uint32_t> owner;
  std::vector<std::uint32_t> colour;
  std::vector<std::uint32_t> backing;

  // Keeps columns [x0, x1) and rows [y0, y1) as far as they lie in the picture; the records
  // only outside the Game Boy look, which writes none.
  void take(const Chrome& c, int x0, int y0, int x1, int y1) {
    area = {std::max(x0, 0), std::max(y0, 0), std::min(x1, Chrome::kWidth),
            std::min(y1, Chrome::kHeight)};
    layers = !c.gb_;
    const int w = std::max(area.x1 - area.x0, 0);
    const int h = std::max(area.y1 - area.y0, 0);
    const auto size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    picture.resize(size);
    mask.assign(c.mask_ != nullptr ? size : 0, 0);
    text.resize(layers && c.text_ != nullptr ? size : 0);
    owner.resize(layers && c.fill_ != nullptr ? size : 0);
    colour.resize(owner.size());
    backing.resize(owner.size());
    for (int y = area.y0; y < area.y1; ++y) {
      for (int x = area.x0; x < area.x1; ++x) {
        const std::size_t i = at(x, y);
        const int p = y * Chrome::kWidth + x;
        picture[i] = (*c.picture_)[p];
        if (!mask.empty()) mask[i] = c.mask_[p];
        if (!text.empty()) text[i] = c.text_->pixels[p];
        if (!owner.empty()) {
          owner[i] = c.fill_->owner[p];
          colour[i] = c.fill_->colour[p];
          backing[i] = c.fill_->backing[p];
        }
      }
    }
  }

  bool holds(int x, int y) const {
    return x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
  }
  std::size_t at(int x, int y) const {
    return static_cast<std::size_t>(y - area.y0) * static_cast<std::size_t>(area.x1 - area.x0) +
           static_cast<std::size_t>(x - area.x0);
  }

  // Puts back one kept pixel inside `c`'s clip: the picture and, where kept, its text record and
  // fill owner and colour; the fill's backing and the mask byte when asked.
  void give(Chrome& c, int x, int y, bool with_backing, bool with_mask) const {
    if (!holds(x, y) || !c.inside(x, y)) return;
    const std::size_t i = at(x, y);
    const int p = y * Chrome::kWidth + x;
    (*c.picture_)[p] = picture[i];
    if (with_mask && !mask.empty() && c.mask_ != nullptr) c.mask_[p] = mask[i];
    if (!text.empty() && c.text_ != nullptr) c.text_->pixels[p] = text[i];
    if (!owner.empty() && c.fill_ != nullptr) {
      c.fill_->owner[p] = owner[i];
      c.fill_->colour[p] = colour[i];
      if (with_backing) c.fill_->backing[p] = backing[i];
    }
  }

  void give_all(Chrome& c, int x0, int y0, int x1, int y1) const {
    for (int y = std::max(y0, area.y0); y < std::min(y1, area.y1); ++y) {
      for (int x = std::max(x0, area.x0); x < std::min(x1, area.x1); ++x) give(c, x, y, true, false);
    }
  }
};

namespace {

// The picture and layers the tab corner is drawn into, kept per thread: the corner needs only
// its own cell of them, so they are never copied whole.
struct CornerScratch {
  Chrome::Picture picture = Chrome::Picture(Chrome::kPixels);
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(Chrome::kPixels);
  emu::UiText text;
  emu::UiFill fill;
};
thread_local std::unique_ptr<CornerScratch> corner_scratch;

}  // namespace

void Chrome::window(int x, int y, int w, int h, Window style, int transparency) {
  if (!placeable(x, y, w, h) || !art_ready_) return;
  if (observing_now()) {
    Draw draw;
    draw.kind = 0;
    draw.x = x;
    draw.y = y;
    draw.width = w;
    draw.height = h;
    draw.limit = w;
    observe(draw);
  }
  const int palette = style == Window::inactive ? 7 : 15;
  const std::uint8_t* art = nine_patch();
  if (gb_) {
    thin_window(x, y, w, h, [art, w, h](int c, int r) { return nine_patch_index(art, c, r, w, h); });
    return;
  }
  const Art key = art_of(art);
  const CachedMap* map = find_map(window_maps, w, h, key);
  if (map == nullptr) {
    CachedMap entry{w, h, key, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        entry.cells[static_cast<std::size_t>(r) * w + c] =
            static_cast<std::uint8_t>(nine_patch_index(art, c, r, w, h));
      }
    }
    map = &add_map(window_maps, std::move(entry));
  }

  const int transparent = std::clamp(transparency, 0, 100);
  const int alpha = 100 - transparent;
  const int n = fill_owner(y, h, palette, alpha);
  int twin = 0;  // the opaque twin of fill window n, looked up once when first needed
  std::array<std::uint32_t, 16> colours;
  for (int k = 0; k < 16; ++k) colours[k] = rgb(palette, k);
  const Area v = visible(x, y, w, h);
  const Target target_planes = target();
  std::uint32_t* const picture = target_planes.picture;
  std::uint32_t* const owners = n != 0 ? fill_->owner.data() : nullptr;
  std::uint32_t* const fill_colours = n != 0 ? fill_->colour.data() : nullptr;
  std::uint32_t* const backing = n != 0 ? fill_->backing.data() : nullptr;
  const bool draws = opacity > 0;
  const long long interior_a = static_cast<long long>(opacity) * alpha;
  const long long edge_a = static_cast<long long>(opacity) * 100;
  const std::uint16_t interior_set = window_colours_;
  const bool in_tab = in_tab_;
  // A window over empty records (or none) is drawn a row at a time, each plane in its own loop
  // over masks rather than branches, so that the loops vectorise: where a cell is drawn the
  // picture takes its colour (mixed over what lies there, for a translucent window), the mask
  // 255 and the fill owner 0; in the interior, the owner is the window's (its opaque twin over
  // another window's, for a translucent one), with the colour and what lay under it. That is
  // what `write` and the fill records below come to there.
  const bool opaque = interior_a > 9999 && edge_a > 9999;
  // Over another window a translucent one records the opaque twin of fill window n, looked up
  // once when first needed: the pass paints the gradient there from the window below, which
  // already shows through.
  const auto owner_over = [&](std::uint32_t below) -> std::uint32_t {
    if (transparent == 0 || below == 0) return static_cast<std::uint32_t>(n);
    if (twin == 0) {
      const emu::UiFill::Window& w0 = fill_->windows[static_cast<std::size_t>(n) - 1];
      twin = intern({w0.top, w0.bottom, w0.top_colour, w0.bottom_colour, 100});
    }
    return static_cast<std::uint32_t>(twin);
  };
  // Masks by cell value: drawn (any but 0), of the interior (drawn and an interior colour), and
  // an interior colour at all (for the tab's pattern, whose values stand in for the interior's).
  std::array<std::uint32_t, 16> drawn_of{};
  std::array<std::uint32_t, 16> inside_of{};
  std::array<std::uint32_t, 16> interior_of{};
  for (std::size_t k = 0; k < 16; ++k) {
    interior_of[k] = (interior_set >> k & 1) != 0 ? ~0u : 0u;
    drawn_of[k] = k != 0 ? ~0u : 0u;
    inside_of[k] = drawn_of[k] & interior_of[k];
  }
  // The tab's interior values on one row, by picture column mod 8.
  using TabRow = std::array<std::uint8_t, 8>;
  const auto plain_row = [&](const Target& planes, int py, int x0, int x1, const std::uint8_t* row,
                             const TabRow& tab) {
    std::array<std::uint32_t, kWidth> colour;
    std::array<std::uint32_t, kWidth> drawn;
    std::array<std::uint32_t, kWidth> inside;
    std::array<std::uint8_t, kWidth> drawn_byte;
    const int count = x1 - x0;
    for (int i = 0; i < count; ++i) {
      const int px = x0 + i;
      std::size_t k = row[px];
      std::uint32_t in = inside_of[k];
      const std::uint32_t d = drawn_of[k];
      if (in_tab) {
        const std::size_t t = tab[static_cast<std::size_t>(px & 7)];
        k = in != 0 ? t : k;
        in &= interior_of[t];
      }
      colour[static_cast<std::size_t>(i)] = colours[k];
      drawn[static_cast<std::size_t>(i)] = d;
      inside[static_cast<std::size_t>(i)] = in;
      drawn_byte[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(d);
    }
    const int p = py * kWidth + x0;
    std::uint32_t* const pic = picture + p;
    if (!opaque) {
      for (int i = 0; i < count; ++i) {
        if (drawn[static_cast<std::size_t>(i)] == 0) continue;
        const long long a = inside[static_cast<std::size_t>(i)] != 0 ? interior_a : edge_a;
        colour[static_cast<std::size_t>(i)] = over(colour[static_cast<std::size_t>(i)], pic[i], a);
      }
    }
    if (owners != nullptr) {
      std::uint32_t* const under = backing + p;
      std::uint32_t* const fill = fill_colours + p;
      std::uint32_t* const owner = owners + p;
      const auto number = static_cast<std::uint32_t>(n);
      for (int i = 0; i < count; ++i) under[i] = (pic[i] & inside[i]) | (under[i] & ~inside[i]);
      for (int i = 0; i < count; ++i) fill[i] = (colour[i] & inside[i]) | (fill[i] & ~inside[i]);
      if (transparent > 0) {
        for (int i = 0; i < count; ++i) {
          if (inside[static_cast<std::size_t>(i)] != 0) {
            owner[i] = owner_over(owner[i]);
          } else if (drawn[static_cast<std::size_t>(i)] != 0) {
            owner[i] = 0;
          }
        }
      } else {
        for (int i = 0; i < count; ++i) owner[i] = (number & inside[i]) | (owner[i] & ~drawn[i]);
      }
    } else if (planes.owner != nullptr) {
      std::uint32_t* const owner = planes.owner + p;
      for (int i = 0; i < count; ++i) owner[i] &= ~drawn[i];
    }
    for (int i = 0; i < count; ++i) pic[i] = (colour[i] & drawn[i]) | (pic[i] & ~drawn[i]);
    if (planes.mask != nullptr) {
      std::uint8_t* const mask = planes.mask + p;
      for (int i = 0; i < count; ++i) mask[i] |= drawn_byte[i];
    }
  };
  for (int py = v.y0; py < v.y1; ++py) {
    const std::uint8_t* row = map->cells.data() + static_cast<std::size_t>(py - y) * w - x;
    // All windows of a tabbed window share one interior pattern, running on from the body's
    // corner.
    TabRow tab{};
    if (in_tab) {
      const std::uint32_t pattern = tile_row_bytes(473, mod8(py - tab_body_top_));
      for (int c = 0; c < 8; ++c) {
        tab[static_cast<std::size_t>(mod8(c + tab_x_))] =
            static_cast<std::uint8_t>(pattern >> (28 - 4 * c) & 15);
      }
    }
    // A composition empties the records before its screen draws, so the text and bar records
    // under a window are mostly empty already: a row's stretch found empty through is not read
    // again record by record. (The bar records are all empty while there are no bars.)
    Target planes = target_planes;
    if (draws && planes.layer != nullptr && v.x1 > v.x0) {
      const auto count = static_cast<std::size_t>(v.x1 - v.x0);
      const auto start = static_cast<std::size_t>(py * kWidth + v.x0);
      if (emu::records_empty(planes.text + start, count) &&
          (planes.layer->bars.rects.empty() || emu::records_empty(planes.bars + start, count))) {
        if (std::any_of(row + v.x0, row + v.x1, [](std::uint8_t k) { return k != 0; })) {
          planes.layer->touched = true;  // as drawing over any of them marks it
        }
        planes.layer = nullptr;
      }
    }
    if (draws && planes.layer == nullptr) {
      plain_row(planes, py, v.x0, v.x1, row, tab);
      continue;
    }
    for (int px = v.x0; px < v.x1; ++px) {
      int k = row[px];
      if (k == 0) continue;
      bool interior = (interior_set >> k & 1) != 0;
      if (in_tab && interior) {
        k = tab[static_cast<std::size_t>(px & 7)];
        interior = (interior_set >> k & 1) != 0;
      }
      const int p = py * kWidth + px;
      const std::uint32_t before = picture[p];
      const std::uint32_t below = owners != nullptr ? owners[p] : 0;
      if (draws) write(planes, p, colours[k], interior ? interior_a : edge_a);
      if (owners == nullptr || !interior) continue;
      backing[p] = before;
      owners[p] = owner_over(below);
      fill_colours[p] = picture[p];
    }
  }
}

void Chrome::thin_window_cells(int x, int y, int w, int h, CellIndex f) {
  if (!placeable(x, y, w, h)) return;
  const Art key = art_of(nine_patch());
  const CachedMap* shape = find_map(window_shapes, w, h, key);
  if (shape == nullptr) {
    std::vector<std::uint8_t> values(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) values[static_cast<std::size_t>(r) * w + c] = static_cast<std::uint8_t>(f(c, r) & 15);
    }
    shape = &add_map(window_shapes, {w, h, key, shape_of(w, h, values)});
  }
  std::uint32_t light = 0;
  std::uint32_t second = 0;
  window_greys(light, second);
  const std::uint32_t colours[5] = {0, rgb(15, 2), second, rgb(15, 2), light};
  if (opacity <= 0) return;
  const Area v = visible(x, y, w, h);
  for (int py = v.y0; py < v.y1; ++py) {
    const std::uint8_t* row = shape->cells.data() + static_cast<std::size_t>(py - y) * w - x;
    for (int px = v.x0; px < v.x1; ++px) {
      if (row[px] != 0) put(py * kWidth + px, colours[row[px]], 100);
    }
  }
}

void Chrome::tabbed_window(int x, int y, int w, int h, int tab_h, int tab_w, int right_front) {
  tabbed(x, y, w, h, tab_h, tab_w, right_front);
}

bool Chrome::tabbed(int x, int y, int w, int h, int tab_h, int tab_w, int right_front) {
  if (tab_h < 16 || !art_ready_ || static_cast<long long>(h) < static_cast<long long>(tab_h) + 16 ||
      tab_w < 16 || static_cast<long long>(w) - 16 < tab_w || !placeable(x, y, w, h)) {
    return false;
  }
  const bool mirrored = right_front != 0;
  in_tab_ = true;
  tab_x_ = x;
  tab_body_top_ = y + tab_h;
  tab_top_ = y;
  tab_bottom_ = y + h;

  // The corner cell where the front tab's side meets the body, and the rectangle around it that
  // the corner replaces (kept from before the tabs were drawn).
  const int cy = y + tab_h - (gb_ ? 5 : 6);
  const int cx = mirrored ? x + tab_w - (gb_ ? 9 : 10) : x + tab_w + (gb_ ? 1 : 2);
  const int ax0 = mirrored ? cx : x + tab_w;
  const int ax1 = mirrored ? x + tab_w : cx + 8;
  const int front_x0 = mirrored ? x + tab_w - 4 : x;
  const int front_x1 = mirrored ? x + w : x + tab_w + 4;

  window(x, y, w, h);
  ChromeRegion a;
  a.take(*this, ax0, cy, ax1, y + tab_h + 3);

  if (mirrored) {
    window(x, y, tab_w, tab_h + 8);
    window(x + tab_w - 4, y, w - tab_w + 4, tab_h + 8);
  } else {
    window(x + tab_w, y, w - tab_w, tab_h + 8);
    window(x, y, tab_w + 4, tab_h + 8);
  }
  ChromeRegion b;
  b.take(*this, front_x0, y + tab_h, front_x1, y + tab_h + 3);

  window(x, y + tab_h, w, h - tab_h);
  // The front tab opens into the body: its interior runs on over the body's top edge.
  b.give_all(*this, front_x0, y + tab_h, front_x1, y + tab_h + 3);

  tab_corner(a, cx, cy, y + tab_h - 30, mirrored);
  if (!gb_ && fill_ != nullptr && text_ != nullptr) {
    const int n = fill_owner(y, h, 15, 100);
    const emu::UiFill::Window& band = fill_->windows[static_cast<std::size_t>(n) - 1];
    text_->corners.push_back({cx, cy, mirrored, band.top, band.bottom, band.top_colour,
                              band.bottom_colour, rgb(15, 2), rgb(15, 6), rgb(15, 7)});
    const auto number = static_cast<std::uint32_t>(text_->corners.size());
    const Area v = visible(cx, cy, 8, 8);
    for (int py = v.y0; py < v.y1; ++py) {
      for (int px = v.x0; px < v.x1; ++px) {
        const int p = py * kWidth + px;
        text_->pixels[p] = {.colour = (*picture_)[p],
                            .under = 0,
                            .shadow_colour = 0,
                            .corner = number,
                            .kind = emu::UiText::kCorner,
                            .shadow = false,
                            .corner_under = false};
      }
    }
  }
  in_tab_ = false;
  return true;
}

void Chrome::tab_corner(const ChromeRegion& a, int cx, int cy, int window_y, bool mirrored) {
  // The corner is a window's own convex corner tile drawn by a second Chrome into a copy of the
  // picture as it stood before the tabs, then turned concave by swapping its two bevel colours.
  if (!corner_scratch) corner_scratch = std::make_unique<CornerScratch>();
  CornerScratch& s = *corner_scratch;
  for (int py = a.area.y0; py < a.area.y1; ++py) {
    for (int px = a.area.x0; px < a.area.x1; ++px) {
      const std::size_t i = a.at(px, py);
      const int p = py * kWidth + px;
      s.picture[p] = a.picture[i];
      s.mask[p] = a.mask.empty() ? 0 : a.mask[i];
      if (!a.text.empty()) s.text.pixels[p] = a.text[i];
      if (!a.owner.empty()) {
        s.fill.owner[p] = a.owner[i];
        s.fill.colour[p] = a.colour[i];
        s.fill.backing[p] = a.backing[i];
      }
    }
  }
  if (fill_ != nullptr) s.fill.windows = fill_->windows;

  std::uint8_t* const saved_mask = wsc_.host_mask;
  emu::UiFill* const saved_fill = wsc_.host_fill;
  emu::UiText* const saved_text = wsc_.host_text;
  wsc_.host_mask = mask_ != nullptr ? s.mask.data() : nullptr;
  wsc_.host_fill = fill_ != nullptr ? &s.fill : nullptr;
  wsc_.host_text = text_ != nullptr ? &s.text : nullptr;
  {
    Chrome corner(wsc_, s.picture, mode_, gb_);
    corner.observing_ = false;
    corner.in_tab_ = in_tab_;
    corner.tab_x_ = tab_x_;
    corner.tab_body_top_ = tab_body_top_;
    corner.tab_top_ = tab_top_;
    corner.tab_bottom_ = tab_bottom_;
    corner.window(mirrored ? cx - 24 : cx, window_y, 32, gb_ ? 33 : 32);
  }
  wsc_.host_mask = saved_mask;
  wsc_.host_fill = saved_fill;
  wsc_.host_text = saved_text;

  const Area cell = visible(cx, cy, 8, 8);
  if (!gb_) {
    const std::uint32_t bevel = rgb(15, 6);
    const std::uint32_t inner = rgb(15, 7);
    for (int py = cell.y0; py < cell.y1; ++py) {
      for (int px = cell.x0; px < cell.x1; ++px) {
        std::uint32_t& c = s.picture[py * kWidth + px];
        if (c == bevel) {
          c = inner;
        } else if (c == inner) {
          c = bevel;
        }
      }
    }
  }

  a.give_all(*this, a.area.x0, a.area.y0, a.area.x1, a.area.y1);
  // Fill windows the corner added are ours too, at the same numbers.
  if (fill_ != nullptr) {
    for (std::size_t i = fill_->windows.size(); i < s.fill.windows.size(); ++i) {
      fill_->windows.push_back(s.fill.windows[i]);
    }
  }
  for (int py = cell.y0; py < cell.y1; ++py) {
    for (int px = cell.x0; px < cell.x1; ++px) {
      const int p = py * kWidth + px;
      (*picture_)[p] = s.picture[p];
      if (mask_ != nullptr) mask_[p] = s.mask[p];
      if (gb_) continue;
      if (text_ != nullptr) text_->pixels[p] = s.text.pixels[p];
      if (fill_ != nullptr) {
        fill_->owner[p] = s.fill.owner[p];
        fill_->colour[p] = s.fill.colour[p];
        fill_->backing[p] = s.fill.backing[p];
      }
    }
  }
}

void Chrome::speaker_window(int x, int y, int w, int h, int name_w) {
  // Between 16 and w - 16, the lower bound winning when the two cross (a box narrower than 32
  // then has no room for its tab and draws nothing).
  if (!placeable(x, y, w, h)) return;
  const int t = std::max(16, std::min(name_w, w - 16));
  ChromeRegion s;
  s.take(*this, x + t + 4, y, x + w, y + 16);
  if (!tabbed(x, y, w, h, 16, t, 0)) return;

  // The back tab goes: the picture behind it comes back, and a corner pixel it covered shows
  // that picture inside the corner's curve.
  const auto give_back = [&](int px, int py) {
    if (!s.holds(px, py) || !inside(px, py)) return;
    const int p = py * kWidth + px;
    const std::uint32_t corner = !gb_ && text_ != nullptr ? text_->pixels[p].corner : 0;
    s.give(*this, px, py, false, true);
    if (corner != 0) {
      const std::uint32_t c = (*picture_)[p];
      text_->pixels[p] = {.colour = c,
                          .under = c,
                          .shadow_colour = 0,
                          .corner = corner,
                          .kind = emu::UiText::kCorner,
                          .shadow = false,
                          .corner_under = true};
    }
  };
  for (int py = y; py < y + 16; ++py) {
    for (int px = x + t + (py < y + 10 ? 4 : 12); px < x + w; ++px) give_back(px, py);
  }

  // The notch beside the tab: the window's own fill colour between the tab and the outline.
  const int nx0 = x + t + 4;
  const int ny0 = y + 10;
  constexpr int kNotchW = 8;
  constexpr int kNotchH = 6;
  std::array<bool, kNotchW * kNotchH> visited{};
  std::vector<std::pair<int, int>> stack;
  for (int i = 0; i < kNotchH; ++i) stack.emplace_back(x + t + 11, y + 10 + i);
  const std::uint32_t outline = rgb(15, 2);
  const std::uint32_t ground = rgb(15, 1);
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    if (px < nx0 || px >= nx0 + kNotchW || py < ny0 || py >= ny0 + kNotchH) continue;
    bool& seen = visited[static_cast<std::size_t>((py - ny0) * kNotchW + (px - nx0))];
    if (seen) continue;
    seen = true;
    if (px < 0 || px >= kWidth || py < 0 || py >= kHeight) continue;
    const std::uint32_t c = (*picture_)[py * kWidth + px];
    if (c == outline || (!gb_ && c != ground)) continue;
    give_back(px, py);
    stack.emplace_back(px - 1, py);
    stack.emplace_back(px + 1, py);
    stack.emplace_back(px, py - 1);
    stack.emplace_back(px, py + 1);
  }
}

}  // namespace tamrok::game
