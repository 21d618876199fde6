/*
 * Enlarges the title picture's logo area, working first on planes of 176 × 96 cells and then on
 * output planes eight times as wide and high. read_area splits the picture into channels and marks
 * the lettering to remove; lettering_from turns that mark into white strokes, while grow and
 * fill_holes close the holes it leaves. build then derives colours, opacity, glow and shadow in a
 * fixed order, since later steps overwrite the channels that earlier ones measure. Both entry
 * points check the picture's size first, because the helpers index without checks.
 */
#include "game/ui/compositor/title_logo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace tamrok::game {
namespace {

constexpr int kW = TitleLogo::kAreaWidth;
constexpr int kH = TitleLogo::kAreaHeight;
constexpr int kN = kW * kH;
constexpr int kHiW = TitleLogo::kWidth;
constexpr int kHiH = TitleLogo::kHeight;
constexpr int kPictureWidth = 224;
constexpr int kPictureHeight = 144;
constexpr float kInkLevel = 40.0f;  // brighter than this is part of the logo

using Plane = std::vector<float>;

std::size_t at(int row, int col) { return static_cast<std::size_t>(row * kW + col); }
int clamp_row(int row) { return std::clamp(row, 0, kH - 1); }
int clamp_col(int col) { return std::clamp(col, 0, kW - 1); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// fill_holes overwrites r, g, b and ink, and the colour steps in build overwrite r, g and b again.
// v0, dark and removal keep what the picture held, which the opacity step still needs.
struct Area {
  Plane r, g, b;
  Plane v0;
  Plane ink;
  std::vector<std::uint8_t> dark;
  std::vector<std::uint8_t> removal;  // before growing
};

// Step 1: the channel planes of the logo area and the two removal rules. The first takes the
// light grey lettering across the middle, the second the light, low-saturation pixels of the
// lower right corner; both are lettered again in white at high resolution.
Area read_area(const std::vector<std::uint32_t>& picture) {
  Area a;
  a.r.resize(kN);
  a.g.resize(kN);
  a.b.resize(kN);
  a.v0.resize(kN);
  a.ink.resize(kN);
  a.dark.resize(kN);
  a.removal.resize(kN);
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      // Rows and columns count inside the logo area. Only the column needs an offset, as the area
      // starts at the picture's first row.
      const std::uint32_t p =
          picture[static_cast<std::size_t>(row * kPictureWidth + col + TitleLogo::kAreaX)];
      const float r = static_cast<float>((p >> 16) & 0xFF);
      const float g = static_cast<float>((p >> 8) & 0xFF);
      const float b = static_cast<float>(p & 0xFF);
      const float v = std::max({r, g, b});
      const float lo = std::min({r, g, b});
      const std::size_t i = at(row, col);
      a.r[i] = r;
      a.g[i] = g;
      a.b[i] = b;
      a.v0[i] = v;
      a.ink[i] = v > kInkLevel ? 1.0f : 0.0f;
      a.dark[i] = v <= kInkLevel ? 1 : 0;
      const bool grey = row >= 62 && row <= 81 && col >= 15 && col <= 161 && lo > 80.0f &&
                        v - lo < 60.0f;
      // The product is above zero when the lowest channel exceeds 110 and the spread stays under
      // 90. The colour (200, 130, 120) has a spread of 80 and passes with 0.11 × 0.11, though the
      // grey rule would turn it down.
      const bool corner = row >= 75 && row <= 95 && col >= 148 && col <= 175 &&
                          clamp01((lo - 110.0f) / 90.0f) * clamp01(1.0f - (v - lo) / 90.0f) > 0.0f;
      a.removal[i] = grey || corner ? 1 : 0;
    }
  }
  return a;
}

std::vector<std::uint8_t> grow(const std::vector<std::uint8_t>& mask) {
  // Writing to a separate mask stops the growth after one cell in each direction, diagonals
  // included: a lone marked cell becomes a 3 × 3 block, or 2 × 2 in a corner of the area.
  std::vector<std::uint8_t> out(kN, 0);
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      if (mask[at(row, col)] == 0) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int y = row + dy;
          const int x = col + dx;
          if (y >= 0 && y < kH && x >= 0 && x < kW) out[at(y, x)] = 1;
        }
      }
    }
  }
  return out;
}

