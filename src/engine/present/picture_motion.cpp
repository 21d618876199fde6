/*
 * Follows a ground patch and a sprite through successive pictures by comparing pixels, and hashes
 * whole pictures. measure cuts the blocks with pixel_patch and hands them to match_pixels, which
 * packs the counted pixels into Samples once and then scores each displacement in a square window.
 * The ground patch is replaced on each call, while a sprite's template stays as first cut, so
 * ground motion is per frame and sprite motion is counted from the cut. Ground patch, anchor and
 * templates live on between calls, so pictures must be passed in the order they were shown.
 */
#include "present/picture_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamrok::app {
namespace {

// The largest mean difference a channel can have, so an untried displacement never scores better
// than a tried one.
constexpr float kUnmeasured = 255.0f;
constexpr int kMinContrast = 24;
constexpr float kGoodScore = 12.0f;
constexpr float kClearWinner = 0.1f;
constexpr int kSprite = 16;
constexpr int kSpriteMaskRows = 8;  // the head and shoulders: the legs animate while walking

// A block may touch the right and bottom edges: in a width of 224, a 48 wide block fits at x 176
// but not at 177.
bool fits(int x, int y, int w, int h, int width, int height) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= width && y + h <= height;
}

bool whole_picture(std::span<const std::uint32_t> picture, int width, int height) {
  // The signs are tested first because a negative size would turn into a huge one in the
  // conversion.
  return width > 0 && height > 0 &&
         picture.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

int channel_difference(std::uint32_t a, std::uint32_t b) {
  return std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF)) +
         std::abs(static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF)) +
         std::abs(static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF));
}

bool counts(const PixelPatch& patch, std::size_t i) {
  return patch.mask.empty() || patch.mask[i] != 0;
}

// The widest range of a single channel over the counted pixels. With nothing counted each channel
// gives 0 - 255, so the result stays 0 and the patch passes for flat.
int contrast(const PixelPatch& patch) {
  std::array<int, 3> low = {255, 255, 255};
  std::array<int, 3> high = {0, 0, 0};
  for (std::size_t i = 0; i < patch.pixels.size(); ++i) {
    if (!counts(patch, i)) continue;
    for (int c = 0; c < 3; ++c) {
      const int v = static_cast<int>(patch.pixels[i] >> (8 * c) & 0xFF);
      low[static_cast<std::size_t>(c)] = std::min(low[static_cast<std::size_t>(c)], v);
      high[static_cast<std::size_t>(c)] = std::max(high[static_cast<std::size_t>(c)], v);
    }
  }
  int range = 0;
  for (std::size_t c = 0; c < 3; ++c) range = std::max(range, high[c] - low[c]);
  return range;
}

// The patch's samples (every second pixel of every second row), row by row: the colour with
// its alpha cleared and a mask word that keeps the colour of a counted sample and clears the
// rest, so that one row is compared without branches.
struct Samples {
  // per_row rounds up and wide_end rounds down, because four samples are loaded as eight pixels. A
  // width of 9 has five samples, four of them wide; a width of 7 has four samples but no wide
  // ones, as an eighth pixel would lie outside the patch.
  explicit Samples(const PixelPatch& patch)
      : per_row((patch.width + 1) / 2), wide_end(patch.width / 2 / 4 * 4) {
    for (int row = 0; row < patch.height; row += 2) {
      bool any = false;
      for (int n = 0; n < per_row; ++n) {
        const std::size_t i = static_cast<std::size_t>(row) * patch.width + 2 * n;
        const bool counted = counts(patch, i);
        values.push_back(counted ? patch.pixels[i] & kColour : 0);
        masks.push_back(counted ? kColour : 0);
        count += counted ? 1 : 0;
        any = any || counted;
      }
      // A row without a counted sample is taken out again, so no comparison spends time on it. The
      // kept rows are packed together in values and masks, and the row number is stored to find
      // the matching picture line.
      if (any) {
        rows.push_back(row);
      } else {
        values.resize(values.size() - static_cast<std::size_t>(per_row));
        masks.resize(masks.size() - static_cast<std::size_t>(per_row));
      }
    }
  }

  // The summed channel differences against the picture with the patch's corner at `origin`.
  long difference(const std::uint32_t* origin, int width) const {
    long sum = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The caller has checked that the whole patch fits at this origin; nothing here tests
      // bounds.
      const std::uint32_t* line = origin + static_cast<std::ptrdiff_t>(rows[r]) * width;
      const std::uint32_t* value = values.data() + r * static_cast<std::size_t>(per_row);
      const std::uint32_t* mask = masks.data() + r * static_cast<std::size_t>(per_row);
      int n = 0;
#if defined(__SSE2__)
      // Four samples at a time: eight picture pixels, the even ones picked out, then the sum
      // of absolute byte differences (the cleared alpha bytes add nothing).
      __m128i acc = _mm_setzero_si128();
      for (; n < wide_end; n += 4) {
        const __m128 low = _mm_loadu_ps(reinterpret_cast<const float*>(line + 2 * n));
        const __m128 high = _mm_loadu_ps(reinterpret_cast<const float*>(line + 2 * n + 4));
        __m128i even = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        even = _mm_and_si128(even, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + n)));
        acc = _mm_add_epi64(
            acc, _mm_sad_epu8(even, _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + n))));
      }
      // The byte differences arrive as one total in each 64-bit half, so the two halves are added.
      sum += _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8));