// Step 3: each pass fills the marked pixels that touch an unmarked one with their unmarked
// neighbours' mean, until a pass fills nothing (an area wholly marked stays as it is).
void fill_holes(Area& a, const std::vector<std::uint8_t>& grown) {
  std::vector<std::uint8_t> marked = grown;
  std::array<Plane*, 4> planes = {&a.r, &a.g, &a.b, &a.ink};
  for (;;) {
    // Neighbours are judged by `marked`, while filled cells are cleared in `next` alone. A value
    // written in this pass is therefore not averaged until the following one, and the scan order
    // has no effect. A long strip five cells wide closes from both sides in three passes.
    std::vector<std::uint8_t> next = marked;
    bool changed = false;
    for (int row = 0; row < kH; ++row) {
      for (int col = 0; col < kW; ++col) {
        if (marked[at(row, col)] == 0) continue;
        std::array<float, 4> sum{};
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int y = row + dy;
            const int x = col + dx;
            if ((dy == 0 && dx == 0) || y < 0 || y >= kH || x < 0 || x >= kW) continue;
            if (marked[at(y, x)] != 0) continue;
            for (std::size_t p = 0; p < planes.size(); ++p) sum[p] += (*planes[p])[at(y, x)];
            ++count;
          }
        }
        if (count == 0) continue;
        // Ink is averaged along with the colours and so turns fractional: three inked neighbours
        // out of eight give 0.375.
        for (std::size_t p = 0; p < planes.size(); ++p) {
          (*planes[p])[at(row, col)] = sum[p] / static_cast<float>(count);
        }
        next[at(row, col)] = 0;
        changed = true;
      }
    }
    marked.swap(next);
    if (!changed) break;
  }
}

// Step 10: the transparent background that reaches the area's border.
std::vector<std::uint8_t> outside(const Plane& alpha) {
  std::vector<std::uint8_t> out(kN, 0);
  std::vector<int> stack;
  auto seed = [&](int row, int col) {
    const std::size_t i = at(row, col);
    // A cell is marked as it is pushed, so it enters the stack at most once. The fill moves to
    // side neighbours only, so background that touches the outside just at a corner is not
    // reached.
    if (out[i] == 0 && alpha[i] < 0.5f) {
      out[i] = 1;
      stack.push_back(static_cast<int>(i));
    }
  };
  for (int col = 0; col < kW; ++col) {
    seed(0, col);
    seed(kH - 1, col);
  }
  for (int row = 0; row < kH; ++row) {
    seed(row, 0);
    seed(row, kW - 1);
  }
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int row = i / kW;
    const int col = i % kW;
    if (row > 0) seed(row - 1, col);
    if (row < kH - 1) seed(row + 1, col);
    if (col > 0) seed(row, col - 1);
    if (col < kW - 1) seed(row, col + 1);
  }
  return out;
}

// Sampling positions of the high-resolution pixels in the area: the two cells and the weight
// of the second, for each output column (or row).
struct Taps {
  std::vector<int> first, second;
  std::vector<float> frac;
};
Taps taps(int outputs, int cells) {
  Taps t;
  t.first.resize(static_cast<std::size_t>(outputs));
  t.second.resize(static_cast<std::size_t>(outputs));
  t.frac.resize(static_cast<std::size_t>(outputs));
  for (int o = 0; o < outputs; ++o) {
    // Maps output pixel centres to cell centres; 0.125 is one over kScale. Output 4 gives 0.0625,
    // so cells 0 and 1 with a weight of 0.0625 on the second. Output 0 gives -0.4375, which floor
    // takes to -1 with a weight of 0.5625; both cells then clamp to 0 and the border value is
    // held.
    const float f = (static_cast<float>(o) + 0.5f) * 0.125f - 0.5f;
    const float base = std::floor(f);
    const int cell = static_cast<int>(base);
    const auto i = static_cast<std::size_t>(o);
    t.first[i] = std::clamp(cell, 0, cells - 1);
    t.second[i] = std::clamp(cell + 1, 0, cells - 1);
    t.frac[i] = f - base;
  }
  return t;
}

// Reads a cell plane bilinearly at an output pixel. The taps are worked out once per object, so
// one Sampler serves many planes; x must lie in 0 to kHiW - 1 and y in 0 to kHiH - 1.
struct Sampler {
  Taps cols = taps(kHiW, kW);
  Taps rows = taps(kHiH, kH);
  float operator()(const Plane& p, int x, int y) const {
    const auto xi = static_cast<std::size_t>(x);
    const auto yi = static_cast<std::size_t>(y);
    const float fx = cols.frac[xi];
    const float fy = rows.frac[yi];
    const int c0 = cols.first[xi];
    const int c1 = cols.second[xi];
    const int r0 = rows.first[yi];
    const int r1 = rows.second[yi];
    const float top = p[at(r0, c0)] * (1.0f - fx) + p[at(r0, c1)] * fx;
    const float bottom = p[at(r1, c0)] * (1.0f - fx) + p[at(r1, c1)] * fx;
    return top * (1.0f - fy) + bottom * fy;
  }
};

// Rounds halves up, then limits to a byte: 127.5 gives 128 and 300 gives 255.
std::uint8_t byte_of(float c) {
  return static_cast<std::uint8_t>(std::clamp(std::floor(c + 0.5f), 0.0f, 255.0f));
}

std::vector<std::uint8_t> lettering_from(const std::vector<std::uint8_t>& removal,
                                         const Sampler& sample) {
  // `removal` is the mask before growing, so the strokes keep their own width; the grown mask
  // would thicken them by a cell on each side.
  Plane mask(kN);
  for (int i = 0; i < kN; ++i) mask[static_cast<std::size_t>(i)] = removal[static_cast<std::size_t>(i)];
  Plane big(static_cast<std::size_t>(kHiW) * kHiH);
  for (int y = 0; y < kHiH; ++y) {
    for (int x = 0; x < kHiW; ++x) big[static_cast<std::size_t>(y * kHiW + x)] = sample(mask, x, y);
  }
  const Plane soft = blur_sized(std::move(big), 1.5f, kHiW, kHiH);
  std::vector<std::uint8_t> out(soft.size());
  // The soft threshold turns the blurred staircase into a smooth stroke edge about two output
  // pixels wide.
  for (std::size_t i = 0; i < soft.size(); ++i) {
    // A blurred value of 0.35 or less gives 0, one of 0.65 or more gives 255, and 0.5 lands about
    // halfway.
    out[i] = byte_of(clamp01((soft[i] - 0.35f) / 0.3f) * 255.0f);
  }
  return out;
}

bool picture_fits(const std::vector<std::uint32_t>& picture) {
  return picture.size() == static_cast<std::size_t>(kPictureWidth * kPictureHeight);
}

}  // namespace

std::vector<float> blur_sized(std::vector<float> plane, float sigma, int width, int height) {
  // Sizes that do not match the plane hand it back unchanged, as does a sigma of zero or less
  // further down.
  if (width <= 0 || height <= 0 || plane.size() != static_cast<std::size_t>(width) * height) {
    return plane;
  }
  // A sigma of 1.5 gives 4.5, rounded up to a radius of 5, so 11 weights.
  const int radius = sigma > 0.0f ? static_cast<int>(std::ceil(3.0f * sigma)) : 0;
  if (radius == 0) return plane;
  std::vector<float> weight(static_cast<std::size_t>(2 * radius + 1));
  for (int i = -radius; i <= radius; ++i) {
    weight[static_cast<std::size_t>(i + radius)] =
        std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
  }
  // The sum of the weights that fall inside a line of n values at position p.
  auto norms = [&](int n) {
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) {
      float sum = 0.0f;
      for (int i = std::max(-radius, -p); i <= std::min(radius, n - 1 - p); ++i) {
        sum += weight[static_cast<std::size_t>(i + radius)];
      }
      // Kept as a reciprocal so that the passes only multiply. Fewer weights count near a border,
      // and scaling by their own sum keeps a constant plane constant there instead of letting it
      // darken.
      out[static_cast<std::size_t>(p)] = 1.0f / sum;
    }
    return out;
  };
  const std::vector<float> across = norms(width);
  const std::vector<float> down = norms(height);

  std::vector<float> horizontal(plane.size());
  for (int y = 0; y < height; ++y) {
    const float* in = plane.data() + static_cast<std::size_t>(y) * width;
    float* out = horizontal.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      float sum = 0.0f;
      const int lo = std::max(-radius, -x);
      const int hi = std::min(radius, width - 1 - x);
      for (int i = lo; i <= hi; ++i) sum += weight[static_cast<std::size_t>(i + radius)] * in[x + i];
      out[x] = sum * across[static_cast<std::size_t>(x)];
    }
  }
  // The vertical pass reads only `horizontal`, so it writes over the plane itself: a large plane
  // costs one fresh buffer, not two.
  std::vector<float>& result = plane;
  for (int y = 0; y < height; ++y) {
    float* out = result.data() + static_cast<std::size_t>(y) * width;
    // The row still holds the blur's input, so it must be zeroed before the weighted rows are
    // added to it.
    std::fill(out, out + width, 0.0f);
    const int lo = std::max(-radius, -y);
    const int hi = std::min(radius, height - 1 - y);
    for (int i = lo; i <= hi; ++i) {
      const float w = weight[static_cast<std::size_t>(i + radius)];
      const float* in = horizontal.data() + static_cast<std::size_t>(y + i) * width;
      for (int x = 0; x < width; ++x) out[x] += w * in[x];
    }
    const float norm = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) out[x] *= norm;
  }
  return plane;
}