#endif
      // Finishes the samples the wide loop left, or does the whole row where SSE2 is absent. An
      // uncounted sample is zero on both sides and adds nothing.
      for (; n < per_row; ++n) sum += channel_difference(line[2 * n] & mask[n], value[n]);
    }
    return sum;
  }

  static constexpr std::uint32_t kColour = 0x00FFFFFF;
  int per_row;
  int wide_end;  // samples compared four at a time without reading past the patch's row
  std::vector<int> rows;
  std::vector<std::uint32_t> values;
  std::vector<std::uint32_t> masks;
  std::size_t count = 0;
};

int rounded(float v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

PixelPatch pixel_patch(std::span<const std::uint32_t> picture, int width, int height, int x, int y,
                       int w, int h) {
  if (!whole_picture(picture, width, height) || w <= 0 || h <= 0 ||
      !fits(x, y, w, h, width, height)) {
    return {};
  }
  PixelPatch patch{x, y, w, h, {}, {}};
  patch.pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int row = 0; row < h; ++row) {
    const auto first = picture.begin() + static_cast<std::ptrdiff_t>(y + row) * width + x;
    patch.pixels.insert(patch.pixels.end(), first, first + w);
  }
  return patch;
}

PixelMatch match_pixels(const PixelPatch& patch, std::span<const std::uint32_t> picture, int width,
                        int height, int dx, int dy, int radius) {
  // Negative sizes are raised to 0 before the conversion. The area then guards the indexing below:
  // pixels, and the mask if there is one, must have exactly this many entries.
  const std::size_t area = static_cast<std::size_t>(std::max(patch.width, 0)) *
                           static_cast<std::size_t>(std::max(patch.height, 0));
  if (patch.empty() || patch.pixels.size() != area ||
      (!patch.mask.empty() && patch.mask.size() != area) ||
      !whole_picture(picture, width, height) || radius < 0) {
    return {};
  }

  const Samples samples(patch);
  // Turns a sum into a mean per channel, so one score limit suits patches with any number of
  // counted samples. A full 48x48 patch has 576 samples and 1728 channels, so a sum of 20736
  // scores 12.0 and just misses the limit.
  const double per_sum =
      samples.count == 0 ? 0.0 : 1.0 / (3.0 * static_cast<double>(samples.count));

  const int side = 2 * radius + 1;
  std::vector<float> scores(static_cast<std::size_t>(side) * side, kUnmeasured);
  for (int j = -radius; j <= radius; ++j) {
    for (int k = -radius; k <= radius; ++k) {
      const int px = patch.x + dx + k;
      const int py = patch.y + dy + j;
      // Displacements that would push the patch out of the picture keep the unmeasured score. If
      // that holds for the whole window, the best score is 255 and nothing is found.
      if (samples.count == 0 || !fits(px, py, patch.width, patch.height, width, height)) continue;
      const std::uint32_t* origin = picture.data() + static_cast<std::ptrdiff_t>(py) * width + px;
      scores[static_cast<std::size_t>(j + radius) * side + (k + radius)] =
          static_cast<float>(static_cast<double>(samples.difference(origin, width)) * per_sum);
    }
  }

  // The lowest score wins; a tie goes to the smaller displacement.
  int best_k = 0;
  int best_j = 0;
  float best = std::numeric_limits<float>::infinity();
  long best_length = 0;
  for (int j = -radius; j <= radius; ++j) {
    for (int k = -radius; k <= radius; ++k) {
      const float score = scores[static_cast<std::size_t>(j + radius) * side + (k + radius)];
      const long kk = dx + k;
      const long jj = dy + j;
      const long length = kk * kk + jj * jj;
      // The length is that of the whole displacement, not of the offset from the expected one:
      // with dx at 4, k = -4 counts as no movement and wins a tie. If the lengths are equal too,
      // the earlier one in scan order stays.
      if (score < best || (score == best && length < best_length)) {
        best = score;
        best_k = k;
        best_j = j;
        best_length = length;
      }
    }
  }
  float runner_up = kUnmeasured;
  for (int j = -radius; j <= radius; ++j) {
    for (int k = -radius; k <= radius; ++k) {
      // Direct neighbours of the best match are left out, since a shift by one pixel often scores
      // nearly as well and would hide a clear winner.
      if (std::abs(k - best_k) < 2 && std::abs(j - best_j) < 2) continue;
      runner_up =
          std::min(runner_up, scores[static_cast<std::size_t>(j + radius) * side + (k + radius)]);
    }
  }

  PixelMatch match;
  match.displacement = {dx + best_k, dy + best_j};
  match.score = best;
  // A best match on the window's border is refused because a better one may lie just outside. With
  // a radius of 8, offsets from -7 to 7 are accepted; a radius of 0 never finds anything.
  match.found = contrast(patch) > kMinContrast && best < kGoodScore &&
                runner_up > best + kClearWinner && std::abs(best_k) < radius &&
                std::abs(best_j) < radius;
  return match;
}

Point2 choose_ground_probe(const std::function<bool(Point2)>& on_water) {
  for (const Point2 probe : kGroundProbes) {
    if (!on_water(probe)) return probe;
  }
  return kGroundProbes[0];
}

std::uint64_t picture_hash(std::span<const std::uint32_t> picture) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const std::uint32_t pixel : picture) {
    // The 24 bits go in at once, with one multiplication per pixel, so hashing the same colours
    // byte by byte gives another value.
    hash ^= pixel & 0xFFFFFF;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

MotionMeasurement PictureMotion::measure(std::span<const std::uint32_t> picture, int width,
                                         int height, float ground_x, float ground_y,
                                         Point2 expected, std::uint64_t key, Point2 sprite,
                                         int scale, std::span<const std::uint32_t> sprite_pixels) {
  MotionMeasurement result;
  // The ground patch stays clear of the picture's edges and of the party in its middle.
  const auto corner = [](float ground, int size) {
    if (ground < 40.0f) return 16;
    return std::min(size >= 81 ? size - 64 : 16, static_cast<int>(ground - 24.0f));
  };
  const int x0 = corner(ground_x, width);
  const int y0 = corner(ground_y, height);

  // No patch to compare with, as on the first call: the anchor starts at the caller's point and
  // the motion stays unmeasured.
  if (ground.empty()) {
    anchor = {ground_x, ground_y};
  } else if (ground.x == x0 && ground.y == y0) {
    const PixelMatch match = match_pixels(ground, picture, width, height, rounded(expected[0]),
                                          rounded(expected[1]), kSearchRadius);
    result.ground_motion = {static_cast<float>(match.displacement[0]),
                            static_cast<float>(match.displacement[1])};
    result.ground_score = match.score;
    result.ground_valid = match.found;
    if (match.found) {
      // The anchor adds up the measured steps and so drifts with the picture, not with the
      // caller's numbers, until a match fails.
      anchor = {anchor[0] + result.ground_motion[0], anchor[1] + result.ground_motion[1]};
    } else {
      // The trail is lost, so the anchor starts again from the caller's point; the counter lets a
      // reader of the results tell this jump from real motion.
      anchor = {ground_x, ground_y};
      ++reanchors;
    }
  }
  // Cut again only after the match above has used the old patch, so that the next call compares
  // two successive pictures.
  ground = pixel_patch(picture, width, height, x0, y0, kGroundPatch, kGroundPatch);
  result.ground_anchor = anchor;
  result.ground_x = x0;
  result.ground_y = y0;

  // The drawn position stands as the answer unless a match below replaces it.
  result.party = sprite;
  if (scale > 0 && sprite_pixels.size() == kSprite * kSprite) {
    const auto known = templates.find(key);
    if (known == templates.end()) {
      const int size = kSprite * scale;
      // The sprite's position lies 8 texels from the left and 15 from the top of its 16x16 block.
      // At scale 3, a sprite at (336, 240) is cut from (312, 195) with a side of 48.
      PixelPatch patch = pixel_patch(picture, width, height, rounded(sprite[0]) - 8 * scale,
                                     rounded(sprite[1]) - 15 * scale, size, size);
      if (!patch.empty()) {
        // Starts with nothing counted; the loop then admits opaque texels of the upper rows.
        // Transparent texels show the background, which moves differently from the sprite.
        patch.mask.assign(patch.pixels.size(), 0);
        for (int row = 0; row < kSpriteMaskRows * scale; ++row) {
          for (int col = 0; col < size; ++col) {
            const std::uint32_t texel =
                sprite_pixels[static_cast<std::size_t>(row / scale) * kSprite + col / scale];
            patch.mask[static_cast<std::size_t>(row) * size + col] = (texel >> 24) != 0 ? 1 : 0;
          }
        }
        templates[key] = Template{std::move(patch), sprite};
        // The 65th template empties the whole map, itself included, and the sprites are cut anew
        // when they are next measured.
        if (templates.size() > kMaxTemplates) templates.clear();
      }
    } else {
      const Template& cut = known->second;
      // The search is centred on the movement since the cut: a sprite cut at x 100 and now drawn
      // at 107.6 is looked for around 8. Errors do not pile up from frame to frame, because the
      // template is never replaced by a later picture.
      const PixelMatch match =
          match_pixels(cut.patch, picture, width, height, rounded(sprite[0] - cut.position[0]),
                       rounded(sprite[1] - cut.position[1]), kSearchRadius);
      result.party_motion = {static_cast<float>(match.displacement[0]),
                             static_cast<float>(match.displacement[1])};
      result.party_score = match.score;
      result.party_valid = match.found;
      // After a failed match the motion and score are still reported, but the party position stays
      // the drawn one.
      if (match.found) {
        result.party = {cut.position[0] + result.party_motion[0],
                        cut.position[1] + result.party_motion[1]};
      }
    }
  }
  result.reanchors = reanchors;
  return result;
}

}  // namespace tamrok::app