std::vector<std::uint8_t> TitleLogo::lettering(const std::vector<std::uint32_t>& picture) {
  // A picture of another size gives an empty plane, which callers must expect before indexing.
  if (!picture_fits(picture)) return {};
  return lettering_from(read_area(picture).removal, Sampler{});
}

RgbaImage TitleLogo::build(const std::vector<std::uint32_t>& picture) {
  RgbaImage image;
  if (!picture_fits(picture)) return image;
  Area a = read_area(picture);
  const Sampler sample;
  const std::vector<std::uint8_t> kanji = lettering_from(a.removal, sample);

  const std::vector<std::uint8_t> grown = grow(a.removal);  // M
  fill_holes(a, grown);
  std::array<Plane*, 3> channels = {&a.r, &a.g, &a.b};

  Plane v(kN);
  // Brightness is taken after the filling but before the colour steps. Opacity is measured from v
  // and local_max further down, and the colours spread in step 7 would hide the soft edges it
  // looks for.
  for (std::size_t i = 0; i < kN; ++i) v[i] = std::max({a.r[i], a.g[i], a.b[i]});
  Plane local_max(kN);
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      float m = 0.0f;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) m = std::max(m, v[at(clamp_row(row + dy), clamp_col(col + dx))]);
      }
      local_max[at(row, col)] = m;
    }
  }
  std::vector<std::uint8_t> interior(kN);
  Plane weight(kN, 0.0f);
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      const std::size_t i = at(row, col);
      // Tests the four side neighbours and not the cell's own ink, so a dark cell enclosed by the
      // logo is interior too. At the area's border the clamp makes the cell its own neighbour.
      interior[i] = a.ink[at(row, clamp_col(col - 1))] > 0.0f &&
                    a.ink[at(row, clamp_col(col + 1))] > 0.0f &&
                    a.ink[at(clamp_row(row - 1), col)] > 0.0f &&
                    a.ink[at(clamp_row(row + 1), col)] > 0.0f;
      // Only solid cells lend their colour. Beside a local maximum of 200, a rim cell at 180
      // counts, while one at 120 is left out and would otherwise darken the spread.
      if (a.ink[i] > 0.0f && (interior[i] != 0 || v[i] >= 0.85f * local_max[i])) weight[i] = a.ink[i];
    }
  }

  // Step 7: the colours of the logo's solid pixels spread over its soft ones.
  const Plane spread = blur_sized(weight, 3.0f, kW, kH);
  // Dividing the blurred weighted colour by the blurred weight gives a mean over the solid cells
  // alone. A soft cell at 90 among solid ones at 200 becomes about 200. Where hardly any weight
  // reaches, the channel keeps its value.
  for (Plane* c : channels) {
    Plane weighted(kN);
    for (std::size_t i = 0; i < kN; ++i) weighted[i] = (*c)[i] * weight[i];
    const Plane blurred = blur_sized(weighted, 3.0f, kW, kH);
    for (std::size_t i = 0; i < kN; ++i) {
      if (spread[i] > 0.001f) (*c)[i] = blurred[i] / spread[i];
    }
  }
  // Step 8: ... and beyond its edge, so the smoothed edge at high resolution has a colour.
  const Plane reach = blur_sized(a.ink, 1.5f, kW, kH);
  // The same division with ink as the weight. Cells that have ink are skipped, so their colours
  // from step 7 stand, and cells out of reach turn black.
  for (Plane* c : channels) {
    Plane weighted(kN);
    for (std::size_t i = 0; i < kN; ++i) weighted[i] = (*c)[i] * a.ink[i];
    const Plane blurred = blur_sized(weighted, 1.5f, kW, kH);
    for (std::size_t i = 0; i < kN; ++i) {
      if (a.ink[i] > 0.0f) continue;
      (*c)[i] = reach[i] > 0.001f ? blurred[i] / reach[i] : 0.0f;
    }
  }

  Plane alpha(kN);
  for (std::size_t i = 0; i < kN; ++i) {
    // The lower limit of 1 avoids dividing by zero where the whole neighbourhood is black.
    const float l = std::max(local_max[i], 1.0f);
    // Cells that were dark in the picture come first, even when interior. Under the grown mask
    // they turn fully transparent; elsewhere a brightness of 30 beside a maximum of 200 gives
    // 0.15.
    if (a.dark[i] != 0) {
      alpha[i] = grown[i] != 0 ? 0.0f : clamp01(a.v0[i] / l);
    } else if (interior[i] != 0 || grown[i] != 0) {
      // A filled cell outside the interior takes its averaged ink, such as 0.375, as its opacity.
      alpha[i] = std::max(interior[i] != 0 ? 1.0f : 0.0f, a.ink[i]);
    } else {
      alpha[i] = clamp01(v[i] / l);
    }
  }

  // Steps 10 and 11: the glow covers the background around the logo but not the narrow gaps
  // between its letters, which would otherwise fill with shadow.
  const std::vector<std::uint8_t> out_side = outside(alpha);
  Plane glow_region(kN, 0.0f);
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      bool left = false;
      bool right = false;
      // Looks four cells to each side along the row; gaps between parts above and below are not
      // tested. In a gap five cells wide the middle three see the logo on both sides and lose the
      // glow, while in one of eight cells none does.
      for (int d = 1; d <= 4; ++d) {
        left = left || alpha[at(row, clamp_col(col - d))] >= 0.5f;
        right = right || alpha[at(row, clamp_col(col + d))] >= 0.5f;
      }
      if (out_side[at(row, col)] != 0 && !(left && right)) glow_region[at(row, col)] = 1.0f;
    }
  }

  // Step 12.
  const std::size_t hi_n = static_cast<std::size_t>(kHiW) * kHiH;
  Plane edge(hi_n);
  for (int y = 0; y < kHiH; ++y) {
    // Takes the nearest cell rather than a sampled value; the blur that follows smooths the
    // eight-pixel steps.
    for (int x = 0; x < kHiW; ++x) edge[static_cast<std::size_t>(y * kHiW + x)] = alpha[at(y / kScale, x / kScale)];
  }
  edge = blur_sized(std::move(edge), 4.0f, kHiW, kHiH);
  Plane shadow(hi_n, 0.0f);
  // The shadow lies four output pixels, half a cell, to the right of the strokes and below them.
  // Starting at 4 keeps the source index from going negative.
  for (int y = 4; y < kHiH; ++y) {
    for (int x = 4; x < kHiW; ++x) {
      shadow[static_cast<std::size_t>(y * kHiW + x)] =
          static_cast<float>(kanji[static_cast<std::size_t>((y - 4) * kHiW + x - 4)]) / 255.0f;
    }
  }
  shadow = blur_sized(std::move(shadow), 2.0f, kHiW, kHiH);

  // Step 13.
  std::array<Plane, 3> cell;
  for (std::size_t c = 0; c < 3; ++c) {
    cell[c].resize(kN);
    for (std::size_t i = 0; i < kN; ++i) cell[c][i] = std::clamp((*channels[c])[i], 0.0f, 255.0f);
  }
  image.width = kHiW;
  image.height = kHiH;
  image.pixels.resize(hi_n);
  for (int y = 0; y < kHiH; ++y) {
    // The output's opacity depends on the row alone: 255 down to row 703, 129 at row 735 and 2 at
    // row 767. The cell opacity shapes the colour instead, so background without glow is black,
    // not see-through.
    const std::uint32_t alpha_byte =
        byte_of(clamp01((767.5f - static_cast<float>(y)) * 0.015625f) * 255.0f);
    for (int x = 0; x < kHiW; ++x) {
      const std::size_t o = static_cast<std::size_t>(y * kHiW + x);
      const std::size_t i = at(y / kScale, x / kScale);
      const float a_cell = alpha[i];
      // The glow reaches its full 0.8 once the blurred edge is at 0.5, and fades with the sampled
      // region.
      const float glow = std::min(2.0f * edge[o], 1.0f) * 0.8f * sample(glow_region, x, y);
      const float s = shadow[o];
      const float k = static_cast<float>(kanji[o]) / 255.0f;
      std::uint32_t pixel = alpha_byte << 24;
      for (std::size_t c = 0; c < 3; ++c) {
        const float blended = std::clamp(sample(*channels[c], x, y), 0.0f, 255.0f);
        // The cell's flat colour shows by its opacity and the glow fills the rest. With a_cell 0,
        // glow 0.4 and a blended 200 the value is 80, and a shadow of 0.5 then draws it halfway to
        // 56, giving 68. The white comes last, so a full stroke ends at 255 whatever lies below.
        float value = cell[c][i] * a_cell + glow * blended * (1.0f - a_cell);
        value += (56.0f - value) * s;
        value += (255.0f - value) * k;
        pixel |= static_cast<std::uint32_t>(byte_of(value)) << (16 - 8 * c);
      }
      image.pixels[o] = pixel;
    }
  }
  return image;
}

}  // namespace tamrok::game
